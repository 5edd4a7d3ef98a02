/*
 * Lists starter folders, turns a starter's JSON source into a StructureTable, and writes a starter
 * out as a new compilation with its files. ListStarters and FindStarter give a StarterSite, whose
 * folder the other functions read from. ReadStarterCompilation parses the source and hands it to
 * StarterReader, which fills the table from the sites down to their pages, attributes, types and
 * items. WriteStarter reads the table first, then looks for files in the way, copies, and saves
 * the compilation last; when a later step fails it removes what it made.
 */
#include "starter_site.h"

#include "compilation_file.h"
#include "item_creation.h"
#include "record_settings.h"
#include "text_helpers.h"
#include "value_line_breaks.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>

namespace vellaro {

namespace {

// A folder counts as a starter only when it holds this file. Neither this file nor the picture is
// copied when it lies at the top of the starter.
const QString SourceName = QStringLiteral("starter.json");
const QString PictureName = QStringLiteral("picture.png");
// A starter's source is a few dozen kilobytes; this stops a damaged one, not a real one.
constexpr qint64 MaxSourceBytes = 4 << 20;

// A source of {} also gives an empty object, so only a filled error tells a failure. A caller that
// must know passes an empty string and tests it afterwards.
QJsonObject readSource(const QString& folder, QString* error) {
    QFile file(QDir(folder).filePath(SourceName));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = FormatText(QStringLiteral("%%: %%"), {file.fileName(), file.errorString()});
        return {};
    }
    // Checked before readAll(), so an oversized file is not loaded. Exactly 4 << 20 = 4194304
    // bytes still passes.
    if (file.size() > MaxSourceBytes) {
        *error =
            FormatText(QStringLiteral("%%: the file is larger than 4 MiB."), {file.fileName()});
        return {};
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse);
    if (parse.error != QJsonParseError::NoError || !document.isObject()) {
        *error = FormatText(QStringLiteral("%%: %% at character %%."),
                            {file.fileName(),
                             parse.error != QJsonParseError::NoError ? parse.errorString()
                                                                     : QStringLiteral("no object"),
                             QString::number(parse.offset)});
        return {};
    }
    return document.object();
}

// Builds the table from the source, refusing any key it does not know, so that a misspelt
// setting is found and not silently left out.
class StarterReader {
public:
    StarterReader(StructureTable& table, QString sourcePath)
        : table_(table), sourcePath_(std::move(sourcePath)) {}

    // An unknown key at the top is refused before the table is cleared, which leaves the table
    // untouched. A failure deeper down returns with the records made so far still in it, so a
    // caller must not use the table after false.
    bool read(const QJsonObject& source) {
        if (!onlyKeys(source, {"description", "compilation", "sites"}, QStringLiteral("the file")))
            return false;
        table_.ClearStructures();
        table_.counters = KindCounters{};
        const qint32 root = table_.AddRecord(0);
        table_.findForEdit(root)->Kind = StructKind::Compilation;
        table_.findForEdit(root)->Name = source.value(QLatin1String("compilation")).toString();
        for (const QJsonValue site : source.value(QLatin1String("sites")).toArray())
            if (!readSite(root, site.toObject()))
                return false;
        return true;
    }

    // Stays empty until a step fails, then holds the source's path and the reason.
    QString error;

private:
    bool fail(const QString& what) {
        error = FormatText(QStringLiteral("%%: %%"), {sourcePath_, what});
        return false;
    }

