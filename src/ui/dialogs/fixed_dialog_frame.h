#pragma once

class QDialog;

namespace vellaro {

// Gives a dialog a fixed border without minimise and maximise buttons and keeps its outer size
// (frame included) at the given twips, as far as the window system reports its frame. The dialog
// is centred on its screen each time it is shown.
void MakeFixedDialog(QDialog* dialog, double outerWidthTwips, double outerHeightTwips);

} // namespace vellaro
