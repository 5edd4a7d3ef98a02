#include "cli_commands.h"

#include <QTextStream>

namespace vellaro::cli {

int runDump(const QStringList&) {
    QTextStream(stderr) << "vellaro-cli: dump is not available yet\n";
    return ExitUsage;
}

} // namespace vellaro::cli
