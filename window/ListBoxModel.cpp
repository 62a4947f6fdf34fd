/*
 * Keeps the entries in a vector and wraps each insert, removal and reset in Qt's begin/end
 * notifications so attached views stay in step. data answers only the display and accessible text
 * roles.
 */
#include "window/ListBoxModel.h"

namespace tavrendel {

int ListBoxModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant ListBoxModel::data(const QModelIndex& index, int role) const
{
    // A row past the end gives an empty variant instead of reading past the vector.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return QString::fromStdString(entries_[std::size_t(index.row())]);
    return {};
}

void ListBoxModel::append(const std::string& text)
{
    const int row = rowCount();
    beginInsertRows({}, row, row);
    entries_.push_back(text);
    endInsertRows();
}

void ListBoxModel::setEntries(std::vector<std::string> texts)
{
    beginResetModel();
    entries_ = std::move(texts);
    endResetModel();
}

void ListBoxModel::remove(int row)
{
    beginRemoveRows({}, row, row);
    entries_.erase(entries_.begin() + row);
    endRemoveRows();
}

void ListBoxModel::setText(int row, const std::string& text)
{
    setTextQuietly(row, text);
    announceChanged(row, row);
}

void ListBoxModel::setTextQuietly(int row, const std::string& text)
{
    // at() throws std::out_of_range for a row outside the list, before any view has been told of a
    // change.
    entries_.at(std::size_t(row)) = text;
}

void ListBoxModel::announceChanged(int first, int last)
{
    emit dataChanged(index(first), index(last));
}

} // namespace tavrendel
