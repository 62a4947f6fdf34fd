#pragma once

#include <QCompleter>
#include <QString>

class QFileSystemModel;

namespace tavrendel {

// Completes the File box's names from the file system as a shell does. A
// relative name counts from the folder the editor was started in, and "~/"
// at the start stands for the home folder, as they do for Load and Save; a
// completion keeps the form that was typed.
class FileNameCompleter : public QCompleter {
public:
    FileNameCompleter(QString startFolder, QObject* parent);

    QStringList splitPath(const QString& path) const override;
    QString pathFromIndex(const QModelIndex& index) const override;

private:
    // The typed name as an absolute one, cleaned of "." and "..", which
    // the file system model does not list; a '/' at its end is kept.
    QString absoluteName(const QString& typed) const;
    void folderRead(const QString& folder);

    QString startFolder_;
    QFileSystemModel* files_;
};

} // namespace tavrendel
