// The first step of every host program's start-up: the transaction cache and
// its table exist before anything else runs.
#pragma once

#include "common/result.hpp"

namespace korvel {

// Creates the data directory and cache.db with its table. The error is the
// complete fatal message for standard error.
Result<void> prepare_cache_for_startup();

}  // namespace korvel
