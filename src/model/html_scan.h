#pragma once

#include <QString>

namespace vellaro {

// Where the tag whose name or attributes the scan starts in ends: just after its ">", stepping
// over quoted attribute values (a ">" inside them belongs to the value); -1 when the text ends
// first, so that an unfinished tag can be taken as text.
qsizetype HtmlTagEnd(const QString& text, qsizetype from);

} // namespace vellaro
