#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace vellaro {

// Message boxes and file dialogs go through this interface, so that tests can script the
// answers and see what was asked.
class Prompts {
public:
    enum class Icon { None, Information, Question, Exclamation, Critical };
    enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    struct OpenResult {
        QString path;        // empty when the user cancelled
        int filterIndex = 1; // the entry selected in the filter list, from 1
    };

    virtual ~Prompts() = default;

    virtual Answer message(QWidget* parent, const QString& title, const QString& text, Icon icon,
                           Buttons buttons) = 0;
    // A question whose buttons name what they do, in the order given; the first is the default,
    // the last is what Escape or closing the box chooses. Returns the index of the button chosen.
    virtual int choose(QWidget* parent, const QString& title, const QString& text, Icon icon,
                       const QStringList& buttons) = 0;
    // Asks for a secret (a password), hidden as it is typed. Nothing when the user cancels.
    virtual std::optional<QString> askSecret(QWidget* parent, const QString& title,
                                             const QString& label) = 0;
    // Filters come as "Label|*.vl|Label 2|*.vl"; an empty filter offers all files.
    virtual OpenResult openFile(QWidget* parent, const QString& title, const QString& filter,
                                const QString& initialFolder) = 0;
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& filter,
                             const QString& initialFolder, const QString& proposedName) = 0;
};

} // namespace vellaro
