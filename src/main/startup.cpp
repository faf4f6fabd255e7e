#include "main/startup.hpp"

#include "db/transaction_cache.hpp"

namespace korvel {

Result<void> prepare_cache_for_startup() {
    // An unknown home directory and a data directory that cannot be created
    // are reported as they are (the data directory's text is the operating
    // system's); every failure after that names the cache it was about.
    if (auto path = cache_db_path(); !path) return std::move(path).take_error();
    if (auto ready = init_cache_db(); !ready) return fail("Failed to initialize SQLite database cache: " + ready.error());
    return {};
}

}  // namespace korvel
