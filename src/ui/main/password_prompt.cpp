/*
 * Builds the question for a site's password from its user, location and name, and hands back what
 * the hidden prompt returns, unchanged.
 */
#include "password_prompt.h"

#include "prompts.h"
#include "text_helpers.h"

namespace vellaro {

namespace {
const QString PasswordTitle = QStringLiteral("Password");
const QString PasswordQuestion = QStringLiteral(
    "No password is stored for %% at %% (site \"%%\"). Password, kept until Vellaro is closed:");
const QString KeyHint = QStringLiteral("\n(Leave it empty to log in with your SSH key or agent.)");
} // namespace

std::optional<QString> AskForPassword(Prompts& prompts, QWidget* parent, const QString& siteName,
                                      const QString& user, const QString& location) {
    QString label = FormatText(PasswordQuestion, {user, location, siteName});
    if (location.trimmed().startsWith(QStringLiteral("sftp://"), Qt::CaseInsensitive))
        label += KeyHint;
    return prompts.askSecret(parent, PasswordTitle, label);
}

} // namespace vellaro
