#pragma once

#include "remote_location.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

class QWidget;

namespace vellaro {

class CompilationDocument;
class Prompts;

// Sending the site to its server: a page with the console FTP client (F12), and a whole site or
// one page to a URL location in-process, in a publish window each, while the user goes on
// editing.
class PublishController : public QObject {
    Q_OBJECT

public:
    PublishController(CompilationDocument& document, Prompts& prompts, QWidget* window);

    // The page with the console FTP client, or through a publish window when its site has a
    // URL location.
    void uploadPage(qint32 pageId);
    // Every page and static file of the site, or with onlyPageId that page alone, through a
    // publish window.
    void publish(qint32 siteId, qint32 onlyPageId = 0);
    // Closing while a publish runs: asks once whether to stop it. False keeps the window open.
    bool mayStopRunning();
    // Cancels every running publish and waits for each to end.
    void stopRunning();
    // The upload names the site's last publish to its location left there, as remembered;
    // empty for an unsaved compilation or a site without a URL location.
    QSet<QString> publishedFiles(qint32 siteId) const;

    // The console FTP client; a path or a name looked up on PATH.
    QString ftpClientProgram = QStringLiteral("ftp");
    TransferTimeouts timeouts;
    // Where trusted servers and the digests of published files are remembered; empty for the
    // program's data folder.
    QString memoryFolder;

signals:
    // What the status bar says while a page is built and sent (empty: nothing).
    void progress(const QString& text);

private:
    // The site's password: the stored one, else the one given for this run, else the user is
    // asked. Nothing when the user cancelled.
    std::optional<QString> passwordFor(qint32 siteId);

    CompilationDocument& document_;
    Prompts& prompts_;
    QWidget* window_;
    // Passwords typed for this run, by site Id; never written anywhere.
    QHash<qint32, QString> runPasswords_;
};

} // namespace vellaro
