#pragma once

#include "site_feed_files.h"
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

// Builds every page of the site and copies its static files into outputDir, with its sitemap,
// robots.txt and feeds when it has an address (these only when they changed); one line per file.
int BuildSiteInto(StructureTable& table, qint32 siteId, const QString& outputDir,
                  const SiteFilesOptions& options = {});
int runImport(const QStringList& arguments);

} // namespace vellaro::cli
