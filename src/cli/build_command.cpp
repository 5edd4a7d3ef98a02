#include "cli_commands.h"

#include <QTextStream>

namespace vellaro::cli {

int runBuild(const QStringList&) {
    QTextStream(stderr) << "vellaro-cli: build is not available yet\n";
    return ExitUsage;
}

} // namespace vellaro::cli
