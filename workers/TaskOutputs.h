#pragma once
// The files one task writes under the export folder the user chose. Names made from file, sheet or cell texts are
// cleaned and must resolve inside that folder; missing sub-folders are made. An input of the task, a file the task
// itself wrote or a name it already claimed is never replaced: the new output takes the first free name with "-1",
// "-2"... before its suffix. Any other file of the output's name stays where it is until the output is written
// whole beside it and takes its place (OutputReplace); only then does it go to the trash. A cancelled task deletes
// exactly what it recorded as created, and the folders it made that are left empty then.
#include <QFileInfo>
#include <QSet>
#include <QString>
#include <QStringList>

class TaskOutputs
{
public:
    TaskOutputs(const QString &folder, const QStringList &inputs);

    // The path of an output named by `stem` and `suffix` (".xlsx"), inside the sub-folders `folders` of the export
    // folder, ready to be written: each of `folders` and `stem` is cleaned as a file name. Empty on failure, with
    // the user's message in `error` ("导出失败：创建文件夹失败\n" + folder). The name is the task's from then on: a
    // later claim never gets it again. A file of another owner there stays where it is: the output takes its place
    // once written whole (OutputReplace), so an output that fails or has nothing to write takes nothing away.
    QString claim(const QStringList &folders, const QString &stem, const QString &suffix, QString *error);

    // An output written under `path`; with removeOnCancel false a cancel keeps it.
    void recordCreated(const QString &path, bool removeOnCancel = true);
    // A recorded output now lives under another name.
    void recordRenamed(const QString &from, const QString &to);
    // Deletes (not to the trash) every recorded output that a cancel removes and that still exists, then the
    // folders the task made (the export folder too, when the task made it) that hold nothing any more. A folder
    // that was there before the task, or that holds anything (a kept output, a file of the user's), stays.
    void removeCreated();
    QStringList created() const { return m_created; }

    // True when the path names an input of the task or an output it recorded.
    bool isTaken(const QString &path) const;

private:
    // The forms a path is compared by: as written (made absolute) and, when it exists, with links resolved. Without
    // `look`, a path right in the export folder is taken to be a file there that is no link.
    QStringList pathForms(const QFileInfo &info, bool look = true) const;
    bool takenAt(const QFileInfo &info) const;
    // Makes the export folder when it is missing and resolves its links once; false when it cannot be made.
    bool prepareFolder();
    // Makes `dir` with its missing parents, recording those it made; false when it is no folder afterwards.
    bool makeFolder(const QString &dir);

    QString m_folder;
    QString m_resolvedFolder; // the export folder with links resolved, once it exists
    QSet<QString> m_inputs;
    QStringList m_created;
    QSet<QString> m_createdForms;
    QSet<QString> m_claimedForms; // names claimed, written or not yet
    QSet<QString> m_keptOnCancel;
    QStringList m_madeFolders; // outermost first
};
