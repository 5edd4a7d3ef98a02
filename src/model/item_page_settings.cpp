/*
 * Translates between the text settings stored on item type and page records and typed values, and
 * changes them in the table. Reading is lenient: a number that cannot be used reads as 0, the same
 * as an unset one. The two Change functions try the new settings on a scratch record first and ask
 * the table for an editable record only when the stored text would differ.
 */
#include "item_page_settings.h"

#include "structure_table.h"

#include <algorithm>

namespace vellaro {

ItemPageSettings ItemPageSettingsOf(const StructRecord& type) {
    ItemPageSettings settings;
    settings.templatePath = type.Settings.value(SettingItemPageTemplate);
    bool ok = false;
    const qint32 id = type.Settings.value(SettingItemPageName).toInt(&ok);
    // Missing, non-numeric, zero and negative Ids all become 0, which stands for the type's first
    // attribute.
    settings.nameAttributeId = ok && id > 0 ? id : 0;
    settings.folder = type.Settings.value(SettingItemPageFolder);
    return settings;
}

void StoreItemPageSettings(StructRecord& type, const ItemPageSettings& settings) {
    SetSetting(type, SettingItemPageTemplate, settings.templatePath);
    SetSetting(type, SettingItemPageName,
               settings.nameAttributeId > 0 ? QString::number(settings.nameAttributeId)
                                            : QString());
    SetSetting(type, SettingItemPageFolder, settings.folder);
}

int ItemsPerListPage(const StructRecord& page) {
    bool ok = false;
    const int items = page.Settings.value(SettingItemsPerListPage).toInt(&ok);
    // A stored "0" or "100001" reads as 0, one undivided list, rather than being moved to the
    // nearest limit.
    return ok && items >= 1 && items <= MaxItemsPerListPage ? items : 0;
}

void SetItemsPerListPage(StructRecord& page, int items) {
    // Storing does move to the limit: 250000 is kept as "100000", so that ItemsPerListPage accepts
    // it when it is read back.
    SetSetting(page, SettingItemsPerListPage,
               items > 0 ? QString::number(std::min(items, MaxItemsPerListPage)) : QString());
}

bool HasItemPagesOrSplitList(const StructureTable& table, qint32 pageId) {
    const StructRecord* page = table.find(pageId);
    if (!page || page->Kind != StructKind::Page)
        return false;
    if (ItemsPerListPage(*page) > 0)
        return true;
    // One item type with a template is enough, so the search ends at the first.
    for (const qint32 typeId : table.ListChildren(StructKind::ItemType, pageId).ids)
        if (const StructRecord* type = table.find(typeId); type && ItemPageSettingsOf(*type).on())
            return true;
    return false;
}

bool ChangeItemPageSettings(StructureTable& table, qint32 typeId,
                            const ItemPageSettings& settings) {
    const StructRecord* type = table.find(typeId);
    if (!type || type->Kind != StructKind::ItemType)
        return false;
    // The comparison is made on the stored text, not on ItemPageSettings. A naming Id stored as
    // "abc" reads as 0, yet storing 0 removes it, so that counts as a change.
    StructRecord probe;
    probe.Settings = type->Settings;
    StoreItemPageSettings(probe, settings);
    if (probe.Settings == type->Settings)
        return false;
    table.findForEdit(typeId)->Settings = probe.Settings;
    return true;
}

bool ChangeItemsPerListPage(StructureTable& table, qint32 pageId, int items) {
    const StructRecord* page = table.find(pageId);
    if (!page || page->Kind != StructKind::Page)
        return false;
    // Probed as above, after the limit is applied: asking for 250000 on a page that already holds
    // "100000" changes nothing.
    StructRecord probe;
    probe.Settings = page->Settings;
    SetItemsPerListPage(probe, items);
    if (probe.Settings == page->Settings)
        return false;
    table.findForEdit(pageId)->Settings = probe.Settings;
    return true;
}

} // namespace vellaro
