#include "window/KeyTextBox.h"

#include "archive/TextEscapes.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextDocument>

namespace tavrendel {

namespace {

// The character of the escape that starts at position i, or -1 when none does.
int escapeAt(const QString& shown, qsizetype i)
{
    if (i + textescapes::escapeLength > shown.size())
        return -1;
    return textescapes::escapedCharacter(shown[i].unicode(), shown[i + 1].unicode(), shown[i + 2].unicode(),
                                         shown[i + 3].unicode());
}

// Sets the escapes apart from the text around them, so that "⟦0D⟧" does not
// read as four characters of the text.
class EscapeHighlighter : public QSyntaxHighlighter {
public:
    explicit EscapeHighlighter(QTextDocument* document) : QSyntaxHighlighter(document)
    {
        format_.setForeground(QColor(0x1F, 0x4E, 0x8C));
        format_.setBackground(QColor(0xDD, 0xE8, 0xF5));
    }

protected:
    void highlightBlock(const QString& text) override
    {
        const QChar open(char16_t(textescapes::escapeOpen));
        for (qsizetype i = text.indexOf(open); i >= 0; i = text.indexOf(open, i + 1)) {
            if (escapeAt(text, i) >= 0)
                setFormat(int(i), textescapes::escapeLength, format_);
        }
    }

private:
    QTextCharFormat format_;
};

} // namespace

KeyTextBox::KeyTextBox(QPlainTextEdit* edit) : edit_(edit)
{
    new EscapeHighlighter(edit_->document());
}

QString KeyTextBox::toDisplay(const std::string& text)
{
    return QString::fromStdString(textescapes::toShown(text));
}

std::string KeyTextBox::fromDisplay(const QString& shown)
{
    // The document ends its paragraphs with U+2029 and may hold U+2028: both
    // are line breaks that the user made.
    return textescapes::fromTyped(shown.toStdString());
}

std::string KeyTextBox::text() const
{
    // The raw text ends each line with U+2029 and keeps a no-break space;
    // toPlainText would turn the no-break space into a space.
    return fromDisplay(edit_->document()->toRawText());
}

// Every step of a key's move shows the moved key's text again. Setting the
// text that the box already shows, untouched, would change nothing that can
// be seen, but would lay the document out anew each time.
void KeyTextBox::setText(const std::string& text)
{
    QString shown = toDisplay(text);
    if (showsUntouched(shown))
        return;
    edit_->setPlainText(shown);
    lastShown_ = std::move(shown);
    lastRevision_ = edit_->document()->revision();
}

bool KeyTextBox::showsUntouched(const QString& shown) const
{
    const QTextDocument* document = edit_->document();
    if (lastRevision_ < 0 || document->revision() != lastRevision_ || shown != lastShown_)
        return false;
    if (document->isModified() || document->isUndoAvailable() || document->isRedoAvailable())
        return false;
    const QTextCursor cursor = edit_->textCursor();
    return cursor.position() == 0 && !cursor.hasSelection() && edit_->verticalScrollBar()->value() == 0
           && edit_->horizontalScrollBar()->value() == 0;
}

} // namespace tavrendel
