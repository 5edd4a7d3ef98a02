#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

namespace vellaro {

// Rows of fields read from comma-separated (RFC 4180) or tab-separated text.
struct DelimitedRows {
    QList<QStringList> rows;
    // The physical line (from 1) each row starts on, for messages.
    QList<int> lines;
    // "UTF-8", "UTF-16" or "Windows-1252": how the bytes were read.
    QString encoding;
    // Why the text could not be read, in words; empty when it was.
    QString error;
    // Reading stopped after more rows than were asked for at most.
    bool cutShort = false;

    bool ok() const { return error.isEmpty(); }
};

// Decodes a file's bytes: UTF-16 or UTF-8 after a byte order mark, UTF-8 when the bytes are
// valid UTF-8, Windows-1252 otherwise (every byte is a character there, so nothing is lost).
QString DecodeDelimitedBytes(const QByteArray& bytes, QString* encoding = nullptr);

// Splits text into rows: fields in double quotes may hold the delimiter, line breaks and doubled
// quotes; rows end at CR LF, LF or CR; empty lines hold no row. A quoted field that is never
// closed or is followed by other text gives an error naming the line. With mostRows set, reading
// stops once one row more than that was read (cutShort), so that memory follows what is wanted.
DelimitedRows ParseDelimitedText(const QString& text, QChar delimiter, qsizetype mostRows = -1);

// Decodes and splits in one step; a pure function of the bytes.
DelimitedRows ParseDelimitedBytes(const QByteArray& bytes, QChar delimiter = u',');

// The reverse: fields holding the delimiter, a quote or a line break are quoted; rows end in
// lineEnd.
QString ToDelimitedText(const QList<QStringList>& rows, QChar delimiter,
                        const QString& lineEnd = QStringLiteral("\r\n"));

} // namespace vellaro
