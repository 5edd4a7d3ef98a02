#pragma once

#include <QIODevice>

namespace vellaro {

// Whether the device, positioned at the start of a compilation file, plainly holds the other
// file version than format (FormatV12 or FormatV11) asks for: a v1.2 header record read as
// v1.1, a v1.1 header read as v1.2, or a length that is a whole number of the other version's
// records but not of the asked version's. Reading such a file as asked would give a compilation
// of garbage or none, which a later save would write over the user's file. Reads nothing.
bool IsPlainlyOtherVersion(QIODevice& device, int format);

} // namespace vellaro
