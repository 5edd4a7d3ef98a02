#pragma once

// Compilation file bytes built field by field, independently of the program's writer, so that
// tests can state what a file holds.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

namespace vellaro::test {

inline void appendLittleEndian(QByteArray& out, qint64 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A text field of size bytes: Latin-1 characters (which Windows-1252 shares from 0xA0 up, and
// below 0x80), cut and padded with spaces.
inline QByteArray textField(const QByteArray& text, int size) {
    return text.left(size).leftJustified(size, ' ');
}

// One 222-byte record of a v1.2 file.
inline QByteArray v12Record(qint32 code, qint32 id, qint32 parentId, qint32 number,
                            const QByteArray& text, qint16 continued, qint32 order) {
    QByteArray out;
    appendLittleEndian(out, code, 4);
    appendLittleEndian(out, id, 4);
    appendLittleEndian(out, parentId, 4);
    appendLittleEndian(out, number, 4);
    out += textField(text, 200);
    appendLittleEndian(out, continued, 2);
    appendLittleEndian(out, order, 4);
    Q_ASSERT(out.size() == 222);
    return out;
}

inline QByteArray v12Header(const QByteArray& text, qint32 version = 2) {
    return v12Record(0, version, 0, 0, text, 0, 0);
}

// One 7204-byte record of a v1.1 file.
struct V11Record {
    qint32 Id = 0;
    qint32 ParentId = 0;
    qint32 TypeId = 0;
    QByteArray Name;
    qint32 Kind = 0;
    QByteArray Template;
    QByteArray FtpTarget;
    QByteArray FtpUser;
    QByteArray FtpPassword;
    qint32 FtpPort = 0;
    qint32 AttributeIds[11] = {};
    QByteArray Values[11];
    QByteArray Tag;
    qint16 Unused = 0;
    qint32 Order = 0;

    QByteArray bytes() const {
        QByteArray out;
        appendLittleEndian(out, Id, 4);
        appendLittleEndian(out, ParentId, 4);
        appendLittleEndian(out, TypeId, 4);
        out += textField(Name, 255);
        appendLittleEndian(out, Kind, 4);
        out += textField(Template, 512);
        out += textField(FtpTarget, 512);
        out += textField(FtpUser, 50);
        out += textField(FtpPassword, 50);
        appendLittleEndian(out, FtpPort, 4);
        for (qint32 id : AttributeIds)
            appendLittleEndian(out, id, 4);
        for (const QByteArray& value : Values)
            out += textField(value, 500);
        out += textField(Tag, 255);
        appendLittleEndian(out, Unused, 2);
        appendLittleEndian(out, Order, 4);
        Q_ASSERT(out.size() == 7204);
        return out;
    }
};

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace vellaro::test
