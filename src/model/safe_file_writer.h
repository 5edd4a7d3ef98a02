#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>
#include <QString>

namespace vellaro {

// How a written file takes its place.
enum class WriteMode {
    // Written aside in the target's folder and renamed over the target on commit, so the previous
    // file stays whole until the new one is complete on disk. A symbolic link to a regular file
    // is written through: the link stays and the file it names is replaced.
    Replace,
    // The target must not exist yet: a fresh name in a shared folder such as the temporary one.
    // Nothing already there is followed, truncated or replaced; a failed write removes the file.
    CreateNew,
};

struct WriteOptions {
    WriteMode mode = WriteMode::Replace;
    // Access of a file that did not exist before (the umask applies); a replaced file keeps its
    // own.
    QFileDevice::Permissions newFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                  QFileDevice::ReadOther | QFileDevice::WriteOther;
    // With WriteMode::Replace: a symbolic link at the path is itself replaced by the new file
    // instead of written through, so nothing outside the path's own folder is touched.
    bool replaceLinks = false;
};

// The one way the program writes a file: every write, the sync to disk, the close and the rename
// are checked, and the file is in place only after all of them succeeded. On any failure nothing
// replaces the previous file, the temporary file is removed, and errorString() holds the system's
// reason ("No space left on device"). A failed write also fails commit(), so a caller that does
// not look at each write's result still cannot report success. Paths that are not regular files
// (a directory, a FIFO, a device, a socket) are refused when opening. A writer holds a lock on
// its temporary file until the rename; opening removes the temporaries of the same target that
// no writer holds any more (left by a process killed while saving).
class SafeFileWriter : public QIODevice {
public:
    explicit SafeFileWriter(const QString& path, const WriteOptions& options = {});
    // Without a commit the temporary file goes and the target stays untouched.
    ~SafeFileWriter() override;
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Opens for writing; the mode must be WriteOnly (Unbuffered is implied).
    bool open(OpenMode mode = WriteOnly) override;
    bool commit();
    // Closing without a commit discards, as the destructor does.
    void close() override { discard(); }
    void discard();

    // The path given; the file actually replaced may be the target of a link there.
    QString fileName() const { return path_; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool fail(int error);
    void removeWritten();
    void startWriteBack();

    QString path_;
    WriteOptions options_;
    QString finalPath_; // where the bytes end up (a link's target)
    QString writePath_; // the file being written: temporary, or the new file itself
    int fd_ = -1;
    bool failed_ = false;
    qint64 written_ = 0;         // bytes written so far
    qint64 writtenBackUpTo_ = 0; // where the last early write-back request ended
};

// Writes bytes to path as SafeFileWriter does. On failure *reason (may be null) gets the system's
// words and path is as it was.
bool WriteFileSafely(const QString& path, const QByteArray& bytes, QString* reason,
                     const WriteOptions& options = {});

} // namespace vellaro
