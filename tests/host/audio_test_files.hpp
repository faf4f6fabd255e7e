// Scratch files for the protected-audio tests: a fresh directory per test,
// removed with everything in it afterwards.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Deterministic, non-repeating content, so a misplaced block shows.
inline Bytes patterned_bytes(std::size_t size) {
    Bytes bytes(size);
    std::uint32_t x = 0x9e3779b9u;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
    }
    return bytes;
}

// `size` bytes that begin like an MP3 file (an ID3 tag header), patterned after
// it: what the audio scheme is willing to serve.
inline Bytes audio_bytes(std::size_t size) {
    Bytes bytes = patterned_bytes(size);
    const std::string_view id3 = "ID3\x04\x00\x00";
    std::copy_n(id3.begin(), std::min(id3.size(), size), bytes.begin());
    return bytes;
}

class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvel-audio-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path operator/(std::string_view name) const { return root_ / name; }

    std::filesystem::path write(std::string_view name, const Bytes& bytes) const {
        const auto path = root_ / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + path.string());
        return path;
    }

    // Names in the directory, to show that a failed call left nothing behind.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root_))
            names.push_back(std::filesystem::relative(entry.path(), root_).string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path root_;
};

inline Bytes read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace korvel::testing
