#include "page_builder.h"

#include "clselement.h"
#include "code_page.h"
#include "feed_entries.h"
#include "generator_banner.h"
#include "page_writer.h"
#include "safe_file_writer.h"
#include "temp_files.h"
#include "text_helpers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <memory>

namespace vellaro {

namespace {

const char* MarkerPattern = "<!--VLRO:%%-->";
const QString LineBreak = QStringLiteral("\r\n");

QString markerOf(const QString& tag) {
    return FormatText(QString::fromUtf8(MarkerPattern), {tag});
}

// The record's element, made on first use and kept with the record.
clsElement& elementOf(StructRecord& record) {
    auto* element = dynamic_cast<clsElement*>(record.Element.get());
    if (!element) {
        record.Element = std::make_unique<clsElement>();
        element = static_cast<clsElement*>(record.Element.get());
    }
    return *element;
}

// Each template of a build is read once, however many items use it; a template that cannot be
// read is noted once (once per record where no template is named, since those have no path in
// common).
class TemplateReads {
public:
    explicit TemplateReads(QList<TemplateProblem>& problems) : problems_(problems) {}

    const TemplateFile& read(const QString& path, qint32 recordId) {
        auto found = reads_.constFind(path);
        if (found == reads_.cend())
            found = reads_.insert(path, ReadTemplateFile(path));
        if (!found->read) {
            if (path.isEmpty()) {
                if (!unnamed_.contains(recordId)) {
                    unnamed_.insert(recordId);
                    problems_.append({recordId, path, QStringLiteral("no template file is set")});
                }
            } else if (!reported_.contains(path)) {
                reported_.insert(path);
                problems_.append({recordId, path, found->error});
            }
        }
        return *found;
    }

    const TemplateFile& load(clsElement& element, const QString& path, qint32 recordId) {
        const TemplateFile& file = read(path, recordId);
        element.assign(path, file);
        return file;
    }

private:
    QList<TemplateProblem>& problems_;
    QHash<QString, TemplateFile> reads_;
    QSet<QString> reported_;
    QSet<qint32> unnamed_;
};

// The encodings of the item templates of one build that are not plain ASCII.
class ItemEncodings {
public:
    void note(const TemplateFile& file) {
        if (!file.read || file.plainAscii)
            return;
        (file.encoding == TemplateEncoding::Utf8 ? utf8_ : windows1252_) = true;
    }
    // A page template of plain ASCII says nothing about the page's encoding; item templates
    // that all agree do, and their bytes must reach the page unchanged.
    void applyTo(clsElement& page) const {
        if (page.Loaded() && page.PlainAscii() && windows1252_ && !utf8_)
            page.SetEncoding(TemplateEncoding::Windows1252);
    }

private:
    bool utf8_ = false;
    bool windows1252_ = false;
};

// Every marker starts so; a marker can only be found where these characters stand.
const QString MarkerStart = QStringLiteral("<!--VLRO:");

// Whether text from position at on could be the start of a marker, should more text follow.
bool mayStartMarker(QStringView text, qsizetype at) {
    const QStringView rest = text.mid(at);
    return rest.startsWith(MarkerStart) || QStringView(MarkerStart).startsWith(rest);
}

// Whether no marker can begin in text and reach into what follows it.
bool closedToMarkers(QStringView text) {
    for (qsizetype at = 0; (at = text.indexOf(u'<', at)) >= 0; ++at)
        if (mayStartMarker(text, at))
            return false;
    return true;
}

// An item template with its markers found once: each line a sequence of template text and
// places for value j. Filling an item then copies pieces instead of searching its lines once per
// attribute. This gives what the substitutions give only as long as no marker can be found
// across a piece's border or inside a value, which the fill checks: at every step the template
// text before each place (closed), and every value, must be unable to begin a marker; otherwise
// the item is filled by the substitutions themselves.
struct FillPlan {
    struct Piece {
        QString text;
        qsizetype value = -1; // a place for value `value`, or template text
    };
    QList<QList<Piece>> lines;
    bool closed = true;

