// Copying grid cells to the clipboard and pasting rows from a spreadsheet into the grid, both as
// tab-separated text.
#include "cell_paste.h"
#include "code_page.h"
#include "delimited_text.h"
#include "frmmain.h"
#include "item_grid_widget.h"
#include "product.h"
#include "prompts.h"
#include "structure_table.h"
#include "text_helpers.h"

#include <QApplication>
#include <QClipboard>

namespace vellaro {

namespace {

const QString PasteTitle = QStringLiteral("Paste cells");

// The shown rows from row on, in grid order.
QList<int> shownRowsFrom(const ItemGridWidget* grid, int row) {
    QList<int> rows;
    for (int r = std::max(row, 1); r < grid->rowCount(); ++r)
        if (!grid->isRowHidden(r))
            rows.append(r);
    return rows;
}

} // namespace

void frmMain::CopyCells() {
    const QList<QTableWidgetSelectionRange> ranges = lv->selectedRanges();
    int top = lv->currentRow(), bottom = top, left = lv->currentColumn(), right = left;
    if (!ranges.isEmpty()) {
        top = ranges.first().topRow();
        bottom = ranges.first().bottomRow();
        left = ranges.first().leftColumn();
        right = ranges.first().rightColumn();
    }
    if (top < 1 || left < 0)
        return;
    document_->read();
    QList<QStringList> rows;
    for (int r = top; r <= bottom; ++r) {
        if (lv->isRowHidden(r))
            continue;
        QStringList fields;
        for (int c = left; c <= right; ++c)
            fields.append(lv->cellText(r, c));
        rows.append(fields);
    }
    QApplication::clipboard()->setText(ToDelimitedText(rows, u'\t', QStringLiteral("\n")));
}

void frmMain::PasteCells() {
    PasteCellsText(QApplication::clipboard()->text());
}

void frmMain::PasteCellsText(const QString& text) {
    const qint32 page = SelectedPageId();
    int row = lv->currentRow();
    int column = lv->currentColumn();
    // Into a chosen range the paste starts at its top-left cell, whichever corner is current.
    if (GridRangeChosen()) {
        const QTableWidgetSelectionRange range = lv->selectedRanges().first();
        row = range.topRow();
        column = range.leftColumn();
    }
    if (page <= 0 || row < 1 || column < 1 || text.isEmpty())
        return;
    DelimitedRows parsed = ParseDelimitedText(text, u'\t');
    if (!parsed.ok()) {
        // Not quoted as spreadsheets quote: taken as it stands, a row per line.
        parsed.rows.clear();
        QStringList lines =
            QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (const QString& line : lines)
            parsed.rows.append(line.split(u'\t'));
    }
    if (parsed.rows.isEmpty())
        return;
    // Characters a compilation file cannot hold are settled before the text enters the table.
    QStringList places;
    for (qsizetype r = 0; r < parsed.rows.size(); ++r)
        for (qsizetype c = 0; c < parsed.rows.at(r).size(); ++c)
            if (!FitsWindows1252(parsed.rows.at(r).at(c)))
                places.append(FormatText(QStringLiteral("row %%, column %% of the pasted cells"),
                                         {int(r + 1), int(c + 1)}));
    if (!places.isEmpty()) {
        if (places.size() > 5) {
            const int more = int(places.size() - 5);
            places = places.mid(0, 5);
            places.append(FormatText(QStringLiteral("and %% more"), {more}));
        }
        UnencodableChoice choice = UnencodableChoice::Keep;
        if (!AskUnencodableChoice(places.join(QStringLiteral("; ")), choice, PasteTitle))
            return;
        for (QStringList& fields : parsed.rows)
            for (QString& field : fields)
                field = ApplyUnencodableChoice(field, choice);
    }
    // The pending edit is stored and the value box let go of first: the paste may write the
    // very cell the box shows, and the refill after it would store the box's older text.
    StorePendingEdit();
    QList<qint32> items;
    for (const int r : shownRowsFrom(lv, row))
        items.append(GridRowId(r));
    QList<qint32> attributes;
    for (int c = column; c < lv->columnCount(); ++c)
        attributes.append(GridColumnId(c));
    PasteOutcome outcome;
    RecordChange([&] {
        outcome = vellaro::PasteCells(table(), page, items, 0, attributes, parsed.rows);
        return QStringLiteral("Paste cells");
    });
    if (!outcome.error.isEmpty()) {
        prompts().message(this, ProductName, outcome.error, Prompts::Icon::Exclamation,
                          Prompts::Buttons::Ok);
        return;
    }
    if (outcome.changes.isEmpty() && outcome.addedItems.isEmpty())
        return;
    UpdateCaption();
    FillGrid(page);
    lv->setCurrentCell(row, column);
    if (outcome.skippedCells > 0)
        setStatusPanelText(2, FormatText(QStringLiteral("%% cells were left out: their item "
                                                        "type has no such attribute."),
                                         {outcome.skippedCells}));
}

} // namespace vellaro
