#pragma once

#include "WindowProbe.h"
#include "support/FakeControls.h"
#include "support/TempDir.h"
#include "window/MainWindow.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tavrendel {

// The real window over scripted dialogs, started by each test with the
// command line it needs, with a temporary folder for its files.
class ScriptedWindow : public ::testing::Test, public WindowProbe {
protected:
    void start(const std::string& commandLine)
    {
        window = std::make_unique<MainWindow>(commandLine, &dialogs);
        probed_ = window.get();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void setFileName(const std::string& name)
    {
        control<QLineEdit>("gxtFilename")->setText(QString::fromStdString(name));
    }

    ArchiveStore& store() { return EditorFixture::store(window->editor()); }

    TempDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window;
};

} // namespace tavrendel
