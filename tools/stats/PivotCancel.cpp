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
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

#include <memory>

PivotCancel::PivotCancel(const AppInfo &info, QWidget *parent)
    : ExcelBaseView(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_run = new TableRun(worker, pushButtonExport, progressBar, {pushButtonImport, pushButtonClear, tableView}, this);
    ExcelBaseView::getAboutList();
}

PivotCancel::~PivotCancel()
{
    // A result being written stops before the loader's thread is waited for.
    m_run->cancel();
}

bool PivotCancel::isBusy() const
{
    return m_run->isActive();
}

void PivotCancel::dropEvent(QDropEvent *event)
{
    if (isBusy())
        return;
    ExcelBaseView::dropEvent(event);
}

void PivotCancel::slotOnPushButtonExportClicked()
{
    if (isBusy()) {
        m_run->cancel();
        return;
    }
    if (isTransferring() || model->rowCount() < 1 || model->columnCount() < 1)
        return;
    auto *dialog = new PivotCancelDialog(m_pivotCancelInfo, this);
    connect(dialog, &PivotCancelDialog::signalOnDialogAccept, this, &PivotCancel::slotOnDialogAccept);
    dialog->exec();
    dialog->deleteLater();
}

bool PivotCancel::writeUnpivoted(const PivotCancelInfo &info, SheetDoc *doc, TableRun::Steps *steps) const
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

    QStringList heads;
    for (const int k : qAsConst(kept))
        heads.append(model->headText(k));
    for (int t = 0; t <= h; ++t)
        heads.append(info.newTitles.value(t));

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
    // The title cells of the result, made once: row x - a holds those of block column x, one per title row, with
    // the text, the font (never bold) and the alignment of the header (the cell default font, centred) in the first
    // title row and of the title cell below it.
    GridStore titles;
    titles.setColumnCount(h);
    titles.setRowCount(width);
    const GridCell plain;
    for (int x = a; x <= b; ++x) {
        for (int t = 1; t <= h; ++t) {
            QString text = titleText(t, x);
            const QPoint merged = titleSource.at((x - a) * h + (t - 1));
            if (text.isEmpty() && !merged.isNull())
                text = titleText(merged.y(), merged.x());
            QFont font = plain.font();
            Qt::Alignment alignment = Qt::AlignCenter;
            if (t >= 2) {
                const GridCell *source = x <= m ? model->item(t - 2, x - 1) : nullptr;
                font = source ? source->font() : plain.font();
                alignment = source ? source->alignment() : plain.alignment();
            }
            font.setBold(false);
            GridCell *cell = titles.item(x - a, t - 1);
            cell->value = text;
            cell->setFont(font);
            cell->setAlignment(alignment);
        }
    }
    // Result row i is data row r and block column x: the row's kept cells, x's titles, then the cell (r, x - 1),
    // each written as a copy of the cell it comes from; the result is never held as a table of its own.
    const int valueColumn = kept.size() + h;
    const auto rowAt = [&](int i, QVector<TableCellRef> &cells) {
        const int r = h - 1 + i / width;
        const int x = a + i % width;
        for (int k = 0; k < kept.size(); ++k)
            cells[k] = {model, r, kept.at(k)};
        for (int t = 1; t <= h; ++t)
            cells[kept.size() + t - 1] = {&titles, x - a, t - 1};
        cells[valueColumn] = x <= m ? TableCellRef{model, r, x - 1} : TableCellRef{};
    };
    if (steps)
        steps->setTotal(qint64(width) * dataRows);
    return streamTableToSheet(doc, heads, width * dataRows, rowAt,
                              [steps](int done) { return !steps || (done & 0x3FF) != 0 || steps->at(done); });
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
    SheetDoc *doc = TablePage::beginExport(this, TablePage::defaultExportPath(fileBaseName, windowTitle()), sheetName,
                                           {filePath});
    if (!doc)
        return;
    // The table rests while the loader's thread writes the result.
    m_run->startExport(
        doc, [this, info](SheetDoc *written, TableRun::Steps &steps) { return writeUnpivoted(info, written, &steps); },
        [this](bool saved, const QString &refusal, const QString &path) {
            if (!saved) {
                TablePage::showExportEnd(labelMessage, false, refusal, QString());
                TableExport::showRefusal(this, refusal);
                return;
            }
            const QString done = QStringLiteral("导出成功：") + path;
            labelMessage->setText(done);
            labelMessage->setToolTip(done);
            Prompt::information(this, QStringLiteral("提示"), done);
        });
}
