#include "wallet/audio_container.hpp"

#include <algorithm>
#include <string_view>

namespace korvel {
namespace {

bool has_at(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view signature) {
    return bytes.size() >= offset + signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                      [](char s, std::uint8_t b) { return static_cast<std::uint8_t>(s) == b; });
}

// An MPEG audio frame header (MP3 and its relatives) or an ADTS header (AAC):
// eleven set sync bits, then fields that are not all "reserved". ADTS is the
// MPEG header with layer 0, which MPEG audio itself never uses.
bool is_frame_header(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4 || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) return false;
    const int version = (bytes[1] >> 3) & 0x3;
    const int layer = (bytes[1] >> 1) & 0x3;
    if (layer == 0) return version >= 2 && ((bytes[2] >> 2) & 0xF) < 13;  // ADTS: MPEG-4/2 id, sampling index 0..12
    const int bitrate = (bytes[2] >> 4) & 0xF;
    const int sample_rate = (bytes[2] >> 2) & 0x3;
    return version != 1 && bitrate != 0xF && sample_rate != 0x3;
}

}  // namespace

bool looks_like_audio(std::span<const std::uint8_t> bytes) {
    return has_at(bytes, 0, "ID3") || is_frame_header(bytes) ||
           (has_at(bytes, 0, "RIFF") && has_at(bytes, 8, "WAVE")) || has_at(bytes, 0, "fLaC") ||
           has_at(bytes, 0, "OggS") || has_at(bytes, 4, "ftyp") || has_at(bytes, 0, "\x1A\x45\xDF\xA3") ||
           (has_at(bytes, 0, "FORM") && (has_at(bytes, 8, "AIFF") || has_at(bytes, 8, "AIFC")));
}

}  // namespace korvel
