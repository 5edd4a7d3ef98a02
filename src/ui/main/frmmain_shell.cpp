// The main window's life: start-up, closing, caption and status bar, the new compilation, the
// window placement kept in the user's settings, and the Help menu.
#include "app_settings.h"
#include "compilation_file_lock.h"
#include "crash_recovery.h"
#include "frmAbout.h"
#include "frmmain.h"
#include "item_grid_controller.h"
#include "item_grid_model.h"
#include "item_grid_widget.h"
#include "navigator_controller.h"
#include "product.h"
#include "publish_controller.h"
#include "recovery_controller.h"
#include "settings_numbers.h"
#include "shell_open.h"
#include "structure_table.h"
#include "text_helpers.h"
#include "twips.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QLockFile>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace vellaro {

namespace {

constexpr float DefaultLeft = 1000.0f;
constexpr float DefaultTop = 1000.0f;
constexpr float DefaultWidth = 6500.0f;
constexpr float DefaultHeight = 6500.0f;
constexpr float DefaultSplitterPercent = 20.0f;

// Stored values are applied as they are; only sizes Qt cannot take are cut off.
int screenPixels(double pixels) {
    constexpr double Limit = QWIDGETSIZE_MAX;
    return static_cast<int>(std::lround(std::clamp(pixels, -Limit, Limit)));
}

QRect toScreenPixels(const QRectF& twips, const QWidget* window) {
    return QRect(screenPixels(twips.left() / TwipsPerPixelX(window)),
                 screenPixels(twips.top() / TwipsPerPixelY(window)),
                 screenPixels(twips.width() / TwipsPerPixelX(window)),
                 screenPixels(twips.height() / TwipsPerPixelY(window)));
}

float readWindowValue(const char* key, float defaultValue, const QLocale& locale) {
    const QString text =
        GetSetting(QString::fromLatin1(key), FormatSettingNumber(defaultValue, locale));
    return ParseWindowValue(text, defaultValue, locale);
}

} // namespace

frmMain::frmMain(MainServices services, const QString& commandLineArgument, QWidget* parent)
    : QMainWindow(parent),
      document_(std::make_unique<CompilationDocument>(services.table, services.secrets)),
      fileLock_(std::make_unique<CompilationFileLock>()),
      CompilationPath(document_->compilationPath), RootId(document_->rootId),
      Modified(document_->modified), ReadOnly(fileLock_->readOnly), services_(services) {
    setObjectName(QStringLiteral("frmMain"));
    UndoStack = document_->undoStack();
    createControls();
    createControllers();
    createMenus();
    connectControls();
    FillRecentMenu();

    CodeViewShown = true;
    lv->gridModel()->clear();
    BindPanes();
    LoadWindowSettings();
    // The argument is one path, blanks included.
    if (commandLineArgument.isEmpty() || !OpenCompilationFile(commandLineArgument)) {
        NewCompilation();
        RefreshAll();
    }
    TabBlock_Click(0);
    TabBlock_Click(1);
    recovery_->start();
}

frmMain::~frmMain() {
    if (recovery_)
        recovery_->end();
    // The views go before the widgets they watch and the document they follow.
    delete navigator_;
    delete grid_;
}

void frmMain::closeEvent(QCloseEvent* event) {
    // Work is never dropped without a question; No keeps the window open with all of it. A
    // running publish is stopped only after both answers, and before the program ends: its
    // window would otherwise refuse the application's quit and keep it running unseen.
    if (!publisher_->mayStopRunning() || !ConfirmDiscardChanges()) {
        event->ignore();
        return;
    }
    publisher_->stopRunning();
    SaveWindowSettings();
    recovery_->end();
    event->accept();
}

// What counts as unsaved follows the undo stack (frmmain_undo.cpp); every change is recorded there.
void frmMain::MarkChanged() {
    Modified = true;
}

void frmMain::RefreshAll() {
    UpdateCaption();
    FillSiteList();
}

void frmMain::UpdateCaption() {
    caption_ =
        FormatText(QStringLiteral("%% v%%.%%.%% %%"),
                   {ProductName, VersionMajor, VersionMinor, VersionRevision, CompilationPath});
    // "[*]" would be taken as Qt's modified mark; doubled it shows as written. The mark itself
    // goes at the end and follows the unsaved changes (the undo stack's clean state).
    QString shown = caption_;
    shown.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    // A file opened read-only says so where the user looks for the file's name.
    if (ReadOnly)
        shown += QStringLiteral(" (read-only)");
    setWindowTitle(shown + QStringLiteral("[*]"));
    setWindowModified(HasUnsavedChanges());
    setStatusPanelText(1, Modified ? QStringLiteral("Modified") : QString());
}

void frmMain::NewCompilation() {
    if (!ConfirmDiscardChanges())
        return;
    // The new compilation has no file yet, so that Save asks for a name instead of writing
    // over the file that was open before.
    fileLock_->release();
    document_->createNew();
}

QString frmMain::statusPanelText(int panel) const {
    if (panel < 1 || panel > static_cast<int>(sbPanel.size()))
        return QString();
    return sbPanel[panel - 1]->text();
}

void frmMain::setStatusPanelText(int panel, const QString& text) {
    if (panel < 1 || panel > static_cast<int>(sbPanel.size()))
        return;
    sbPanel[panel - 1]->setText(text);
    sbPanel[panel - 1]->setToolTip(text);
}

// ---- Window placement ----

