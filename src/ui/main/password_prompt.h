#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace vellaro {

class Prompts;

// Asks for the FTP password of a site that has none stored, hidden as it is typed. Nothing when
// the user cancels; an empty text when the user chose to go on without one.
std::optional<QString> AskForPassword(Prompts& prompts, QWidget* parent, const QString& siteName,
                                      const QString& user, const QString& location);

} // namespace vellaro
