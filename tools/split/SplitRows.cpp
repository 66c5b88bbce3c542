#include "tools/split/SplitRows.h"

#include "Base/Prompt.h"
#include "Base/TablePage.h"

#include <GridStore.h>

#include <QAction>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

SplitRows::SplitRows(const AppInfo &info, QWidget *parent) : ExcelBaseView(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    pushButtonExport->setText(QStringLiteral("导出"));
    aboutList.append({QStringLiteral("功能说明"),
                      {QStringLiteral("1、原始表格的第一行必须是标题行。"),
                       QStringLiteral("2、表格导入后，在界面需要拆分的列标题位置，右键拆分，拆分成功后再导出。"),
                       QStringLiteral("3、分隔符不仅支持符号，也支持任意文字关键词。")}});
    ExcelBaseView::getAboutList();
}

void SplitRows::slotOnHeadViewMenu(QPoint pos)
{
    // A large sheet is still being filled by the loader: the table is not the page's to change yet.
    if (isTransferring())
        return;
    QHeaderView *header = tableView->horizontalHeader();
    const int column = header->logicalIndexAt(pos.x());
    if (column < 0 || column >= model->columnCount())
        return;
    auto *menu = new QMenu(header);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *split = menu->addAction(QStringLiteral("拆分该列"));
    split->setShortcut(QKeySequence());
    connect(split, &QAction::triggered, this, [this, column] { splitColumn(column); });
    menu->addSeparator();
    TablePage::addHeadMenuEntries(menu, this, column, model, tableView);
    menu->popup(QCursor::pos());
}

void SplitRows::splitColumn(int column)
{
    if (isTransferring() || column < 0 || column >= model->columnCount())
        return;
    const QString answer = Prompt::textInput(
        this, QStringLiteral("输入"),
        QStringLiteral("请输入分隔符(请注意中英文符号不同)\n如需按单元格内换行符拆分，请输入\\n"));
    if (answer.isEmpty())
        return;
    const QString separator = answer == QStringLiteral("\\n") ? QStringLiteral("\n") : answer;
    const int columns = model->columnCount();
    const int styleRoles[] = {Qt::BackgroundRole, Qt::ForegroundRole, Qt::TextAlignmentRole, Qt::FontRole,
                              GridStore::NumberFormatRole};

    int r = 0;
    while (r < model->rowCount()) {
        const QString text = model->data(model->index(r, column), Qt::DisplayRole).toString();
        if (text.isEmpty()) {
            ++r;
            continue;
        }
        const QStringList pieces = text.split(separator, Qt::SkipEmptyParts, Qt::CaseSensitive);
        if (pieces.isEmpty()) {
            ++r;
            continue;
        }
        const int n = pieces.size();
        model->insertRows(r + 1, n);
        for (int k = 0; k < n; ++k) {
            const int target = r + 1 + k;
            for (int c = 0; c < columns; ++c) {
                const QModelIndex source = model->index(r, c);
                const QModelIndex cell = model->index(target, c);
                model->setData(cell, c == column ? QVariant(pieces.at(k)) : model->data(source, Qt::DisplayRole),
                               Qt::EditRole);
                for (int role : styleRoles)
                    model->setData(cell, model->data(source, role), role);
            }
        }
        model->removeRows(r, 1);
        r += n;
    }
}
