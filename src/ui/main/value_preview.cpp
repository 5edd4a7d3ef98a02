#include "value_preview.h"

#include "html_view.h"
#include "safe_file_writer.h"
#include "temp_files.h"
#include "text_helpers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>

namespace vellaro {

namespace {

const QString NoPreviewFile =
    QStringLiteral("No temporary file could be written; the preview shows an empty page.");
const QString PreviewNotWritten =
    QStringLiteral("Cannot write %%: %%; the preview shows an empty page.");

// The box holds LF line ends; files are written with CR LF.
QString withCrLf(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

// A new file: the name is fresh, and whatever was put under it in the shared temporary folder
// is neither followed nor replaced.
bool writeSystemText(const QString& path, const QString& text, QString& reason) {
    QStringEncoder encoder(QStringEncoder::System);
    WriteOptions options;
    options.mode = WriteMode::CreateNew;
    return WriteFileSafely(path, encoder.encode(text), &reason, options);
}

} // namespace

QString WithBaseAddress(const QString& text, const QUrl& base) {
    if (base.isEmpty())
        return text;
    const QString element = QStringLiteral("<base href=\"%1\">")
                                .arg(QString::fromUtf8(base.toEncoded()).toHtmlEscaped());
    static const QRegularExpression doctype(QStringLiteral(R"(^\s*<!doctype[^>]*>)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch declaration = doctype.match(text);
    const qsizetype at = declaration.hasMatch() ? declaration.capturedEnd() : 0;
    return text.left(at) + element + text.mid(at);
}

ValuePreview::ValuePreview(QObject* owner) : QObject(owner) {}

ValuePreview::~ValuePreview() {
    discardFile();
}

HtmlView* ValuePreview::view() {
    if (!shownView) {
        shownView = new HtmlView(host_);
        shownView->setObjectName(QStringLiteral("prev"));
    }
    return static_cast<HtmlView*>(shownView);
}

void ValuePreview::discardFile() {
    // A failure to delete leaves a stray temporary file and nothing else.
    if (!file.isEmpty())
        QFile::remove(file);
    file.clear();
}

void ValuePreview::show(const QString& text, const QUrl& base) {
    auto* shown = static_cast<HtmlView*>(shownView);
    if (!shown)
        return;
    // The file shown before stays until the code box comes back; only the last one is tracked,
    // so an earlier one is removed now rather than left behind.
    discardFile();

    QString tempDir;
    const QString path = MakeTempFileName(tempDir, QStringLiteral(".htm"));
    QString reason;
    if (path.isEmpty() ||
        !writeSystemText(path, withCrLf(WithBaseAddress(text, base)) + QStringLiteral("\r\n"),
                         reason)) {
        shown->showEmptyPage();
        failure_ = path.isEmpty()
                       ? NoPreviewFile
                       : FormatText(PreviewNotWritten, {QDir::toNativeSeparators(path), reason});
        emit statusChanged(failure_, QString());
        return;
    }
    if (!failure_.isEmpty())
        emit statusChanged(QString(), failure_);
    failure_.clear();
    file = path;
    shown->showFile(path);
}

} // namespace vellaro
