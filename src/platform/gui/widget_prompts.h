#pragma once

#include "prompts.h"

#include <QStringList>

namespace vellaro {

// Converts a filter of the form "Label|*.vl|Label 2|*.htm;*.html" into Qt's name filters
// ("Label (*.vl)", "Label 2 (*.htm *.html)"). A label that already ends with its pattern in
// parentheses is not given the pattern twice. An empty filter gives no entries.
QStringList QtNameFilters(const QString& filter);

// The real prompts: QMessageBox and QFileDialog.
class WidgetPrompts : public Prompts {
public:
    Answer message(QWidget* parent, const QString& title, const QString& text, Icon icon,
                   Buttons buttons) override;
    int choose(QWidget* parent, const QString& title, const QString& text, Icon icon,
               const QStringList& buttons) override;
    OpenResult openFile(QWidget* parent, const QString& title, const QString& filter,
                        const QString& initialFolder) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& filter,
                     const QString& initialFolder, const QString& proposedName) override;
};

} // namespace vellaro
