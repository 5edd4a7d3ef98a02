#pragma once

class QDialog;

namespace vellaro {

// Gives a dialog a fixed border without minimise and maximise buttons and an outer size (frame
// included) of the given twips, as far as the window system reports its frame when the dialog is
// first shown, and never smaller than its controls need. The dialog is centred on its screen
// when first shown; after that it keeps its size and stays where it is moved.
void MakeFixedDialog(QDialog* dialog, double outerWidthTwips, double outerHeightTwips);

} // namespace vellaro
