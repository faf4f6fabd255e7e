/*
 * Sets and copies the process's active key, guarded by one mutex.
 */
#include "wallet/active_wallet_state.hpp"

namespace korvel {

void ActiveWalletState::set_active_key(std::string_view key) {
    // Built before taking the lock, so the lock covers only the swap.
    SecureString replacement(key);
    std::lock_guard lock(mutex_);
    active_key_ = std::move(replacement);
}

SecureString ActiveWalletState::copy_active_key() const {
    std::lock_guard lock(mutex_);
    return active_key_ ? *active_key_ : SecureString{};
}

}  // namespace korvel
