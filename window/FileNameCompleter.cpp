#include "window/FileNameCompleter.h"

#include "editor/HomeFolder.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QWidget>

namespace tavrendel {

namespace {

const QString homePrefix = QStringLiteral("~/");

// The home folder as Load and Save find it, ending in '/'.
QString homeFolder()
{
    QString home = QString::fromStdString(expandHome("~/"));
    return home.endsWith(u'/') ? home : home + u'/';
}

// The folder whose entries complete a name: all of it up to its last '/'.
QString folderOf(const QString& absoluteName)
{
    return QFileInfo(absoluteName).path();
}

} // namespace

FileNameCompleter::FileNameCompleter(QString startFolder, QObject* parent)
    : QCompleter(parent)
    , startFolder_(std::move(startFolder))
    , files_(new QFileSystemModel(this))
{
    files_->setRootPath(QString());
    setModel(files_);
    connect(files_, &QFileSystemModel::directoryLoaded, this, &FileNameCompleter::folderRead);
}

QString FileNameCompleter::absoluteName(const QString& typed) const
{
    QString absolute = QString::fromStdString(expandHome(typed.toStdString()));
    if (QDir::isRelativePath(absolute))
        absolute = QDir(startFolder_).filePath(absolute);
    absolute = QDir::cleanPath(absolute);
    if (typed.endsWith(u'/') && !absolute.endsWith(u'/'))
        absolute += u'/';
    return absolute;
}

// The model knows absolute paths only, and lists a folder's entries once it
// has been asked for the folder by its path: the completer walks down from
// the root through folders that the model would otherwise not have read.
QStringList FileNameCompleter::splitPath(const QString& path) const
{
    const QString absolute = absoluteName(path);
    files_->index(folderOf(absolute));
    return QCompleter::splitPath(absolute);
}

QString FileNameCompleter::pathFromIndex(const QModelIndex& index) const
{
    const QString absolute = QCompleter::pathFromIndex(index);
    const QString typed = completionPrefix();
    if (typed.startsWith(homePrefix)) {
        const QString home = homeFolder();
        return absolute.startsWith(home) ? homePrefix + absolute.mid(home.size()) : absolute;
    }
    if (QDir::isRelativePath(typed))
        return QDir(startFolder_).relativeFilePath(absolute);
    return absolute;
}

// A folder is read in the background; a name typed before its entries came
// found nothing, so it is completed again once they are there. (The
// completer does that itself only for names typed as absolute ones.)
void FileNameCompleter::folderRead(const QString& folder)
{
    const QWidget* box = widget();
    if (box && box->hasFocus() && !popup()->isVisible() && !completionPrefix().isEmpty()
        && folderOf(absoluteName(completionPrefix())) == folder)
        complete();
}

} // namespace tavrendel
