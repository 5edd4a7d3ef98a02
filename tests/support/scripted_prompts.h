#pragma once

#include "prompts.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <functional>

namespace vellaro::test {

// Prompts for tests: answers come from queues, one queue per kind of prompt, and every prompt
// is recorded. With nothing queued a message answers Cancel and a file dialog is cancelled.
class ScriptedPrompts : public Prompts {
public:
    enum class Kind { Message, Open, Save };

    struct Asked {
        Kind kind = Kind::Message;
        QString title;
        QString text;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        QString filter;
        QString initialFolder;
        QString proposedName;
        // The captions of a question whose buttons name their actions (empty for message()).
        QStringList choices;
    };

    QQueue<Answer> messageAnswers;
    // Answers of choose(), by caption; with nothing queued the last button (Cancel) is chosen.
    QQueue<QString> choiceAnswers;
    QQueue<OpenResult> openResults;
    QQueue<QString> savePaths;
    QList<Asked> asked;
    // Called as each message is asked, before it is answered: what the program shows while
    // the question is open.
    std::function<void(const Asked&)> whileAsking;

    void queueMessage(Answer answer) { messageAnswers.enqueue(answer); }
    void queueChoice(const QString& caption) { choiceAnswers.enqueue(caption); }
    void queueOpen(const QString& path, int filterIndex = 1) {
        openResults.enqueue(OpenResult{path, filterIndex});
    }
    void queueSave(const QString& path) { savePaths.enqueue(path); }

    QList<Asked> askedOfKind(Kind kind) const {
        QList<Asked> result;
        for (const Asked& entry : asked)
            if (entry.kind == kind)
                result << entry;
        return result;
    }

    Answer message(QWidget*, const QString& title, const QString& text, Icon icon,
                   Buttons buttons) override {
        Asked entry = question(title, text, icon);
        entry.buttons = buttons;
        ask(entry);
        return messageAnswers.isEmpty() ? Answer::Cancel : messageAnswers.dequeue();
    }

    int choose(QWidget*, const QString& title, const QString& text, Icon icon,
               const QStringList& buttons) override {
        Asked entry = question(title, text, icon);
        entry.choices = buttons;
        ask(entry);
        if (choiceAnswers.isEmpty())
            return int(buttons.size()) - 1;
        // A caption the question does not offer is a fault of the test: it picks nothing known.
        return int(buttons.indexOf(choiceAnswers.dequeue()));
    }

private:
    static Asked question(const QString& title, const QString& text, Icon icon) {
        Asked entry;
        entry.kind = Kind::Message;
        entry.title = title;
        entry.text = text;
        entry.icon = icon;
        return entry;
    }

    void ask(const Asked& entry) {
        asked << entry;
        if (whileAsking)
            whileAsking(entry);
    }

public:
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
};

} // namespace vellaro::test
