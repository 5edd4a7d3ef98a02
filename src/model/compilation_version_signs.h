#pragma once

#include <QIODevice>

namespace vellaro {

// Whether the device, positioned at the start of a compilation file, plainly holds the other
// file version than format (FormatV12 or FormatV11) asks for, judged by the header record: a
// v1.2 header read as v1.1, or a v1.1 header that the v1.2 test refuses read as v1.2. A file
// whose header passes the asked version's test and not plainly the other's is never refused.
// Reading such a file as asked would give a compilation of garbage or none, which a later save
// would write over the user's file. Reads nothing.
bool IsPlainlyOtherVersion(QIODevice& device, int format);

} // namespace vellaro