    FillPlan(const QStringList& templateLines,
             const QList<std::pair<qsizetype, QString>>& markers) {
        for (const QString& line : templateLines) {
            QList<Piece> pieces{{line, -1}};
            // The substitutions in their order; text put in for a value is never searched.
            for (const auto& [j, marker] : markers) {
                QList<Piece> split;
                for (const Piece& piece : pieces) {
                    if (piece.value >= 0) {
                        split.append(piece);
                        continue;
                    }
                    qsizetype from = 0;
                    for (qsizetype at; (at = FindMarker(piece.text, marker, from)) >= 0;
                         from = at + marker.size()) {
                        split.append({piece.text.mid(from, at - from), -1});
                        split.append({QString(), j});
                    }
                    split.append({piece.text.mid(from), -1});
                }
                pieces = split;
                // Checked after every substitution, since a later one searches this text as it
                // stands now.
                for (qsizetype k = 0; k + 1 < pieces.size(); ++k)
                    if (pieces.at(k).value < 0 && pieces.at(k + 1).value >= 0 &&
                        !closedToMarkers(pieces.at(k).text))
                        closed = false;
            }
            lines.append(pieces);
        }
    }
};

// What filling the items of one type needs, worked out once per build.
struct TypeFill {
    const StructRecord* type = nullptr;
    // Position in the type's list and marker of each attribute that exists, in list order.
    QList<std::pair<qsizetype, QString>> markers;
    // An attribute whose value lookup brings an item's values to the type's length.
    qint32 firstAttributeId = 0;
    std::shared_ptr<const FillPlan> plan;
};

// Fills the items of a page one after the other and hands each item's text to a consumer.
class ItemFiller {
public:
    ItemFiller(StructureTable& table, TemplateReads& templates)
        : table_(table), templates_(templates) {}

    // Hands the item's text to consume, unless it would be longer than budget characters:
    // then nothing is handed over and the result is false.
    template <typename Consumer> bool fill(qint32 itemId, qsizetype budget, Consumer&& consume) {
        StructRecord* item = table_.findForEdit(itemId);
        if (!item)
            return true;
        clsElement& element = elementOf(*item);
        TypeFill& fill = fillFor(item->TypeId);
        if (!fill.type) {
            // No type: neither template nor attributes, so the item adds nothing.
            element.setFileName(QString());
            return true;
        }
        const TemplateFile& file = templates_.load(element, fill.type->Template, fill.type->Id);
        if (fill.firstAttributeId != 0) {
            QString value;
            table_.GetItemValue(itemId, fill.firstAttributeId, value);
        }
        if (!fill.plan)
            fill.plan = std::make_shared<const FillPlan>(file.lines, fill.markers);
        if (fill.plan->closed && valuesClosed(*item, fill.markers)) {
            qsizetype size = LineBreak.size() * std::max<qsizetype>(0, fill.plan->lines.size() - 1);
            for (const QList<FillPlan::Piece>& line : fill.plan->lines)
                for (const FillPlan::Piece& piece : line)
                    size +=
                        piece.value >= 0 ? item->Values.at(piece.value).size() : piece.text.size();
            if (size > budget) {
                element.releaseLines();
                return false;
            }
            for (qsizetype k = 0; k < fill.plan->lines.size(); ++k) {
                if (k > 0)
                    consume(QStringView(LineBreak));
                for (const FillPlan::Piece& piece : fill.plan->lines.at(k))
                    consume(
                        QStringView(piece.value >= 0 ? item->Values.at(piece.value) : piece.text));
            }
            element.releaseLines();
            return true;
        }
        // Value j, not the first match: a type may list one attribute twice. A value that holds
        // a later attribute's marker is filled again by it, so each step may multiply the text;
        // the budget stops it before it takes the memory.
        for (const auto& [j, marker] : fill.markers) {
            if (!element.Substitute(marker, item->Values.at(j), budget)) {
                element.releaseLines();
                return false;
            }
        }
        if (element.Characters() > budget) {
            element.releaseLines();
            return false;
        }
        const QStringList& lines = element.lineList();
        for (qsizetype k = 0; k < lines.size(); ++k) {
            if (k > 0)
                consume(QStringView(LineBreak));
            consume(QStringView(lines.at(k)));
        }
        // The filled text is in the page now; the next build fills the element afresh.
        element.releaseLines();
        return true;
    }

private:
    static bool valuesClosed(const StructRecord& item,
                             const QList<std::pair<qsizetype, QString>>& markers) {
        for (const auto& marker : markers)
            if (!closedToMarkers(item.Values.at(marker.first)))
                return false;
        return true;
    }

