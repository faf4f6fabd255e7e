// Shared by the fuzz targets: a private scratch directory per fuzzing process,
// used as HOME and as the working directory, so that nothing a target writes
// can reach a real wallet or any file outside it.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace korvel::fuzz {

inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Reports a broken property and stops the run, so libFuzzer keeps the input.
[[noreturn]] inline void broken(const char* what) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

inline void check(bool holds, const char* what) {
    if (!holds) broken(what);
}

class Sandbox {
public:
    Sandbox() {
        // In memory where possible: SQLite and the file writes flush to disk on
        // every call, which would otherwise set the pace of the whole run.
        std::error_code no_shm;
        const auto base = std::filesystem::is_directory("/dev/shm", no_shm) && ::access("/dev/shm", W_OK) == 0
                              ? std::filesystem::path("/dev/shm")
                              : std::filesystem::temp_directory_path();
        std::string pattern = (base / "korvel-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) broken("cannot create the scratch directory");
        root_ = pattern;
        std::filesystem::create_directories(home());
        std::filesystem::create_directories(work());
        ::setenv("HOME", home().c_str(), 1);
        if (::chdir(work().c_str()) != 0) broken("cannot enter the scratch directory");
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;
    ~Sandbox() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    std::filesystem::path home() const { return root_ / "home"; }
    std::filesystem::path work() const { return root_ / "work"; }
    std::filesystem::path data_dir() const { return home() / ".korvel"; }

    // Empties the working directory and the data directory between inputs.
    void reset() const {
        std::error_code ignored;
        for (const auto& dir : {work(), data_dir()}) {
            for (const auto& entry : std::filesystem::directory_iterator(dir, ignored))
                std::filesystem::remove_all(entry.path(), ignored);
        }
    }

private:
    std::filesystem::path root_;
};

// Keystore work runs scrypt with a 16 MiB work area, thousands of times slower
// than everything else a target does. Left alone it would eat the whole run;
// it is allowed while it has taken at most a tenth of the time so far (with
// some head room, so that a single reproduced input always gets it).
class SlowPathBudget {
public:
    template <class Body>
    bool run(Body&& body) {
        const auto now = Clock::now();
        if (spent_ > (now - start_) / 10 + std::chrono::milliseconds(500)) return false;
        body();
        spent_ += Clock::now() - now;
        return true;
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point start_ = Clock::now();
    Clock::duration spent_{};
};

// Host diagnostics (the migration notice, the audio outcome) would flood the
// fuzzer's own output; they are not what is tested here.
inline void silence_stdout() {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) broken("cannot silence stdout");
}

// One per process; removed at exit (libFuzzer leaves through exit()).
inline const Sandbox& sandbox() {
    static const Sandbox instance;
    return instance;
}

}  // namespace korvel::fuzz
