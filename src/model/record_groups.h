#pragma once

#include "struct_record.h"

#include <span>

namespace vellaro {

// How a structure record is laid out as a group of v1.2 file records.

// Whether records of this kind are stored at all (kinds outside 0..5 write nothing).
bool IsStoredKind(qint32 kind);

// The codes that follow a group's first record, before its list records, in writing order.
std::span<const qint32> GroupDetailCodes(qint32 kind);

// The text field a code carries, or nullptr for codes without a text of their own
// (the password, the port, list entries, values).
QString StructRecord::*TextFieldOfCode(qint32 code);

// The field's name as StructRecord spells it.
const char* TextFieldName(qint32 code);

} // namespace vellaro
