/*
 * Recognises the keys that ask for a context menu and highlights a menu's first visible, enabled
 * entry.
 */
#include "context_menu_keys.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

namespace vellaro {

bool isContextMenuKey(const QKeyEvent* event) {
    // The keypad flag tells where a key sits, not that a modifier is held, so it must not spoil
    // the exact comparisons.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
           (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

void ActivateFirstEntry(QMenu* menu) {
    for (QAction* action : menu->actions())
        if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
            menu->setActiveAction(action);
            return;
        }
}

} // namespace vellaro
