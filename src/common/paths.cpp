#include "common/paths.hpp"

#include "common/file_io.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace korvel {

std::optional<std::filesystem::path> home_directory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return std::filesystem::path(home);

    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0) size = 16384;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    struct passwd entry {};
    struct passwd* found = nullptr;
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
        buffer.resize(buffer.size() * 2);
    }
    if (found == nullptr || found->pw_dir == nullptr || *found->pw_dir == '\0') return std::nullopt;
    return std::filesystem::path(found->pw_dir);
}

namespace {

// mkdir -p: parents get the usual 0777 less umask, the leaf gets `leaf_mode`.
Result<void> create_directories(const std::filesystem::path& dir, mode_t leaf_mode) {
    std::vector<std::filesystem::path> missing;
    for (std::filesystem::path p = dir; !p.empty(); p = p.parent_path()) {
        struct stat info {};
        if (::lstat(p.c_str(), &info) == 0) break;
        if (errno != ENOENT) return fail(os_error_text(errno));
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        const mode_t mode = (std::next(it) == missing.rend()) ? leaf_mode : 0777;
        if (::mkdir(it->c_str(), mode) != 0 && errno != EEXIST) return fail(os_error_text(errno));
    }
    return {};
}

}  // namespace

Result<std::filesystem::path> data_directory(std::string_view no_home_text) {
    auto home = home_directory();
    if (!home) return fail(std::string(no_home_text));
    std::filesystem::path dir = *home / ".korvel";
    struct stat info {};
    if (::lstat(dir.c_str(), &info) != 0) {
        if (errno != ENOENT) return fail(os_error_text(errno));
        if (auto made = create_directories(dir, 0700); !made) return std::move(made).take_error();
        return dir;
    }
    // Something is there already. It must be a directory (or lead to one):
    // a file in its place would otherwise surface later as a failure of
    // whatever opens a path under it, named after that file instead.
    if (::stat(dir.c_str(), &info) != 0) return fail(os_error_text(errno));
    if (!S_ISDIR(info.st_mode)) return fail(os_error_text(ENOTDIR));
    return dir;
}

}  // namespace korvel
