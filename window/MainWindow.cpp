#include "window/MainWindow.h"

#include "window/FileNameCompleter.h"
#include "window/KeyTextBox.h"
#include "window/LineEditBox.h"
#include "window/ListBoxView.h"
#include "window/QtDialogs.h"
#include "window/QtListBox.h"

#include "commands/Commands.h"
#include "commands/KeyCommands.h"
#include "commands/KeytableCommands.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>

#include <algorithm>
#include <utility>

// The icon lives in the static library; a resource there is linked into the
// program only when something refers to it.
// Qt's resource macro declares its function where it stands, so it stands
// outside the project's namespace.
static void initResources()
{
    Q_INIT_RESOURCE(tavrendel);
}

namespace tavrendel {

namespace {

// Places are given in twips, 15 to a pixel.
QRect twips(int left, int top, int width, int height)
{
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

template<typename Widget>
Widget* place(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAccessibleName(caption.isEmpty() ? QString::fromLatin1(name) : caption);
    widget->setGeometry(geometry);
    return widget;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    auto* widget = place<QPushButton>(parent, name, caption, geometry);
    widget->setText(caption);
    return widget;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    auto* widget = place<QLabel>(parent, name, caption, geometry);
    widget->setText(caption);
    return widget;
}

} // namespace

MainWindow::MainWindow(const std::string& commandLine, Dialogs* dialogs)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    initResources();
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Tavrendel v1.0 by Ossiber"));
    setWindowIcon(QIcon(QStringLiteral(":/tavrendel.png")));
    setFixedSize(5415 / 15, 6390 / 15);
    createWidgets();
    fitCaptions();

