#pragma once

class QKeyEvent;
class QMenu;

namespace vellaro {

// Shift+F10 and the Menu key open a control's context menu from the keyboard.
bool isContextMenuKey(const QKeyEvent* event);
// A menu opened from the keyboard starts on its first entry, so that Enter runs it.
void ActivateFirstEntry(QMenu* menu);

} // namespace vellaro
