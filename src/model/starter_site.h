#pragma once

#include "structure_table.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vellaro {

// A starter site: a folder holding starter.json (the compilation written out readably, with a
// one-line description), the templates and static files it names relative to itself, and
// picture.png, its picture for the chooser.
struct StarterSite {
    QString name;        // the folder's name, which `new --starter` takes
    QString folder;      // absolute
    QString description; // one line
    QString picture;     // absolute path of picture.png; empty when it has none

    // The files a new compilation made from it gets beside it, relative to folder, sorted.
    QStringList files() const;
};

// The starters in folders, each folder a set of starter folders; of two starters of one name
// the first folder's wins. Sorted by name. Folders that do not hold starter.json are passed over.
QList<StarterSite> ListStarters(const QStringList& folders);

// The starter of that name, if found.
bool FindStarter(const QStringList& folders, const QString& name, StarterSite* starter);

// Reads the starter's compilation into table (emptied first). On failure *error says what in
// starter.json is wrong, naming the file.
bool ReadStarterCompilation(const StarterSite& starter, StructureTable& table, QString* error);

// What already exists where the compilation at compilationPath and the starter's files would go
// (absolute paths, sorted).
QStringList StarterFilesInTheWay(const StarterSite& starter, const QString& compilationPath);

// Writes the starter's compilation to compilationPath and its files beside it. Nothing that
// exists is replaced: when anything is in the way nothing is written and *inTheWay lists it.
// On a failure midway what was written is removed again and *error says why.
bool WriteStarter(const StarterSite& starter, const QString& compilationPath, QString* error,
                  QStringList* inTheWay = nullptr);

} // namespace vellaro
