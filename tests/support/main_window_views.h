#pragma once

#include "frmmain.h"
#include "item_grid_widget.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>

namespace vellaro::test {

// Rejects every modal dialog that shows up while it lives and counts them, so that a test can
// check that a command asked nothing (and does not hang when it wrongly asks).
class ModalCatcher {
public:
    ModalCatcher() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++caught;
                dialog->reject();
            }
        });
        timer_.start();
    }
    int caught = 0;

private:
    QTimer timer_;
};

inline QList<qint32> listIds(const QListWidget* list) {
    QList<qint32> ids;
    for (int row = 0; row < list->count(); ++row)
        ids << list->item(row)->data(Qt::UserRole).toInt();
    return ids;
}

inline QStringList listNames(const QListWidget* list) {
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->text();
    return names;
}

inline QList<qint32> comboIds(const QComboBox* combo) {
    QList<qint32> ids;
    for (int index = 0; index < combo->count(); ++index)
        ids << combo->itemData(index).toInt();
    return ids;
}

inline QStringList comboNames(const QComboBox* combo) {
    QStringList names;
    for (int index = 0; index < combo->count(); ++index)
        names << combo->itemText(index);
    return names;
}

// The Ids the grid's item rows carry, from row 1 down.
inline QList<qint32> gridRowIds(const frmMain& window) {
    QList<qint32> ids;
    for (int row = 1; row < window.lv->rowCount(); ++row)
        ids << window.GridRowId(row);
    return ids;
}

// Every cell text of the grid, row by row, the header row included.
inline QList<QStringList> gridTexts(const ItemGridWidget* grid) {
    QList<QStringList> rows;
    for (int row = 0; row < grid->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid->columnCount(); ++column)
            cells << grid->cellText(row, column);
        rows << cells;
    }
    return rows;
}

} // namespace vellaro::test
