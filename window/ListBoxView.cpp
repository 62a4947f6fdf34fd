/*
 * Sets the list up with its delegate and muted palette, chooses each selection itself, drops mouse
 * buttons other than the left, and calls pressedSelected after a press on an entry that was
 * already selected.
 */
#include "window/ListBoxView.h"

#include "window/ListBoxDelegate.h"

#include <QMouseEvent>

namespace tavrendel {

ListBoxView::ListBoxView(QWidget* parent) : QListView(parent)
{
    setItemDelegate(new ListBoxDelegate(this));
    ListBoxDelegate::muteInactiveSelection(this);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
}

QItemSelectionModel::SelectionFlags ListBoxView::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // A release, or a click away from any entry, leaves the selection alone; anything else
    // replaces it.
    if (!index.isValid() || (event && event->type() == QEvent::MouseButtonRelease))
        return QItemSelectionModel::NoUpdate;
    return QItemSelectionModel::ClearAndSelect;
}

void ListBoxView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex pressed = indexAt(event->position().toPoint());
    // Checked before the base handler runs, because that handler selects the pressed entry either
    // way.
    const bool alreadySelected = pressed.isValid() && selectionModel()->isSelected(pressed);
    QListView::mousePressEvent(event);
    if (alreadySelected && pressedSelected)
        pressedSelected();
}

void ListBoxView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        QListView::mouseDoubleClickEvent(event);
}

} // namespace tavrendel
