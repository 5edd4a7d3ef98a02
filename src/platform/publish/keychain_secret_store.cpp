/*
 * Turns each read, write and removal into a keychain job, which run() starts and waits for, so
 * that callers get a plain blocking answer. The first outcome that is not ok sends the store
 * through fallBack(), and memory_ then answers that same request and those after it without
 * starting another job. Nothing copies secrets from the service into memory_ at that point.
 */
#include "keychain_secret_store.h"

#include "text_helpers.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace vellaro {

KeychainSecretStore::KeychainSecretStore(const QString& service,
                                         std::chrono::milliseconds timeLimit)
    : service_(service), timeLimit_(timeLimit) {}

KeychainSecretStore::JobOutcome KeychainSecretStore::run(QKeychain::Job* job) {
    // A job that outlives its time limit cannot be stopped; it deletes itself whenever it ends,
    // so it never refers to a store or a loop that has gone.
    job->setAutoDelete(true);
    JobOutcome outcome;
    bool finished = false;
    QEventLoop loop;
    // The loop is the connection's context, so the connection ends with it and a job that finishes
    // late cannot touch these locals.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
        finished = true;
        outcome.notFound = done->error() == QKeychain::EntryNotFound;
        // A missing entry is a proper answer from the service. Counted as a failure, the first
        // read of an unsaved key would make the store fall back.
        outcome.ok = done->error() == QKeychain::NoError || outcome.notFound;
        outcome.error = done->errorString();
        if (const auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            outcome.text = reader->textData();
        loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    job->start();
    // A job may finish inside start() (it fails at once without a secret service).
    if (!finished) {
        // A quit() before exec() has no effect, so entering the loop after a job that had already
        // finished would wait out the whole limit.
        limit.start(timeLimit_);
        // Input waits until the loop is over, so a click cannot start another request in the
        // middle of this one.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!finished) {
        // Rounds up to whole seconds: 1500 ms gives 2499 / 1000 = 2, and 10000 ms gives 10. The
        // outcome's ok is still false here, which makes the caller fall back.
        outcome.error = FormatText(QStringLiteral("The secret service did not answer within %% s."),
                                   {static_cast<int>((timeLimit_.count() + 999) / 1000)});
    }
    return outcome;
}

void KeychainSecretStore::fallBack(const QString& reason) {
    fallenBack_ = true;
    fallbackReason_ = reason;
}

std::optional<QString> KeychainSecretStore::read(const QString& key) {
    if (fallenBack_)
        return memory_.read(key);
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    const JobOutcome outcome = run(job);
    if (!outcome.ok) {
        fallBack(outcome.error);
        return memory_.read(key);
    }
    if (outcome.notFound)
        return std::nullopt;
    return outcome.text;
}

bool KeychainSecretStore::write(const QString& key, const QString& secret) {
    if (fallenBack_)
        return memory_.write(key, secret);
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    job->setTextData(secret);
    const JobOutcome outcome = run(job);
    if (!outcome.ok) {
        fallBack(outcome.error);
        return memory_.write(key, secret);
    }
    return true;
}

bool KeychainSecretStore::remove(const QString& key) {
    if (fallenBack_)
        return memory_.remove(key);
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key);
    const JobOutcome outcome = run(job);
    if (!outcome.ok) {
        fallBack(outcome.error);
        return memory_.remove(key);
    }
    return true;
}

} // namespace vellaro
