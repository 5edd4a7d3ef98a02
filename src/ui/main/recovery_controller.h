#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

class QTimer;
class QWidget;

namespace vellaro {

class CompilationDocument;
class CrashRecovery;
class Prompts;

// Keeps the user's work through a crash: writes the recovery file every interval while the
// document has unsaved changes, drops it when the work is saved or replaced, and offers the files
// of runs that did not end normally.
class RecoveryController : public QObject {
    Q_OBJECT

public:
    RecoveryController(CompilationDocument& document, Prompts& prompts, QWidget* window,
                       const QString& folder, std::chrono::milliseconds interval);
    ~RecoveryController() override;

    // Starts the timer and offers what earlier runs left behind.
    void start();
    // The run ends normally: nothing to recover.
    void end();
    // Writes the recovery file when the compilation differs from what was opened or saved.
    void autosave();
    // Offers the recovery files of runs that did not end normally; true when one was restored.
    bool offerRecovery();

    QTimer* timer() const { return timer_; }
    CrashRecovery& recovery() const { return *recovery_; }

signals:
    // The last autosave failed (true) or worked again (false); asking every minute would stand
    // in the user's way, so the window shows it quietly.
    void autosaveFailed(bool failed);

private:
    void forgetRecoveryFile();

    CompilationDocument& document_;
    Prompts& prompts_;
    QWidget* window_;
    std::unique_ptr<CrashRecovery> recovery_;
    QTimer* timer_;
    // How many changes the recovery file holds (none written yet: empty).
    std::optional<quint64> autosavedChanges_;
    bool failed_ = false;
};

} // namespace vellaro
