#pragma once

#include "starter_site.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vellaro {

class Prompts;

// File > New from starter site: shows each starter with its picture and what it is for, asks
// for a folder, and on OK writes the compilation and its files there. Nothing that exists is
// replaced: when files are in the way the dialog names them and stays open.
class frmNewFromStarter : public QDialog {
    Q_OBJECT
public:
    frmNewFromStarter(const QList<StarterSite>& starters, Prompts& prompts,
                      QWidget* parent = nullptr);

    // The compilation written on OK.
    QString compilationPath() const { return written_; }

    // Asks for a folder (title, start); empty when cancelled. Tests put their answer here.
    std::function<QString(const QString&, const QString&)> askFolder;

    QListWidget* lstStarters = nullptr;
    QLineEdit* txtFolder = nullptr;
    QPushButton* cmdChoose = nullptr;
    QLabel* lblWrites = nullptr;
    QPushButton* cmdOK = nullptr;

    void accept() override;

private:
    const StarterSite* chosen() const;
    // The file the chosen starter becomes in the folder typed.
    QString targetPath() const;
    void starterChosen();
    void showTarget();

    QList<StarterSite> starters_;
    Prompts& prompts_;
    // The folder is proposed from the starter's name until the user types or chooses one.
    bool folderProposed_ = true;
    QString written_;
};

} // namespace vellaro
