#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace vellaro {

// Hands out the complete fixed-size records of a device one by one, reading in large blocks.
// Bytes after the last complete record are not a record.
class FixedRecordReader {
public:
    FixedRecordReader(QIODevice& device, int recordSize);

    // The next complete record (recordSize bytes, valid until the next call), or nullptr at
    // the end of the data or after a read error.
    const char* next();

    bool failed() const { return failed_; }
    QString errorString() const { return device_.errorString(); }

private:
    bool fill();

    QIODevice& device_;
    int recordSize_;
    QByteArray buffer_;
    qsizetype start_ = 0;
    qsizetype end_ = 0;
    bool atEnd_ = false;
    bool failed_ = false;
};

} // namespace vellaro
