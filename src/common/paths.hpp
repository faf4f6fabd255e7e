// Where the wallet keeps its files: ~/.korvel (wallet.json and cache.db).
#pragma once

#include "common/result.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvel {

// HOME when it is set and not empty, otherwise the user database's entry for
// the process's user; nullopt when neither gives a directory.
std::optional<std::filesystem::path> home_directory();

// The data directory "<home>/.korvel", created with its missing parents when
// nothing exists at its path. The directory itself is created 0700: it holds
// the sealed wallet, which no other local user should be able to copy.
// Anything else at its path (a file, a link to nothing) is an error with the
// operating system's text for it ("Not a directory").
// `no_home_text` is the error text used when the home directory is unknown
// (the keystore and the cache name that case differently).
Result<std::filesystem::path> data_directory(std::string_view no_home_text);

}  // namespace korvel
