#pragma once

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
int runImport(const QStringList& arguments);

} // namespace vellaro::cli
