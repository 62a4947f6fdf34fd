#pragma once

#include "editor/Controls.h"

#include <QString>

#include <string>

class QPlainTextEdit;

namespace tavrendel {

// The key text box. It gives back exactly the text it was given, whatever
// characters the text holds. A text box turns CR LF and a lone CR into LF,
// ends every line alike, and draws the other control characters as boxes that
// all look the same, so the box shows the text in the shown form of
// archive/TextEscapes.h: CR LF a line break, TAB a tab, every other control
// character as ⟦HH⟧, set apart in colour. An escape that the user breaks is
// refused by Apply rather than stored as something else. Reading back turns
// every line break, typed or shown, into CR LF and every escape into its
// character.
class KeyTextBox : public TextBox {
public:
    explicit KeyTextBox(QPlainTextEdit* edit);

    std::string text() const override;
    void setText(const std::string& text) override;

    static QString toDisplay(const std::string& text);
    static std::string fromDisplay(const QString& shown);

private:
    // Whether the box shows `shown` exactly as setText left it: the same
    // text, not edited, the cursor at the start and nothing scrolled.
    bool showsUntouched(const QString& shown) const;

    QPlainTextEdit* edit_;
    QString lastShown_;
    int lastRevision_ = -1;
};

} // namespace tavrendel
