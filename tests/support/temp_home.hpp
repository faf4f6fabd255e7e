// A throwaway HOME for one test: created empty, set as HOME, restored and
// removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace korvel::testing {

// Only one of these should be alive at a time, since each overwrites HOME and restores what it saw
// at construction.
class TempHome {
public:
    TempHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvel-home-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place inside the string's buffer; a constructor has no
        // way to return an error, so failure aborts.
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
        if (const char* old = std::getenv("HOME")) previous_ = old;
        ::setenv("HOME", path_.c_str(), 1);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    ~TempHome() {
        // An unset HOME stays unset rather than being set to an empty string.
        if (previous_) ::setenv("HOME", previous_->c_str(), 1); else ::unsetenv("HOME");
        std::error_code ignored;
        // Owner permissions are restored first so a directory a test made unreadable can still be
        // removed; errors are ignored in the destructor.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }
    // Only computes the path; the directory is made by whatever code runs under this HOME.
    std::filesystem::path data_dir() const { return path_ / ".korvel"; }

private:
    std::filesystem::path path_;
    std::optional<std::string> previous_;
};

}  // namespace korvel::testing
