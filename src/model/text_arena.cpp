#include "text_arena.h"

#include "code_page.h"

#include <algorithm>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace vellaro {

namespace {
constexpr qsizetype SmallestBlockChars = 16 * 1024;
// 32 MB: large enough that a large file takes a handful of blocks, small enough that a text
// kept after its table is gone holds little memory with it.
constexpr qsizetype LargestBlockChars = 16 * 1024 * 1024;
constexpr quintptr HugePageBytes = 2 * 1024 * 1024;

// Huge pages for the whole 2 MB pages inside a large block: its first touch then costs a few
// page faults instead of one per 4 KiB. The rest of the process keeps the system's choice.
void askForHugePages(void* start, qsizetype bytes) {
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    const quintptr first =
        (reinterpret_cast<quintptr>(start) + HugePageBytes - 1) & ~(HugePageBytes - 1);
    const quintptr end =
        (reinterpret_cast<quintptr>(start) + quintptr(bytes)) & ~(HugePageBytes - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    Q_UNUSED(start);
    Q_UNUSED(bytes);
#endif
}

void fillSpaces(char16_t* at, qsizetype count) {
    std::fill(at, at + count, u' ');
}
} // namespace

TextArena::TextArena(qsizetype expectedChars) : expectedLeft_(expectedChars) {}

void TextArena::startBlock(qsizetype minimumChars) {
    qsizetype chars = expectedLeft_ > 0 ? expectedLeft_ : LargestBlockChars;
    chars = std::clamp(chars, SmallestBlockChars, LargestBlockChars);
    chars = std::max(chars, minimumChars);
    // The block is never written through block_ again: once texts share it, that would copy it.
    block_ = QString(chars, Qt::Uninitialized);
    base_ = reinterpret_cast<char16_t*>(block_.data());
    used_ = 0;
    capacity_ = chars;
    lastStart_ = nullptr;
    lastSize_ = 0;
    if (chars * qsizetype(sizeof(char16_t)) >= qsizetype(2 * HugePageBytes))
        askForHugePages(base_, chars * qsizetype(sizeof(char16_t)));
}

char16_t* TextArena::room(qsizetype chars) {
    if (!base_ || capacity_ - used_ < chars + 1)
        startBlock(chars + 1);
    char16_t* start = base_ + used_;
    used_ += chars + 1;
    expectedLeft_ = std::max<qsizetype>(0, expectedLeft_ - (chars + 1));
    return start;
}

QString TextArena::handOut(char16_t* start, qsizetype size) {
    start[size] = u'\0';
    lastStart_ = start;
    lastSize_ = size;
    QStringPrivate& block = block_.data_ptr();
    block.d_ptr()->ref();
    return QString(QStringPrivate(block.d_ptr(), start, size));
}

QString TextArena::decodeTrimmed(const char* bytes, qsizetype size) {
    qsizetype first = 0;
    while (first < size && bytes[first] == ' ')
        ++first;
    while (size > first && bytes[size - 1] == ' ')
        --size;
    if (size == first)
        return QString();
    char16_t* start = room(size - first);
    DecodeWindows1252Into(QByteArrayView(bytes + first, size - first), start);
    return handOut(start, size - first);
}

QString TextArena::appendDecoded(const QString& text, qsizetype spaces, const char* bytes,
                                 qsizetype size) {
    const qsizetype total = text.size() + spaces + size;
    if (total == 0)
        return QString();
    char16_t* start = nullptr;
    const char16_t* old = reinterpret_cast<const char16_t*>(text.constData());
    if (!text.isEmpty() && old == lastStart_ && text.size() == lastSize_ &&
        base_ + capacity_ - old >= total + 1) {
        start = const_cast<char16_t*>(old);
        const qsizetype grown = total - text.size();
        used_ += grown;
        expectedLeft_ = std::max<qsizetype>(0, expectedLeft_ - grown);
    } else {
        start = room(total);
        std::copy(old, old + text.size(), start);
    }
    fillSpaces(start + text.size(), spaces);
    DecodeWindows1252Into(QByteArrayView(bytes, size), start + text.size() + spaces);
    return handOut(start, total);
}

} // namespace vellaro
