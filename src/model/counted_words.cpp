/*
 * Joins a number to its noun, taking the singular for exactly 1.
 */
#include "counted_words.h"

namespace vellaro {

QString CountedWords(qsizetype count, const char* one, const char* many) {
    return QString::number(count) + QLatin1Char(' ') + QString::fromUtf8(count == 1 ? one : many);
}

} // namespace vellaro
