#pragma once

#include <QString>

namespace vellaro {

// A count with its noun in the right number: "1 finding", "3 findings", "0 findings".
QString CountedWords(qsizetype count, const char* one, const char* many);

} // namespace vellaro
