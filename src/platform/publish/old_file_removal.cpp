/*
 * Clears away what an earlier publish left on the server. The file removals come first, since the
 * folder pass works from the paths the ledger has noted as removed.
 */
#include "old_file_removal.h"

#include <QStringList>
#include <algorithm>

namespace vellaro {

TransferResult RemoveOldFile(RemoteConnection& connection, const QString& remotePath,
                             bool confirmed) {
    if (!confirmed) {
        TransferResult refused;
        refused.message = QStringLiteral("Not removed: not checked on the server.");
        return refused;
    }
    return connection.remove(remotePath);
}

void RemoveEmptiedFolders(RemoteConnection& connection, PublishLedger& ledger,
                          const QSet<QString>& current) {
    QStringList folders = ledger.state().folders;
    // A parent can go only after its subfolders: "a/b/c" with two slashes comes before "a/b" with
    // one.
    std::sort(folders.begin(), folders.end(),
              [](const QString& a, const QString& b) { return a.count(u'/') > b.count(u'/'); });
    for (const QString& folder : std::as_const(folders)) {
        const QString prefix = folder + u'/';
        // Fetched again for each folder, because folderRemoved() adds to it: removing "a/b/c" is
        // what lets "a/b" qualify when no file was removed from it directly.
        const QStringList removed = ledger.removedPaths();
        if (std::none_of(removed.cbegin(), removed.cend(),
                         [&prefix](const QString& path) { return path.startsWith(prefix); }))
            continue;
        if (ledger.folderHoldsNothingOfOurs(folder, current) && connection.removeFolder(folder))
            ledger.folderRemoved(folder);
    }
}

} // namespace vellaro
