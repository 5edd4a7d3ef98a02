/*
 * Compares what the server lists with what was remembered when files were sent, and sorts the
 * plan's indexes by the result. The files to check are first grouped by folder, then each folder
 * is listed through the caller's function and its files are judged one by one. A listing after
 * which the connection cannot go on ends the check early, with the results so far kept.
 */
#include "server_check.h"

#include "text_helpers.h"

#include <QFileInfo>
#include <QList>
#include <QMap>

namespace vellaro {

namespace {

// Whether the server still holds a file as it was sent; the time only where both the memory and
// the listing have it.
bool holdsAsSent(const ListedFile& listed, qint64 sentSize, const QString& sentTime) {
    return listed.size == sentSize && SameListedTime(sentTime, listed.changed);
}

} // namespace

QString ChangedOnServerText() {
    return QStringLiteral("Changed on the server since it was sent.");
}

// "a/b/c.html" gives "a/b", and "c.html", which has no slash, gives the empty string.
QString RemoteParentFolder(const QString& remotePath) {
    const qsizetype slash = remotePath.lastIndexOf(u'/');
    return slash < 0 ? QString() : remotePath.left(slash);
}

QString RemoteFileName(const QString& remotePath) {
    // Without a slash lastIndexOf() returns -1, so the name starts at 0 and is the whole path.
    return remotePath.mid(remotePath.lastIndexOf(u'/') + 1);
}

ServerCheck CheckServer(const PublishPlan& plan, const PublishMemory::State& state, bool verify,
                        bool checkRemovals, const ListFolder& list) {
    ServerCheck check;
    // A folder gets an entry only together with an index, so no list is empty and first() below is
    // valid. The indexes in a list ascend, as they are added in the plan's order.
    QMap<QString, QList<int>> byFolder;
    for (int i = 0; i < plan.files.size(); ++i) {
        const PublishFile& file = plan.files.at(i);
        if ((verify && plan.isToSend(i) && plan.isUnchanged(i)) || (checkRemovals && file.removal))
            byFolder[RemoteParentFolder(file.remotePath)] << i;
    }
    for (auto it = byFolder.cbegin(); it != byFolder.cend(); ++it) {
        FolderListing listing;
        const TransferResult listed = list(it.key(), listing);
        // A status of Failed concerns this folder alone and is dealt with file by file below. Any
        // other status but Ok means that further listings are pointless.
        if (!listed.connectionGoesOn()) {
            check.stoppedAt = it.value().first();
            check.stop = listed;
            return check;
        }
        for (const int i : it.value()) {
            const PublishFile& file = plan.files.at(i);
            const PublishMemory::FileRecord sent = state.files.value(file.remotePath);
            const auto found = listing.files.constFind(RemoteFileName(file.remotePath));
            const bool listedHere = listed.status == TransferResult::Ok && !listing.missing &&
                                    found != listing.files.constEnd();
            // An old file is confirmed for removal only when nothing speaks against it: the folder
            // was listed, the name is there, the size is remembered, and size and time agree. Any
            // doubt keeps the file. A missing folder counts as listed, so its files are gone and
            // not kept.
            if (file.removal) {
                if (listed.status != TransferResult::Ok)
                    check.kept.insert(i, FormatText(QStringLiteral("Its folder on the server could "
                                                                   "not be listed to check it: %%"),
                                                    {listed.message}));
                else if (!listedHere)
                    check.gone.insert(i);
                else if (sent.size < 0)
                    check.kept.insert(i, QStringLiteral("It was sent by an older version, which "
                                                        "did not remember its size, so it is not "
                                                        "known to be as it was sent."));
                else if (!holdsAsSent(*found, sent.size, sent.serverTime)) {
                    // The index goes into both sets: kept carries the reason to show, notOurs
                    // tells the caller to drop the path from its memory.
                    check.kept.insert(i, ChangedOnServerText());
                    check.notOurs.insert(i);
                } else
                    check.confirmedRemovals.insert(i);
                continue;
            }
            // A negative size means none was remembered. The local file's present size is used
            // then, as the file is here because its digest has not changed.
            const qint64 expected = sent.size >= 0 ? sent.size : QFileInfo(file.localPath).size();
            // A folder that could not be listed cannot vouch for its files either.
            if (!listedHere || !holdsAsSent(*found, expected, sent.serverTime))
                check.resend.insert(i);
        }
    }
    return check;
}

} // namespace vellaro
