#include "Base/FileBatch.h"

#include "Base/ExcelBase.h"
#include "dialogs/Prompt.h"
#include "Base/TaskCycle.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSet>
#include <QStyle>

#include <algorithm>

namespace FileBatch {

const QString lossyCoverRefusal = QStringLiteral(
    "普通模式对文件的操作是有损的，不能勾选覆盖原文件\n如需覆盖原文件，请勾选调用模式\n"
    "如需另存，请不要勾选覆盖，可以选择一个空白文件夹导出");

const QString workbookFilter = QStringLiteral("表格文件(*.xlsx *.xls *.csv)");

QListWidget *createListWidget(QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setMovement(QListView::Static);
    list->setViewMode(QListView::IconMode);
    list->setSpacing(10);
    list->setResizeMode(QListView::Adjust);
    list->setFlow(QListView::LeftToRight);
    list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->hide();
    return list;
}

void tellFirstOnly(QWidget *parent, int dropped, const QString &taken)
{
    if (dropped > 1)
        Prompt::information(parent, QStringLiteral("提示"),
                            QStringLiteral("只处理第一个文件：") + QFileInfo(taken).fileName());
}

QStringList resolvedPaths(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        const QString target = resolveLink(url.toLocalFile());
        if (!target.isEmpty())
            paths << target;
    }
    return paths;
}

QString resolveLink(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    // canonicalFilePath follows the whole chain and is empty for a dangling link or a loop.
    return info.canonicalFilePath();
}

QStringList droppedPaths(const QList<QUrl> &urls, bool firstOnly)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        if (path.isEmpty())
            continue;
        const QFileInfo info(path);
        if (info.isDir()) {
            paths.append(folderFiles(path));
        } else if (info.exists()) {
            paths.append(path);
        }
        if (firstOnly)
            break;
    }
    return paths;
}

namespace {

// The length of the run of digits starting at `from`.
int digitRun(const QString &text, int from)
{
    int end = from;
    while (end < text.size() && text.at(end).isDigit())
        ++end;
    return end - from;
}

// Compares two runs of digits by value, without converting them (runs may be longer than any integer).
int compareNumbers(const QStringRef &left, const QStringRef &right)
{
    int l = 0, r = 0;
    while (l < left.size() - 1 && left.at(l) == QLatin1Char('0'))
        ++l;
    while (r < right.size() - 1 && right.at(r) == QLatin1Char('0'))
        ++r;
    const int lengths = (left.size() - l) - (right.size() - r);
    if (lengths != 0)
        return lengths;
    for (; l < left.size(); ++l, ++r) {
        const int digits = left.at(l).digitValue() - right.at(r).digitValue();
        if (digits != 0)
            return digits;
    }
    return 0;
}

} // namespace

bool naturalLess(const QString &left, const QString &right)
{
    int l = 0, r = 0;
    while (l < left.size() && r < right.size()) {
        const int leftDigits = digitRun(left, l);
        const int rightDigits = digitRun(right, r);
        if (leftDigits > 0 && rightDigits > 0) {
            const int order = compareNumbers(left.midRef(l, leftDigits), right.midRef(r, rightDigits));
            if (order != 0)
                return order < 0;
            l += leftDigits;
            r += rightDigits;
            continue;
        }
        const QChar a = left.at(l).toCaseFolded();
        const QChar b = right.at(r).toCaseFolded();
        if (a != b)
            return a < b;
        ++l;
        ++r;
    }
    if ((left.size() - l) != (right.size() - r))
        return (left.size() - l) < (right.size() - r);
    return left < right;
}

QStringList folderFiles(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files, QDir::Unsorted);
    std::sort(names.begin(), names.end(), naturalLess);
    const QString base = QDir::cleanPath(folder) + QLatin1Char('/');
    for (QString &name : names)
        name.prepend(base);
    return names;
}

void addFiles(ExcelBase *page, const QStringList &paths, QStringList &filePathList, QListWidget *listWidget,
              QLabel *dropLabel, TaskCycle *cycle)
{
    // The task reads the list: it stays as it is until the task ends.
    if (cycle->refuseNewFiles())
        return;
    QStringList repeated;
    QStringList unsupported;
    QSet<QString> listed;
    for (int row = 0; row < listWidget->count(); ++row)
        listed.insert(listWidget->item(row)->toolTip());

    for (const QString &given : paths) {
        QString path = resolveLink(given);
        if (path.isEmpty())
            continue;
        const QFileInfo info(path);
        if (info.isDir())
            continue;
        // One spelling per file, so the same file reached by two routes counts as already imported.
        if (info.exists())
            path = info.canonicalFilePath();
        const QString name = info.fileName();
        if (!page->acceptsSuffix(path, true)) {
            unsupported.append(name);
            continue;
        }
        if (listed.contains(path)) {
            repeated.append(name);
            continue;
        }
        auto *item = new QListWidgetItem(page->iconProvider.icon(info), name);
        item->setToolTip(path);
        item->setSizeHint(QSize(120, 60));
        listWidget->addItem(item);
        filePathList.append(path);
        listed.insert(path);
    }

    if (!repeated.isEmpty())
        cycle->appendRedLine(QStringLiteral("以下文件已导入：\n") + repeated.join(QLatin1Char('\n')));
    if (!unsupported.isEmpty())
        cycle->appendRedLine(QStringLiteral("以下文件类型不支持：\n") + unsupported.join(QLatin1Char('\n')));
    dropLabel->hide();
    listWidget->show();
}