    filenameBox_ = std::make_unique<LineEditBox>(gxtFilename_);
    keytablesBox_ = std::make_unique<QtListBox>(keytables_);
    keysBox_ = std::make_unique<QtListBox>(keys_);
    keyTextBox_ = std::make_unique<KeyTextBox>(keyText_);
    if (!dialogs) {
        ownDialogs_ = std::make_unique<QtDialogs>(this);
        dialogs = ownDialogs_.get();
    }
    editor_ = std::make_unique<Editor>(
        Editor::Controls{*filenameBox_, *keytablesBox_, *keysBox_, *keyTextBox_, *dialogs}, commandLine);
    connectEvents(*editor_, *keytablesBox_, *keysBox_);
    connectHandlers();
    connectShortcuts();
    editor_->Form_Load();
}

MainWindow::~MainWindow() = default;

void MainWindow::createWidgets()
{
    label1_ = label(this, "Label1", tr("File:"), twips(120, 165, 375, 255));
    gxtFilename_ = place<QLineEdit>(this, "gxtFilename", {}, twips(480, 120, 4815, 285));
    gxtFilename_->setCompleter(new FileNameCompleter(QDir::currentPath(), gxtFilename_));
    loadgxt_ = button(this, "Loadgxt", tr("Load"), twips(3720, 480, 735, 300));
    savegxt_ = button(this, "Savegxt", tr("Save"), twips(4560, 480, 735, 300));
    label2_ = label(this, "Label2", tr("Key tables:"), twips(120, 630, 855, 255));
    label3_ = label(this, "Label3", tr("Keys:"), twips(2760, 630, 495, 255));
    keytables_ = place<ListBoxView>(this, "Keytables", {}, twips(120, 960, 2535, 3375));
    keys_ = place<ListBoxView>(this, "Keys", {}, twips(2760, 960, 2535, 3375));
    addKeytable_ = button(this, "addKeytable", tr("Add"), twips(120, 4440, 855, 300));
    renameKeytable_ = button(this, "renameKeytable", tr("Rename"), twips(960, 4440, 855, 300));
    removeKeytable_ = button(this, "removeKeytable", tr("Remove"), twips(1800, 4440, 855, 300));
    addKey_ = button(this, "addKey", tr("Add"), twips(2760, 4440, 855, 300));
    renameKey_ = button(this, "renameKey", tr("Rename"), twips(3600, 4440, 855, 300));
    removeKey_ = button(this, "removeKey", tr("Remove"), twips(4440, 4440, 855, 300));
    keyText_ = place<QPlainTextEdit>(this, "keyText", {}, twips(120, 4920, 5175, 975));
    keyText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    clearText_ = button(this, "clearText", tr("Clear"), twips(120, 6000, 855, 300));
    applyText_ = button(this, "applyText", tr("Apply"), twips(4440, 6000, 855, 300));
}

// The controls keep their places in pixels, so the captions must fit those
// places whatever font the desktop offers. The window takes the desktop's
// font family at the largest pixel size, 12 at most, at which every caption
// that has a control close beside it fits its control; the two labels above
// the lists have free room to their right and grow to their text instead.
void MainWindow::fitCaptions()
{
    const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const auto buttons = findChildren<QPushButton*>();
    QFont chosen = font();
    for (int pixels = 12; pixels >= 8; --pixels) {
        chosen.setPixelSize(pixels);
        const QFontMetrics metrics(chosen);
        const bool fits = metrics.horizontalAdvance(label1_->text()) <= label1_->width()
                          && std::all_of(buttons.begin(), buttons.end(), [&](const QPushButton* b) {
                                 return metrics.horizontalAdvance(b->text()) + frame <= b->width();
                             });
        if (fits)
            break;
    }
    setFont(chosen);
    for (QLabel* grows : {label2_, label3_})
        grows->resize(std::max(grows->width(), grows->sizeHint().width()), grows->height());
}

void MainWindow::connectHandlers()
{
    Editor* e = editor_.get();
    const auto on = [this](QPushButton* b, auto handler) { connect(b, &QPushButton::clicked, this, handler); };
    on(loadgxt_, [e] { e->Loadgxt_Click(); });
    on(savegxt_, [e] { e->Savegxt_Click(); });
    on(addKeytable_, [e] { addKeytable_Click(*e); });
    on(renameKeytable_, [e] { renameKeytable_Click(*e); });
    on(removeKeytable_, [e] { removeKeytable_Click(*e); });
    on(addKey_, [e] { addKey_Click(*e); });
    on(renameKey_, [e] { renameKey_Click(*e); });
    on(removeKey_, [e] { removeKey_Click(*e); });
    on(clearText_, [e] { e->clearText_Click(); });
    on(applyText_, [e] { e->applyText_Click(); });

    // Enter in the File box loads, unless it takes the name picked in the
    // completer's list: then the user goes on typing, or presses Enter again.
    connect(gxtFilename_, &QLineEdit::returnPressed, this, [this, e] {
        const QAbstractItemView* completions = gxtFilename_->completer()->popup();
        if (!(completions->isVisible() && completions->currentIndex().isValid()))
            e->Loadgxt_Click();
    });
}

// The window's keyboard shortcuts, all in one place. They work wherever the
// focus is in the window, the text boxes included, and not while a dialog
// is open over it.
void MainWindow::connectShortcuts()
{
    Editor* e = editor_.get();
    const auto on = [this](const QKeySequence& keys, auto handler) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, handler);
    };
    on(QKeySequence(Qt::CTRL | Qt::Key_S), [e] { e->Savegxt_Click(); });
    on(QKeySequence(Qt::CTRL | Qt::Key_F), [e] { e->findKey_Click(); });
    on(QKeySequence(Qt::Key_F3), [e] { e->findNext_Click(); });

    // F2 renames in the list that has the focus, as a double-click does.
    for (auto [view, box] : {std::pair{keytables_, keytablesBox_.get()}, std::pair{keys_, keysBox_.get()}}) {
        auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), view);
        f2->setContext(Qt::WidgetShortcut);
        connect(f2, &QShortcut::activated, this, [box] {
            if (box->doubleClicked)
                box->doubleClicked();
        });
    }
}

} // namespace tavrendel
