/*
 * Editable combo box that neither adds typed text as a new item nor completes it. It calls
 * onDropDown before opening its list, and before the arrow, page and wheel input that can change
 * the current entry.
 */
#include "settings/entrycombo.h"

#include <QKeyEvent>
#include <QWheelEvent>

EntryCombo::EntryCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
}

void EntryCombo::dropDown() {
    if (onDropDown)
        onDropDown();
}

void EntryCombo::showPopup() {
    dropDown();
    QComboBox::showPopup();
}

void EntryCombo::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        dropDown();
        break;
    default:
        break;
    }
    QComboBox::keyPressEvent(event);
}

void EntryCombo::wheelEvent(QWheelEvent* event) {
    dropDown();
    QComboBox::wheelEvent(event);
}
