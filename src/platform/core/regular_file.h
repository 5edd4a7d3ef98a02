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

// The SHA-256 digest, in hex, of a regular file's bytes, read in pieces so that a file of any
// size takes little memory.
std::optional<QString> RegularFileDigest(const QString& path, QString* reason);

} // namespace vellaro
