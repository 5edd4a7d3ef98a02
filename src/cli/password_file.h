#pragma once

#include <QString>
#include <optional>

namespace vellaro::cli {

// Reads a password from the first line of a file that only its owner, the current user, can
// read or write. Anything else gives nothing and the reason: a password others can read is
// not a secret any more.
std::optional<QString> ReadPasswordFile(const QString& path, QString* reason);

} // namespace vellaro::cli
