/*
 * Takes a merge from the export button to the start of a worker. The button cancels a running task
 * or opens the options dialog; the accepted record is kept in unionInfo, then the output place is
 * asked for. Merge mode and direction finally pick one of four signal and slot pairs for
 * launchTask. Clearing the page puts unionInfo back to its defaults.
 */
#include "tools/merge/UnionSheet.h"

#include "Base/OutputFile.h"
#include "dialogs/Prompt.h"
#include "tools/merge/UnionSetDialog.h"
#include "tools/merge/WorkerUnionSheetCom.h"
#include "tools/merge/WorkerUnionSheetXlsx.h"

#include <QComboBox>
#include <QDebug>
#include <QPushButton>
#include <QTableWidget>

namespace {
constexpr int BookColumn = 0;
constexpr int SheetColumn = 1;
} // namespace

UnionSheet::UnionSheet(const AppInfo &info, QWidget *parent)
    : ExcelBaseSheet(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // A queued signal copies its arguments through the meta-object system, which has to know these
    // types before it can deliver them.
    qRegisterMetaType<const QList<WorkBookInfo *> *>("const QList<WorkBookInfo*>*");
    qRegisterMetaType<QList<QStringList>>("QList<QStringList>");
    qRegisterMetaType<UnionInfo>("UnionInfo");
    comboBoxMode->setCurrentText(QStringLiteral("普通模式"));
    rangeButtonText = QStringLiteral("调整");
    // Without this reset the options accepted for one set of files would prefill the dialog for
    // the next.
    connect(this, &ExcelBase::pageCleared, this, [this] { unionInfo = UnionInfo(); });

    aboutList.append(
        {QStringLiteral("普通模式和调用模式有何区别？"),
         {QStringLiteral("调用模式：后台调用您电脑的办公软件完成合并，能提取单元格数据、字体、颜色、行高、列宽、公式等。速度慢。"),
          QStringLiteral("普通模式：速度快、适合大数据量表格合并。不依赖办公软件，仅提取单元格数据，大多数情况下能完整复制表格样式。不支持公式、链接等。")}});
    aboutList.append(
        {QStringLiteral("标题自动匹配失败？"),
         {QStringLiteral("1、合并时弹窗选项默认是不自动匹配，请确保此选项设置正确。"),
          QStringLiteral("2、自动匹配要求标题（整个表头）区域的单元格内容一致，顺序可以不一致。您可以勾选添加来源列，查看具体是哪张表匹配不成功。")}});
    aboutList.append(
        {QStringLiteral("标题行数相同，标题顺序相同，但不适用自动匹配？"),
         {QStringLiteral("例如：纵向合并时，所有表格的列顺序完全一致，但身份证号列的列名不一样（比如有的列名是证件号码，有的是身份证号），不适用自动匹配。合并选项选择“有标题但不自动匹配”，从第二张表开始，将跳过标题行。")}});
    ExcelBaseSheet::getAboutList();
}

QList<QStringList> UnionSheet::sheetGroups() const
{
    QList<QStringList> groups;
    for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
        const QTableWidgetItem *sheet = m_tableWidget->item(row, SheetColumn);
        const QTableWidgetItem *book = m_tableWidget->item(row, BookColumn);
        if (!sheet || !book)
            continue;
        // A group's first entry is its sheet name, so only that is compared, case-sensitively:
        // Sheet1 listed by two workbooks gives the name and two paths, while sheet1 starts another
        // group.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const QStringList &entry) { return entry.first() == sheet->text(); });
        if (group == groups.end())
            groups.append({sheet->text(), book->toolTip()});
        else
            group->append(book->toolTip());
    }
    return groups;
}

void UnionSheet::slotOnPushButtonExportClicked()
{
    if (pushButtonExport->text() == QStringLiteral("取消")) {
        emit signalToQuitWorker();
        return;
    }
    if (!checkBeforeStart())
        return;
    auto *dialog = new UnionSetDialog(unionInfo, isCom, this);
    connect(dialog, &UnionSetDialog::signalOnDialogAccept, this, &UnionSheet::slotOnDialogAccept);
    // exec() blocks, and the accept slot runs inside it, path prompt included, so the dialog is
    // released only afterwards.
    dialog->exec();
    dialog->deleteLater();
}

void UnionSheet::slotOnDialogAccept(UnionInfo uionInfo)
{
    // Stored before the path is asked for, so the options survive a cancelled prompt and fill the
    // dialog next time.
    unionInfo = uionInfo;
    qDebug().noquote() << unionInfo.toString();
    const bool grouped = unionInfo.mergeMode == 2 || unionInfo.mergeMode == 3;
    const QList<QStringList> groups = grouped ? sheetGroups() : QList<QStringList>();

    QString exportPath;
    // Mode 3 takes a folder; mode 2, though grouped as well, takes one output file.
    if (unionInfo.mergeMode == 3)
        exportPath = Prompt::existingFolder(this, QStringLiteral("选择位置"), desktopPath);
    else
        exportPath = OutputFile::choose(this, listedFilePaths(workBookList));
    if (exportPath.isEmpty())
        return;

    const bool sideBySide = unionInfo.direction == 1;
    // Mode 2 with direction 1, for example, ends at the slotToUnionHorizontal_2 pair. The workbook
    // list is handed over by address, the groups by value.
    if (!grouped && !sideBySide)
        launchTask(&UnionSheet::signalToUnionVertical_1, &WorkerUnionSheetXlsx::slotToUnionVertical_1,
                   &WorkerUnionSheetCom::slotToUnionVertical_1, &workBookList, exportPath, unionInfo);
    else if (!grouped)
        launchTask(&UnionSheet::signalToUnionHorizontal_1, &WorkerUnionSheetXlsx::slotToUnionHorizontal_1,
                   &WorkerUnionSheetCom::slotToUnionHorizontal_1, &workBookList, exportPath, unionInfo);
    else if (!sideBySide)
        launchTask(&UnionSheet::signalToUnionVertical_2, &WorkerUnionSheetXlsx::slotToUnionVertical_2,
                   &WorkerUnionSheetCom::slotToUnionVertical_2, groups, &workBookList, exportPath, unionInfo);
    else
        launchTask(&UnionSheet::signalToUnionHorizontal_2, &WorkerUnionSheetXlsx::slotToUnionHorizontal_2,
                   &WorkerUnionSheetCom::slotToUnionHorizontal_2, groups, &workBookList, exportPath, unionInfo);
}
