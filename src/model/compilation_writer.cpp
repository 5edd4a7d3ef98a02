#include "compilation_writer.h"

#include "code_page.h"
#include "file_record.h"
#include "record_groups.h"
#include "text_helpers.h"
#include "unencodable_texts.h"

#include <algorithm>

namespace vellaro {

namespace {
// Records are collected and written in blocks of about this size.
constexpr qsizetype FlushBytes = 1024 * 1024;

class GroupWriter {
public:
    // The block grows to its size as records come, so a small file never takes a whole block.
    explicit GroupWriter(QIODevice& device) : device_(device) {}

    void add(const FileRecord& record) {
        AppendFileRecord(buffer_, record);
        if (buffer_.size() >= FlushBytes)
            flush();
    }

    bool flush() {
        if (!failed_ && !buffer_.isEmpty() &&
            device_.write(buffer_.constData(), buffer_.size()) != buffer_.size())
            failed_ = true;
        // Kept allocated for the next block.
        buffer_.resize(0);
        return !failed_;
    }

    bool failed() const { return failed_; }

    // Scratch room for encoding one value, kept between values.
    QByteArray& scratch() { return scratch_; }

private:
    QIODevice& device_;
    QByteArray buffer_;
    QByteArray scratch_;
    bool failed_ = false;
};

FileRecord startOf(const StructRecord& record, qint32 code) {
    FileRecord file;
    file.Code = code;
    file.Id = record.Id;
    file.ParentId = record.ParentId;
    file.Order = record.Order;
    return file;
}

// The text cut to its first 200 characters, a character above U+FFFF counting as one: cut after
// encoding, which writes such a character as one '?'. 400 UTF-16 units hold 200 characters.
QByteArray fieldText(const QString& text) {
    return EncodeWindows1252(QStringView(text).left(2 * FileTextSize)).left(FileTextSize);
}

void writeValue(GroupWriter& out, const StructRecord& item, const QString& value, int position) {
    FileRecord piece = startOf(item, CodeValue);
    piece.Order = position;
    QByteArray& bytes = out.scratch();
    bytes.resize(value.size());
    bool lossless = true;
    bytes.resize(EncodeWindows1252Into(value, bytes.data(), &lossless));
    // Characters the code page lacks stay in the value as character references, which the
    // reader turns back into the characters.
    if (!lossless)
        bytes = EncodeWindows1252(WithCharacterReferences(value));
    // An empty value still takes one record.
    qsizetype at = 0;
    do {
        piece.Text = QByteArray::fromRawData(bytes.constData() + at,
                                             std::min<qsizetype>(FileTextSize, bytes.size() - at));
        piece.Continued = at == 0 ? 0 : ContinuedFlag;
        out.add(piece);
        at += FileTextSize;
    } while (at < bytes.size());
}

void writeGroup(GroupWriter& out, const StructRecord& record, const QSet<qint32>* passwordsInFile) {
    if (!IsStoredKind(record.Kind))
        return;
    FileRecord first = startOf(record, record.Kind);
    first.Text = fieldText(record.Name);
    if (record.Kind == StructKind::Item)
        first.Number = record.TypeId;
    out.add(first);

    for (const qint32 code : GroupDetailCodes(record.Kind)) {
        FileRecord detail = startOf(record, code);
        if (QString StructRecord::*field = TextFieldOfCode(code))
            detail.Text = fieldText(record.*field);
        else if (code == CodeFtpPort)
            detail.Number = record.FtpPort;
        else if (code == CodeFtpPassword && passwordsInFile && passwordsInFile->contains(record.Id))
            detail.Text = fieldText(record.FtpPassword);
        // Otherwise the password record keeps an empty text: passwords go to the secret store.
        out.add(detail);
    }
    // A Site's static files folder goes last in its group and only when set, so files of
    // sites without one keep their bytes.
    if (record.Kind == StructKind::Site && !record.Template.isEmpty()) {
        FileRecord folder = startOf(record, CodeTemplate);
        folder.Text = EncodeWindows1252(record.Template.left(FileTextSize));
        out.add(folder);
    }
    // Settings without a field of their own close the group, in key order and only when set,
    // so files without them keep their bytes and older readers skip them as unknown codes.
    for (auto setting = record.Settings.cbegin(); setting != record.Settings.cend(); ++setting) {
        if (setting.value().isEmpty())
            continue;
        FileRecord entry = startOf(record, CodeSetting);
        entry.Number = setting.key();
        entry.Text = fieldText(setting.value());
        out.add(entry);
    }

    if (record.Kind == StructKind::Item) {
        for (int k = 0; k < record.Values.size(); ++k)
            writeValue(out, record, record.Values.at(k), k + 1);
    } else if (record.Kind == StructKind::ItemType) {
        FileRecord entry = startOf(record, CodeAttributeId);
        for (int k = 0; k < record.AttributeIds.size(); ++k) {
            entry.Number = record.AttributeIds.at(k);
            entry.Order = k + 1;
            out.add(entry);
        }
    }
}
// The characters a value takes in the file, where what the code page lacks is a reference.
qsizetype storedValueSize(const QString& value) {
    return FitsWindows1252(value) ? value.size() : WithCharacterReferences(value).size();
}
} // namespace

qint64 ValueFileRecords(qsizetype size) {
    return std::max<qint64>(1, (size + FileTextSize - 1) / FileTextSize);
}

qint64 CompilationFileBytes(const StructureTable& table) {
    qint64 records = 1;
    for (int p = 1; p <= table.StructureCount(); ++p) {
        const StructRecord& record = table.record(p);
        if (!IsStoredKind(record.Kind))
            continue;
        records += 1 + qint64(GroupDetailCodes(record.Kind).size());
        if (record.Kind == StructKind::Site && !record.Template.isEmpty())
            ++records;
        for (const QString& setting : record.Settings)
            records += setting.isEmpty() ? 0 : 1;
        if (record.Kind == StructKind::Item)
            for (const QString& value : record.Values)
                records += ValueFileRecords(storedValueSize(value));
        else if (record.Kind == StructKind::ItemType)
            records += record.AttributeIds.size();
    }
    return records * FileRecordSize;
}

QString CompilationHeaderText(const KindCounters& counters) {
    return FormatText(QStringLiteral("%%,%%,%%,%%,%%,%%"),
                      {"VLRO", counters.Sites, counters.Pages, counters.Items, counters.Attributes,
                       counters.ItemTypes});
}

bool WriteCompilation(const StructureTable& table, QIODevice& device, QString* reason,
                      const QSet<qint32>* passwordsInFile) {
    GroupWriter out(device);
    FileRecord header;
    header.Id = FileFormatVersion;
    header.Text = EncodeWindows1252(CompilationHeaderText(table.counters));
    out.add(header);
    for (int p = 1; p <= table.StructureCount() && !out.failed(); ++p)
        writeGroup(out, table.record(p), passwordsInFile);
    if (out.flush())
        return true;
    if (reason)
        *reason = device.errorString();
    return false;
}

} // namespace vellaro
