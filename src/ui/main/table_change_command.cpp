#include "table_change_command.h"

#include "structure_table.h"
#include "text_helpers.h"

#include <utility>

namespace vellaro {

namespace {

// A command's text shows in the Edit menu (its action text, after the line break), where '&' would
// mark a shortcut letter; the part before the line break is the text as written.
QString plainAndMenuText(const QString& text) {
    QString menu = text;
    menu.replace(QLatin1Char('&'), QStringLiteral("&&"));
    menu.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QString plain = text;
    plain.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return plain + QLatin1Char('\n') + menu;
}

} // namespace

QString NamedStepText(const QString& what, const QString& name) {
    return FormatText(QStringLiteral("%% '%%'"), {what, name});
}

TableChangeCommand::TableChangeCommand(StructureTable& table, TableChange change,
                                       const QString& text, ViewState before, ViewState after,
                                       ShowView show)
    : table_(table), change_(std::move(change)), before_(before), after_(after),
      show_(std::move(show)) {
    setText(plainAndMenuText(text));
}

void TableChangeCommand::undo() {
    change_.undo(table_);
    if (show_)
        show_(before_);
}

void TableChangeCommand::redo() {
    if (!pushed_) {
        pushed_ = true;
        return;
    }
    change_.redo(table_);
    if (show_)
        show_(after_);
}

} // namespace vellaro
