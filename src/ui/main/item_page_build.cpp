/*
 * Builds a single list page or item page, either in memory as text or as a new temporary file. The
 * in-memory builders check that the page exists, let the page builder write into a QBuffer and
 * pass its outcome and bytes to textOf. The file builder runs the same item build into a
 * SafeFileWriter and commits it only when the build reports it as written. The opener runs last,
 * so a failed build or commit opens nothing.
 */
#include "item_page_build.h"

#include "code_page.h"
#include "item_addresses.h"
#include "safe_file_writer.h"
#include "structure_table.h"
#include "temp_files.h"
#include "text_helpers.h"

#include <QBuffer>
#include <QDir>
#include <QStringDecoder>

namespace vellaro {

namespace {

// Only the NoSuchPage outcome counts as not found. A build that failed otherwise is found but has
// an empty text, with the reason, problems and notes to explain it.
PageText textOf(const BuildResult& result, const QBuffer& buffer) {
    PageText built;
    built.found = result.outcome != BuildResult::NoSuchPage;
    built.reason = result.reason;
    built.templateProblems = result.templateProblems;
    built.notes = result.notes;
    if (result.written())
        built.text = BuiltPageText(buffer.data());
    return built;
}

} // namespace

QString BuiltPageText(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end an error too. A lone byte E9 is invalid UTF-8,
    // so the whole page is then read as Windows-1252, where it is "é"; the bytes C3 A9 pass as
    // UTF-8 for the same letter.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens on conversion to QString, so this must come before hasError is asked.
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? DecodeWindows1252(bytes) : text;
}

PageText BuildListPageText(StructureTable& table, const PageAddresses& addresses, int listPage) {
    if (listPage < 0 || listPage >= addresses.listPages.size())
        return PageText{};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const BuildResult result = BuildListPageInto(table, addresses, listPage, buffer);
    return textOf(result, buffer);
}

PageText BuildItemPageText(StructureTable& table, const PageAddresses& addresses, qint32 itemId) {
    if (!addresses.itemPage(itemId))
        return PageText{};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const BuildResult result = BuildItemPageInto(table, addresses, itemId, buffer);
    return textOf(result, buffer);
}

BuildResult BuildItemPageFile(StructureTable& table, qint32 itemId, const PageOpener& opener) {
    BuildResult result;
    const StructRecord* item = table.find(itemId);
    const PageAddresses addresses = item && item->Kind == StructKind::Item
                                        ? AddressesOfPage(table, item->ParentId)
                                        : PageAddresses{};
    if (!addresses.itemPage(itemId)) {
        result.reason =
            FormatText(QStringLiteral("The item with the Id %% has no page of its own."), {itemId});
        return result;
    }
    QString tempDir;
    const QString path = MakeTempFileName(tempDir, QStringLiteral(".htm"));
    result.outputFile = path;
    if (path.isEmpty()) {
        result.outcome = BuildResult::NoTemporaryName;
        result.reason =
            tempDir.isEmpty()
                ? QStringLiteral("No temporary folder is available; the page was not written.")
                : FormatText(QStringLiteral("No temporary file could be created in %%; the page "
                                            "was not written."),
                             {QDir::toNativeSeparators(tempDir)});
        return result;
    }
    // A new, owner-only file, as a built page is: it may hold what is not public yet.
    SafeFileWriter file(
        path, WriteOptions{WriteMode::CreateNew, QFileDevice::ReadOwner | QFileDevice::WriteOwner});
    if (!file.open(QIODevice::WriteOnly)) {
        result.outcome = BuildResult::WriteFailed;
        result.reason = FormatText(QStringLiteral("Cannot write %%: %%"),
                                   {QDir::toNativeSeparators(path), file.errorString()});
        return result;
    }
    // The build's result replaces the whole struct, so the path has to be set again after it.
    result = BuildItemPageInto(table, addresses, itemId, file);
    result.outputFile = path;
    // A failed commit turns a written result into WriteFailed, so the block below discards the
    // file and puts the path before the reason.
    if (result.written() && !file.commit()) {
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
    if (opener)
        opener(path);
    return result;
}

} // namespace vellaro
