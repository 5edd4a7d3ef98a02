#pragma once

#include "structure_table.h"

#include <QStringList>

namespace vellaro::cli {

// Exit statuses of vellaro-cli.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFileError = 1;
inline constexpr int ExitUsage = 2;

// Each command gets the arguments that follow its name.
int runDump(const QStringList& arguments);
int runConvert(const QStringList& arguments);
int runBuild(const QStringList& arguments);
int runPublish(const QStringList& arguments);

// Builds every page of the site and copies its static files into outputDir; one line per file.
int BuildSiteInto(StructureTable& table, qint32 siteId, const QString& outputDir);
int runImport(const QStringList& arguments);

} // namespace vellaro::cli