QRectF frmMain::windowRectTwips() const {
    const QRect actual = frameGeometry();
    // Twips are kept as set while the window still stands where they put it, so a stored
    // 6500 is written back as 6500 and not as the nearest whole number of pixels.
    if (toScreenPixels(windowTwips_, this) == actual)
        return windowTwips_;
    return QRectF(PixelsToTwipsX(actual.x(), this), PixelsToTwipsY(actual.y(), this),
                  PixelsToTwipsX(actual.width(), this), PixelsToTwipsY(actual.height(), this));
}

void frmMain::setWindowRectTwips(const QRectF& outer) {
    windowTwips_ = outer;
    const QRect pixels = toScreenPixels(outer, this);
    // The values are outer sizes; Qt sizes the client area, so the frame (known once the
    // window is shown) is taken off.
    const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(0, 0);
    move(pixels.topLeft());
    requestedClientSize_ = pixels.size() - frame;
    resize(requestedClientSize_);
    frameCorrectionPending_ = frame.isNull();
}

void frmMain::correctForWindowFrame() {
    if (!frameCorrectionPending_ || !isVisible() || windowState() != Qt::WindowNoState)
        return;
    if (size() != requestedClientSize_) {
        // Someone else sized the window meanwhile; that size stands.
        frameCorrectionPending_ = false;
        return;
    }
    const QSize frame = frameGeometry().size() - size();
    if (frame.isNull())
        return;
    frameCorrectionPending_ = false;
    requestedClientSize_ = toScreenPixels(windowTwips_, this).size() - frame;
    resize(requestedClientSize_);
}

void frmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    correctForWindowFrame();
}

void frmMain::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    correctForWindowFrame();
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    correctForWindowFrame();
    Form_Resize();
}

void frmMain::LoadWindowSettings() {
    const QLocale locale;
    const float left = readWindowValue(SettingKeys::MainLeft, DefaultLeft, locale);
    const float top = readWindowValue(SettingKeys::MainTop, DefaultTop, locale);
    const float width = readWindowValue(SettingKeys::MainWidth, DefaultWidth, locale);
    const float height = readWindowValue(SettingKeys::MainHeight, DefaultHeight, locale);
    setWindowRectTwips(QRectF(left, top, width, height));

    for (int i = 0; i < 3; ++i) {
        const QString text = GetSetting(SettingKeys::Splitter(i),
                                        FormatSettingNumber(DefaultSplitterPercent, locale));
        const double percent = LeadingDecimalNumber(text);
        // Positions are single-precision twips, computed in double and rounded once.
        if (PaneGeometry::isHorizontalSplitter(i)) {
            const auto position = static_cast<float>(percent / 100.0 * height);
            setControlTop(imgSplitter[i], position);
            setControlTop(picSplitter[i], position);
        } else {
            const auto position = static_cast<float>(percent / 100.0 * width);
            setControlLeft(imgSplitter[i], position);
            setControlLeft(picSplitter[i], position);
        }
    }
}

void frmMain::SaveWindowSettings() {
    if (isMinimized())
        return;
    const QLocale locale;
    const QRectF outer = windowRectTwips();
    SaveSetting(QString::fromLatin1(SettingKeys::MainLeft),
                FormatSettingNumber(static_cast<float>(outer.left()), locale));
    SaveSetting(QString::fromLatin1(SettingKeys::MainTop),
                FormatSettingNumber(static_cast<float>(outer.top()), locale));
    SaveSetting(QString::fromLatin1(SettingKeys::MainWidth),
                FormatSettingNumber(static_cast<float>(outer.width()), locale));
    SaveSetting(QString::fromLatin1(SettingKeys::MainHeight),
                FormatSettingNumber(static_cast<float>(outer.height()), locale));
    for (int i = 0; i < 3; ++i)
        SaveSetting(SettingKeys::Splitter(i), FormatSettingNumber(SplitterPercent(i), locale));
}

float frmMain::SplitterPercent(int index) const {
    const QRectF outer = windowRectTwips();
    const QRectF bar = splitterBarTwips(index);
    const double extent =
        PaneGeometry::isHorizontalSplitter(index) ? outer.height() : outer.width();
    const double position = PaneGeometry::isHorizontalSplitter(index) ? bar.top() : bar.left();
    // A window without extent has no percentage; 0 keeps the stored text a number.
    if (extent == 0.0)
        return 0.0f;
    // Rounded to single precision once, at the end: a third is 33.33333, not 33.33334.
    return static_cast<float>(position / extent * 100.0);
}

// ---- Help menu ----

void frmMain::mnuhAbout_Click() {
    ShowAboutBox();
}

void frmMain::ShowAboutBox() {
    frmAbout about(HomepageUrl(), this);
    about.exec();
}

void frmMain::mnuhVisit_Click() {
    // Read as the about box reads it, so that an address without a scheme is a web address and
    // not a file beside the program; a setting naming a local file or program opens nothing.
    const QUrl homepage = QUrl::fromUserInput(HomepageUrl());
    if (homepage.isValid() &&
        (homepage.scheme() == QLatin1String("https") || homepage.scheme() == QLatin1String("http")))
        ShellOpen(homepage.toString(QUrl::FullyEncoded));
}

void frmMain::mnuhDump_Click() {}

void frmMain::mnuhKillLog_Click() {
    const QString log = QDir::current().filePath(QStringLiteral("dump.log"));
    if (QFile::exists(log))
        QFile::remove(log);
}

void frmMain::mnuhImport_Click() {
    RefreshAll();
}

} // namespace vellaro
