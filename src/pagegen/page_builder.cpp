#include "page_builder.h"

#include "clselement.h"
#include "code_page.h"
#include "feed_entries.h"
#include "generator_banner.h"
#include "item_page_settings.h"
#include "page_links.h"
#include "page_writer.h"
#include "relative_paths.h"
#include "safe_file_writer.h"
#include "temp_files.h"
#include "text_helpers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <memory>
#include <optional>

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
    TemplateReads(QList<TemplateProblem>& problems, QString compilationFolder)
        : problems_(problems), compilationFolder_(std::move(compilationFolder)) {}

    const TemplateFile& read(const QString& path, qint32 recordId) {
        auto found = reads_.constFind(path);
        if (found == reads_.cend())
            found =
                reads_.insert(path, ReadTemplateFile(LocateRelativePath(path, compilationFolder_)));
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
    const QString compilationFolder_;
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

// The markers of one item type, for telling whether a text could hold the start of one of them
// at its very end: a marker found there would reach into whatever text follows.
class MarkerStarts {
public:
    explicit MarkerStarts(const QList<std::pair<qsizetype, QString>>& markers) {
        for (const auto& marker : markers) {
            markers_.append(marker.second);
            longest_ = std::max(longest_, marker.second.size());
        }
        std::sort(markers_.begin(), markers_.end());
        markers_.erase(std::unique(markers_.begin(), markers_.end()), markers_.end());
    }

    // Whether a tail of text is a proper beginning of a marker.
    bool openAtEnd(QStringView text) const {
        const qsizetype from = std::max<qsizetype>(0, text.size() - longest_ + 1);
        for (qsizetype at = text.indexOf(u'<', from); at >= 0; at = text.indexOf(u'<', at + 1)) {
            const QStringView tail = text.mid(at);
            auto it = std::lower_bound(markers_.cbegin(), markers_.cend(), tail,
                                       [](const QString& marker, QStringView wanted) {
                                           return QStringView(marker) < wanted;
                                       });
            for (; it != markers_.cend() && QStringView(*it).startsWith(tail); ++it)
                if (it->size() > tail.size())
                    return true;
        }
        return false;
    }

private:
    QStringList markers_;
    qsizetype longest_ = 0;
};

// Text split at the markers of the steps from `first` on, in their order: pieces of the text
// itself and places for the value of a step. Text put in for a step is never searched again by
// that step; what a later step finds in it belongs to that value's own pieces. closed is false
// when a marker could be found across a piece's border (a text piece ending in the start of a
// marker), where the pieces no longer give what the substitutions give.
struct StepPieces {
    struct Piece {
        QString text;
        qsizetype step = -1; // a place for the value of this step, or text
    };
    QList<Piece> pieces;
    bool closed = true;

    StepPieces(const QString& text, const QList<std::pair<qsizetype, QString>>& markers,
               qsizetype first, const MarkerStarts& starts) {
        pieces = {{text, -1}};
        for (qsizetype step = first; step < markers.size(); ++step) {
            const QString& marker = markers.at(step).second;
            QList<Piece> split;
            for (const Piece& piece : std::as_const(pieces)) {
                if (piece.step >= 0) {
                    split.append(piece);
                    continue;
                }
                qsizetype from = 0;
                for (qsizetype at; (at = FindMarker(piece.text, marker, from)) >= 0;
                     from = at + marker.size()) {
                    split.append({piece.text.mid(from, at - from), -1});
                    split.append({QString(), step});
                }
                split.append({from == 0 ? piece.text : piece.text.mid(from), -1});
            }
            pieces = std::move(split);
        }
        // A piece's end that could begin a marker, with text to follow: checked on the pieces as
        // they end up, whose ends are the ends they had at every step.
        for (qsizetype k = 0; k + 1 < pieces.size(); ++k)
            if (pieces.at(k).step < 0 && starts.openAtEnd(pieces.at(k).text))
                closed = false;
    }
};

// An item template with its markers found once: each line as pieces of template text and
// places for the value of a step. Filling an item then copies pieces instead of searching its
// lines once per attribute.
struct FillPlan {
    QList<StepPieces> lines;
    bool closed = true;

    FillPlan(const QStringList& templateLines, const QList<std::pair<qsizetype, QString>>& markers,
             const MarkerStarts& starts) {
        for (const QString& line : templateLines) {
            lines.append(StepPieces(line, markers, 0, starts));
            closed = closed && lines.last().closed;
        }
    }
};

// The values of one item as the steps put them in: a value that could hold a marker is split at
// the markers of the steps after its own, since those steps search the text it brought. Every
// value's size in the finished page is known before anything is made, so a value that multiplies
// by holding later markers twice costs nothing when a later value is empty.
class ItemValues {
public:
    ItemValues(const StructRecord& item, const QList<std::pair<qsizetype, QString>>& markers,
               const MarkerStarts& starts, qsizetype limit)
        : steps_(markers.size()) {
        for (qsizetype step = 0; step < markers.size(); ++step) {
            const QString& value = item.Values.at(markers.at(step).first);
            // No marker can begin in it: no later step finds anything in it, and nothing found
            // reaches into it.
            if (closedToMarkers(value)) {
                steps_[step].text = value;
                continue;
            }
            steps_[step].pieces = StepPieces(value, markers, step + 1, starts);
            // Its end meets the text after the place it goes in.
            const StepPieces& pieces = *steps_.at(step).pieces;
            closed_ = closed_ && pieces.closed && !starts.openAtEnd(pieces.pieces.last().text);
        }
        // A value's places are for later steps only, so the last one is done first.
        for (qsizetype step = steps_.size() - 1; step >= 0; --step) {
            Step& current = steps_[step];
            if (current.text) {
                current.size = current.text->size();
                continue;
            }
            current.size = sizeOf(current.pieces->pieces, limit);
            // A short value is made once and then copied, so that one placed many times through
            // a chain of steps is not walked through again each time.
            if (current.size <= SmallValue) {
                QString text;
                text.reserve(current.size);
                write(current.pieces->pieces, [&text](QStringView piece) { text.append(piece); });
                current.text = std::move(text);
            }
        }
    }

    bool closed() const { return closed_; }

    // The size of pieces with every place filled, or limit + 1 for anything larger.
    qsizetype sizeOf(const QList<StepPieces::Piece>& pieces, qsizetype limit) const {
        qsizetype size = 0;
        for (const StepPieces::Piece& piece : pieces) {
            size += piece.step >= 0 ? steps_.at(piece.step).size : piece.text.size();
            if (size > limit)
                return limit + 1;
        }
        return size;
    }

    // Hands the text of pieces, every place filled, to consume.
    template <typename Consumer>
    void write(const QList<StepPieces::Piece>& pieces, Consumer&& consume) const {
        // Steps are as many as the type's attributes, and a damaged file may list many: the
        // nesting is kept on a list of its own rather than on the call stack.
        struct Level {
            const QList<StepPieces::Piece>* pieces;
            qsizetype next;
        };
        QList<Level> levels{{&pieces, 0}};
        while (!levels.isEmpty()) {
            Level& level = levels.last();
            if (level.next == level.pieces->size()) {
                levels.removeLast();
                continue;
            }
            const StepPieces::Piece& piece = level.pieces->at(level.next++);
            if (piece.step < 0) {
                if (!piece.text.isEmpty())
                    consume(QStringView(piece.text));
                continue;
            }
            const Step& step = steps_.at(piece.step);
            if (step.size == 0)
                continue;
            if (step.text)
                consume(QStringView(*step.text));
            else
                levels.append({&step.pieces->pieces, 0});
        }
    }

private:
    static constexpr qsizetype SmallValue = 4096;

    struct Step {
        std::optional<QString> text;      // the value as it goes in, when known whole
        std::optional<StepPieces> pieces; // otherwise its pieces
        qsizetype size = 0;
    };
    QList<Step> steps_;
    bool closed_ = true;
};

// What filling the items of one type needs, worked out once per build.
struct TypeFill {
    const StructRecord* type = nullptr;
    QString templatePath; // the type's item template, or its item page template
    // Position in the type's list and marker of each attribute that exists, in list order.
    QList<std::pair<qsizetype, QString>> markers;
    // An attribute whose value lookup brings an item's values to the type's length.
    qint32 firstAttributeId = 0;
    std::shared_ptr<const MarkerStarts> starts;
    std::shared_ptr<const FillPlan> plan;
};

// Fills the items of a page one after the other and hands each item's text to a consumer.
class ItemFiller {
public:
    // With itemPages, items are filled into their type's item page template.
    ItemFiller(StructureTable& table, TemplateReads& templates, bool itemPages = false)
        : table_(table), templates_(templates), itemPages_(itemPages) {}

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
        const TemplateFile& file = templates_.load(element, fill.templatePath, fill.type->Id);
        if (fill.firstAttributeId != 0) {
            QString value;
            table_.GetItemValue(itemId, fill.firstAttributeId, value);
        }
        // As large as anything may be; no item fits in less than nothing.
        if (budget < 0) {
            element.releaseLines();
            return false;
        }
        if (!fill.starts)
            fill.starts = std::make_shared<const MarkerStarts>(fill.markers);
        if (!fill.plan)
            fill.plan = std::make_shared<const FillPlan>(file.lines, fill.markers, *fill.starts);
        if (fill.plan->closed) {
            // The size counted is the size of the item's text as the page gets it, whatever the
            // steps in between would hold.
            ItemValues values(*item, fill.markers, *fill.starts, budget);
            if (values.closed()) {
                qsizetype size =
                    LineBreak.size() * std::max<qsizetype>(0, fill.plan->lines.size() - 1);
                for (const StepPieces& line : fill.plan->lines) {
                    size += values.sizeOf(line.pieces, budget);
                    if (size > budget) {
                        element.releaseLines();
                        return false;
                    }
                }
                for (qsizetype k = 0; k < fill.plan->lines.size(); ++k) {
                    if (k > 0)
                        consume(QStringView(LineBreak));
                    values.write(fill.plan->lines.at(k).pieces, consume);
                }
                element.releaseLines();
                return true;
            }
        }
        // A marker may be found across a piece's border (text ending in the start of a marker):
        // then only the substitutions themselves give the right text. Value j, not the first
        // match: a type may list one attribute twice. A value that holds a later attribute's
        // marker is filled again by it, so each step may multiply the text; the budget stops it
        // before it takes the memory.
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
    TypeFill& fillFor(qint32 typeId) {
        auto found = fills_.find(typeId);
        if (found != fills_.end())
            return *found;
        TypeFill fill;
        fill.type = table_.find(typeId);
        if (fill.type) {
            fill.templatePath = itemPages_ ? ItemPageSettingsOf(*fill.type).templatePath.trimmed()
                                           : fill.type->Template;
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
    bool itemPages_ = false;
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
    PageBuild(StructureTable& table, StructRecord& page, BuildResult& result,
              const PageLinks& links = {})
        : table_(table), page_(page), result_(result),
          templates_(result.templateProblems, table.compilationFolder), items_(table, templates_),
          links_(links) {
        clsElement& pageElement = elementOf(page_);
        templates_.load(pageElement, page_.Template, page_.Id);
        // An Id is found at its first record. An item that shares its Id with an earlier
        // record (its own page, in a damaged file) cannot be told apart from that record, so it
        // is left out of the page, and the build says so.
        const PageAddresses* addresses = links_.addresses;
        if (addresses) {
            // The map took the items so already.
            itemIds_ = addresses->itemIds;
            result_.ignoredItemIds = addresses->leftOutItemIds;
        } else {
            for (const qint32 itemId : table_.ListChildren(StructKind::Item, page_.Id).ids) {
                const StructRecord* item = table_.find(itemId);
                if (item && item->Kind == StructKind::Item && item->ParentId == page_.Id)
                    itemIds_.append(itemId);
                else
                    result_.ignoredItemIds.append(itemId);
            }
        }
        // A split list builds the items of one of its list pages, which follow each other; one
        // without an upload name has no list pages to split into.
        if (addresses && addresses->split() && !addresses->listPages.isEmpty()) {
            const qsizetype per = addresses->itemsPerListPage;
            itemIds_ = itemIds_.mid(qsizetype(links_.listPage) * per, per);
        }
        for (const qint32 itemId : result_.ignoredItemIds)
            result_.notes.append(
                itemId == 0
                    ? QStringLiteral("An item with the Id 0 was left out of the page: the Id 0 "
                                     "names no record (a damaged file).")
                    : FormatText(QStringLiteral("An item with the Id %% was left out of the page: "
                                                "an earlier record has the same Id (a damaged "
                                                "file)."),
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
        for (const auto& [marker, text] : ListPageMarkers(links_))
            for (QString& line : lines)
                ReplaceMarker(line, marker, text);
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
                if (!fillItem(itemId, budget, [&body](QStringView text) { body.append(text); })) {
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
                if (!fillItem(itemId, MaxPageCharacters - written, [&](QStringView text) {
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
    // An item's text as the page gets it: its link markers filled after its attributes'.
    template <typename Consumer>
    bool fillItem(qint32 itemId, qsizetype budget, Consumer&& consume) {
        if (!FillsItemLinks(links_, itemId))
            return items_.fill(itemId, budget, consume);
        QString text;
        if (!items_.fill(itemId, budget, [&text](QStringView piece) { text.append(piece); }))
            return false;
        FillItemLinks(text, links_, itemId);
        if (text.size() > budget)
            return false;
        consume(QStringView(text));
        return true;
    }

    StructureTable& table_;
    StructRecord& page_;
    BuildResult& result_;
    TemplateReads templates_;
    ItemFiller items_;
    QList<qint32> itemIds_;
    PageLinks links_;
};

} // namespace

// Everything the item pages of one build share: each template is read once, and what the items
// of a type need is worked out once, however many pages are built.
struct ItemPageBuilder::Parts {
    Parts(StructureTable& forTable, const PageAddresses& ofPage)
        : table(forTable), addresses(ofPage), templates(problems, forTable.compilationFolder),
          filler(forTable, templates, true), banner(GeneratorBanner(BuildMoment())) {}

    StructureTable& table;
    const PageAddresses& addresses;
    QList<TemplateProblem> problems;
    TemplateReads templates;
    ItemFiller filler;
    QString banner;
    QString text; // the page being made, its room kept from one page to the next
};

ItemPageBuilder::ItemPageBuilder(StructureTable& table, const PageAddresses& addresses)
    : parts_(std::make_unique<Parts>(table, addresses)) {}

ItemPageBuilder::~ItemPageBuilder() = default;

// An item's own page: its type's item page template filled with its values as an item template
// is, its link markers filled after them, the banner on a line of its own at its head.
BuildResult ItemPageBuilder::build(qint32 itemId, QIODevice& sink) {
    Parts& parts = *parts_;
    StructureTable& table = parts.table;
    const PageAddresses& addresses = parts.addresses;
    BuildResult result;
    const StructRecord* item = table.find(itemId);
    const StructRecord* type = item ? table.find(item->TypeId) : nullptr;
    if (!type || !addresses.itemPage(itemId) || item->ParentId != addresses.pageId) {
        result.reason =
            FormatText(QStringLiteral("The item with the Id %% has no page of its own."), {itemId});
        return result;
    }
    const QString templatePath = ItemPageSettingsOf(*type).templatePath.trimmed();
    const TemplateFile& file = parts.templates.read(templatePath, type->Id);
    if (!file.read) {
        // Said for every page it spoils, not only for the first.
        result.templateProblems.append(
            {type->Id, templatePath,
             templatePath.isEmpty() ? QStringLiteral("no template file is set") : file.error});
        result.outcome = BuildResult::TemplateUnreadable;
        result.reason = QStringLiteral("The page was not written: a template could not be read.");
        return result;
    }
    QString& text = parts.text;
    text.resize(0);
    if (!parts.filler.fill(itemId, MaxPageCharacters - parts.banner.size() - LineBreak.size(),
                           [&text](QStringView piece) { text.append(piece); })) {
        result.outcome = BuildResult::TooLarge;
        result.reason =
            FormatText(QStringLiteral("The page of the item \"%%\" (Id %%) grows past %% "
                                      "characters, which no real page reaches: values probably "
                                      "hold markers of later attributes. The page was not "
                                      "written."),
                       {table.find(itemId)->Name, itemId, QString::number(MaxPageCharacters)});
        return result;
    }
    PageLinks links;
    links.addresses = &addresses;
    links.itemId = itemId;
    FillItemLinks(text, links, itemId);
    PageWriter out(sink, file.encoding);
    out.write(parts.banner);
    out.endLine();
    if (!text.isEmpty() || file.lines.size() > 0) {
        out.write(text);
        out.endLine();
    }
    if (!out.finish()) {
        result.outcome = BuildResult::WriteFailed;
        result.reason = sink.errorString();
        return result;
    }
    result.outcome = BuildResult::Written;
    return result;
}

namespace {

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
    // With item pages or a split list, the page is its first list page.
    PageAddresses addresses;
    if (HasItemPagesOrSplitList(table, pageId)) {
        addresses = AddressesOfPage(table, pageId);
        return BuildListPageInto(table, addresses, 0, sink);
    }
    BuildResult result;
    StructRecord* page = findPage(table, pageId, result);
    if (!page)
        return result;
    PageBuild build(table, *page, result);
    if (build.readable())
        build.writeTo(sink);
    return result;
}

BuildResult BuildListPageInto(StructureTable& table, const PageAddresses& addresses, int listPage,
                              QIODevice& sink) {
    BuildResult result;
    StructRecord* page = findPage(table, addresses.pageId, result);
    if (!page)
        return result;
    PageLinks links;
    links.addresses = &addresses;
    links.listPage =
        std::clamp(listPage, 0, int(std::max<qsizetype>(addresses.listPages.size(), 1)) - 1);
    PageBuild build(table, *page, result, links);
    if (build.readable())
        build.writeTo(sink);
    return result;
}

BuildResult BuildItemPageInto(StructureTable& table, const PageAddresses& addresses, qint32 itemId,
                              QIODevice& sink) {
    return ItemPageBuilder(table, addresses).build(itemId, sink);
}

BuildResult BuildPage(StructureTable& table, qint32 pageId, bool openAfter,
                      const PageOpener& opener) {
    BuildResult result;
    StructRecord* page = findPage(table, pageId, result);
    if (!page)
        return result;
    PageAddresses addresses;
    PageLinks links;
    if (HasItemPagesOrSplitList(table, pageId)) {
        addresses = AddressesOfPage(table, pageId);
        links.addresses = &addresses;
    }
    PageBuild build(table, *page, result, links);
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
