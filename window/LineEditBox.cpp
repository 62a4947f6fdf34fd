/*
 * Passes the File box's text between UTF-8 std::string and the QLineEdit's QString, both ways.
 */
#include "window/LineEditBox.h"

#include <QLineEdit>

namespace tavrendel {

std::string LineEditBox::text() const
{
    return edit_->text().toStdString();
}

void LineEditBox::setText(const std::string& text)
{
    edit_->setText(QString::fromStdString(text));
}

} // namespace tavrendel
