#pragma once

#include "secret_store.h"

#include <QString>
#include <chrono>

namespace QKeychain {
class Job;
}

namespace vellaro {

// Keeps secrets in the desktop's secret service (service "Vellaro"). When the service cannot
// be reached, fails, or does not answer within the time limit (a locked keyring's prompt left
// open, a hung service), the store keeps secrets in memory for the rest of the run and stops
// being persistent, so the program waits at most once per run. Needs a QCoreApplication: each
// job runs in a local event loop, which keeps the window painted while it waits.
class KeychainSecretStore : public SecretStore {
public:
    static constexpr std::chrono::milliseconds DefaultTimeLimit = std::chrono::seconds(10);

    explicit KeychainSecretStore(const QString& service = QStringLiteral("Vellaro"),
                                 std::chrono::milliseconds timeLimit = DefaultTimeLimit);

    std::optional<QString> read(const QString& key) override;
    bool write(const QString& key, const QString& secret) override;
    bool remove(const QString& key) override;
    bool isPersistent() const override { return !fallenBack_; }

    // The secret service's words for the failure that made the store fall back, if any.
    QString fallbackReason() const { return fallbackReason_; }

private:
    struct JobOutcome {
        bool ok = false;       // finished without error, or found no entry
        bool notFound = false; // finished: no entry under the key
        QString text;          // what a read job found
        QString error;         // why it failed
    };
    // Runs a job (which then owns itself) until it ends or the time limit passes.
    JobOutcome run(QKeychain::Job* job);
    void fallBack(const QString& reason);

    QString service_;
    std::chrono::milliseconds timeLimit_;
    bool fallenBack_ = false;
    QString fallbackReason_;
    MemorySecretStore memory_;
};

} // namespace vellaro
