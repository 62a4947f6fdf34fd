#include "window/QtListBox.h"

#include "window/ListBoxModel.h"

#include <algorithm>

namespace tavrendel {

QtListBox::QtListBox(ListBoxView* view) : view_(view), model_(new ListBoxModel(view))
{
    view_->setModel(model_);
    // The selection, not the current index: Qt also moves the current index
    // on its own (when a row goes, or when the view takes the focus), which
    // selects nothing.
    QObject::connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, view_,
                     [this](const QItemSelection& selected) {
                         if (!programmatic_ && !selected.isEmpty())
                             userSelected(selected.indexes().constFirst().row());
                     });
    view_->pressedSelected = [this] { userSelected(selected_); };
    QObject::connect(view_, &QAbstractItemView::doubleClicked, view_, [this](const QModelIndex& index) {
        if (index.isValid() && doubleClicked)
            doubleClicked();
    });
}

void QtListBox::append(const std::string& text)
{
    catchUp();
    model_->append(text);
}

void QtListBox::clear()
{
    setEntries({});
}

void QtListBox::setEntries(std::vector<std::string> texts)
{
    catchUp();
    programmatic_ = true;
    model_->setEntries(std::move(texts));
    programmatic_ = false;
    selected_ = -1;
    mirrorSelection();
}

void QtListBox::removeEntry(int index)
{
    checkEntry(index);
    catchUp();
    // Qt moves its selection and current index itself when a row goes; that
    // is not a selection by the user.
    programmatic_ = true;
    model_->remove(index);
    programmatic_ = false;
    if (selected_ == index)
        selected_ = -1;
    else if (selected_ > index)
        --selected_;
    mirrorSelection();
}

std::string QtListBox::entryText(int index) const
{
    checkEntry(index);
    return model_->text(index);
}

void QtListBox::setEntryText(int index, const std::string& text)
{
    checkEntry(index);
    if (!hidden_) {
        model_->setText(index, text);
        return;
    }
    model_->setTextQuietly(index, text);
    changedFirst_ = changedFirst_ < 0 ? index : std::min(changedFirst_, index);
    changedLast_ = std::max(changedLast_, index);
}

int QtListBox::count() const
{
    return model_->rowCount();
}

int QtListBox::selectedIndex() const
{
    return selected_;
}

// While a command moves entries one by one the list is not drawn, and it is
// drawn once, at its end state, when shown again. QWidget::hide would take
// the list off the screen instead: a list that has the keyboard focus would
// hand it to the next control and not get it back.
void QtListBox::hide()
{
    view_->setUpdatesEnabled(false);
    hidden_ = true;
}

void QtListBox::show()
{
    catchUp();
    hidden_ = false;
    view_->setUpdatesEnabled(true);
}

void QtListBox::selectEntry(int index)
{
    selected_ = index;
    if (hidden_)
        selectionChanged_ = true;
    else
        mirrorSelection();
}

void QtListBox::catchUp()
{
    if (changedFirst_ >= 0) {
        model_->announceChanged(changedFirst_, changedLast_);
        changedFirst_ = changedLast_ = -1;
    }
    if (selectionChanged_) {
        selectionChanged_ = false;
        mirrorSelection();
    }
}

void QtListBox::userSelected(int index)
{
    selected_ = index;
    if (clicked)
        clicked();
}

void QtListBox::mirrorSelection()
{
    programmatic_ = true;
    QItemSelectionModel* selection = view_->selectionModel();
    if (selected_ < 0) {
        selection->clear();
    } else {
        const QModelIndex index = model_->index(selected_);
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        view_->scrollTo(index);
    }
    programmatic_ = false;
}

} // namespace tavrendel
