#include "workers/TaskOutputs.h"

#include "workers/SafePath.h"
#include "workers/TextFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Whether anything, a dangling link included, has the path: one look at the disk, kept by `info`.
bool occupied(const QFileInfo &info)
{
    return info.isSymLink() || info.exists();
}

} // namespace

TaskOutputs::TaskOutputs(const QString &folder, const QStringList &inputs)
    : m_folder(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()))
{
    for (const QString &input : inputs)
        for (const QString &form : pathForms(QFileInfo(input)))
            m_inputs.insert(form);
}

QStringList TaskOutputs::pathForms(const QFileInfo &info, bool look) const
{
    QStringList forms{QDir::cleanPath(info.absoluteFilePath())};
    // A file right in the export folder that is no link itself: the folder's links were resolved once, so one look
    // at the file does (a task writing thousands of outputs would resolve every part of every path otherwise), or
    // none for an output the task wrote there itself.
    if (!m_resolvedFolder.isEmpty() && QDir::cleanPath(info.absolutePath()) == m_folder && (!look || !info.isSymLink())) {
        const QString resolved = m_resolvedFolder + QLatin1Char('/') + info.fileName();
        if ((!look || info.exists()) && resolved != forms.first())
            forms.append(resolved);
        return forms;
    }
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty() && canonical != forms.first())
        forms.append(canonical);
    return forms;
}

bool TaskOutputs::prepareFolder()
{
    if (!m_resolvedFolder.isEmpty())
        return true;
    if (!makeFolder(m_folder))
        return false;
    m_resolvedFolder = QFileInfo(m_folder).canonicalFilePath();
    return !m_resolvedFolder.isEmpty();
}

bool TaskOutputs::makeFolder(const QString &dir)
{
    if (QFileInfo(dir).isDir())
        return true;
    for (const QString &folder : missingFolders(dir)) {
        if (!QDir().mkdir(folder))
            return QFileInfo(dir).isDir();
        m_madeFolders.append(folder);
    }
    return QFileInfo(dir).isDir();
}

bool TaskOutputs::isTaken(const QString &path) const
{
    return takenAt(QFileInfo(path));
}

bool TaskOutputs::takenAt(const QFileInfo &info) const
{
    for (const QString &form : pathForms(info))
        if (m_inputs.contains(form) || m_createdForms.contains(form) || m_claimedForms.contains(form))
            return true;
    return false;
}

QString TaskOutputs::claim(const QStringList &folders, const QString &stem, const QString &suffix, QString *error)
{
    if (!prepareFolder()) {
        *error = QStringLiteral("导出失败：创建文件夹失败\n") + m_folder;
        return QString();
    }
    QString dir = m_folder;
    for (const QString &folder : folders)
        dir += QLatin1Char('/') + validName(folder, 1);
    // The cleaned parts hold no separators, so only a link inside the export folder can lead outside it.
    if (dir != m_folder && !isInsideFolder(dir, m_folder)) {
        *error = QStringLiteral("导出失败：创建文件夹失败\n") + dir;
        return QString();
    }
    if (dir != m_folder && !makeFolder(dir)) {
        *error = QStringLiteral("导出失败：创建文件夹失败\n") + dir;
        return QString();
    }
    const QString base = dir + QLatin1Char('/') + validName(stem, 1);
    // One look at each name tried serves both questions: taken by the task, occupied by anything else.
    QFileInfo info(base + suffix);
    if (takenAt(info)) {
        // The first numbered name that is neither taken nor occupied by anything else.
        int n = 1;
        const auto numbered = [&] { return QFileInfo(base + QStringLiteral("-%1").arg(n) + suffix); };
        for (info = numbered(); takenAt(info) || occupied(info); info = numbered())
            ++n;
    }
    for (const QString &form : pathForms(info))
        m_claimedForms.insert(form);
    return info.filePath();
}

void TaskOutputs::recordCreated(const QString &path, bool removeOnCancel)
{
    // The task wrote the file after claiming its path, which cleared any link there.
    const QStringList forms = pathForms(QFileInfo(path), false);
    if (!m_createdForms.contains(forms.first()))
        m_created.append(path);
    for (const QString &form : forms)
        m_createdForms.insert(form);
    if (!removeOnCancel)
        m_keptOnCancel.insert(path);
}

void TaskOutputs::recordRenamed(const QString &from, const QString &to)
{
    const bool kept = m_keptOnCancel.remove(from);
    m_created.removeAll(from);
    // The old name is free again: nothing of the task lives there any more.
    m_createdForms.remove(QDir::cleanPath(QFileInfo(from).absoluteFilePath()));
    recordCreated(to, !kept);
}

void TaskOutputs::removeCreated()
{
    for (const QString &path : qAsConst(m_created))
        if (!m_keptOnCancel.contains(path) && QFileInfo(path).isFile())
            QFile::remove(path);
    // Innermost first; a folder that is not empty refuses to go.
    for (auto folder = m_madeFolders.crbegin(); folder != m_madeFolders.crend(); ++folder)
        QDir().rmdir(*folder);
}
