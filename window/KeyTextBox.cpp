#include "window/KeyTextBox.h"

#include "archive/CodePage.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextDocument>

namespace {

constexpr char16_t escapeOpen = 0x27E6;
constexpr char16_t escapeClose = 0x27E7;
constexpr qsizetype escapeLength = 4;

// The characters that a text box shows as nothing or as a line break.
bool shownAsEscape(char16_t c)
{
    if (c < 0x20 || c == 0x7F)
        return true;
    // The C1 controls that stand for the page's undefined bytes.
    return c >= 0x80 && c < 0xA0 && codepage::toUnicode(static_cast<unsigned char>(c)) == c;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// The character of the escape that starts at position i, or -1 when none does.
int escapeAt(const QString& shown, qsizetype i)
{
    if (i + escapeLength > shown.size() || shown[i] != QChar(escapeOpen) || shown[i + 3] != QChar(escapeClose))
        return -1;
    const int high = hexDigit(shown[i + 1]);
    const int low = hexDigit(shown[i + 2]);
    if (high < 0 || low < 0)
        return -1;
    const char16_t c = char16_t(high * 16 + low);
    return shownAsEscape(c) ? c : -1;
}

// Sets the escapes apart from the text around them, so that "⟦0D⟧" does not
// read as four characters of the text.
class EscapeHighlighter : public QSyntaxHighlighter {
public:
    explicit EscapeHighlighter(QTextDocument* document)
        : QSyntaxHighlighter(document)
    {
        format_.setForeground(QColor(0x1F, 0x4E, 0x8C));
        format_.setBackground(QColor(0xDD, 0xE8, 0xF5));
    }

protected:
    void highlightBlock(const QString& text) override
    {
        for (qsizetype i = text.indexOf(QChar(escapeOpen)); i >= 0; i = text.indexOf(QChar(escapeOpen), i + 1)) {
            if (escapeAt(text, i) >= 0)
                setFormat(int(i), int(escapeLength), format_);
        }
    }

private:
    QTextCharFormat format_;
};

} // namespace

KeyTextBox::KeyTextBox(QPlainTextEdit* edit)
    : edit_(edit)
{
    new EscapeHighlighter(edit_->document());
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
        } else if (c != u'\t' && shownAsEscape(c)) {
            shown.append(QChar(escapeOpen));
            shown.append(QString::number(c, 16).toUpper().rightJustified(2, u'0'));
            shown.append(QChar(escapeClose));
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
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar ch = shown[i];
        if (ch == u'\n' || ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator) {
            logical.append(u"\r\n");
        } else if (const int escaped = escapeAt(shown, i); escaped >= 0) {
            logical.append(QChar(char16_t(escaped)));
            i += escapeLength - 1;
        } else {
            logical.append(ch);
        }
    }
    return logical.toStdString();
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