    // Stops at the first key outside known; where only names the object in the message. Missing
    // keys are not reported here: they read as empty text, empty lists or defaults further on.
    bool onlyKeys(const QJsonObject& object, std::initializer_list<const char*> known,
                  const QString& where) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            const bool listed = std::any_of(known.begin(), known.end(), [&](const char* key) {
                return it.key() == QLatin1String(key);
            });
            if (!listed)
                return fail(
                    FormatText(QStringLiteral("unknown key \"%%\" in %%."), {it.key(), where}));
        }
        return true;
    }

    // CreateRecord gets a bare pattern because the source's own name replaces the result at once.
    // The counter must be the table's own for that kind, not a copy.
    qint32 add(qint32 kind, qint32 parent, const QString& name, qint32& counter) {
        const qint32 id = CreateRecord(table_, kind, parent, QStringLiteral("%%"), counter);
        table_.findForEdit(id)->Name = name;
        return id;
    }

    // A missing key or a value that is not a string gives an empty string, so optional texts need
    // no check of their own.
    static QString text(const QJsonObject& object, const char* key) {
        return object.value(QLatin1String(key)).toString();
    }

    bool readSite(qint32 root, const QJsonObject& site) {
        const QString name = text(site, "name");
        if (!onlyKeys(site, {"name", "address", "static", "location", "user", "port", "pages"},
                      FormatText(QStringLiteral("site \"%%\""), {name})))
            return false;
        const qint32 id = add(StructKind::Site, root, name, table_.counters.Sites);
        StructRecord& record = *table_.findForEdit(id);
        record.Template = text(site, "static");
        record.FtpTarget = text(site, "location");
        record.FtpUser = text(site, "user");
        // toInt() accepts whole JSON numbers only: 2121 gives 2121, while a missing port or the
        // text "2121" gives 21, the usual FTP port.
        record.FtpPort = site.value(QLatin1String("port")).toInt(21);
        SetSetting(record, SettingSiteAddress, text(site, "address"));
        for (const QJsonValue page : site.value(QLatin1String("pages")).toArray())
            if (!readPage(id, page.toObject()))
                return false;
        return true;
    }

    // The order matters: attributes come first because feed parts and types refer to them by name,
    // and types come before items because each item names its type. The table stores ids, so each
    // name must be resolvable when it is met.
    bool readPage(qint32 siteId, const QJsonObject& page) {
        const QString name = text(page, "name");
        const QString where = FormatText(QStringLiteral("page \"%%\""), {name});
        if (!onlyKeys(page,
                      {"name", "template", "upload", "attributes", "types", "items", "feeds",
                       "feedEntries", "feedTitle", "feedDate", "feedText", "feedLink",
                       "leaveOutOfSitemap", "itemsPerListPage"},
                      where))
            return false;
        const qint32 id = add(StructKind::Page, siteId, name, table_.counters.Pages);
        table_.findForEdit(id)->Template = text(page, "template");
        table_.findForEdit(id)->FtpTarget = text(page, "upload");

        // Names are resolved within one page, so an attribute of the page read before must not be
        // found here.
        attributes_.clear();
        for (const QJsonValue value : page.value(QLatin1String("attributes")).toArray()) {
            const QJsonObject attribute = value.toObject();
            if (!onlyKeys(attribute, {"name", "tag"}, where))
                return false;
            const qint32 attributeId =
                add(StructKind::Attribute, id, text(attribute, "name"), table_.counters.Attributes);
            table_.findForEdit(attributeId)->Tag = text(attribute, "tag");
            // When two attributes share a name, both records exist but the name leads to the later
            // one.
            attributes_.insert(text(attribute, "name"), attributeId);
        }

        // Fetched after the attribute records were added, and last used before the types are read,
        // so no record is created while this reference is in use.
        StructRecord& record = *table_.findForEdit(id);
        // Settings are texts: the number 20 is stored as "20" and a string goes in as it stands,
        // so the source may use either form.
        const auto setting = [&](qint32 key, const char* sourceKey) {
            const QJsonValue value = page.value(QLatin1String(sourceKey));
            SetSetting(record, key,
                       value.isDouble() ? QString::number(value.toInt()) : value.toString());
        };
        setting(SettingFeedFormats, "feeds");
        setting(SettingFeedMaxEntries, "feedEntries");
        setting(SettingItemsPerListPage, "itemsPerListPage");
        // Only a JSON true sets this; false, a missing key or the text "true" leaves the setting
        // unwritten.
        if (page.value(QLatin1String("leaveOutOfSitemap")).toBool())
            SetSetting(record, SettingLeaveOutOfSitemap, QStringLiteral("1"));
        const std::pair<qint32, const char*> feedParts[] = {{SettingFeedTitle, "feedTitle"},
                                                            {SettingFeedDate, "feedDate"},
                                                            {SettingFeedText, "feedText"},
                                                            {SettingFeedLink, "feedLink"}};
        // The source names an attribute, the setting holds its id: if "feedTitle" names the
        // attribute with id 7, "7" is stored. A part that is left out is skipped, but one naming
        // an unknown attribute fails the whole read.
        for (const auto& [key, part] : feedParts) {
            if (!page.contains(QLatin1String(part)))
                continue;
            const qint32 attributeId = attributeNamed(text(page, part), where);
            if (attributeId == 0)
                return false;
            SetSetting(*table_.findForEdit(id), key, QString::number(attributeId));
        }

        // Maps type names to ids for this page's items alone, so an item cannot use a type of
        // another page.
        QHash<QString, qint32> types;
        for (const QJsonValue value : page.value(QLatin1String("types")).toArray()) {
            const qint32 typeId = readType(id, value.toObject(), where);
            if (typeId == 0)
                return false;
            types.insert(table_.find(typeId)->Name, typeId);
        }
        for (const QJsonValue value : page.value(QLatin1String("items")).toArray())
            if (!readItem(id, types, value.toObject(), where))
                return false;
        return true;
    }

    // Zero stands for no such attribute, since value() gives 0 for a missing key. The error is
    // already set then, so callers only have to pass the failure on.
    qint32 attributeNamed(const QString& name, const QString& where) {
        const qint32 id = attributes_.value(name);
        if (id == 0)
            fail(FormatText(QStringLiteral("%% has no attribute \"%%\"."), {where, name}));
        return id;
    }

    // Gives the new type's id, or 0 with the error set. The record may already exist when 0 is
    // returned, as the name lookups come after it is added.
    qint32 readType(qint32 pageId, const QJsonObject& type, const QString& where) {
        if (!onlyKeys(type,
                      {"name", "template", "attributes", "itemPageTemplate", "itemPageName",
                       "itemPageFolder"},
                      where))
            return 0;
        const qint32 id =
            add(StructKind::ItemType, pageId, text(type, "name"), table_.counters.ItemTypes);
        // The order listed in the source is kept, because readItem uses an attribute's position in
        // this list as the index of its value.
        QList<qint32> attributeIds;
        for (const QJsonValue name : type.value(QLatin1String("attributes")).toArray()) {
            const qint32 attributeId = attributeNamed(name.toString(), where);
            if (attributeId == 0)
                return 0;
            attributeIds << attributeId;
        }
        StructRecord& record = *table_.findForEdit(id);
        record.Template = text(type, "template");
        record.AttributeIds = attributeIds;
        SetSetting(record, SettingItemPageTemplate, text(type, "itemPageTemplate"));
        SetSetting(record, SettingItemPageFolder, text(type, "itemPageFolder"));
        // Tested with contains() because an absent name is allowed, whereas looking up its empty
        // text would fail the read.
        if (type.contains(QLatin1String("itemPageName"))) {
            const qint32 naming = attributeNamed(text(type, "itemPageName"), where);
            if (naming == 0)
                return 0;
            SetSetting(*table_.findForEdit(id), SettingItemPageName, QString::number(naming));
        }
        return id;
    }

    // An item's values by attribute name; a value may be written as a list of lines.
    bool readItem(qint32 pageId, const QHash<QString, qint32>& types, const QJsonObject& item,
                  const QString& where) {
        const QString typeName = text(item, "type");
        // An unknown or missing type gives 0 and is refused before any item record is made.
        const qint32 typeId = types.value(typeName);
        if (typeId == 0)
            return fail(
                FormatText(QStringLiteral("%% has no item type \"%%\"."), {where, typeName}));
        const qint32 id = AppendNewItem(table_, pageId, typeId);
        const QList<qint32> attributeIds = table_.find(typeId)->AttributeIds;
        for (auto it = item.begin(); it != item.end(); ++it) {
            if (it.key() == QLatin1String("type"))
                continue;
            // With AttributeIds {7, 9}, a key whose attribute has id 9 gets index 1. An unknown
            // key looks up as 0, which readType lets into no list, so it gives -1 just like an
            // attribute of the page that this type does not use.
            const qsizetype index = attributeIds.indexOf(attributes_.value(it.key()));
            if (index < 0)
                return fail(FormatText(QStringLiteral("item type \"%%\" of %% has no attribute "
                                                      "\"%%\"."),
                                       {typeName, where, it.key()}));
            QString value = it.value().toString();
            // The lines ["a", "b"] become "a\nb" first, so that both ways of writing a value go
            // through ValueWithCrLf. An entry that is not a string becomes an empty line.
            if (it.value().isArray()) {
                QStringList lines;
                for (const QJsonValue line : it.value().toArray())
                    lines << line.toString();
                value = lines.join(QLatin1Char('\n'));
            }
            // Relies on AppendNewItem having given the item one value for each attribute of its
            // type; a shorter list would make this index invalid.
            table_.findForEdit(id)->Values[index] = ValueWithCrLf(value);
        }
        return true;
    }

    StructureTable& table_;
    const QString sourcePath_;
    QHash<QString, qint32> attributes_; // of the page being read
};

