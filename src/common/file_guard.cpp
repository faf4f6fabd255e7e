#include "common/file_guard.hpp"

#include "common/file_io.hpp"
#include "common/paths.hpp"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

namespace korvel {
namespace {

struct FileId {
    dev_t dev;
    ino_t ino;
};

std::optional<FileId> identity_of(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

// True when `resolved` (absolute, no symbolic links) or one of its ancestors
// is the directory `dir`. Compared by identity rather than by text, so a bind
// mount of the directory counts as the directory.
bool lies_within(const std::filesystem::path& resolved, const FileId& dir) {
    for (std::filesystem::path at = resolved;; at = at.parent_path()) {
        if (const auto id = identity_of(at); id && id->dev == dir.dev && id->ino == dir.ino) return true;
        if (at.empty() || at == at.parent_path()) return false;
    }
}

Place place_of_resolved(const std::filesystem::path& resolved) {
    // The data directory is looked up, never created: when it does not exist,
    // nothing can lie inside it.
    if (const auto home = home_directory()) {
        if (const auto data = identity_of(*home / ".korvel"); data && lies_within(resolved, *data))
            return Place::data_directory;
    }
    for (const char* tree : {"/proc", "/sys", "/dev"}) {
        if (const auto id = identity_of(tree); id && lies_within(resolved, *id)) return Place::system_tree;
    }
    return Place::ordinary;
}

}  // namespace

Result<UniqueFd> open_regular_file(const std::filesystem::path& path) {
    auto refusal = [](mode_t mode) { return fail(S_ISDIR(mode) ? os_error_text(EISDIR) : std::string(NOT_A_REGULAR_FILE)); };
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) return fail(os_error_text(errno));
    if (!S_ISREG(named.st_mode)) return refusal(named.st_mode);

    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail(os_error_text(errno));
    UniqueFd file(fd);
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0) return fail(os_error_text(errno));
    if (!S_ISREG(opened.st_mode)) return refusal(opened.st_mode);
    return file;
}

Place place_of_open_file(int fd) {
    // proc and sysfs are known by their file system, wherever they are mounted.
    struct statfs fs {};
    if (::fstatfs(fd, &fs) == 0 && (fs.f_type == PROC_SUPER_MAGIC || fs.f_type == SYSFS_MAGIC))
        return Place::system_tree;
    std::error_code error;
    const std::filesystem::path resolved =
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    // Without /proc the opened file cannot be named; its file system was
    // checked above, and its directory cannot be told apart from the data
    // directory, so it is treated as lying there.
    if (error) return Place::data_directory;
    return place_of_resolved(resolved);
}

Result<Place> place_of_directory(const std::filesystem::path& dir) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(dir.empty() ? "." : dir, error);
    if (error) return fail(os_error_text(error.value()));
    return place_of_resolved(resolved);
}

}  // namespace korvel
