#pragma once

#include "structure_table.h"

#include <QList>
#include <QString>

namespace vellaro {

// One mistake Check page found, with where it is.
struct PageFinding {
    enum Kind {
        UnfilledMarker,   // a template marker that no attribute fills
        UnusedTag,        // an attribute whose marker no template of the page holds
        EmptyTag,         // an attribute without a tag
        MissingTemplate,  // a template file that cannot be read
        ValueHoldsMarker, // an item value with a marker in it
        FeedSetup,        // a feed that cannot be made as the page is set up
        FeedEntryDate,    // a feed entry whose date cannot be read
        UnbalancedTag,    // an item value whose tags do not open and close in pairs
        MissingFile,      // a picture or link to a file that the site does not have
    };
    Kind kind = UnfilledMarker;
    // What and where, in words.
    QString text;
    // The record the place belongs to: the Page, an Item type, an Attribute or an Item.
    qint32 recordId = 0;
    // For a value: its attribute.
    qint32 attributeId = 0;
    // For a template: its path and the line (from 1; 0 for the whole file).
    QString templatePath;
    int line = 0;
};

// Reads the page's templates afresh and lists what would make the built page differ from what
// its author meant. The table is not changed.
QList<PageFinding> CheckPage(const StructureTable& table, qint32 pageId);

} // namespace vellaro