// Removes what a failed write made, files first, then the folders it created, deepest first.
void removeMade(const QStringList& files, const QStringList& folders) {
    for (const QString& file : files)
        QFile::remove(file);
    // Folders were recorded parent before child, so walking backwards empties each parent first.
    // rmdir() removes only empty folders, so one in which something else was put meanwhile stays.
    for (auto it = folders.crbegin(); it != folders.crend(); ++it)
        QDir().rmdir(*it);
}

} // namespace

// Gives paths relative to the starter's folder, which WriteStarter joins to the target folder to
// keep the layout.
QStringList StarterSite::files() const {
    QStringList found;
    const QDir top(folder);
    // Without QDir::Hidden in the filter, hidden files are passed over.
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = top.relativeFilePath(it.next());
        // The whole relative path is compared, so picture.png at the top is left out while
        // images/picture.png is kept.
        if (relative != SourceName && relative != PictureName)
            found << relative;
    }
    // The iterator promises no order; sorting makes lists and copying the same on each run.
    found.sort();
    return found;
}

// The order of folders sets the precedence: when two hold a starter of the same name, the one from
// the earlier folder is listed.
QList<StarterSite> ListStarters(const QStringList& folders) {
    QList<StarterSite> starters;
    QSet<QString> names;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString path = QFileInfo(dir.filePath(name)).absoluteFilePath();
            // A name is recorded only once its source file was found, so a folder without one does
            // not hide a real starter of that name in a later folder.
            if (names.contains(name) || !QFileInfo(QDir(path).filePath(SourceName)).isFile())
                continue;
            StarterSite starter;
            starter.name = name;
            starter.folder = path;
            QString error;
            // The error is dropped on purpose here: a starter whose source cannot be read is still
            // listed, with an empty description, and reading it later reports the reason.
            starter.description = readSource(path, &error)
                                      .value(QLatin1String("description"))
                                      .toString()
                                      .simplified();
            const QString picture = QDir(path).filePath(PictureName);
            if (QFileInfo(picture).isFile())
                starter.picture = picture;
            names.insert(name);
            starters << starter;
        }
    }
    // The entries come grouped by folder, so they are sorted again as one list. Names are unique
    // by now, which leaves no ties.
    std::sort(starters.begin(), starters.end(),
              [](const StarterSite& a, const StarterSite& b) { return a.name < b.name; });
    return starters;
}

