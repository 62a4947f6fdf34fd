/*
 * Adjusts the style options before the standard delegate draws an entry, and gives a list a
 * palette whose Inactive selection colours are muted.
 */
#include "window/ListBoxDelegate.h"

#include <QWidget>

namespace tavrendel {

void ListBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem shown(option);
    if (shown.state & QStyle::State_HasFocus)
        shown.state |= QStyle::State_KeyboardFocusChange;
    // A list without the focus is drawn inactive even in the active window, so it takes the muted
    // selection colours.
    if (!option.widget || !option.widget->hasFocus())
        shown.state &= ~QStyle::State_Active; // drawn in the Inactive colours
    QStyledItemDelegate::paint(painter, shown, index);
}

void ListBoxDelegate::muteInactiveSelection(QWidget* list)
{
    QPalette colours = list->palette();
    const QColor selection = colours.color(QPalette::Active, QPalette::Highlight);
    const QColor background = colours.color(QPalette::Active, QPalette::Base);
    // Each channel moves two thirds of the way to the background: selection 48 over background 255
    // gives (48 + 510) / 3 = 186.
    const auto fade = [](int from, int to) { return (from + 2 * to) / 3; };
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     QColor(fade(selection.red(), background.red()), fade(selection.green(), background.green()),
                            fade(selection.blue(), background.blue())));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText, colours.color(QPalette::Active, QPalette::Text));
    list->setPalette(colours);
}

} // namespace tavrendel
