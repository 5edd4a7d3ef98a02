#pragma once

#include "table_change.h"
#include "view_state.h"

#include <QUndoCommand>
#include <functional>

namespace vellaro {

class StructureTable;

// The text of a step that names a record, as the Edit menu shows it: "Delete Page 'Home'".
QString NamedStepText(const QString& what, const QString& name);

// One undoable step on the undo stack: a change already made to the table, with what the window
// showed before and after it. Undo and redo hand the change back to the model and then let the
// window show what it showed at that point.
class TableChangeCommand : public QUndoCommand {
public:
    using ShowView = std::function<void(const ViewState&)>;

    // text names the change as the user knows it ("Delete Page 'Home'").
    TableChangeCommand(StructureTable& table, TableChange change, const QString& text,
                       ViewState before, ViewState after, ShowView show);

    void undo() override;
    // The change was made before the command was pushed, so the push does not make it again.
    void redo() override;

    const TableChange& change() const { return change_; }

private:
    StructureTable& table_;
    TableChange change_;
    ViewState before_;
    ViewState after_;
    ShowView show_;
    bool pushed_ = false;
};

} // namespace vellaro
