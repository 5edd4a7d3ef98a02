/*
 * Keeps secrets in a hash for the run and gives the notice about lost persistence once; while a
 * store is still persistent the flag stays unset, so a later loss is reported.
 */
#include "secret_store.h"

namespace vellaro {

bool SecretStore::takeUnavailableNotice() {
    if (noticeTaken_ || isPersistent())
        return false;
    noticeTaken_ = true;
    return true;
}

std::optional<QString> MemorySecretStore::read(const QString& key) {
    const auto it = secrets_.constFind(key);
    if (it == secrets_.constEnd())
        return std::nullopt;
    return *it;
}

bool MemorySecretStore::write(const QString& key, const QString& secret) {
    secrets_.insert(key, secret);
    return true;
}

bool MemorySecretStore::remove(const QString& key) {
    secrets_.remove(key);
    return true;
}

} // namespace vellaro
