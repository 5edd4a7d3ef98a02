#include "page_builder.h"

#include "clselement.h"
#include "generator_banner.h"
#include "temp_files.h"
#include "text_helpers.h"

#include <QDir>
#include <QSet>

namespace vellaro {

namespace {

const char* MarkerPattern = "<!--VLRO:%%-->";

// The record's element, made on first use and kept with the record.
clsElement& elementOf(StructRecord& record) {
    auto* element = dynamic_cast<clsElement*>(record.Element.get());
    if (!element) {
        record.Element = std::make_unique<clsElement>();
        element = static_cast<clsElement*>(record.Element.get());
    }
    return *element;
}

class ProblemList {
public:
    explicit ProblemList(QList<TemplateProblem>& problems) : problems_(problems) {}

    // Reads the template into the element, noting a failure once per template.
    bool load(clsElement& element, const QString& path, qint32 recordId) {
        if (element.setFileName(path))
            return true;
        if (!reported_.contains(path)) {
            reported_.insert(path);
            problems_.append({recordId, path, element.ErrMsg()});
        }
        return false;
    }

private:
    QList<TemplateProblem>& problems_;
    QSet<QString> reported_;
};

// The encodings of the item templates of one build that are not plain ASCII.
class ItemEncodings {
public:
    void note(const clsElement& element) {
        if (element.PlainAscii())
            return;
        (element.Encoding() == TemplateEncoding::Utf8 ? utf8_ : windows1252_) = true;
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

// Fills one item's element from its type's template; the item's text for the body.
QString fillItem(StructureTable& table, qint32 itemId, ProblemList& problems,
                 ItemEncodings& encodings) {
    StructRecord* item = table.findForEdit(itemId);
    if (!item)
        return QString();
    clsElement& element = elementOf(*item);
    const StructRecord* type = table.find(item->TypeId);
    if (!type) {
        // No type: neither template nor attributes, so the item adds nothing.
        element.setFileName(QString());
        return QString();
    }
    if (problems.load(element, type->Template, type->Id))
        encodings.note(element);
    const QList<qint32> attributeIds = type->AttributeIds;
    for (qsizetype j = 0; j < attributeIds.size(); ++j) {
        const StructRecord* attribute = table.find(attributeIds.at(j));
        // An Id left behind by a removed attribute names no tag, so it has no marker.
        if (!attribute)
            continue;
        QString value;
        if (!table.GetItemValue(itemId, attributeIds.at(j), value))
            continue;
        // Value j, not the first match: a type may list one attribute twice.
        element.Substitute(FormatText(QString::fromUtf8(MarkerPattern), {attribute->Tag}),
                           item->Values.at(j));
    }
    return element.Source();
}

// Fills the page's element: the page template with the banner and the filled items in place of
// the body marker. Null when pageId names no Page.
clsElement* fillPage(StructureTable& table, qint32 pageId, QList<TemplateProblem>& problemList) {
    StructRecord* page = table.findForEdit(pageId);
    if (!page || page->Kind != StructKind::Page)
        return nullptr;
    ProblemList problems(problemList);
    clsElement& pageElement = elementOf(*page);
    problems.load(pageElement, page->Template, page->Id);

    QString body = GeneratorBanner(BuildMoment());
    const QList<qint32> itemIds = table.ListChildren(StructKind::Item, pageId).ids;
    ItemEncodings itemEncodings;
    for (const qint32 itemId : itemIds)
        body += fillItem(table, itemId, problems, itemEncodings);
    pageElement.Substitute(FormatText(QString::fromUtf8(MarkerPattern), {"BODY"}), body);
    itemEncodings.applyTo(pageElement);
    return &pageElement;
}

QString noPageReason(qint32 pageId) {
    return FormatText(QStringLiteral("There is no page with the Id %%."), {pageId});
}

} // namespace

BuildResult BuildPage(StructureTable& table, qint32 pageId, bool openAfter,
                      const PageOpener& opener) {
    BuildResult result;
    clsElement* filled = fillPage(table, pageId, result.templateProblems);
    if (!filled) {
        result.reason = noPageReason(pageId);
        return result;
    }
    clsElement& pageElement = *filled;
    StructRecord* page = table.findForEdit(pageId);

    QString tempDir;
    page->OutputFile = MakeTempFileName(tempDir, QStringLiteral(".htm"));
    result.outputFile = page->OutputFile;

    // Without a name, Save would take the template's own path and write over it.
    if (result.outputFile.isEmpty()) {
        result.outcome = BuildResult::NoTemporaryName;
        result.reason =
            tempDir.isEmpty()
                ? QStringLiteral("No temporary folder is available; the page was not written.")
                : FormatText(
                      QStringLiteral("No temporary file could be created in %%; the page was not "
                                     "written."),
                      {QDir::toNativeSeparators(tempDir)});
        return result;
    }
    QString path = result.outputFile;
    // A new file, so that nothing placed under the name beforehand (a link in a shared temporary
    // folder) is followed or replaced.
    if (!pageElement.Save(path, WriteMode::CreateNew)) {
        result.outcome = BuildResult::WriteFailed;
        result.reason = FormatText(QStringLiteral("Cannot write %%: %%"),
                                   {QDir::toNativeSeparators(path), pageElement.ErrMsg()});
        return result;
    }
    result.outcome = BuildResult::Written;
    if (openAfter && opener)
        opener(path);
    return result;
}

PageText BuildPageText(StructureTable& table, qint32 pageId) {
    PageText built;
    clsElement* filled = fillPage(table, pageId, built.templateProblems);
    if (!filled) {
        built.reason = noPageReason(pageId);
        return built;
    }
    built.found = true;
    // As Save writes it: every line followed by CR LF.
    built.text = filled->Lines() > 0 ? filled->Source() + QStringLiteral("\r\n") : QString();
    return built;
}

} // namespace vellaro
