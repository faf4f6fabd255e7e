// Containers for secrets: their storage is wiped with OPENSSL_cleanse before it
// goes back to the allocator, so passwords, keys and opened secrets do not
// linger in freed heap blocks.
#pragma once

#include <openssl/crypto.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

template <class T>
struct CleansingAllocator {
    using value_type = T;
    CleansingAllocator() noexcept = default;
    template <class U>
    CleansingAllocator(const CleansingAllocator<U>&) noexcept {}  // NOLINT(google-explicit-constructor)

    T* allocate(std::size_t n) { return std::allocator<T>{}.allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept {
        OPENSSL_cleanse(p, n * sizeof(T));
        std::allocator<T>{}.deallocate(p, n);
    }
    template <class U>
    bool operator==(const CleansingAllocator<U>&) const noexcept { return true; }
};

// Byte buffer for key material and plaintext secrets.
using SecureBytes = std::vector<std::uint8_t, CleansingAllocator<std::uint8_t>>;

// Text secret. Kept as a vector rather than a basic_string: a short string lives
// in the small-string buffer, which an allocator never sees and so never wipes.
class SecureString {
public:
    SecureString() = default;
    explicit SecureString(std::string_view text) : bytes_(text.begin(), text.end()) {}
    SecureString(const SecureString&) = default;
    SecureString(SecureString&&) noexcept = default;
    SecureString& operator=(const SecureString&) = default;
    SecureString& operator=(SecureString&&) noexcept = default;
    ~SecureString() = default;

    std::string_view view() const noexcept { return {bytes_.data(), bytes_.size()}; }
    std::size_t size() const noexcept { return bytes_.size(); }
    bool empty() const noexcept { return bytes_.empty(); }

private:
    std::vector<char, CleansingAllocator<char>> bytes_;
};

// Wipes a std::string that had to carry a secret (JSON arguments, answers).
inline void cleanse(std::string& text) noexcept {
    if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

}  // namespace korvel
