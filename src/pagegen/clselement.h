#pragma once

#include "safe_file_writer.h"
#include "struct_record.h"
#include "template_encoding.h"

#include <QString>
#include <QStringList>

namespace vellaro {

// What reading one template file gave: its lines, and the reason of a failure.
struct TemplateFile {
    QStringList lines;
    TemplateEncoding encoding = TemplateEncoding::Utf8;
    // ASCII only, which reads the same in either encoding.
    bool plainAscii = false;
    bool read = false;
    QString error;
};

// Reads a template file as clsElement reads it.
TemplateFile ReadTemplateFile(const QString& path);

// The most characters a built page, or one template filled on its own, may grow to: markers in
// values filled again by later attributes can multiply a page's size with every attribute, and
// no real page comes near this.
inline constexpr qsizetype MaxPageCharacters = qsizetype(64) << 20;
// A template holds at least one byte per character, so one larger than this can only make a
// page past the limit; it is refused before it is read.
inline constexpr qint64 MaxTemplateBytes = MaxPageCharacters;

// Replaces every occurrence of marker in text, from the left and without overlap, never searching
// the inserted text again; an empty marker changes nothing. Linear in the text and its result.
void ReplaceMarker(QString& text, QStringView marker, QStringView replacement);
// How often marker occurs in text, counted as ReplaceMarker replaces.
qsizetype CountMarkers(QStringView text, QStringView marker);
// The first occurrence of marker in text at or after from, or -1.
qsizetype FindMarker(QStringView text, QStringView marker, qsizetype from);

// One template file held as numbered lines, with marker substitution. A Page or Item record owns
// one (its Element field) for the life of the record.
class clsElement : public RecordElement {
public:
    clsElement() = default;
    ~clsElement() override;
    clsElement(const clsElement&) = delete;
    clsElement& operator=(const clsElement&) = delete;

    // Stores the path and rereads the file. Callers may ignore the result: a failure also shows
    // in ErrMsg and in an empty line list.
    bool setFileName(const QString& path);
    QString FileName() const { return fileName_; }
    // The reason of the last failed read or write; a later success leaves it standing.
    QString ErrMsg() const { return errMsg_; }
    QString Source() const { return JoinLines(); }
    qint32 Lines() const { return static_cast<qint32>(lines_.size()); }
    bool Loaded() const { return loaded_; }
    // The encoding of the last read, which is also the encoding Save writes unless changed.
    TemplateEncoding Encoding() const { return encoding_; }
    void SetEncoding(TemplateEncoding encoding) { encoding_ = encoding; }
    // Whether the last read found ASCII only, which reads the same in either encoding.
    bool PlainAscii() const { return plainAscii_; }

    bool Reload();
    // Takes a file already read from path as assigning FileName would read it (the page builder
    // reads each template once per build).
    bool assign(const QString& path, const TemplateFile& file);
    const QStringList& lineList() const { return lines_; }
    // Lets go of the lines once they have been written, keeping the rest of the state. Assigned
    // rather than cleared: clearing lines shared with the template's cache would allocate an
    // empty list of their size.
    void releaseLines() { lines_ = QStringList(); }
    // An empty path means FileName, and is handed back filled in. A failed write leaves the
    // previous file as it was and its reason in ErrMsg.
    bool Save(QString& path, WriteMode mode = WriteMode::Replace);
    // Replaces marker in every line. When the lines, joined by line breaks, would grow past
    // maxCharacters, nothing changes, ErrMsg says why and the result is false.
    bool Substitute(const QString& marker, const QString& replacement,
                    qsizetype maxCharacters = MaxPageCharacters);
    // The characters of the lines joined by line breaks, as Source() would give them.
    qsizetype Characters() const;

private:
    void ClearLines();
    QString JoinLines() const;

    QString fileName_;
    QString errMsg_;
    QStringList lines_;
    bool loaded_ = false;
    TemplateEncoding encoding_ = TemplateEncoding::Utf8;
    bool plainAscii_ = false;
};

} // namespace vellaro
