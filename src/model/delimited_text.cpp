/*
 * Turns the bytes of a delimited file into text, the text into rows, and rows back into text.
 * Splitting is one pass over the characters: a position, a line counter and the unfinished row and
 * field are shared by small lambdas that close a field, close a row or step over a line break. A
 * quoted field is consumed whole by an inner loop, and the outer loop then treats the delimiter or
 * break after it as it does after a plain field. An error ends the pass and drops the rows read so
 * far.
 */
#include "delimited_text.h"

#include "code_page.h"
#include "text_helpers.h"

#include <QStringDecoder>

namespace vellaro {

QString DecodeDelimitedBytes(const QByteArray& bytes, QString* encoding) {
    const auto named = [encoding](const char* name) {
        if (encoding)
            *encoding = QString::fromLatin1(name);
    };
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        named("UTF-8");
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        return decoder.decode(bytes.mid(3));
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // Spreadsheets save "Unicode text" this way.
        named("UTF-16");
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                            : QStringDecoder::Utf16BE);
        return decoder.decode(bytes.mid(2));
    }
    // Stateless makes a sequence cut off at the end of the bytes an error instead of something
    // held back for a later call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts only when its result becomes a QString, so the text must be built before
    // hasError() is asked.
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        named("UTF-8");
        return text;
    }
    named("Windows-1252");
    return DecodeWindows1252(bytes);
}

DelimitedRows ParseDelimitedText(const QString& text, QChar delimiter, qsizetype mostRows) {
    DelimitedRows result;
    QStringList row;
    QString field;
    bool rowStarted = false;
    int line = 1;
    int rowLine = 1;
    const qsizetype size = text.size();
    qsizetype i = 0;

    const auto endField = [&] {
        row.append(field);
        field.clear();
    };
    // Without the rowStarted test, text that ends in a line break would gain an extra row holding
    // one empty field.
    const auto endRow = [&] {
        if (rowStarted) {
            endField();
            result.rows.append(row);
            result.lines.append(rowLine);
        }
        row.clear();
        field.clear();
        rowStarted = false;
    };
    // Steps over a line break at i (CR LF, CR or LF) and counts it.
    const auto skipBreak = [&] {
        // CR LF is one break and counts as one line.
        if (text.at(i) == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        ++i;
        ++line;
    };
    const auto isBreak = [&](qsizetype at) { return text.at(at) == u'\r' || text.at(at) == u'\n'; };

    while (i < size) {
        // With mostRows 2, the third row is stored, and reading stops here if text remains; the
        // extra row stays in the result.
        if (mostRows >= 0 && result.rows.size() > mostRows) {
            result.cutShort = true;
            break;
        }
        if (!rowStarted) {
            rowStarted = true;
            rowLine = line;
        }
        const QChar c = text.at(i);
        // Only a quote at the start of a field opens a quoted one; in a"b it is an ordinary
        // character.
        if (c == u'"' && field.isEmpty()) {
            // A quoted field: runs to the next lone quote.
            const int quoteLine = line;
            ++i;
            bool closed = false;
            while (i < size) {
                const QChar q = text.at(i);
                if (q == u'"') {
                    if (i + 1 < size && text.at(i + 1) == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                if (isBreak(i)) {
                    // The break goes into the field as it stands, CR LF as two characters, while
                    // the line counter still moves on.
                    const qsizetype start = i;
                    skipBreak();
                    field += text.mid(start, i - start);
                    continue;
                }
                field += q;
                ++i;
            }
            // Names the line of the opening quote, since the scan has run to the end of the text
            // by now.
            if (!closed) {
                result.error = FormatText(
                    QStringLiteral("Line %%: a quoted field is not closed before the end of the "
                                   "text."),
                    {quoteLine});
                break;
            }
            if (i < size && text.at(i) != delimiter && !isBreak(i)) {
                result.error = FormatText(
                    QStringLiteral("Line %%: a quoted field is followed by other text; quotes "
                                   "inside a field must be doubled."),
                    {line});
                break;
            }
            // The field is still open here; the delimiter, line break or end of text that follows
            // closes it.
            continue;
        }
        if (c == delimiter) {
            endField();
            ++i;
            continue;
        }
        // Row and field are empty in both cases below, so only the character before the break
        // tells them apart.
        if (isBreak(i)) {
            // An empty line holds no row; a line holding only "" holds one empty field.
            if (row.isEmpty() && field.isEmpty() && (i == 0 || text.at(i - 1) != u'"')) {
                rowStarted = false;
                skipBreak();
                continue;
            }
            endRow();
            skipBreak();
            continue;
        }
        field += c;
        ++i;
    }
    if (!result.ok()) {
        result.rows.clear();
        result.lines.clear();
        return result;
    }
    // Closes a last row that has no line break after it: "a," ends as the two fields "a" and "".
    // That row can also be the one beyond mostRows, which the loop did not get to test.
    endRow();
    if (mostRows >= 0 && result.rows.size() > mostRows)
        result.cutShort = true;
    return result;
}

DelimitedRows ParseDelimitedBytes(const QByteArray& bytes, QChar delimiter) {
    QString encoding;
    const QString text = DecodeDelimitedBytes(bytes, &encoding);
    DelimitedRows result = ParseDelimitedText(text, delimiter);
    result.encoding = encoding;
    return result;
}

QString ToDelimitedText(const QList<QStringList>& rows, QChar delimiter, const QString& lineEnd) {
    QString text;
    for (const QStringList& row : rows) {
        for (qsizetype j = 0; j < row.size(); ++j) {
            if (j > 0)
                text += delimiter;
            const QString& field = row.at(j);
            const bool quoted = field.contains(delimiter) || field.contains(u'"') ||
                                field.contains(u'\r') || field.contains(u'\n');
            if (!quoted) {
                text += field;
                continue;
            }
            QString escaped = field;
            // Quotes are doubled before the outer pair is added: say "hi" becomes "say ""hi""".
            escaped.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            text += u'"' + escaped + u'"';
        }
        text += lineEnd;
    }
    return text;
}

} // namespace vellaro