void showItemMenu(const QPoint &pos, QStringList &filePathList, QListWidget *listWidget)
{
    if (!listWidget->itemAt(pos))
        return;
    auto *menu = new QMenu(listWidget);
    QAction *remove = menu->addAction(listWidget->style()->standardIcon(QStyle::SP_DialogCancelButton),
                                      QStringLiteral("删除"));
    QObject::connect(remove, &QAction::triggered, listWidget, [pos, &filePathList, listWidget] {
        QListWidgetItem *item = listWidget->itemAt(pos);
        if (!item)
            return;
        filePathList.removeOne(item->toolTip());
        delete item;
    });
    menu->exec(QCursor::pos());
    menu->deleteLater();
}

bool hasXlsFile(const QStringList &filePathList)
{
    for (const QString &path : filePathList) {
        if (QFileInfo(path).suffix().toLower() == QLatin1String("xls"))
            return true;
    }
    return false;
}

bool checkFiles(ExcelBase *page, const QStringList &filePathList, bool distinctNames)
{
    QSet<QString> keys;
    for (const QString &path : filePathList) {
        if (!page->confirmReadable(path))
            return false;
        // Normal mode writes every output as .xlsx, so only the base name tells outputs apart.
        const QFileInfo info(path);
        const QString key = page->isCom ? info.fileName() : info.completeBaseName();
        if (distinctNames && !page->isCover && keys.contains(key.toLower())) {
            Prompt::information(page, QStringLiteral("提示"),
                                QStringLiteral("导入的文件中存在相同文件名，无法将两个同名文件导出到同一个文件夹：\n")
                                    + key);
            return false;
        }
        keys.insert(key.toLower());
    }
    return true;
}

namespace {

// The first name not yet taken by this batch: "name", else "name-1", "name-2"... before the suffix.
QString freeOutputName(const QString &baseName, const QString &suffix, const QSet<QString> &taken)
{
    QString name = baseName + suffix;
    for (int number = 1; taken.contains(name.toLower()); ++number)
        name = QStringLiteral("%1-%2%3").arg(baseName, QString::number(number), suffix);
    return name;
}

} // namespace

bool chooseExportFolder(ExcelBase *page, const QStringList &filePathList, QString &directory,
                        QStringList &exportPaths, const QStringList &otherInputs)
{
    if (page->isCover) {
        for (const QString &path : filePathList)
            exportPaths.append(QDir::toNativeSeparators(path));
        return true;
    }

    directory = Prompt::existingFolder(page, QStringLiteral("选择位置"), desktopPath);
    if (directory.isEmpty())
        return false;

    const QString chosen = QFileInfo(directory).canonicalFilePath();
    for (const QString &path : filePathList) {
        const QString folder = QFileInfo(path).canonicalPath();
        if (folder.compare(chosen.isEmpty() ? directory : chosen, Qt::CaseInsensitive) == 0) {
            Prompt::information(page, QStringLiteral("提示"),
                                QStringLiteral("导出位置不能选择原文件所在的文件夹，请重新选择导出位置"));
            return false;
        }
    }

    // Two inputs can map to one output name in call mode (a.xlsx and a.csv both give a.xlsx): the later one
    // takes a free name instead of replacing what this task writes first.
    QSet<QString> taken;
    for (const QString &path : otherInputs) {
        const QFileInfo info(path);
        if (info.canonicalPath().compare(chosen.isEmpty() ? directory : chosen, Qt::CaseInsensitive) == 0)
            taken.insert(info.fileName().toLower());
    }
    for (const QString &path : filePathList) {
        const QFileInfo info(path);
        // A suite's working copy keeps its input's format: it refuses a macro workbook named .xlsx, and a file
        // whose suffix belies its content is one it will not open later. A macro workbook stays one in both modes
        // (normal mode reads and writes it as the package it is, with its VBA project).
        const QString suffix = info.suffix().toLower();
        const bool keepName = suffix == QLatin1String("xlsm") || (page->isCom && suffix == QLatin1String("xls"));
        const QString name = keepName
                                 ? freeOutputName(info.completeBaseName(), QLatin1Char('.') + info.suffix(), taken)
                                 : freeOutputName(info.completeBaseName(), QStringLiteral(".xlsx"), taken);
        taken.insert(name.toLower());
        // Only a name: an old file under it stays until this task's output for it is saved whole.
        exportPaths.append(QDir::toNativeSeparators(directory + QLatin1Char('/') + name));
    }
    return true;
}

void appendProgressHelp(ExcelBase *page)
{
    if (page->appInfo.name.contains(QLatin1String("Word"), Qt::CaseInsensitive)
        || page->appInfo.group == QStringLiteral("工作表"))
        return;
    page->aboutList.append(
        {QStringLiteral("进度条完全不动，速度慢到离谱？"),
         {QStringLiteral("1、本功能进度条是按处理文件个数计算的，如果只导入一个表格文件，不用看进度条。"),
          QStringLiteral("2、使用提取表格信息功能（选一样的工作模式），查看行列数量，如有大量空行或空列会导致慢到离谱。")}});
}

} // namespace FileBatch
