#pragma once

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>

namespace vellaro {

// The reason given for anything in a site's files that is not a plain file: a device, a FIFO,
// a socket.
QString NotRegularFileText();

// Opens a file for reading only if it is a regular file. Opening never waits (a FIFO without a
// writer would block for ever) and the file's type is checked on the opened descriptor, so a
// name swapped for a device in between is caught. Gives the descriptor, in blocking mode, or
// -1 with the reason.
int OpenRegularFile(const QString& path, QString* reason);

// Reads a regular file in pieces and hands each to take, so that a file of any size takes little
// memory. False with the reason when the file cannot be opened or read; false as soon as take
// refuses a piece (take then says why itself).
bool ReadRegularFileInPieces(const QString& path, const std::function<bool(QByteArrayView)>& take,
                             QString* reason);

// Why reading a whole file failed.
enum class ReadFailure {
    None,
    Missing,    // nothing is there under that name (or a link leads nowhere)
    NotRegular, // a directory, a FIFO, a device, a socket
    TooLarge,   // larger than the reader's limit
    System,     // any other reason the system gives
};

// A whole file as ReadWholeRegularFile read it.
struct WholeFile {
    QByteArray bytes;
    ReadFailure failure = ReadFailure::None;
    // The reason of a failure in words, without the path: the system's ("No such file or
    // directory"), NotRegularFileText() or TooLargeText().
    QString reason;
    // Owner and access bits of what was read, for readers that care who may see the file.
    uint ownerId = 0;
    uint mode = 0;

    bool read() const { return failure == ReadFailure::None; }
};

// The reason given for a file larger than a reader takes.
QString TooLargeText(qint64 maxBytes);

// Reads the whole of a regular file of at most maxBytes. Opening never waits, and the type and
// the size are checked on the opened descriptor before anything is read, so a FIFO, a link to a
// device or a file past the limit costs neither time nor memory; a file that grows while it is
// read is refused as soon as it passes the limit.
WholeFile ReadWholeRegularFile(const QString& path, qint64 maxBytes);

// The SHA-256 digest, in hex, of a regular file's bytes, read in pieces so that a file of any
// size takes little memory.
std::optional<QString> RegularFileDigest(const QString& path, QString* reason);

} // namespace vellaro
