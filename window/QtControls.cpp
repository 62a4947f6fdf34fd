#include "window/QtControls.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextDocument>

int EntryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant EntryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return QString::fromStdString(entries_[std::size_t(index.row())]);
    return {};
}

void EntryModel::append(const std::string& text)
{
    const int row = rowCount();
    beginInsertRows({}, row, row);
    entries_.push_back(text);
    endInsertRows();
}

void EntryModel::setEntries(std::vector<std::string> texts)
{
    beginResetModel();
    entries_ = std::move(texts);
    endResetModel();
}

void EntryModel::remove(int row)
{
    beginRemoveRows({}, row, row);
    entries_.erase(entries_.begin() + row);
    endRemoveRows();
}

void EntryModel::setText(int row, const std::string& text)
{
    entries_.at(std::size_t(row)) = text;
    emit dataChanged(index(row), index(row));
}

QtListBox::QtListBox(QListView* view)
    : view_(view)
    , model_(new EntryModel(view))
{
    view_->setModel(model_);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setUniformItemSizes(true);
    QObject::connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, view_,
                     [this](const QModelIndex& current) {
                         if (programmatic_)
                             return;
                         selected_ = current.isValid() ? current.row() : -1;
                         if (clicked)
                             clicked();
                     });
    QObject::connect(view_, &QAbstractItemView::doubleClicked, view_, [this](const QModelIndex& index) {
        if (index.isValid() && doubleClicked)
            doubleClicked();
    });
}

void QtListBox::append(const std::string& text)
{
    model_->append(text);
    mirrorSelection();
}

void QtListBox::clear()
{
    setEntries({});
}

void QtListBox::setEntries(std::vector<std::string> texts)
{
    model_->setEntries(std::move(texts));
    selected_ = -1;
    mirrorSelection();
}

void QtListBox::removeEntry(int index)
{
    {
        // Qt moves its current index itself when a row goes; that is not a
        // selection by the user.
        programmatic_ = true;
        model_->remove(index);
        programmatic_ = false;
    }
    if (selected_ == index)
        selected_ = -1;
    else if (selected_ > index)
        --selected_;
    mirrorSelection();
}

std::string QtListBox::entryText(int index) const
{
    return model_->text(index);
}

void QtListBox::setEntryText(int index, const std::string& text)
{
    model_->setText(index, text);
}

int QtListBox::count() const
{
    return model_->rowCount();
}

int QtListBox::selectedIndex() const
{
    return selected_;
}

// The list is not drawn while a command moves its entries one by one; it is
// not taken off the screen either, so the keyboard focus stays where it is.
void QtListBox::hide()
{
    view_->setUpdatesEnabled(false);
}

void QtListBox::show()
{
    view_->setUpdatesEnabled(true);
}

void QtListBox::selectEntry(int index)
{
    selected_ = index >= 0 && index < count() ? index : -1;
    mirrorSelection();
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

std::string LineEditBox::text() const
{
    return edit_->text().toStdString();
}

void LineEditBox::setText(const std::string& text)
{
    edit_->setText(QString::fromStdString(text));
}

QString KeyTextBox::toDisplay(const std::string& text)
{
    const QString logical = QString::fromStdString(text);
    QString shown;
    shown.reserve(logical.size());
    for (qsizetype i = 0; i < logical.size(); ++i) {
        const char16_t c = logical[i].unicode();
        if (c == u'\r' && i + 1 < logical.size() && logical[i + 1] == u'\n') {
            shown.append(u'\n');
            ++i;
        } else if (c == u'\t') {
            shown.append(u'\t');
        } else if (c < 0x20) {
            shown.append(QChar(char16_t(0x2400 + c)));
        } else if (c == 0x7F) {
            shown.append(QChar(char16_t(0x2421)));
        } else {
            shown.append(QChar(c));
        }
    }
    return shown;
}

std::string KeyTextBox::fromDisplay(const QString& shown)
{
    QString logical;
    logical.reserve(shown.size() + 16);
    for (const QChar ch : shown) {
        const char16_t c = ch.unicode();
        if (c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            logical.append(u"\r\n");
        else if (c >= 0x2400 && c < 0x2420)
            logical.append(QChar(char16_t(c - 0x2400)));
        else if (c == 0x2421)
            logical.append(QChar(char16_t(0x7F)));
        else
            logical.append(ch);
    }
    return logical.toStdString();
}

std::string KeyTextBox::text() const
{
    // toRawText keeps a no-break space as it is; toPlainText would make it a space.
    return fromDisplay(edit_->document()->toRawText());
}

void KeyTextBox::setText(const std::string& text)
{
    edit_->setPlainText(toDisplay(text));
}

void QtDialogs::messageBox(const std::string& prompt, const std::string& title)
{
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(title), QString::fromStdString(prompt),
                    QMessageBox::Ok, parent_);
    box.exec();
}

std::string QtDialogs::inputBox(const std::string& prompt, const std::string& title,
                                const std::string& defaultAnswer)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(parent_, QString::fromStdString(title),
                                                 QString::fromStdString(prompt), QLineEdit::Normal,
                                                 QString::fromStdString(defaultAnswer), &ok);
    return ok ? answer.toStdString() : std::string();
}
