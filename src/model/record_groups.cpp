/*
 * Tables that tie each kind of structure record to the codes of its file group, and each code to
 * the StructRecord member that holds its text. A group's first record uses the kind itself as its
 * code and carries the name, which is why both lookups by code test IsStoredKind before their
 * switch.
 */
#include "record_groups.h"

#include "file_record.h"

#include <array>

namespace vellaro {

namespace {
// The order within each array is the order in the file. The arrays have static storage, so the
// spans handed out stay valid.
constexpr std::array<qint32, 4> SiteCodes = {CodeFtpTarget, CodeFtpPassword, CodeFtpPort,
                                             CodeFtpUser};
constexpr std::array<qint32, 2> PageCodes = {CodeTemplate, CodeFtpTarget};
constexpr std::array<qint32, 2> ItemTypeCodes = {CodeTemplate, CodeTag};
constexpr std::array<qint32, 1> AttributeCodes = {CodeTag};
} // namespace

bool IsStoredKind(qint32 kind) {
    return kind >= StructKind::Compilation && kind <= StructKind::Attribute;
}

std::span<const qint32> GroupDetailCodes(qint32 kind) {
    switch (kind) {
    case StructKind::Site:
        return SiteCodes;
    case StructKind::Page:
        return PageCodes;
    case StructKind::ItemType:
        return ItemTypeCodes;
    case StructKind::Attribute:
        return AttributeCodes;
    // A kind without detail codes gets an empty span, so a loop over it does nothing.
    default:
        return {};
    }
}

// Returns a pointer to member, to be applied to a record as record.*field once it is known not to
// be null.
QString StructRecord::*TextFieldOfCode(qint32 code) {
    if (IsStoredKind(code))
        return &StructRecord::Name;
    switch (code) {
    case CodeTemplate:
        return &StructRecord::Template;
    case CodeFtpTarget:
        return &StructRecord::FtpTarget;
    case CodeFtpUser:
        return &StructRecord::FtpUser;
    case CodeTag:
        return &StructRecord::Tag;
    default:
        return nullptr;
    }
}

const char* TextFieldName(qint32 code) {
    if (IsStoredKind(code))
        return "Name";
    switch (code) {
    case CodeTemplate:
        return "Template";
    case CodeFtpTarget:
        return "FtpTarget";
    case CodeFtpUser:
        return "FtpUser";
    case CodeTag:
        return "Tag";
    // Named here although TextFieldOfCode gives nullptr for it: the values are a list, not a
    // single text field.
    case CodeValue:
        return "Values";
    default:
        return "";
    }
}

} // namespace vellaro
