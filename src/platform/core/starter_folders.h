#pragma once

#include <QStringList>

namespace vellaro {

// Where the starter sites are: the installation's data folder (share/vellaro/starters beside the
// program's bin folder), and, for a program run from its build tree, the source tree's starters.
QStringList StarterFolders();

} // namespace vellaro
