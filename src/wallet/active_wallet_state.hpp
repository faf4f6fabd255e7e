// The one piece of state the host keeps for the life of the process: the active
// key text the page sets after deriving its account. Used only to derive the
// audio key; never written to disk.
#pragma once

#include "common/secure_memory.hpp"

#include <mutex>
#include <optional>
#include <string_view>

namespace korvel {

class ActiveWalletState {
public:
    // Replaces the key with `key`, exactly as given. The previous text is wiped.
    void set_active_key(std::string_view key);

    // A copy of the key; the empty text when no key was ever set.
    SecureString copy_active_key() const;

    // Runs `body` with the lock held for its whole duration, passing the key
    // (nullptr when absent). The key cannot change while `body` runs.
    template <class Body>
    decltype(auto) with_active_key(Body&& body) const {
        std::lock_guard lock(mutex_);
        return body(active_key_ ? &*active_key_ : static_cast<const SecureString*>(nullptr));
    }

private:
    mutable std::mutex mutex_;
    std::optional<SecureString> active_key_;
};

}  // namespace korvel
