#include "tools/files/CreateDir.h"

#include "dialogs/Prompt.h"
#include "workers/SafePath.h"
#include "workers/TextFunctions.h"

#include <GridStore.h>

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QStyle>

CreateDir::CreateDir(const AppInfo &info, QWidget *parent)
    : ExcelBaseView(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    pushButtonExport->setText(QStringLiteral("执行"));
    pushButtonExport->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
}

CreateDir::~CreateDir() = default;

QString CreateDir::cleanPath(const QString &cell)
{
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
            model->swapRowItems(kept, row);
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
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString path = base + QLatin1Char('/') + variantToText(model->data(row, 0, Qt::DisplayRole));
        // A folder named by a cell stays inside the chosen one, also through links already there.
        const bool made = isInsideFolder(path, base) && (QFileInfo(path).isDir() || QDir().mkpath(path))
                          && isInsideFolder(QFileInfo(path).canonicalFilePath(), base);
        if (!made) {
            Prompt::information(this, QStringLiteral("提示"),
                                QStringLiteral("第%1行创建失败：").arg(row + 1) + path);
            return;
        }
    }
    Prompt::information(this, QStringLiteral("提示"), QStringLiteral("任务完成"));
}
