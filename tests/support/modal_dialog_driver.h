#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <functional>
#include <memory>

namespace vellaro::test {

// Runs action on the next modal dialog of type Dialog once the code under test shows it (with
// exec(), which blocks the test). Polls from the event loop; the polling dies with context, so
// a dialog that never appears cannot be driven by a later test. An action that leaves its dialog
// open fails the test and the dialog is rejected, so that a failed check cannot hang the run.
// The returned flag tells whether the action ran.
template <class Dialog>
std::shared_ptr<bool> OnNextModal(QObject* context, std::function<void(Dialog*)> action) {
    auto ran = std::make_shared<bool>(false);
    auto attempt = std::make_shared<std::function<void(int)>>();
    *attempt = [context, action, ran, weakAttempt = std::weak_ptr(attempt)](int triesLeft) {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            if (triesLeft <= 0) {
                QTest::qFail("the expected modal dialog did not appear", __FILE__, __LINE__);
                return;
            }
            if (auto again = weakAttempt.lock())
                QTimer::singleShot(10, context, [again, triesLeft] { (*again)(triesLeft - 1); });
            return;
        }
        QPointer<Dialog> guard(dialog);
        *ran = true;
        action(dialog);
        if (guard && guard->isVisible()) {
            guard->reject();
            QTest::qFail("the dialog was left open", __FILE__, __LINE__);
        }
    };
    // The function keeps itself alive until the first attempt has run; later attempts hold it.
    QTimer::singleShot(0, context, [attempt] { (*attempt)(500); });
    return ran;
}

} // namespace vellaro::test