    TypeFill& fillFor(qint32 typeId) {
        auto found = fills_.find(typeId);
        if (found != fills_.end())
            return *found;
        TypeFill fill;
        fill.type = table_.find(typeId);
        if (fill.type) {
            const QList<qint32>& ids = fill.type->AttributeIds;
            for (qsizetype j = 0; j < ids.size(); ++j) {
                // An Id left behind by a removed attribute names no tag, so it has no marker.
                const StructRecord* attribute = table_.find(ids.at(j));
                if (!attribute)
                    continue;
                if (fill.firstAttributeId == 0)
                    fill.firstAttributeId = ids.at(j);
                fill.markers.append({j, markerOf(attribute->Tag)});
            }
        }
        return *fills_.insert(typeId, fill);
    }

    StructureTable& table_;
    TemplateReads& templates_;
    QHash<qint32, TypeFill> fills_;
};

// A device that takes every byte and keeps none: a build that cannot be written still fills
// its items and notes its templates.
class DiscardDevice : public QIODevice {
public:
    DiscardDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override { return size; }
};

// One build of a page in two steps: every template is read first, so that a page whose
// templates cannot all be read is known before anything is written; then the page is written as
// it is made.
class PageBuild {
public:
    PageBuild(StructureTable& table, StructRecord& page, BuildResult& result)
        : table_(table), page_(page), result_(result), templates_(result.templateProblems),
          items_(table, templates_) {
        clsElement& pageElement = elementOf(page_);
        templates_.load(pageElement, page_.Template, page_.Id);
        // An Id is found at its first record. An item that shares its Id with an earlier
        // record (its own page, in a damaged file) cannot be told apart from that record, so it
        // is left out of the page, and the build says so.
        for (const qint32 itemId : table_.ListChildren(StructKind::Item, page_.Id).ids) {
            const StructRecord* item = table_.find(itemId);
            if (item && item->Kind == StructKind::Item && item->ParentId == page_.Id)
                itemIds_.append(itemId);
            else
                result_.ignoredItemIds.append(itemId);
        }
        for (const qint32 itemId : result_.ignoredItemIds)
            result_.notes.append(
                FormatText(QStringLiteral("An item with the Id %% was left out of the page: an "
                                          "earlier record has the same Id (a damaged file)."),
                           {itemId}));
        // The page's encoding may follow its item templates, and the page is written as it is
        // made, so the item templates are read first.
        ItemEncodings itemEncodings;
        for (const qint32 itemId : itemIds_) {
            const StructRecord* item = table_.find(itemId);
            if (const StructRecord* type = item ? table_.find(item->TypeId) : nullptr)
                itemEncodings.note(templates_.read(type->Template, type->Id));
        }
        itemEncodings.applyTo(pageElement);
    }

    // Whether every template was read; otherwise the result says why nothing is written.
    bool readable() {
        if (result_.templateProblems.isEmpty())
            return true;
        result_.outcome = BuildResult::TemplateUnreadable;
        result_.reason = result_.templateProblems.size() == 1
                             ? QStringLiteral("The page was not written: a template could not "
                                              "be read.")
                             : QStringLiteral("The page was not written: templates could not be "
                                              "read.");
        return false;
    }

