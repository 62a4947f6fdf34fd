/*
 * Tests KeyTextBox on a plain QPlainTextEdit: that any byte text, once made UTF-8 by the code
 * page, comes back from text() unchanged; how control characters are shown as bracketed hex
 * escapes; and how typed or pasted line breaks and escapes are read back. shown() reads the
 * document's raw text, where paragraph breaks appear as U+2029, so the tests see exactly what the
 * editor holds. The edit is declared before the box that is built over it.
 */
#include "window/KeyTextBox.h"

#include "archive/CodePage.h"
#include "support/PageFixtures.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace tavrendel {

using namespace std::string_literals;

namespace {

// Types text as key presses; QTest::keyClicks takes ASCII only.
void type(QWidget* widget, const QString& text)
{
    // Each UTF-16 unit goes as the text of a key event with Key_unknown, so only that text is
    // inserted.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

class KeyTextTest : public ::testing::Test {
protected:
    // What the box holds, as the document has it: lines end with U+2029.
    QString shown() const { return edit.document()->toRawText(); }

    QPlainTextEdit edit;
    KeyTextBox box{&edit};
};

} // namespace

TEST_F(KeyTextTest, GivesBackEveryCodeAndEveryLineBreakUnchanged)
{
    std::vector<std::string> texts;
    std::string every;
    // Each byte between "a" and "b", then all 256 at once, then mixtures of CR and LF; lone CR and
    // LF must survive, though only CR LF is shown as a break.
    for (int b = 0; b < 256; ++b) {
        texts.push_back("a"s + char(b) + "b");
        every.push_back(char(b));
    }
    texts.insert(texts.end(), {every, "\r", "\n", "\r\n", "\n\r", "\r\r\n", "\r\n\n", "x\r\n", "\r\ny", "\t\t", "\xA0",
                               "\xAD", "\0"s, "", "\x81\x8D\x8F\x90\x9D"});
    for (const std::string& bytes : texts) {
        const std::string text = codepage::toUtf8(bytes);
        box.setText(text);
        EXPECT_EQ(box.text(), text) << "shown as " << shown().toStdString();
    }
}

TEST_F(KeyTextTest, GivesBackEveryByteInEveryPage)
{
    TempDir dir;
    std::string every;
    for (int b = 0; b < 256; ++b)
        every.push_back(char(b));
    // The full byte range is tried again with each test page from testPages in turn.
    for (const std::string& name : pagefixtures::testPages(dir)) {
        pagefixtures::ScopedCodePage page(name);
        const std::string text = codepage::toUtf8(every);
        box.setText(text);
        EXPECT_EQ(box.text(), text) << name << " shown as " << shown().toStdString();
    }
}

TEST_F(KeyTextTest, ShowsControlCharactersVisibly)
{
    const struct {
        std::string bytes;
        QString shown;
    } cases[] = {
        {"one\r\ntwo", u"one\u2029two"_qs},
        {"a\rb", u"a\u27E60D\u27E7b"_qs},
        {"a\nb", u"a\u27E60A\u27E7b"_qs},
        {"a\0b"s, u"a\u27E600\u27E7b"_qs},
        {"\x1F\x7F", u"\u27E61F\u27E7\u27E67F\u27E7"_qs},
        {"\x81\x9D", u"\u27E681\u27E7\u27E69D\u27E7"_qs},
        {"tab\there", u"tab\there"_qs},
        {"no\xA0"
         "break",
         u"no\u00A0break"_qs},
        {"\x80\x9F", u"\u20AC\u0178"_qs},
    };
    // Only CR LF becomes a paragraph break; a lone CR or LF, NUL, 0x1F, 0x7F, 0x81 and 0x9D show
    // as escapes, while tab, no-break space and the printable 0x80 and 0x9F show as themselves.
    for (const auto& c : cases) {
        box.setText(codepage::toUtf8(c.bytes));
        EXPECT_EQ(shown(), c.shown) << shown().toStdString();
    }

    // The escapes are set apart from the text around them.
    box.setText("a\rb");
    // In "a\rb" the escape ⟦0D⟧ starts at 1 and spans 4 characters, and it is the only range
    // formatted.
    const QList<QTextLayout::FormatRange> formats = edit.document()->firstBlock().layout()->formats();
    ASSERT_EQ(formats.size(), 1);
    EXPECT_EQ(formats[0].start, 1);
    EXPECT_EQ(formats[0].length, 4);
}

TEST_F(KeyTextTest, TypedAndPastedLineBreaksAreStoredAsCrLf)
{
    QTest::keyClicks(&edit, "ab");
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClicks(&edit, "cd");
    // Shift+Return inserts a line separator rather than a new paragraph, and it too reads back as
    // CR LF.
    QTest::keyClick(&edit, Qt::Key_Return, Qt::ShiftModifier); // a line break within the paragraph
    QTest::keyClicks(&edit, "e");
    EXPECT_EQ(box.text(), "ab\r\ncd\r\ne");

    box.setText("");
    // A pasted lone CR and a lone LF each become CR LF.
    edit.insertPlainText(u"x\r\ny\rz\n"_qs);
    EXPECT_EQ(box.text(), "x\r\ny\r\nz\r\n");
}

TEST_F(KeyTextTest, AnEscapeReadsBackAsItsCharacterOnlyWhenWhole)
{
    const struct {
        QString typed;
        std::string text;
    } cases[] = {
        {u"\u27E60D\u27E7"_qs, "\r"},
        {u"\u27E69d\u27E7"_qs, "\u009D"},
        {u"\u27E641\u27E7"_qs, "\u27E641\u27E7"}, // not a control character: stays as typed
        {u"\u27E685\u27E7"_qs, "\u27E685\u27E7"}, // a C1 control the page does not hold
        {u"\u27E60D"_qs, "\u27E60D"},             // broken: stays, and Apply refuses the bracket
        {u"\u2400"_qs, "\u2400"},
    };
    // Escapes may use lower-case hex; an escape whose code is not a control character, or is one
    // the page lacks, stays as typed.
    for (const auto& c : cases) {
        box.setText("");
        type(&edit, c.typed);
        EXPECT_EQ(box.text(), c.text) << c.typed.toStdString();
    }
}

} // namespace tavrendel
