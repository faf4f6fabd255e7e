#include "main/startup.hpp"

#include "db/transaction_cache.hpp"

namespace korvel {

Result<void> prepare_cache_for_startup() {
    auto ready = init_cache_db();
    if (ready) return {};
    // An unknown home directory is reported as it is; every other failure
    // names the cache it was about.
    if (ready.error() == "Failed to get home dir") return ready;
    return fail("Failed to initialize SQLite database cache: " + ready.error());
}

}  // namespace korvel