// Matches the exact name, case included, and leaves *starter as it was when nothing matches.
bool FindStarter(const QStringList& folders, const QString& name, StarterSite* starter) {
    for (const StarterSite& found : ListStarters(folders)) {
        if (found.name == name) {
            *starter = found;
            return true;
        }
    }
    return false;
}

// Needs a valid error pointer, which is written only on failure. The table may be partly filled
// when this gives false.
bool ReadStarterCompilation(const StarterSite& starter, StructureTable& table, QString* error) {
    QString readError;
    const QJsonObject source = readSource(starter.folder, &readError);
    // The text decides, not the object, because an empty object can be a valid source.
    if (!readError.isEmpty()) {
        *error = readError;
        return false;
    }
    StarterReader reader(table, QDir(starter.folder).filePath(SourceName));
    if (!reader.read(source)) {
        *error = reader.error;
        return false;
    }
    return true;
}

// Checks the places WriteStarter would write to: the compilation file itself and each starter file
// under the compilation's folder. A folder bearing a file's name counts too, while existing parent
// folders do not.
QStringList StarterFilesInTheWay(const StarterSite& starter, const QString& compilationPath) {
    QStringList found;
    const QFileInfo compilation(compilationPath);
    // exists() follows links; a dangling link is in the way too.
    const auto present = [](const QFileInfo& info) { return info.exists() || info.isSymLink(); };
    if (present(compilation))
        found << compilation.absoluteFilePath();
    const QDir target = compilation.absoluteDir();
    for (const QString& file : starter.files()) {
        const QFileInfo info(target.filePath(file));
        if (present(info))
            found << info.absoluteFilePath();
    }
    found.sort();
    return found;
}

