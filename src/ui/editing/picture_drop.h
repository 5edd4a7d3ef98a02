#pragma once

#include <QStringList>

class QMimeData;

namespace vellaro {

// The local files of a drop that can be read as pictures, in the order dropped; other files
// and remote addresses are left out, so that a drop of them falls through to the box's
// ordinary handling.
QStringList PictureFilesIn(const QMimeData& data);

} // namespace vellaro
