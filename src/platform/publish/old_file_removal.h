#pragma once

#include "publish_ledger.h"
#include "remote_location.h"

#include <QSet>
#include <QString>

namespace vellaro {

// Removes an old file of the site; only one the server's listing showed as it was sent
// (confirmed) is ever removed.
TransferResult RemoveOldFile(RemoteConnection& connection, const QString& remotePath,
                             bool confirmed);

// Removes the folders this program made that the removals left without any file of the site:
// deepest first, and only what the server agrees is empty. current: the paths the site has.
void RemoveEmptiedFolders(RemoteConnection& connection, PublishLedger& ledger,
                          const QSet<QString>& current);

} // namespace vellaro
