#include "tools/stats/PivotCancel.h"

#include "dialogs/Prompt.h"
#include "Base/TableExport.h"
#include "Base/TablePage.h"
#include "tools/stats/PivotCancelDialog.h"

#include <GridStore.h>
#include <SheetDoc.h>
#include <xlsx_global.h>

#include <QDebug>
#include <QLabel>
#include <QPoint>

#include <memory>

namespace {

// Value (an error value staying one), number format, colours, font and alignment of `from` (none when there is no
// such cell) onto `to`; a hidden row of the table hides the rows made from it.
void copyCell(const GridCell *from, GridCell *to)
{
    if (!from || !to)
        return;
    to->value = from->value;
    to->error = from->error;
    to->hiddenLines |= from->hiddenLines & GridCell::HiddenRow;
    to->setLook(from->look());
}

} // namespace

PivotCancel::PivotCancel(const AppInfo &info, QWidget *parent)
    : ExcelBaseView(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    ExcelBaseView::getAboutList();
}

PivotCancel::~PivotCancel() = default;

void PivotCancel::slotOnPushButtonExportClicked()
{
    if (isTransferring() || model->rowCount() < 1 || model->columnCount() < 1)
        return;
    auto *dialog = new PivotCancelDialog(m_pivotCancelInfo, this);
    connect(dialog, &PivotCancelDialog::signalOnDialogAccept, this, &PivotCancel::slotOnDialogAccept);
    dialog->exec();
    dialog->deleteLater();
}

GridStore *PivotCancel::unpivot(const PivotCancelInfo &info, QObject *parent) const
{
    const int n = model->rowCount();
    const int m = model->columnCount();
    const int h = info.headRows;
    const int a = info.firstCol;
    const int b = info.lastCol;
    const int width = b - a + 1;
    QVector<int> kept;
    for (int k = 0; k < m; ++k) {
        if (k < a - 1 || k >= b)
            kept.append(k);
    }
    const int dataRows = qMax(0, n + 1 - h);

    auto *result = new GridStore(const_cast<QObject *>(parent));
    result->setColumnCount(kept.size() + h + 1);
    QStringList heads;
    for (const int k : qAsConst(kept))
        heads.append(model->headText(k));
    for (int t = 0; t <= h; ++t)
        heads.append(info.newTitles.value(t));
    result->setHeadList(heads);
    result->setRowCount(width * dataRows);

    // Where an empty title cell of the block takes its text from: the top-left cell of the merged range lying within
    // the title rows that covers it (ranges do not overlap; the first one listed counts). Only the cells of the
    // block's title rows are marked, so this is linear in the ranges and the block.
    QVector<QPoint> titleSource(width * h);
    for (const Xlsx::CellRange &range : mergedRanges) {
        if (range.lastRow() > h)
            continue;
        for (int t = qMax(1, range.firstRow()); t <= range.lastRow(); ++t) {
            for (int x = qMax(a, range.firstColumn()); x <= qMin(b, range.lastColumn()); ++x) {
                QPoint &source = titleSource[(x - a) * h + (t - 1)];
                if (source.isNull())
                    source = QPoint(range.firstColumn(), range.firstRow());
            }
        }
    }
    // The text of a title cell (sheet row t, sheet column x), both 1-based.
    const auto titleText = [this, m](int t, int x) -> QString {
        if (x < 1 || x > m)
            return QString();
        return t == 1 ? model->headText(x - 1) : model->data(t - 2, x - 1, Qt::DisplayRole).toString();
    };
    // Per block column, the texts of its titles with their font (never bold) and alignment: those of the header
    // (the cell default font, centred) in the first title row, those of the title cell below it.
    const GridCell plain;
    // The look is kept once per title: a million result rows then take it without making it again.
    struct Title
    {
        QString text;
        QFont font;
        Qt::Alignment alignment = Qt::AlignCenter;
        const GridLook *look = nullptr;
    };
    QVector<QVector<Title>> titles(width, QVector<Title>(h));
    for (int x = a; x <= b; ++x) {
        for (int t = 1; t <= h; ++t) {
            Title &title = titles[x - a][t - 1];
            title.text = titleText(t, x);
            const QPoint merged = titleSource.at((x - a) * h + (t - 1));
            if (title.text.isEmpty() && !merged.isNull())
                title.text = titleText(merged.y(), merged.x());
            title.font = plain.font();
            if (t >= 2) {
                const GridCell *source = x <= m ? model->item(t - 2, x - 1) : nullptr;
                title.font = source ? source->font() : plain.font();
                title.alignment = source ? source->alignment() : plain.alignment();
            }
            title.font.setBold(false);
            GridCell made;
            made.setFont(title.font);
            made.setAlignment(title.alignment);
            title.look = made.look();
        }
    }
    const int valueColumn = kept.size() + h;
    for (int r = h - 1; r < n; ++r) {
        for (int x = a; x <= b; ++x) {
            const int i = width * (r - (h - 1)) + (x - a);
            for (int k = 0; k < kept.size(); ++k)
                copyCell(model->item(r, kept.at(k)), result->item(i, k));
            for (int t = 1; t <= h; ++t) {
                GridCell *cell = result->item(i, kept.size() + t - 1);
                const Title &title = titles.at(x - a).at(t - 1);
                cell->value = title.text;
                cell->setLook(title.look);
            }
            if (x <= m)
                copyCell(model->item(r, x - 1), result->item(i, valueColumn));
        }
    }
    return result;
}

void PivotCancel::slotOnDialogAccept(PivotCancelInfo info)
{
    m_pivotCancelInfo = info;
    qDebug().noquote() << QStringLiteral("标题行数量：%1，转换列范围：%2-%3，新增的标题：%4")
                              .arg(info.headRows)
                              .arg(info.firstCol)
                              .arg(info.lastCol)
                              .arg(info.newTitles.join(QLatin1Char(';')));
    // A sheet holds at most Xlsx::MaxRows rows: a longer result would lose its last rows.
    const qint64 resultRows = qint64(info.lastCol - info.firstCol + 1)
                              * qMax(0, model->rowCount() + 1 - info.headRows);
    if (resultRows + 1 > Xlsx::MaxRows) {
        Prompt::information(this, QStringLiteral("提示"),
                            QStringLiteral("转换后共%1行，超出工作表的最大行数%2，无法导出")
                                .arg(resultRows + 1)
                                .arg(Xlsx::MaxRows));
        return;
    }
    // The loaded workbook is never the target: choosing its path writes the first free "-1" name beside it.
    std::unique_ptr<SheetDoc> doc(TablePage::beginExport(
        this, TablePage::defaultExportPath(fileBaseName, windowTitle()), sheetName, {filePath}));
    if (!doc)
        return;
    std::unique_ptr<GridStore> result(unpivot(info, this));
    writeTableToSheet(doc.get(), result.get(), true, false);
    QString refusal;
    if (!TableExport::save(doc.get(), &refusal)) {
        TableExport::showRefusal(this, refusal);
        return;
    }
    labelMessage->clear();
    Prompt::information(this, QStringLiteral("提示"), QStringLiteral("导出成功：") + TableExport::targetOf(doc.get()));
}
