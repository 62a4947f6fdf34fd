#include "window/MainWindow.h"

#include "WindowProbe.h"
#include "support/FakeControls.h"

#include <QListView>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace tavrendel {

namespace {

using Shown = ScriptedDialogs::Shown;

} // namespace

// Ctrl+F and F3 reach Find and Find next from the key text box, where the
// focus is while a text is edited, and their matches show in the lists.
TEST(FindWindow, CtrlFAndF3FindFromTheTextBox)
{
    ScriptedDialogs dialogs;
    MainWindow window{"", &dialogs};
    const WindowProbe probe(&window);
    ArchiveStore& store = EditorFixture::store(window.editor());
    store.addKey(1, makeName("FIRST"), "nothing here");
    store.addKey(1, makeName("HELLO"), "Hello, world");
    store.addKey(1, makeName("WORLD"), "second");
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* keyText = window.findChild<QPlainTextEdit*>(QStringLiteral("keyText"));
    keyText->setFocus();

    dialogs.answers = {"world"};
    QTest::keyClick(keyText, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(dialogs.inputs, (std::vector<Shown>{{"Find text or key name:", "Find", ""}}));
    EXPECT_EQ(probe.selectedRow("Keytables"), 0);
    EXPECT_EQ(probe.selectedRow("Keys"), 1);
    EXPECT_EQ(keyText->toPlainText(), "Hello, world");

    QTest::keyClick(keyText, Qt::Key_F3);
    EXPECT_EQ(dialogs.inputs.size(), 1u);
    EXPECT_EQ(probe.selectedRow("Keys"), 2);
    EXPECT_EQ(keyText->toPlainText(), "second");
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace tavrendel
