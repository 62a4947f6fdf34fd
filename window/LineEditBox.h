#pragma once

#include "editor/Controls.h"

#include <string>

class QLineEdit;

namespace tavrendel {

// The File box: a single-line text box over a QLineEdit.
class LineEditBox : public TextBox {
public:
    explicit LineEditBox(QLineEdit* edit) : edit_(edit) {}
    std::string text() const override;
    void setText(const std::string& text) override;

private:
    QLineEdit* edit_;
};

} // namespace tavrendel
