#pragma once

#include <QByteArray>
#include <QString>

namespace vellaro {

// The SHA-256 digest, in hex, by which Publish site decides whether a file changed. In a built
// page the generator banner's date and time are left out, so rebuilding an unchanged page
// gives the same digest.
QString BuiltPageDigest(const QByteArray& page);
QString FileDigest(const QByteArray& bytes);

} // namespace vellaro
