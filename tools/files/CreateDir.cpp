#include "tools/files/CreateDir.h"

#include "dialogs/Prompt.h"
#include "workers/SafePath.h"
#include "workers/TextFunctions.h"

#include <GridStore.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSet>
#include <QStyle>

#include <cerrno>
#include <sys/stat.h>

CreateDir::CreateDir(const AppInfo &info, QWidget *parent)
    : ExcelBaseView(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    pushButtonExport->setText(QStringLiteral("执行"));
    pushButtonExport->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
}

CreateDir::~CreateDir() = default;

namespace {

// Makes the folders of the table's rows under one base folder. Rows share their upper levels, so each level is
// looked at once: a level found or made as a real folder (no link) inside the base is remembered, and a row costs
// the calls for its new levels alone. A level that is a link or anything but a folder takes the full check, which
// follows links and refuses a folder that would land outside the base.
class FolderMaker
{
public:
    explicit FolderMaker(const QString &base) : m_base(base), m_canonical(QFileInfo(base).canonicalFilePath()) {}

    // Makes base + "/" + `relative` (levels cleaned by CreateDir::cleanPath, so none is "." or "..").
    bool make(const QString &relative)
    {
        if (m_canonical.isEmpty())
            return checkedMake(relative);
        for (int from = 0;;) {
            const int slash = relative.indexOf(QLatin1Char('/'), from);
            const QString level = slash < 0 ? relative : relative.left(slash);
            if (!m_known.contains(level)) {
                if (!isFolder(QFile::encodeName(m_canonical + QLatin1Char('/') + level)))
                    return checkedMake(relative);
                m_known.insert(level);
            }
            if (slash < 0)
                return true;
            from = slash + 1;
        }
    }

private:
    // True when `path` is a folder (not a link), made first when missing. The folder is made without a look
    // first: a made folder is a real one, and only a name already taken is looked at.
    static bool isFolder(const QByteArray &path)
    {
        if (::mkdir(path.constData(), 0777) == 0)
            return true;
        if (errno != EEXIST)
            return false;
        struct stat found;
        return ::lstat(path.constData(), &found) == 0 && S_ISDIR(found.st_mode);
    }

    bool checkedMake(const QString &relative) const
    {
        const QString path = m_base + QLatin1Char('/') + relative;
        return isInsideFolder(path, m_base) && (QFileInfo(path).isDir() || QDir().mkpath(path))
               && isInsideFolder(QFileInfo(path).canonicalFilePath(), m_base);
    }

    QString m_base;
    QString m_canonical;
    QSet<QString> m_known;
};

} // namespace

QString CreateDir::cleanPath(const QString &cell)
{
    // A cell whose levels are clean already (no "\\", no empty level, none named 工作簿) stands as it is.
    if (!cell.contains(QLatin1Char('\\'))) {
        bool clean = true;
        for (int from = 0; clean;) {
            const int slash = cell.indexOf(QLatin1Char('/'), from);
            const QString level = cell.mid(from, slash < 0 ? -1 : slash - from);
            clean = !level.isEmpty() && level != QStringLiteral("工作簿") && validName(level, 1) == level;
            if (slash < 0)
                break;
            from = slash + 1;
        }
        if (clean)
            return cell;
    }
    QString text = cell;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    text.replace(QStringLiteral("//"), QStringLiteral("/"));
    if (!text.contains(QLatin1Char('/')))
        return validName(text, 1);
    QStringList kept;
    for (const QString &piece : text.split(QLatin1Char('/'))) {
        const QString name = validName(piece, 1);
        if (name != QStringLiteral("工作簿"))
            kept.append(name);
    }
    return kept.join(QLatin1Char('/'));
}

void CreateDir::slotOnPushButtonExportClicked()
{
    if (isTransferring())
        return;
    // Rows naming a folder move up in their order over the empty ones, which then go in one removal.
    {
        GridStore::ChangeBatch batch(model);
        const int rows = model->rowCount();
        int kept = 0;
        for (int row = 0; row < rows; ++row) {
            const QString text = variantToText(model->data(row, 0, Qt::DisplayRole));
            const QString path = text.isEmpty() ? QString() : cleanPath(text);
            if (path.isEmpty())
                continue;
            if (kept != row)
                model->swapRowItems(kept, row);
            // A cell already holding that text is left as it is.
            const QVariant held = model->data(kept, 0, Qt::EditRole);
            if (held.userType() != QMetaType::QString || held.toString() != path)
                model->setData(kept, 0, path, Qt::EditRole);
            ++kept;
        }
        if (kept < rows)
            model->removeRows(kept, rows - kept);
    }
    if (model->rowCount() < 1)
        return;
    const QString base = Prompt::existingFolder(this, QStringLiteral("选择创建文件夹的位置"), desktopPath);
    if (base.isEmpty())
        return;
    // A folder named by a cell stays inside the chosen one, also through links already there.
    FolderMaker maker(base);
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString relative = variantToText(model->data(row, 0, Qt::DisplayRole));
        if (!maker.make(relative)) {
            Prompt::information(this, QStringLiteral("提示"),
                                QStringLiteral("第%1行创建失败：").arg(row + 1) + base + QLatin1Char('/') + relative);
            return;
        }
    }
    Prompt::information(this, QStringLiteral("提示"), QStringLiteral("任务完成"));
}
