/*
 * Turns QtKeychain's asynchronous jobs into blocking calls. Each operation builds a job on the
 * stack, hands it to run() and then reads the job's error. The first job that fails for a reason
 * other than a missing entry switches the store to memory_ for the rest of its life, and that same
 * operation is repeated there, so the caller still gets an answer.
 */
#include "keychain_secret_store.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace vellaro {

KeychainSecretStore::KeychainSecretStore(const QString& service) : service_(service) {}

bool KeychainSecretStore::run(QKeychain::Job& job) {
    // The job lives on the caller's stack, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    job.start();
    // A job may finish inside start() (it fails at once without a secret service).
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
}

// Secrets already in the service are not copied to memory_; after this call the three operations
// no longer ask the service.
void KeychainSecretStore::fallBack(const QString& reason) {
    fallenBack_ = true;
    fallbackReason_ = reason;
}

std::optional<QString> KeychainSecretStore::read(const QString& key) {
    if (fallenBack_)
        return memory_.read(key);
    QKeychain::ReadPasswordJob job(service_);
    job.setKey(key);
    if (!run(job)) {
        fallBack(job.errorString());
        return memory_.read(key);
    }
    if (job.error() == QKeychain::EntryNotFound)
        return std::nullopt;
    return job.textData();
}

bool KeychainSecretStore::write(const QString& key, const QString& secret) {
    if (fallenBack_)
        return memory_.write(key, secret);
    QKeychain::WritePasswordJob job(service_);
    job.setKey(key);
    job.setTextData(secret);
    if (!run(job)) {
        fallBack(job.errorString());
        return memory_.write(key, secret);
    }
    return true;
}

bool KeychainSecretStore::remove(const QString& key) {
    if (fallenBack_)
        return memory_.remove(key);
    QKeychain::DeletePasswordJob job(service_);
    job.setKey(key);
    if (!run(job)) {
        fallBack(job.errorString());
        return memory_.remove(key);
    }
    return true;
}

} // namespace vellaro
