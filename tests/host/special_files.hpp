// File system nodes that are not plain files in a plain place, for the tests
// of what the page may name: a listening socket and a file under /dev.
#pragma once

#include "audio_test_files.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace korvel::testing {

inline void write_file(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A Unix socket bound at `path` for the life of the object.
class UnixSocket {
public:
    explicit UnixSocket(const std::filesystem::path& path) : path_(path), fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (fd_ < 0 || path.string().size() >= sizeof address.sun_path) throw std::runtime_error("socket");
        std::strcpy(address.sun_path, path.c_str());
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 1) != 0)
            throw std::runtime_error("cannot bind " + path.string());
    }
    UnixSocket(const UnixSocket&) = delete;
    UnixSocket& operator=(const UnixSocket&) = delete;
    ~UnixSocket() {
        ::close(fd_);
        ::unlink(path_.c_str());
    }

private:
    std::filesystem::path path_;
    int fd_;
};

// A file in /dev/shm, the one place under /dev where any user may write.
class ShmFile {
public:
    ShmFile(const std::string& name, const Bytes& bytes)
        : path_(std::filesystem::path("/dev/shm") / (name + "-" + std::to_string(::getpid()))) {
        write_file(path_, bytes);
    }
    ShmFile(const ShmFile&) = delete;
    ShmFile& operator=(const ShmFile&) = delete;
    ~ShmFile() { ::unlink(path_.c_str()); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace korvel::testing
