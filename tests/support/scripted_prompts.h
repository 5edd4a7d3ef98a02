#pragma once

#include "prompts.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vellaro::test {

// Prompts for tests: answers come from queues, one queue per kind of prompt, and every prompt
// is recorded. With nothing queued a message answers Cancel and a file dialog is cancelled.
class ScriptedPrompts : public Prompts {
public:
    enum class Kind { Message, Open, Save, Secret };

    struct Asked {
        Kind kind = Kind::Message;
        QString title;
        QString text;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        QString filter;
        QString initialFolder;
        QString proposedName;
        QStringList choices; // the buttons of a question asked with choose()
    };

    QQueue<Answer> messageAnswers;
    QQueue<OpenResult> openResults;
    QQueue<QString> savePaths;
    // Answers to choose(), by button index or by caption. With none queued, a queued message
    // answer stands in: Yes takes the first button, anything else the last (the one that changes
    // nothing).
    struct Choice {
        int index = -1;
        QString caption;
    };
    QQueue<Choice> choiceAnswers;
    // Answers to askSecret(); with none queued the question is cancelled.
    QQueue<std::optional<QString>> secretAnswers;
    QList<Asked> asked;
    // Called as each message is asked, before it is answered: what the program shows while
    // the question is open.
    std::function<void(const Asked&)> whileAsking;

    void queueMessage(Answer answer) { messageAnswers.enqueue(answer); }
    void queueOpen(const QString& path, int filterIndex = 1) {
        openResults.enqueue(OpenResult{path, filterIndex});
    }
    void queueSave(const QString& path) { savePaths.enqueue(path); }
    void queueChoice(int index) { choiceAnswers.enqueue(Choice{index, {}}); }
    void queueChoice(const QString& caption) { choiceAnswers.enqueue(Choice{-1, caption}); }
    void queueSecret(const std::optional<QString>& secret) { secretAnswers.enqueue(secret); }

    QList<Asked> askedOfKind(Kind kind) const {
        QList<Asked> result;
        for (const Asked& entry : asked)
            if (entry.kind == kind)
                result << entry;
        return result;
    }

    Answer message(QWidget*, const QString& title, const QString& text, Icon icon,
                   Buttons buttons) override {
        Asked entry;
        entry.buttons = buttons;
        recordMessage(entry, title, text, icon);
        return messageAnswers.isEmpty() ? Answer::Cancel : messageAnswers.dequeue();
    }

    // Recorded as a message, with its buttons in choices.
    int choose(QWidget*, const QString& title, const QString& text, Icon icon,
               const QStringList& buttons) override {
        Asked entry;
        entry.choices = buttons;
        recordMessage(entry, title, text, icon);
        const int last = static_cast<int>(buttons.size()) - 1;
        if (!choiceAnswers.isEmpty()) {
            const Choice choice = choiceAnswers.dequeue();
            // A caption the question does not offer is a fault of the test: it picks nothing.
            return choice.caption.isEmpty() ? choice.index
                                            : static_cast<int>(buttons.indexOf(choice.caption));
        }
        if (!messageAnswers.isEmpty())
            return messageAnswers.dequeue() == Answer::Yes ? 0 : last;
        return last;
    }

    // Recorded with the label as its text.
    std::optional<QString> askSecret(QWidget*, const QString& title,
                                     const QString& label) override {
        Asked entry;
        entry.kind = Kind::Secret;
        entry.title = title;
        entry.text = label;
        asked << entry;
        return secretAnswers.isEmpty() ? std::nullopt : secretAnswers.dequeue();
    }

    OpenResult openFile(QWidget*, const QString& title, const QString& filter,
                        const QString& initialFolder) override {
        Asked entry;
        entry.kind = Kind::Open;
        entry.title = title;
        entry.filter = filter;
        entry.initialFolder = initialFolder;
        asked << entry;
        return openResults.isEmpty() ? OpenResult{} : openResults.dequeue();
    }

    QString saveFile(QWidget*, const QString& title, const QString& filter,
                     const QString& initialFolder, const QString& proposedName) override {
        Asked entry;
        entry.kind = Kind::Save;
        entry.title = title;
        entry.filter = filter;
        entry.initialFolder = initialFolder;
        entry.proposedName = proposedName;
        asked << entry;
        return savePaths.isEmpty() ? QString() : savePaths.dequeue();
    }

private:
    void recordMessage(Asked& entry, const QString& title, const QString& text, Icon icon) {
        entry.kind = Kind::Message;
        entry.title = title;
        entry.text = text;
        entry.icon = icon;
        asked << entry;
        if (whileAsking)
            whileAsking(entry);
    }
};

} // namespace vellaro::test
