#pragma once

#include <QString>

namespace vellaro {

// Texts decoded from a file, laid side by side in a few large blocks instead of one allocation
// each: a large compilation holds a million values, and one allocation per value is most of the
// cost of reading it. Every text handed out is an ordinary QString that shares its block and
// holds a reference on it, so a block lives as long as any text in it (copies in undo steps, on
// the clipboard or in another table included), and a text that is changed first gets storage of
// its own, as any shared QString does. Each text is followed by a 0 in its block, as QString's
// own storage is (but for a text that appendDecoded grew in place, which the caller replaces by
// the grown one). Large blocks ask for huge pages.
class TextArena {
public:
    // expectedChars: an upper bound on the characters to come, when the caller knows one (0
    // when not); blocks are then no larger than it.
    explicit TextArena(qsizetype expectedChars = 0);

    // Windows-1252 bytes without the spaces at both of their ends, decoded.
    QString decodeTrimmed(const char* bytes, qsizetype size);
    // text followed by spaces spaces and the decoded bytes. The last text handed out grows
    // where it lies when its block has room.
    QString appendDecoded(const QString& text, qsizetype spaces, const char* bytes, qsizetype size);

private:
    // Room for chars characters and the 0 after them, in a new block when the current one is
    // too full.
    char16_t* room(qsizetype chars);
    void startBlock(qsizetype minimumChars);
    QString handOut(char16_t* start, qsizetype size);

    QString block_;
    char16_t* base_ = nullptr;
    qsizetype used_ = 0;
    qsizetype capacity_ = 0;
    qsizetype expectedLeft_ = 0;
    const char16_t* lastStart_ = nullptr;
    qsizetype lastSize_ = 0;
};

} // namespace vellaro
