#pragma once

// Item pages and split lists as settings of the records. An item type with an item page
// template gives each of its items a page of its own, built from that template; the page's
// file name comes from the value of the naming attribute, and the pages go into a folder below
// the list page's folder. A page with a number of items per list page is built as several list
// pages. Each setting is stored as one code 14 record (record_settings.h), only when set, so a
// file without them keeps its bytes. The Change* functions edit the table through findForEdit,
// so a TableRecording running around them takes each call as one undoable change.

#include "record_settings.h"
#include "struct_record.h"

#include <QString>

namespace vellaro {

class StructureTable;

// The most items a list page may be set to carry.
inline constexpr int MaxItemsPerListPage = 100000;

struct ItemPageSettings {
    // The item page template (a whole HTML page with the type's attribute markers); empty: the
    // type has no item pages.
    QString templatePath;
    // The attribute whose value names the pages; 0: the type's first attribute.
    qint32 nameAttributeId = 0;
    // Relative to the list page's upload folder ("news"); empty: beside the list page.
    QString folder;

    bool on() const { return !templatePath.trimmed().isEmpty(); }
    bool operator==(const ItemPageSettings&) const = default;
};

ItemPageSettings ItemPageSettingsOf(const StructRecord& type);
// Stores the settings; empty ones are removed, so they are not written.
void StoreItemPageSettings(StructRecord& type, const ItemPageSettings& settings);

// 0 (one list, as without the setting) when unset or not a number from 1 to MaxItemsPerListPage.
int ItemsPerListPage(const StructRecord& page);
// 0 (or less) removes the setting.
void SetItemsPerListPage(StructRecord& page, int items);

// Whether the page or one of its item types has a setting of these on: only then does a build
// make anything but the page as it always was.
bool HasItemPagesOrSplitList(const StructureTable& table, qint32 pageId);

// Changes the settings of the item type (the number of the page) in the table. False, with
// nothing changed, when the Id names no record of that kind or the settings are already so.
bool ChangeItemPageSettings(StructureTable& table, qint32 typeId, const ItemPageSettings& settings);
bool ChangeItemsPerListPage(StructureTable& table, qint32 pageId, int items);

} // namespace vellaro
