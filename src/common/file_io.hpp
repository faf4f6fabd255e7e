// Whole-file reads and crash-safe whole-file replacement.
#pragma once

#include "common/result.hpp"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace korvel {

// The operating system's description of errno value `err`, as every I/O error
// text of the host is written.
std::string os_error_text(int err);

// Reads the whole file. Fails with the OS text (a directory gives "Is a directory").
// `spare_capacity` bytes of room are reserved past the end of a regular file, so
// a caller that appends a trailer (an authentication tag) does not reallocate,
// which would briefly hold two copies of a large file.
template <class Buffer = std::vector<std::uint8_t>>
Result<Buffer> read_whole_file(const std::filesystem::path& path, std::size_t spare_capacity = 0);

// The same, from the current position of a file the caller has opened.
template <class Buffer = std::vector<std::uint8_t>>
Result<Buffer> read_open_file(int fd, std::size_t spare_capacity = 0);

// Replaces `target` as a whole: the bytes go to a fresh temporary file in the
// same directory (created with `mode`, reduced by the umask), which is flushed
// to disk, renamed over the target, and the directory is flushed. A crash at
// any moment leaves either the old or the new complete file; a failure removes
// the temporary file and leaves the target untouched. No directory is created.
// Temporary files of `target` left by writers that were killed mid-write are
// removed after a successful replacement.
Result<void> replace_file(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, mode_t mode);

}  // namespace korvel
