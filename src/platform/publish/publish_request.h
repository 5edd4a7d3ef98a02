#pragma once

#include "publish_file.h"
#include "publish_location.h"
#include "remote_location.h"

#include <QList>
#include <QString>

namespace vellaro {

// How many connections a publish opens at once, unless told otherwise.
inline constexpr int DefaultConnections = 4;
inline constexpr int MaxConnections = 16;

struct PublishRequest {
    PublishLocation location;
    QString user;
    QString password;
    QList<PublishFile> files;
    // Where the digests of this location are remembered; empty: nothing is remembered, so
    // every file is sent.
    QString stateKey;
    bool all = false;    // send unchanged files too
    bool dryRun = false; // tell what would be sent, connect to nothing
    // A server identity the user accepted for this run ("--trust", or the window's question).
    QString acceptFingerprint;
    TransferTimeouts timeouts;
    // Connections used at once, 1 to MaxConnections; a server that allows fewer gets fewer.
    int connections = DefaultConnections;
    // The files are all the site has, so what an earlier publish here uploaded and they lack
    // is a file the site no longer has. Not so for one page published alone.
    bool wholeSite = false;
    // Remove from the server the files an earlier publish to this location uploaded and the
    // site no longer has, where the server's listing shows them as they were sent (the size,
    // and the time where the server gives it); without it they are only listed.
    bool removeOld = false;
    // List the server first and send again every file that is missing there or whose size
    // is not what was sent, even when it is unchanged here.
    bool verify = false;
};

} // namespace vellaro
