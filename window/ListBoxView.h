#pragma once

#include <QListView>

#include <functional>

namespace tavrendel {

// A QListView that behaves as a single-selection list box. The left mouse
// button and the keyboard only ever select an entry: Qt's ways of clearing
// the selection (Ctrl+click, a click below the last entry) or of moving the
// current entry apart from the selection (Ctrl+arrows) all select instead.
// Other mouse buttons neither select nor double-click. A press on the entry
// that is already selected selects it again, which Qt does not signal, so
// the view reports it through pressedSelected. Its entries are drawn by a
// ListBoxDelegate and cannot be edited in place.
class ListBoxView : public QListView {
public:
    explicit ListBoxView(QWidget* parent = nullptr);

    std::function<void()> pressedSelected;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace tavrendel
