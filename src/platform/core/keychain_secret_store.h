#pragma once

#include "secret_store.h"

#include <QString>

namespace QKeychain {
class Job;
}

namespace vellaro {

// Keeps secrets in the desktop's secret service (service "Vellaro"). When the service cannot
// be reached, the store keeps secrets in memory for the rest of the run and stops being
// persistent. Needs a QCoreApplication: each job runs in a local event loop.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(const QString& service = QStringLiteral("Vellaro"));

    std::optional<QString> read(const QString& key) override;
    bool write(const QString& key, const QString& secret) override;
    bool remove(const QString& key) override;
    bool isPersistent() const override { return !fallenBack_; }

    // The secret service's words for the failure that made the store fall back, if any.
    QString fallbackReason() const { return fallbackReason_; }

private:
    // Runs a job to its end; false when it failed for any reason other than a missing entry.
    bool run(QKeychain::Job& job);
    void fallBack(const QString& reason);

    QString service_;
    bool fallenBack_ = false;
    QString fallbackReason_;
    MemorySecretStore memory_;
};

} // namespace vellaro
