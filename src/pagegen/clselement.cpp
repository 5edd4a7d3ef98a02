#include "clselement.h"

#include "page_writer.h"
#include "regular_file.h"
#include "safe_file_writer.h"
#include "text_helpers.h"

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

TemplateFile ReadTemplateFile(const QString& path) {
    TemplateFile result;
    if (path.isEmpty()) {
        // An item type without a template is common; QFile would warn about it on every read.
        result.error = QStringLiteral("No file name specified");
        return result;
    }
    // A compilation file may name a device, a pipe or a file of any size: only a regular file
    // that fits in a page is read at all.
    const WholeFile file = ReadWholeRegularFile(path, MaxTemplateBytes);
    if (!file.read()) {
        result.error = file.failure == ReadFailure::TooLarge
                           ? FormatText(QStringLiteral("The template is larger than %% MiB, more "
                                                       "than a page may hold."),
                                        {int(MaxTemplateBytes >> 20)})
                           : file.reason;
        return result;
    }
    const QByteArray& bytes = file.bytes;
    const DecodedTemplate decoded = DecodeTemplate(bytes);
    result.lines = splitLines(decoded.text);
    result.encoding = decoded.encoding;
    // Valid UTF-8 of one character per byte is ASCII (a byte order mark takes three bytes).
    result.plainAscii =
        decoded.encoding == TemplateEncoding::Utf8 && decoded.text.size() == bytes.size();
    result.read = true;
    return result;
}

qsizetype FindMarker(QStringView text, QStringView marker, qsizetype from) {
    if (marker.isEmpty())
        return -1;
    // Looking for the first character alone is fast; templates hold few of them.
    const QChar first = marker.front();
    const qsizetype length = marker.size();
    while (true) {
        const qsizetype at = text.indexOf(first, from);
        if (at < 0 || text.size() - at < length)
            return -1;
        if (text.mid(at, length) == marker)
            return at;
        from = at + 1;
    }
}

qsizetype CountMarkers(QStringView text, QStringView marker) {
    qsizetype count = 0;
    for (qsizetype at = 0; (at = FindMarker(text, marker, at)) >= 0; at += marker.size())
        ++count;
    return count;
}

namespace {
// Replaces the count occurrences of marker that text holds, making the text anew in one pass:
// replacing in place would move the rest of the text once per occurrence.
void replaceCounted(QString& text, QStringView marker, QStringView replacement, qsizetype count) {
    qsizetype at = FindMarker(text, marker, 0);
    if (at < 0)
        return;
    QString result;
    result.reserve(text.size() + count * (replacement.size() - marker.size()));
    qsizetype from = 0;
    for (; at >= 0; at = FindMarker(text, marker, from)) {
        result.append(QStringView(text).mid(from, at - from));
        result.append(replacement);
        from = at + marker.size();
    }
    result.append(QStringView(text).mid(from));
    text = std::move(result);
}
} // namespace

void ReplaceMarker(QString& text, QStringView marker, QStringView replacement) {
    if (const qsizetype count = CountMarkers(text, marker); count > 0)
        replaceCounted(text, marker, replacement, count);
}

bool clsElement::Reload() {
    return assign(fileName_, ReadTemplateFile(fileName_));
}

bool clsElement::assign(const QString& path, const TemplateFile& file) {
    fileName_ = path;
    lines_ = file.lines;
    if (!file.read) {
        errMsg_ = file.error;
        return false;
    }
    encoding_ = file.encoding;
    plainAscii_ = file.plainAscii;
    loaded_ = true;
    return true;
}

bool clsElement::Save(QString& path, WriteMode mode) {
    if (path.isEmpty())
        path = fileName_;
    SafeFileWriter file(path, WriteOptions{mode});
    if (file.open(QIODevice::WriteOnly)) {
        PageWriter out(file, encoding_);
        for (const QString& line : lines_) {
            out.write(line);
            out.endLine();
        }
        if (out.finish() && file.commit())
            return true;
    }
    errMsg_ = file.errorString();
    file.discard();
    return false;
}

bool clsElement::Substitute(const QString& marker, const QString& replacement,
                            qsizetype maxCharacters) {
    if (marker.isEmpty())
        return true;
    // The size the lines would have is known before anything changes, so that a growth past
    // the limit changes nothing and costs no memory.
    QList<qsizetype> counts(lines_.size(), 0);
    qsizetype total = lines_.isEmpty() ? 0 : LineBreak.size() * (lines_.size() - 1);
    const qsizetype growth = replacement.size() - marker.size();
    bool any = false;
    for (qsizetype k = 0; k < lines_.size(); ++k) {
        counts[k] = CountMarkers(lines_.at(k), marker);
        any = any || counts[k] > 0;
        total += lines_.at(k).size() + counts[k] * growth;
        if (growth > 0 && total > maxCharacters)
            break;
    }
    // Only growth is refused: a template already past the limit may still be filled with
    // shorter text.
    if (growth > 0 && total > maxCharacters) {
        errMsg_ = FormatText(QStringLiteral("The text would grow past %% characters"),
                             {QString::number(maxCharacters)});
        return false;
    }
    if (any)
        for (qsizetype k = 0; k < lines_.size(); ++k)
            if (counts.at(k) > 0)
                replaceCounted(lines_[k], marker, replacement, counts.at(k));
    return true;
}

qsizetype clsElement::Characters() const {
    qsizetype total = lines_.isEmpty() ? 0 : LineBreak.size() * (lines_.size() - 1);
    for (const QString& line : lines_)
        total += line.size();
    return total;
}

void clsElement::ClearLines() {
    lines_.clear();
    loaded_ = false;
}

QString clsElement::JoinLines() const {
    return lines_.join(LineBreak);
}

} // namespace vellaro
