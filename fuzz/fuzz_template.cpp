// Any bytes as a template, then any markers and values: the element reads it, fills it and
// writes it out, and what it wrote reads back to the same lines and writes the same bytes.
#include "clselement.h"
#include "fuzz_input.h"
#include "text_helpers.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>

using namespace vellaro;

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

const QTemporaryDir& folder() {
    static const QTemporaryDir dir;
    check(dir.isValid());
    return dir;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    check(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    QList<std::pair<QString, QString>> substitutions;
    const int count = input.takeByte() % 8;
    for (int i = 0; i < count; ++i) {
        // Mostly markers as templates carry them, sometimes any text at all.
        const bool asMarker = input.takeByte() & 1;
        const QString tag = input.takeText();
        const QString marker = asMarker ? FormatText(QStringLiteral("<!--VLRO:%%-->"), {tag}) : tag;
        substitutions.append({marker, input.takeText()});
    }

    const QString templatePath = folder().filePath(QStringLiteral("template.htm"));
    {
        QFile file(templatePath);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray bytes = input.takeRest();
        check(file.write(bytes) == bytes.size());
    }

    clsElement element;
    check(element.setFileName(templatePath) && element.Loaded());
    // Values may hold later markers and multiply the text at every step; a small limit keeps
    // each run short, and a refused step must leave the lines as they were.
    constexpr qsizetype Limit = qsizetype(1) << 20;
    for (const auto& [marker, value] : substitutions) {
        const QString before = element.Source();
        if (!element.Substitute(marker, value, Limit))
            check(element.Source() == before && !element.ErrMsg().isEmpty());
        check(element.Characters() <= std::max<qsizetype>(Limit, before.size()));
    }
    const QString source = element.Source();

    QString firstPath = folder().filePath(QStringLiteral("first.htm"));
    check(element.Save(firstPath));
    const QByteArray first = fileBytes(firstPath);
    check(element.Lines() == 0 ? first.isEmpty() : first.endsWith("\r\n"));

    // What was written is a template like any other: read and written again it keeps its bytes.
    // A value may bring a lone CR, which the next read takes as a line end; from the second
    // writing on the bytes are stable in every case.
    clsElement again;
    check(again.setFileName(firstPath));
    QString secondPath = folder().filePath(QStringLiteral("second.htm"));
    check(again.Save(secondPath));
    const QByteArray second = fileBytes(secondPath);
    bool valuesHoldCr = false;
    for (const auto& substitution : substitutions)
        valuesHoldCr = valuesHoldCr || substitution.second.contains(u'\r');
    if (!valuesHoldCr)
        check(second == first);
    clsElement third;
    check(third.setFileName(secondPath));
    QString thirdPath = folder().filePath(QStringLiteral("third.htm"));
    check(third.Save(thirdPath));
    check(fileBytes(thirdPath) == second);

    // Without substitutions nothing but the line ends may change: reading the saved file gives
    // the template's lines again.
    if (substitutions.isEmpty())
        check(again.Source() == source && again.Lines() == element.Lines());
    return 0;
}
