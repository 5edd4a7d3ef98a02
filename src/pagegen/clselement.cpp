#include "clselement.h"

#include "safe_file_writer.h"

#include <QFile>
#include <QFileInfo>

namespace vellaro {

namespace {

const QString LineBreak = QStringLiteral("\r\n");

// A line ends at CR LF or at a lone CR; a lone LF belongs to the line. A terminator at the very
// end does not open a further, empty line.
QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (text.at(i) != u'\r')
            continue;
        lines.append(text.mid(start, i - start));
        if (i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

} // namespace

clsElement::~clsElement() {
    ClearLines();
}

bool clsElement::setFileName(const QString& path) {
    fileName_ = path;
    return Reload();
}

bool clsElement::Reload() {
    lines_.clear();
    if (fileName_.isEmpty()) {
        // An item type without a template is common; QFile would warn about it on every read.
        errMsg_ = QStringLiteral("No file name specified");
        return false;
    }
    // A compilation file may name a device or a pipe, which could feed a template without end.
    const QFileInfo info(fileName_);
    if (info.exists() && !info.isFile() && !info.isDir()) {
        errMsg_ = QStringLiteral("Not a regular file");
        return false;
    }
    QFile file(fileName_);
    if (!file.open(QIODevice::ReadOnly)) {
        errMsg_ = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    const bool failed = file.error() != QFileDevice::NoError;
    const DecodedTemplate decoded = DecodeTemplate(bytes);
    if (failed) {
        // What was read before the failure stays, up to the last complete line.
        errMsg_ = file.errorString();
        const qsizetype lastBreak = decoded.text.lastIndexOf(u'\r');
        if (lastBreak >= 0)
            lines_ = splitLines(decoded.text.left(lastBreak + 1));
        return false;
    }
    lines_ = splitLines(decoded.text);
    encoding_ = decoded.encoding;
    // Valid UTF-8 of one character per byte is ASCII (a byte order mark takes three bytes).
    plainAscii_ = encoding_ == TemplateEncoding::Utf8 && decoded.text.size() == bytes.size();
    loaded_ = true;
    return true;
}

bool clsElement::Save(QString& path, WriteMode mode) {
    if (path.isEmpty())
        path = fileName_;
    QByteArray bytes;
    for (const QString& line : lines_) {
        bytes += EncodeTemplateText(line, encoding_);
        bytes += "\r\n";
    }
    WriteOptions options;
    options.mode = mode;
    return WriteFileSafely(path, bytes, &errMsg_, options);
}

void clsElement::Substitute(const QString& marker, const QString& replacement) {
    if (marker.isEmpty())
        return;
    // QString::replace takes occurrences from the left without overlap and does not search
    // what it has inserted.
    for (QString& line : lines_)
        if (line.contains(marker))
            line.replace(marker, replacement, Qt::CaseSensitive);
}

void clsElement::ClearLines() {
    lines_.clear();
    loaded_ = false;
}

QString clsElement::JoinLines() const {
    return lines_.join(LineBreak);
}

} // namespace vellaro
