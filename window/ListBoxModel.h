#pragma once

#include <QAbstractListModel>

#include <string>
#include <vector>

namespace tavrendel {

// The entries of a list box as UTF-8 strings; converted for display only for
// the rows that are painted, so refilling a list of thousands costs little.
class ListBoxModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void append(const std::string& text);
    void setEntries(std::vector<std::string> texts);
    void remove(int row);
    const std::string& text(int row) const { return entries_.at(std::size_t(row)); }
    void setText(int row, const std::string& text);
    // Changes the text of a row without telling the views; announceChanged
    // tells them later, for a whole range of rows at once.
    void setTextQuietly(int row, const std::string& text);
    void announceChanged(int first, int last);

private:
    std::vector<std::string> entries_;
};

} // namespace tavrendel
