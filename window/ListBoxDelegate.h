#pragma once

#include <QStyledItemDelegate>

namespace tavrendel {

// Marks the entry with the keyboard focus. In the list that has the focus,
// the selected entry is drawn in the desktop's selection colour and the
// current entry gets the focus frame, which styles such as Fusion draw only
// once the focus has moved by the keyboard (Tab); in a list without the
// focus, the selected entry is drawn in the muted colours of
// muteInactiveSelection. So of the two lists side by side, one shows where
// the arrow keys and F2 act.
class ListBoxDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Gives list the selection colours of a list without the focus, or in a
    // window that is not active: the selection colour faded towards the
    // list's background, with the text in the list's own colour.
    static void muteInactiveSelection(QWidget* list);
};

} // namespace tavrendel
