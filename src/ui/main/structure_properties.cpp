// The properties windows of sites, pages, item types and attributes, as commands.
#include "compilation_document.h"
#include "frmProperties.h"
#include "item_grid_controller.h"
#include "navigator_controller.h"
#include "selection_list.h"
#include "structure_commands.h"
#include "table_change_command.h"

#include <QComboBox>

namespace vellaro {

void StructureCommands::editSiteProperties() {
    if (navigator_.sites()->currentIndex() < 0)
        return;
    // The window works directly on the document's table, so it is opened inside the recorded
    // function for its changes to belong to the step.
    document_.record([&] {
        frmProperties properties(document_.table(), prompts_, window_);
        // Without confirmation the function returns an empty text and leaves the modified mark and
        // the lists alone.
        if (!properties.OpenSite(navigator_.selectedSiteId()))
            return QString();
        // A renamed record or a changed template is a change to save.
        document_.modified = true;
        emit captionChanged();
        navigator_.fillSites();
        return NamedStepText(QStringLiteral("Site properties"), properties.NameBefore());
    });
}

void StructureCommands::editProperties(int index) {
    // The range check comes first, so that list() is never asked for an index outside 0 to 2.
    if (index < 0 || index > 2 || navigator_.list(index)->selectedRow() < 0)
        return;
    // Pages belong to a site, so their properties also need a selected site.
    if (index == 2 && navigator_.sites()->currentIndex() < 0)
        return;
    document_.record([&] {
        frmProperties properties(document_.table(), prompts_, window_);
        QString what;
        bool confirmed = false;
        switch (index) {
        case 0:
            what = QStringLiteral("Item Type properties");
            confirmed = properties.OpenItemType(navigator_.selectedItemTypeId());
            break;
        case 1:
            what = QStringLiteral("Attribute properties");
            confirmed = properties.OpenAttribute(navigator_.selectedAttributeId());
            break;
        // Only index 2 arrives here, because the check at the top has turned away other values.
        default:
            what = QStringLiteral("Page properties");
            confirmed = properties.OpenPage(navigator_.selectedPageId());
            break;
        }
        if (!confirmed)
            return QString();
        document_.modified = true;
        emit captionChanged();
        if (index == 0)
            navigator_.fillItemTypes();
        else if (index == 1)
            navigator_.fillAttributes();
        else
            navigator_.fillPages();
        // Column titles, type names and the values a type has show the change at once.
        if (index != 2)
            grid_.refill();
        // The name comes from the properties window rather than the table, because by now the
        // table holds the record's name as the edit left it.
        return NamedStepText(what, properties.NameBefore());
    });
}

} // namespace vellaro
