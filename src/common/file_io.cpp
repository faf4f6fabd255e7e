#include "common/file_io.hpp"

#include "common/secure_memory.hpp"
#include "common/unique_fd.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace korvel {
namespace {

int open_retrying(const char* path, int flags, mode_t mode = 0) {
    int fd = -1;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// At most this many bytes of the target's name go into its temporary name, so
// that any name the file system accepts for the target still leaves room for
// the temporary one next to it.
constexpr std::size_t TEMPORARY_NAME_STEM = 32;

std::string temporary_prefix(const std::filesystem::path& target) {
    return "." + target.filename().string().substr(0, TEMPORARY_NAME_STEM) + ".tmp-";
}

std::filesystem::path temporary_sibling(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    std::string name = temporary_prefix(target) + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    return target.parent_path() / name;
}

// A writer killed between creating its temporary file and the rename leaves
// that file behind. Such leftovers of `target` are removed once a later write
// has succeeded; a temporary file of a process that still runs (this one
// included) may be in flight and is left alone.
void remove_stale_siblings(const std::filesystem::path& target, const std::filesystem::path& dir) {
    const std::string prefix = temporary_prefix(target);
    std::error_code error;
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        const std::size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos || rest.find_first_not_of("0123456789") != dash) continue;
        const long pid = std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
        if (pid <= 0 || pid == ::getpid() || pid > std::numeric_limits<pid_t>::max()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        ::unlink(it->path().c_str());
    }
}

}  // namespace

std::string os_error_text(int err) {
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not live in `buffer`.
    const char* text = ::strerror_r(err, buffer, sizeof buffer);
    return std::string(text);
}

template <class Buffer>
Result<Buffer> read_whole_file(const std::filesystem::path& path, std::size_t spare_capacity) {
    UniqueFd fd(open_retrying(path.c_str(), O_RDONLY));
    if (!fd.valid()) return fail(os_error_text(errno));
    return read_open_file<Buffer>(fd.get(), spare_capacity);
}

template <class Buffer>
Result<Buffer> read_open_file(int fd, std::size_t spare_capacity) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return fail(os_error_text(errno));
    Buffer bytes;
    if (S_ISREG(info.st_mode)) bytes.reserve(static_cast<std::size_t>(info.st_size) + spare_capacity);
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            OPENSSL_cleanse(chunk, sizeof chunk);
            return fail(os_error_text(err));
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    OPENSSL_cleanse(chunk, sizeof chunk);
    return bytes;
}

template Result<std::vector<std::uint8_t>> read_whole_file(const std::filesystem::path&, std::size_t);
template Result<SecureBytes> read_whole_file(const std::filesystem::path&, std::size_t);
template Result<std::vector<std::uint8_t>> read_open_file(int, std::size_t);

Result<void> replace_file(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, mode_t mode) {
    const std::filesystem::path temp = temporary_sibling(target);
    UniqueFd fd(open_retrying(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode));
    if (!fd.valid()) return fail(os_error_text(errno));

    auto abandon = [&](int err) -> Result<void> {
        fd.reset();
        ::unlink(temp.c_str());
        return fail(os_error_text(err));
    };
    if (!write_all(fd.get(), bytes.data(), bytes.size())) return abandon(errno);
    if (::fsync(fd.get()) != 0) return abandon(errno);
    if (fd.close_checked() != 0) return abandon(errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) return abandon(errno);

    // The rename is durable only once the directory entry itself reaches the disk.
    std::filesystem::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    UniqueFd dir_fd(open_retrying(dir.c_str(), O_RDONLY | O_DIRECTORY));
    if (dir_fd.valid()) ::fsync(dir_fd.get());
    remove_stale_siblings(target, dir);
    return {};
}

}  // namespace korvel