// Needs a valid error pointer; inTheWay may be null. Everything that can be refused without
// touching the disk comes first, and each later failure undoes the files and folders recorded so
// far.
bool WriteStarter(const StarterSite& starter, const QString& compilationPath, QString* error,
                  QStringList* inTheWay) {
    StructureTable table;
    if (!ReadStarterCompilation(starter, table, error))
        return false;
    const QStringList blocking = StarterFilesInTheWay(starter, compilationPath);
    // Filled before the test, so a caller also gets an empty list when nothing blocks. It is left
    // alone when the source could not be read.
    if (inTheWay)
        *inTheWay = blocking;
    if (!blocking.isEmpty()) {
        *error = FormatText(QStringLiteral("Nothing was written, since these are in the way:\n%%"),
                            {blocking.join(QLatin1Char('\n'))});
        return false;
    }
    const QDir target = QFileInfo(compilationPath).absoluteDir();
    QStringList madeFiles;
    QStringList madeFolders;
    // Makes the missing folders one level at a time instead of with mkpath(), so that the ones
    // made here are known and can be removed again.
    const auto makeFolder = [&](const QString& path) {
        QStringList missing;
        // Climbs until something exists. With /home/a present, /home/a/b/c gives {/home/a/b,
        // /home/a/b/c}: prepending puts the parent first, as mkdir() needs.
        for (QFileInfo info(path); !info.exists() && !info.isRoot();
             info = QFileInfo(info.absolutePath()))
            missing.prepend(info.absoluteFilePath());
        for (const QString& folder : missing) {
            if (!QDir().mkdir(folder))
                return false;
            // Recorded right after each success, so when a deeper level fails the upper ones are
            // still cleaned up.
            madeFolders << folder;
        }
        return true;
    };
    // Done apart from the loop below because the compilation file needs its folder even if the
    // starter has no files to copy.
    if (!makeFolder(target.absolutePath())) {
        *error = FormatText(QStringLiteral("Cannot make the folder %%."), {target.absolutePath()});
        removeMade(madeFiles, madeFolders);
        return false;
    }
    for (const QString& file : starter.files()) {
        const QString to = target.filePath(file);
        QFile from(QDir(starter.folder).filePath(file));
        if (!makeFolder(QFileInfo(to).absolutePath())) {
            *error = FormatText(QStringLiteral("Cannot make the folder %%."),
                                {QFileInfo(to).absolutePath()});
            removeMade(madeFiles, madeFolders);
            return false;
        }
        // copy() never replaces a file, so one that appeared meanwhile is kept.
        if (!from.copy(to)) {
            *error = FormatText(QStringLiteral("Cannot copy %% to %%: %%"),
                                {from.fileName(), to, from.errorString()});
            removeMade(madeFiles, madeFolders);
            return false;
        }
        // Recorded only after the copy succeeded, so a file that blocked the copy is not taken for
        // one of ours and removed.
        madeFiles << to;
        // Installed files may be read-only; the user's copies are theirs to edit.
        QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
    }
    // Tested again since the first check came before the copying: a file may have appeared
    // meanwhile, or a starter file may have been copied to this very path. Saving comes last, so a
    // compilation file is not written before the files that belong to it.
    if (QFileInfo::exists(compilationPath) ||
        !SaveCompilation(table, compilationPath, nullptr, error)) {
        // When the existence test stopped the save, SaveCompilation did not run and gave no
        // reason, so one is supplied here.
        if (error->isEmpty())
            *error = FormatText(QStringLiteral("%% already exists."), {compilationPath});
        removeMade(madeFiles, madeFolders);
        return false;
    }
    return true;
}

} // namespace vellaro
