// Files the page names (the audio player's paths, encrypt_audio's arguments):
// opened only when they are plain files, and told apart from the places the
// page has no business in: the wallet's own data directory and the kernel's
// and devices' trees.
#pragma once

#include "common/result.hpp"
#include "common/unique_fd.hpp"

#include <filesystem>
#include <string_view>

namespace korvel {

// The text for a path that names something other than a regular file or a
// directory (a FIFO, a device, a socket).
inline constexpr std::string_view NOT_A_REGULAR_FILE = "Not a regular file";

// Opens the regular file at `path` for reading. It looks before it opens, so a
// FIFO, a device or a socket is never opened (opening one can block, or act:
// a tape rewinds, a watchdog arms); the open itself does not block and the
// opened file is checked again, in case the path changed in between. Fails
// with the OS text ("Is a directory" for a directory) or NOT_A_REGULAR_FILE.
Result<UniqueFd> open_regular_file(const std::filesystem::path& path);

enum class Place {
    ordinary,
    data_directory,  // the wallet's ~/.korvel, however it is reached
    system_tree,     // /proc, /sys or /dev, however they are reached
};

// Where an open file lies, judged by what the kernel says it opened (not by
// the path text): symbolic links, "..", bind mounts and a second mount of
// proc or sysfs lead to the same answer.
Place place_of_open_file(int fd);

// Where an existing directory lies, on the same terms. Fails with the OS text
// when the directory cannot be resolved.
Result<Place> place_of_directory(const std::filesystem::path& dir);

}  // namespace korvel
