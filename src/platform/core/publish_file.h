#pragma once

#include <QString>

namespace vellaro {

// One file a publish may send: a built page or a static file.
struct PublishFile {
    QString remotePath; // relative to the location's folder, '/' between folders
    QString localPath;  // the file to send
    QString digest;     // decides whether the file changed since the last publish
    QString failure;    // not empty: the file cannot be published, and why
    QString skipped;    // not empty: the entry is left out on purpose, and why
    // The digest is the SHA-256 of the file's bytes (a static file), so the digest of what
    // was actually sent is remembered; otherwise (a built page) digest itself is.
    bool digestOfBytes = false;
    // An earlier publish uploaded this path and the site no longer has it: a file to remove,
    // never to send. The publisher adds these itself.
    bool removal = false;
};

// A remote path a publish may use: relative, no "." or ".." part, no line break, NUL or
// backslash.
bool IsSafeRemotePath(const QString& remotePath);

} // namespace vellaro