    void writeTo(QIODevice& sink) {
        clsElement& pageElement = elementOf(page_);
        const QString banner = GeneratorBanner(BuildMoment());
        // A copy (shared, not copied): nothing that fills the items can change what is written.
        QStringList lines = pageElement.lineList();
        // The feed links come from the page's settings, never from items, so the template's
        // lines take them before the body is placed.
        const QString feedLinksMarker = markerOf(QStringLiteral("FEEDLINKS"));
        for (QString& line : lines)
            if (line.contains(feedLinksMarker))
                line.replace(feedLinksMarker, FeedLinkLines(page_));
        if (lines.isEmpty())
            result_.notes.append(QStringLiteral("The page template is empty, so the page is "
                                                "empty."));
        const QString bodyMarker = markerOf(QStringLiteral("BODY"));
        int bodies = 0;
        for (const QString& line : lines)
            for (qsizetype at = 0; (at = FindMarker(line, bodyMarker, at)) >= 0;
                 at += bodyMarker.size())
                ++bodies;

        // The page's size without its bodies; each body must fit in what is left.
        qsizetype size = -qsizetype(bodies) * bodyMarker.size();
        for (const QString& line : lines)
            size += line.size() + LineBreak.size();

        PageWriter out(sink, pageElement.Encoding());
        // The body goes straight to the page when it is needed once; otherwise it is made once
        // and copied to each place (or made for nothing but its effects on the items).
        QString body;
        const auto tooLarge = [&](qint32 itemId) {
            result_.outcome = BuildResult::TooLarge;
            const StructRecord* item = table_.find(itemId);
            result_.reason =
                FormatText(QStringLiteral("The page \"%%\" grows past %% characters at the item "
                                          "\"%%\" (Id %%), which no real page reaches: values "
                                          "probably hold markers of later attributes. The page "
                                          "was not written."),
                           {page_.Name, QString::number(MaxPageCharacters),
                            item ? item->Name : QString(), itemId});
        };
        if (bodies != 1) {
            body = banner;
            const qsizetype copies = std::max(bodies, 1);
            for (const qint32 itemId : itemIds_) {
                const qsizetype budget = (MaxPageCharacters - size) / copies - body.size();
                if (!items_.fill(itemId, budget,
                                 [&body](QStringView text) { body.append(text); })) {
                    tooLarge(itemId);
                    return;
                }
            }
        }
        bool stopped = false;
        const auto writeBody = [&] {
            if (bodies != 1) {
                out.write(body);
                return;
            }
            out.write(banner);
            qsizetype written = size + banner.size();
            for (const qint32 itemId : itemIds_) {
                if (!items_.fill(itemId, MaxPageCharacters - written, [&](QStringView text) {
                        written += text.size();
                        out.write(text);
                    })) {
                    tooLarge(itemId);
                    stopped = true;
                    return;
                }
            }
        };
        // The body is never searched: a marker inside it reaches the page as it is.
        for (const QString& line : lines) {
            qsizetype from = 0;
            for (qsizetype at; (at = FindMarker(line, bodyMarker, from)) >= 0;
                 from = at + bodyMarker.size()) {
                out.write(QStringView(line).mid(from, at - from));
                writeBody();
                if (stopped)
                    return;
            }
            out.write(QStringView(line).mid(from));
            out.endLine();
        }
        if (!out.finish()) {
            result_.outcome = BuildResult::WriteFailed;
            result_.reason = sink.errorString();
            return;
        }
        result_.outcome = BuildResult::Written;
    }

private:
    StructureTable& table_;
    StructRecord& page_;
    BuildResult& result_;
    TemplateReads templates_;
    ItemFiller items_;
    QList<qint32> itemIds_;
};

StructRecord* findPage(StructureTable& table, qint32 pageId, BuildResult& result) {
    StructRecord* page = table.findForEdit(pageId);
    if (!page || page->Kind != StructKind::Page) {
        result.reason = FormatText(QStringLiteral("There is no page with the Id %%."), {pageId});
        return nullptr;
    }
    return page;
}

} // namespace

BuildResult BuildPageInto(StructureTable& table, qint32 pageId, QIODevice& sink) {
    BuildResult result;
    StructRecord* page = findPage(table, pageId, result);
    if (!page)
        return result;
    PageBuild build(table, *page, result);
    if (build.readable())
        build.writeTo(sink);
    return result;
}

BuildResult BuildPage(StructureTable& table, qint32 pageId, bool openAfter,
                      const PageOpener& opener) {
    BuildResult result;
    StructRecord* page = findPage(table, pageId, result);
    if (!page)
        return result;
    PageBuild build(table, *page, result);
    if (!build.readable()) {
        page->OutputFile.clear();
        return result;
    }

    QString tempDir;
    const QString path = MakeTempFileName(tempDir, QStringLiteral(".htm"));
    page->OutputFile = path;
    result.outputFile = path;
    // Without a name the page would go over its own template; nothing is written then.
    if (path.isEmpty()) {
        DiscardDevice nowhere;
        build.writeTo(nowhere);
        result.outcome = BuildResult::NoTemporaryName;
        result.reason =
            tempDir.isEmpty()
                ? QStringLiteral("No temporary folder is available; the page was not written.")
                : FormatText(QStringLiteral("No temporary file could be created in %%; the page "
                                            "was not written."),
                             {QDir::toNativeSeparators(tempDir)});
        return result;
    }

    // A new file, so that nothing placed under the name beforehand (a link in a shared temporary
    // folder) is followed or replaced.
    // Owner-only: a page may hold what is not public yet, and it stays in a shared folder.
    SafeFileWriter file(
        path, WriteOptions{WriteMode::CreateNew, QFileDevice::ReadOwner | QFileDevice::WriteOwner});
    if (file.open(QIODevice::WriteOnly)) {
        build.writeTo(file);
        if (result.written() && !file.commit()) {
            result.outcome = BuildResult::WriteFailed;
            result.reason = file.errorString();
        }
    } else {
        DiscardDevice nowhere;
        build.writeTo(nowhere);
        result.outcome = BuildResult::WriteFailed;
        result.reason = file.errorString();
    }
    if (!result.written()) {
        file.discard();
        if (result.outcome == BuildResult::WriteFailed)
            result.reason = FormatText(QStringLiteral("Cannot write %%: %%"),
                                       {QDir::toNativeSeparators(path), result.reason});
        return result;
    }
    if (openAfter && opener)
        opener(path);
    return result;
}

QString DescribeTemplateProblem(const StructureTable& table, const TemplateProblem& problem) {
    const StructRecord* record = table.find(problem.recordId);
    const bool isPage = record && record->Kind == StructKind::Page;
    // Joined plainly: names and paths may hold "%%", which a pattern would take as a slot.
    const QString owner = (isPage ? QStringLiteral("Page \"") : QStringLiteral("Item type \"")) +
                          (record ? record->Name : QString()) + QStringLiteral("\"");
    if (problem.path.isEmpty())
        return owner + QStringLiteral(": ") + problem.reason;
    return owner + QStringLiteral(": cannot read the template ") +
           QDir::toNativeSeparators(problem.path) + QStringLiteral(": ") + problem.reason;
}

QString DescribeTemplateProblems(const StructureTable& table, const BuildResult& result) {
    QStringList lines;
    for (const TemplateProblem& problem : result.templateProblems)
        lines.append(DescribeTemplateProblem(table, problem));
    return lines.join(QLatin1Char('\n'));
}

PageText BuildPageText(StructureTable& table, qint32 pageId) {
    PageText built;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const BuildResult result = BuildPageInto(table, pageId, buffer);
    built.found = result.outcome != BuildResult::NoSuchPage;
    built.reason = result.reason;
    built.templateProblems = result.templateProblems;
    built.notes = result.notes;
    if (!result.written())
        return built;
    const auto* page = dynamic_cast<const clsElement*>(table.find(pageId)->Element.get());
    built.text = page && page->Encoding() == TemplateEncoding::Windows1252
                     ? DecodeWindows1252(buffer.data())
                     : QString::fromUtf8(buffer.data());
    return built;
}

} // namespace vellaro
