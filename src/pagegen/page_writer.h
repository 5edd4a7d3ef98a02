#pragma once

#include "template_encoding.h"

#include <QByteArray>
#include <QIODevice>
#include <QStringEncoder>
#include <QStringView>

namespace vellaro {

// Writes template lines to a device piece by piece, encoded as EncodeTemplateText encodes a
// whole line, each line followed by CR LF. A surrogate pair split between two pieces is joined
// again, so a line written in pieces gives the same bytes as the line written at once.
class PageWriter {
public:
    PageWriter(QIODevice& device, TemplateEncoding encoding);

    // Part of the current line.
    void write(QStringView text);
    void endLine();
    // Hands the rest to the device; false when some write failed.
    bool finish();
    bool failed() const { return failed_; }

private:
    void encode(QStringView text);
    void flushIfFull();

    QIODevice& device_;
    TemplateEncoding encoding_;
    QStringEncoder utf8_;
    QByteArray buffer_;
    char16_t pendingHigh_ = 0;
    bool failed_ = false;
};

} // namespace vellaro
