/*
 * Drives a MainWindow built straight in the fixture, with the WindowProbe helpers (control,
 * entries, clickEntry, press) and a ScriptedDialogs that records each message instead of showing
 * it. The tests check the window's fixed frame, each control's place and caption, and that
 * captions fit. They also follow text from the store into the key text box and back through Apply
 * and Clear, including which texts Apply refuses. Keys are written into the store directly, so a
 * test needs no loaded file.
 */
#include "window/MainWindow.h"

#include "WindowProbe.h"
#include "support/FakeControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

namespace tavrendel {

using namespace std::string_literals;

namespace {

using Shown = ScriptedDialogs::Shown;

class MainWindowTest : public ::testing::Test, public WindowProbe {
protected:
    MainWindowTest() : WindowProbe(&window)
    {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Two keys in MAIN, written straight into the store.
    void putKeysIntoMain(const std::string& firstText)
    {
        // Table 1 is MAIN; keys written here skip the dialogs, and the Keys list shows them only
        // after MAIN is clicked.
        ArchiveStore& store = EditorFixture::store(window.editor());
        store.addKey(1, makeName("HELLO"), firstText);
        store.addKey(1, makeName("WORLD"), "second");
    }

    // Declared before window, so it is constructed first and already exists when MainWindow
    // receives its address.
    ScriptedDialogs dialogs;
    MainWindow window{"", &dialogs};
};

} // namespace

TEST_F(MainWindowTest, FixedWindowWithMinimizeButAnIconAndNoMaximize)
{
    EXPECT_EQ(window.windowTitle(), "Tavrendel v1.0 by Ossiber");
    // Size, minimum and maximum all equal, so the window cannot be resized.
    EXPECT_EQ(window.size(), QSize(361, 426));
    EXPECT_EQ(window.minimumSize(), QSize(361, 426));
    EXPECT_EQ(window.maximumSize(), QSize(361, 426));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(window.windowIcon().availableSizes().isEmpty());
}

TEST_F(MainWindowTest, EveryControlAtItsPlaceWithItsCaptionAndNames)
{
    const struct {
        const char* name;
        const char* kind;
        QString caption;
        // In twips, 15 to a pixel: Keytables at left 120, top 960, width 2535 is expected at x 8,
        // y 64, width 169.
        int left, top, width, height; // twips
    } table[] = {
        {"Label1", "QLabel", "File:", 120, 165, 375, 255},
        {"gxtFilename", "QLineEdit", "", 480, 120, 4815, 285},
        {"Loadgxt", "QPushButton", "Load", 3720, 480, 735, 300},
        {"Savegxt", "QPushButton", "Save", 4560, 480, 735, 300},
        {"Label2", "QLabel", "Key tables:", 120, 630, 855, 255},
        {"Label3", "QLabel", "Keys:", 2760, 630, 495, 255},
        {"Keytables", "QListView", "", 120, 960, 2535, 3375},
        {"Keys", "QListView", "", 2760, 960, 2535, 3375},
        {"addKeytable", "QPushButton", "Add", 120, 4440, 855, 300},
        {"renameKeytable", "QPushButton", "Rename", 960, 4440, 855, 300},
        {"removeKeytable", "QPushButton", "Remove", 1800, 4440, 855, 300},
        {"addKey", "QPushButton", "Add", 2760, 4440, 855, 300},
        {"renameKey", "QPushButton", "Rename", 3600, 4440, 855, 300},
        {"removeKey", "QPushButton", "Remove", 4440, 4440, 855, 300},
        {"keyText", "QPlainTextEdit", "", 120, 4920, 5175, 975},
        {"clearText", "QPushButton", "Clear", 120, 6000, 855, 300},
        {"applyText", "QPushButton", "Apply", 4440, 6000, 855, 300},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        QWidget* widget = control(c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(widget->inherits(c.kind));
        const QRect place = widget->geometry();
        // Integer division, so a twip value that is not a multiple of 15 rounds down.
        EXPECT_EQ(place.topLeft(), QPoint(c.left / 15, c.top / 15));
        EXPECT_EQ(place.height(), c.height / 15);
        // The labels above the lists may grow to their text (checked below).
        if (widget->inherits("QLabel") && std::string(c.name) != "Label1") {
            EXPECT_GE(place.width(), c.width / 15);
        } else {
            EXPECT_EQ(place.width(), c.width / 15);
        }
        // A control without a caption is named for accessibility by its object name.
        EXPECT_EQ(widget->accessibleName(), c.caption.isEmpty() ? QString::fromLatin1(c.name) : c.caption);
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_EQ(label->text(), c.caption);
        }
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            EXPECT_EQ(button->text(), c.caption);
        }
    }
    EXPECT_EQ(control<QPlainTextEdit>("keyText")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(MainWindowTest, EveryCaptionIsReadableInItsPlace)
{
    // The frame is counted on both sides of a button's text.
    const int frame = 2 * window.style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    for (const QLabel* label : window.findChildren<QLabel*>())
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << label->text().toStdString();
    for (const QPushButton* button : window.findChildren<QPushButton*>())
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + frame, button->width())
            << button->text().toStdString();
    // A label that grew overlaps nothing.
    EXPECT_LE(control("Label2")->geometry().right(), control("Keys")->x());
    EXPECT_LE(control("Label3")->geometry().right(), window.width());
}

TEST_F(MainWindowTest, StartsWithMainAloneAndApplyReportsNoTable)
{
    EXPECT_EQ(entries("Keytables"), QStringList{"MAIN"});
    // Nothing is selected at start, so the first Apply fails on the table and the next, after MAIN
    // is clicked, on the key.
    EXPECT_TRUE(control<QListView>("Keytables")->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(entries("Keys"), QStringList{});

    press("applyText");
    EXPECT_EQ(dialogs.messages, (std::vector<Shown>{{"No key table selected", "Error", ""}}));

    clickEntry("Keytables", 0);
    press("applyText");
    EXPECT_EQ(dialogs.messages.back(), (Shown{"No key selected", "Error", ""}));
}

TEST_F(MainWindowTest, ClicksShowKeysAndTextsAndApplyAndClearStoreIt)
{
    putKeysIntoMain("first");
    clickEntry("Keytables", 0);
    EXPECT_EQ(entries("Keys"), (QStringList{"HELLO", "WORLD"}));

    auto* keyText = control<QPlainTextEdit>("keyText");
    clickEntry("Keys", 1);
    EXPECT_EQ(keyText->toPlainText(), "second");
    // Up from row 1 selects row 0 and runs the same handler as a click, so HELLO's text is shown.
    QTest::keyClick(control("Keys"), Qt::Key_Up);
    EXPECT_EQ(keyText->toPlainText(), "first");

    keyText->selectAll();
    QTest::keyClicks(keyText, "changed");
    // Clicking the selected key reloads its stored text and drops the unapplied edit.
    clickEntry("Keys", 0); // the selected key again: its stored text comes back
    EXPECT_EQ(keyText->toPlainText(), "first");

    // The typed words land before "first", giving "changed first" in key 1 of MAIN.
    QTest::keyClicks(keyText, "changed ");
    press("applyText");
    EXPECT_EQ(window.editor().store().keyText(1, 1), "changed first");

    // Clear only empties the box; the store keeps its text until the next Apply.
    press("clearText");
    EXPECT_EQ(keyText->toPlainText(), "");
    EXPECT_EQ(window.editor().store().keyText(1, 1), "changed first");
    press("applyText");
    EXPECT_EQ(window.editor().store().keyText(1, 1), "");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MainWindowTest, ApplyWithoutAnEditStoresEveryByteAsItWas)
{
    // Every byte but 0, which Apply refuses (a code 0 ends a text in the file).
    std::string every;
    // Bytes 1 to 255 together with lone CR, lone LF and CR LF must come back unchanged when the
    // box's text is applied without an edit.
    for (int b = 1; b < 256; ++b)
        every.push_back(char(b));
    const std::string text = "lone\rCR, lone\nLF, CR LF\r\nend\r\n" + every;
    putKeysIntoMain(text);
    clickEntry("Keytables", 0);
    clickEntry("Keys", 0);
    press("applyText");
    EXPECT_EQ(window.editor().store().keyText(1, 1), text);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MainWindowTest, ApplyRefusesWhatTheFileCannotHold)
{
    putKeysIntoMain("first");
    clickEntry("Keytables", 0);
    clickEntry("Keys", 0);
    auto* keyText = control<QPlainTextEdit>("keyText");

    keyText->setPlainText(u"\u20AC and \u0141"_qs);
    press("applyText");
    EXPECT_EQ(dialogs.messages,
              (std::vector<Shown>{{"Text has characters that cannot be stored: \u0141", "Error", ""}}));

    // An opening bracket with hex digits but no closing bracket is not read as a byte and is
    // refused as a character.
    keyText->setPlainText(u"a broken \u27E60D"_qs);
    press("applyText");
    EXPECT_EQ(dialogs.messages.back(), (Shown{"Text has characters that cannot be stored: \u27E6", "Error", ""}));

    // The bracket notation for byte 0 gets its own message, since that byte would end the text in
    // the file.
    keyText->setPlainText(u"X \u27E600\u27E7 Y"_qs);
    press("applyText");
    EXPECT_EQ(dialogs.messages.back(),
              (Shown{"Text has a code-0 character (\u27E600\u27E7), which ends a text in the file", "Error", ""}));
    // None of the refused Applies changed the stored text.
    EXPECT_EQ(window.editor().store().keyText(1, 1), "first");
}

} // namespace tavrendel
