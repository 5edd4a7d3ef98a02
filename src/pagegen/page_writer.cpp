/*
 * Encodes text into a buffer and hands it to the device in blocks of at least 64 KiB, the last one
 * excepted. A high surrogate that ends a piece waits for the next write or endLine. finish does
 * not encode a waiting one, so the last line needs its endLine before finish, which must close the
 * work.
 */
#include "page_writer.h"

#include "code_page.h"

namespace vellaro {

namespace {
// Bytes collected before they go to the device.
constexpr qsizetype BlockBytes = 64 * 1024;
} // namespace

PageWriter::PageWriter(QIODevice& device, TemplateEncoding encoding)
    : device_(device), encoding_(encoding),
      utf8_(QStringConverter::Utf8, QStringConverter::Flag::Stateless) {
    buffer_.reserve(BlockBytes + 1024);
}

void PageWriter::write(QStringView text) {
    if (text.isEmpty())
        return;
    if (pendingHigh_ != 0) {
        const char16_t high[2] = {pendingHigh_, text.front().unicode()};
        pendingHigh_ = 0;
        // D83D at the end of one piece and DE00 at the start of the next are encoded as one
        // character; a high surrogate without its partner is encoded alone.
        if (text.front().isLowSurrogate()) {
            encode(QStringView(high, 2));
            text = text.mid(1);
        } else {
            encode(QStringView(high, 1));
        }
    }
    // Joining a pair may have used up the whole piece, hence the test for empty before back().
    if (!text.isEmpty() && text.back().isHighSurrogate()) {
        pendingHigh_ = text.back().unicode();
        text.chop(1);
    }
    encode(text);
    flushIfFull();
}

void PageWriter::endLine() {
    if (pendingHigh_ != 0) {
        const char16_t lone = pendingHigh_;
        pendingHigh_ = 0;
        encode(QStringView(&lone, 1));
    }
    buffer_.append("\r\n", 2);
    flushIfFull();
}

void PageWriter::encode(QStringView text) {
    if (text.isEmpty())
        return;
    const qsizetype start = buffer_.size();
    if (encoding_ == TemplateEncoding::Utf8 && text.isValidUtf16()) {
        // requiredSpace is an upper bound, so the buffer grows to the worst case and is then cut
        // back to the bytes really written.
        buffer_.resize(start + utf8_.requiredSpace(text.size()));
        char* end = utf8_.appendToBuffer(buffer_.data() + start, text);
        buffer_.resize(end - buffer_.constData());
        return;
    }
    if (encoding_ == TemplateEncoding::Windows1252) {
        buffer_.resize(start + text.size());
        bool lossless = false;
        const qsizetype written = EncodeWindows1252Into(text, buffer_.data() + start, &lossless);
        // After a lossy attempt the buffer returns to its old length, or the careful path below
        // would add the same text a second time.
        buffer_.resize(lossless ? start + written : start);
        if (lossless)
            return;
    }
    // Characters the encoding cannot hold: the rare, careful path.
    buffer_.append(EncodeTemplateText(text.toString(), encoding_));
}

void PageWriter::flushIfFull() {
    if (buffer_.size() >= BlockBytes)
        finish();
}

bool PageWriter::finish() {
    // After one failed write nothing more goes to the device, but the buffer is still emptied so
    // that it cannot grow without end.
    if (!failed_ && !buffer_.isEmpty() &&
        device_.write(buffer_.constData(), buffer_.size()) != buffer_.size())
        failed_ = true;
    buffer_.resize(0);
    return !failed_;
}

} // namespace vellaro
