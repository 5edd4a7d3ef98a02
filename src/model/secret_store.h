#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace vellaro {

// Where the sites' FTP passwords live, so that compilation files never hold them.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The secret stored under key, or nothing when none is stored.
    virtual std::optional<QString> read(const QString& key) = 0;
    virtual bool write(const QString& key, const QString& secret) = 0;
    // Removing a key that holds nothing succeeds.
    virtual bool remove(const QString& key) = 0;

    // False once secrets only live as long as this process, so the user can be told that
    // passwords must be entered again next time.
    virtual bool isPersistent() const = 0;

    // True exactly once: the first time it is asked after the store stopped being persistent.
    bool takeUnavailableNotice();

private:
    bool noticeTaken_ = false;
};

// Keeps secrets for the run only; also the fallback when no secret service answers.
class MemorySecretStore : public SecretStore {
public:
    std::optional<QString> read(const QString& key) override;
    bool write(const QString& key, const QString& secret) override;
    bool remove(const QString& key) override;
    bool isPersistent() const override { return false; }

private:
    QHash<QString, QString> secrets_;
};

} // namespace vellaro
