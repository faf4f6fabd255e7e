// Whether bytes begin like an audio file: the player is the only reader of
// the korvel-audio scheme, so the scheme serves nothing else.
#pragma once

#include <cstdint>
#include <span>

namespace korvel {

// True when `bytes` begin with the signature of a known audio container: MP3
// (an ID3 tag or an MPEG audio frame header), ADTS AAC, RIFF/WAVE, FLAC, Ogg,
// MP4/M4A ("ftyp"), Matroska/WebM or AIFF/AIFF-C.
bool looks_like_audio(std::span<const std::uint8_t> bytes);

}  // namespace korvel
