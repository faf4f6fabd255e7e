#include "wallet/audio_protection.hpp"

#include "common/file_guard.hpp"
#include "common/file_io.hpp"
#include "deployment_profile.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <stdexcept>

namespace korvel {
namespace {

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const noexcept { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

struct DigestCtxFree {
    void operator()(EVP_MD_CTX* ctx) const noexcept { EVP_MD_CTX_free(ctx); }
};
using DigestCtx = std::unique_ptr<EVP_MD_CTX, DigestCtxFree>;

// The nonce is fixed and never stored: stored files rely on it. It makes
// protection deterministic, at the price that files protected under the same
// key leak relations between their plain contents.
constexpr std::array<std::uint8_t, AUDIO_NONCE_SIZE> ZERO_NONCE{};

// GCM's own limit: 2^39 - 256 bits of plain text under one nonce.
constexpr std::size_t GCM_MAX_PLAIN_SIZE = (std::size_t{1} << 36) - 32;

// EVP lengths are ints; larger buffers go through in slices.
constexpr std::size_t MAX_UPDATE_SIZE = std::size_t{1} << 30;

using UpdateFn = int (*)(EVP_CIPHER_CTX*, unsigned char*, int*, const unsigned char*, int);

CipherCtx start_gcm(const AudioKey& key, bool encrypt) {
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return ctx;
    const int ok = encrypt
        ? EVP_EncryptInit_ex2(ctx.get(), EVP_aes_256_gcm(), key.bytes().data(), ZERO_NONCE.data(), nullptr)
        : EVP_DecryptInit_ex2(ctx.get(), EVP_aes_256_gcm(), key.bytes().data(), ZERO_NONCE.data(), nullptr);
    if (ok != 1) ctx.reset();
    return ctx;
}

// Runs the cipher over `bytes` in place; returns how many bytes were processed
// (all of them unless the cipher refused).
std::size_t update_in_place(EVP_CIPHER_CTX* ctx, UpdateFn update, std::span<std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const int slice = static_cast<int>(std::min(bytes.size() - done, MAX_UPDATE_SIZE));
        int written = 0;
        std::uint8_t* at = bytes.data() + done;
        if (update(ctx, at, &written, at, slice) != 1 || written != slice) return done;
        done += static_cast<std::size_t>(slice);
    }
    return done;
}

}  // namespace

AudioKey::AudioKey(AudioKey&& other) noexcept : bytes_(other.bytes_) {
    OPENSSL_cleanse(other.bytes_.data(), other.bytes_.size());
}

AudioKey& AudioKey::operator=(AudioKey&& other) noexcept {
    if (this != &other) {
        bytes_ = other.bytes_;
        OPENSSL_cleanse(other.bytes_.data(), other.bytes_.size());
    }
    return *this;
}

AudioKey::~AudioKey() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }

AudioKey derive_audio_key(std::string_view active_key) {
    AudioKey key;
    DigestCtx ctx(EVP_MD_CTX_new());
    unsigned int size = 0;
    if (!ctx || EVP_DigestInit_ex2(ctx.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), active_key.data(), active_key.size()) != 1 ||
        EVP_DigestUpdate(ctx.get(), AUDIO_KEY_SALT.data(), AUDIO_KEY_SALT.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), key.bytes().data(), &size) != 1 || size != AUDIO_KEY_SIZE) {
        // Only a broken OpenSSL gets here; a made-up key would be worse than no answer.
        throw std::runtime_error("SHA-256 unavailable");
    }
    return key;
}

Result<void> seal_audio_in_place(std::vector<std::uint8_t>& buffer, const AudioKey& key) {
    auto refused = [] { return fail("Audio encryption failed: Error"); };
    if (buffer.size() > GCM_MAX_PLAIN_SIZE) return refused();
    CipherCtx ctx = start_gcm(key, true);
    if (!ctx) return refused();
    if (update_in_place(ctx.get(), EVP_EncryptUpdate, buffer) != buffer.size()) return refused();
    int final_size = 0;
    std::array<std::uint8_t, AUDIO_TAG_SIZE> tag{};
    if (EVP_EncryptFinal_ex(ctx.get(), tag.data(), &final_size) != 1 || final_size != 0) return refused();
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_GET_TAG, static_cast<int>(tag.size()), tag.data()) != 1)
        return refused();
    buffer.insert(buffer.end(), tag.begin(), tag.end());
    return {};
}

bool open_audio_in_place(std::vector<std::uint8_t>& buffer, const AudioKey& key) {
    if (buffer.size() < AUDIO_TAG_SIZE || buffer.size() - AUDIO_TAG_SIZE > GCM_MAX_PLAIN_SIZE) return false;
    const std::span<std::uint8_t> body(buffer.data(), buffer.size() - AUDIO_TAG_SIZE);
    std::uint8_t* tag = buffer.data() + body.size();

    CipherCtx ctx = start_gcm(key, false);
    if (!ctx) return false;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_TAG, static_cast<int>(AUDIO_TAG_SIZE), tag) != 1)
        return false;
    // Decrypting in place keeps one copy of the file in memory. GCM's keystream
    // is a plain XOR, so when the tag does not verify, running it once more over
    // the same bytes gives back exactly what was read.
    const std::size_t transformed = update_in_place(ctx.get(), EVP_DecryptUpdate, body);
    int final_size = 0;
    std::uint8_t final_block[AUDIO_TAG_SIZE];
    if (transformed == body.size() && EVP_DecryptFinal_ex(ctx.get(), final_block, &final_size) == 1) {
        buffer.resize(body.size());
        return true;
    }
    CipherCtx undo = start_gcm(key, true);
    const std::span<std::uint8_t> touched = body.first(transformed);
    if (!undo || update_in_place(undo.get(), EVP_EncryptUpdate, touched) != touched.size())
        throw std::runtime_error("AES-GCM failed to restore the file bytes");
    return false;
}

namespace {

// The output replaces whatever is at its path, so it may not land among the
// wallet's own files (a keystore replaced by audio is a lost wallet), and may
// replace only a regular file: renaming over a symbolic link, a FIFO or a
// device would swap out that node itself.
Result<void> check_output_path(const std::filesystem::path& output_path) {
    struct stat existing {};
    if (::lstat(output_path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) return fail(os_error_text(EISDIR));
        if (!S_ISREG(existing.st_mode)) return fail("Refused: the output path exists and is not a regular file");
    } else if (errno != ENOENT) {
        return fail(os_error_text(errno));
    }
    auto place = place_of_directory(output_path.parent_path());
    if (!place) return std::move(place).take_error();
    if (*place == Place::data_directory) return fail("Refused: the output may not be inside the wallet's data directory");
    return {};
}

}  // namespace

Result<void> encrypt_audio(const ActiveWalletState& state, const std::filesystem::path& input_path,
                           const std::filesystem::path& output_path) {
    return state.with_active_key([&](const SecureString* active_key) -> Result<void> {
        if (active_key == nullptr) return fail("Wallet not unlocked");
        auto input = open_regular_file(input_path);
        if (!input) return std::move(input).take_error();
        if (auto allowed = check_output_path(output_path); !allowed) return allowed;
        // Room for the tag, so sealing never reallocates a second copy of the file.
        auto bytes = read_open_file(input->get(), AUDIO_TAG_SIZE);
        if (!bytes) return std::move(bytes).take_error();
        input->reset();
        const AudioKey key = derive_audio_key(active_key->view());
        if (auto sealed = seal_audio_in_place(*bytes, key); !sealed) return sealed;
        return replace_file(output_path, *bytes, 0666);
    });
}

}  // namespace korvel
