#pragma once

#include "structure_table.h"

#include <QList>
#include <QString>
#include <functional>

namespace vellaro {

// Opens a built page; the window passes ShellOpen, the command line passes nothing.
using PageOpener = std::function<void(const QString& path)>;

// A template that could not be read while building; the page is built all the same.
struct TemplateProblem {
    qint32 recordId = 0; // the Page or Item type that names the template
    QString path;
    QString reason;
};

struct BuildResult {
    enum Outcome {
        Written,         // the built page is in outputFile
        NoSuchPage,      // the Id names no Page; nothing was built
        NoTemporaryName, // no temporary file could be had; nothing was written
        WriteFailed,     // outputFile names the file that could not be written
    };
    Outcome outcome = NoSuchPage;
    QString outputFile;
    // Why nothing was written, in words; empty when written.
    QString reason;
    // Each unreadable template once, in the order met.
    QList<TemplateProblem> templateProblems;

    bool written() const { return outcome == Written; }
};

// Builds a page into a new temporary file whose path goes into the page's OutputFile, and opens
// it when asked and written. Each Page and Item keeps its element between builds; templates are
// reread at every build.
BuildResult BuildPage(StructureTable& table, qint32 pageId, bool openAfter,
                      const PageOpener& opener = {});

// A page built in memory, as the built file would hold it (lines joined and ended by CR LF),
// for showing it without writing a file.
struct PageText {
    bool found = false; // false when the Id names no Page
    QString text;
    QString reason;
    QList<TemplateProblem> templateProblems;
};
PageText BuildPageText(StructureTable& table, qint32 pageId);

} // namespace vellaro
