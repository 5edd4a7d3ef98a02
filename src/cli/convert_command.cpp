#include "cli_commands.h"

#include <QTextStream>

namespace vellaro::cli {

int runConvert(const QStringList&) {
    QTextStream(stderr) << "vellaro-cli: convert is not available yet\n";
    return ExitUsage;
}

} // namespace vellaro::cli
