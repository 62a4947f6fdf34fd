#pragma once

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <stdexcept>
#include <string>

namespace tavrendel {

// Looks at the real window through its widgets, found by their object
// names, and uses them as a user does: with the mouse.
class WindowProbe {
public:
    explicit WindowProbe(QWidget* window = nullptr) : probed_(window) {}

    template<typename Widget = QWidget>
    Widget* control(const char* name) const
    {
        auto* widget = probed_ ? probed_->findChild<Widget*>(QString::fromLatin1(name)) : nullptr;
        if (!widget)
            throw std::logic_error(std::string("no widget ") + name);
        return widget;
    }

    void press(const char* button) const { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }

    void clickEntry(const char* list, int row) const
    {
        auto* view = control<QListView>(list);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, 0)).center());
    }

    QStringList entries(const char* list) const
    {
        QStringList texts;
        const QAbstractItemModel* model = control<QListView>(list)->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts.append(model->index(row, 0).data().toString());
        return texts;
    }

    // The row the list shows selected, -1 for none.
    int selectedRow(const char* list) const
    {
        const QModelIndexList selected = control<QListView>(list)->selectionModel()->selectedIndexes();
        return selected.isEmpty() ? -1 : selected.first().row();
    }

protected:
    QWidget* probed_;
};

} // namespace tavrendel
