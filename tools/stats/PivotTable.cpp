#include "tools/stats/PivotTable.h"

#include "Base/Prompt.h"
#include "Base/ExcelBaseView.h"
#include "tools/stats/PivotTableDialog.h"
#include "workers/TextFunctions.h"

#include <GridStore.h>

#include <QDebug>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableView>

namespace {

constexpr int centred = Qt::AlignHCenter | Qt::AlignVCenter;
const QChar keySeparator(0x1F);

QString keyText(const QStringList &key)
{
    return key.join(keySeparator);
}

// Inserts a new column key so that keys sharing leading components stay together, each level in the order of
// first appearance.
void insertColumnKey(QList<QStringList> &keys, const QStringList &key)
{
    int first = 0;
    int end = keys.size();
    for (int component = 0; component < key.size(); ++component) {
        int start = -1;
        for (int i = first; i < end; ++i) {
            if (keys.at(i).value(component) == key.at(component)) {
                start = i;
                break;
            }
        }
        if (start < 0) {
            keys.insert(component == 0 ? keys.size() : end, key);
            return;
        }
        int stop = start;
        while (stop < end && keys.at(stop).value(component) == key.at(component))
            ++stop;
        first = start;
        end = stop;
    }
}

} // namespace

PivotTable::PivotTable(const AppInfo &info, QWidget *parent)
    : ExcelBaseTwo(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    PivotTableInfo::registerMetaTypes();
    pushButtonTodo->setText(QStringLiteral("转换"));
    pushButtonImport_2->hide();
    pushButtonExport_1->hide();
    dropLabel1->setText(QStringLiteral("将表格文件拖入左侧区域\n表格的第一行必须是标题行\n导入后点击转换按钮设置行列"));
    dropLabel2->clear();
    table2Importable = false;
    table2HasHead = false;
    boldFont = QFont(QStringLiteral("宋体"), 11);
    boldFont.setBold(true);
    normalFont = QFont(QStringLiteral("宋体"), 11);

    // "转换" pressed while the loader fills the left table runs once the table is complete.
    connect(worker, &WorkerView::importFinished, this, [this] {
        if (m_todoPending) {
            m_todoPending = false;
            slotOnPushButtonTodoClicked();
        }
    });
    connect(worker, &Worker::workerOnError, this, [this] { m_todoPending = false; });
    ExcelBaseTwo::getAboutList();
}

PivotTable::~PivotTable() = default;

QStringList PivotTable::cleanTitles(const QStringList &titles)
{
    QStringList cleaned;
    for (int i = 0; i < titles.size(); ++i) {
        QString title = titles.at(i);
        removeBlank(title, true, true);
        cleaned.append(title.isEmpty() ? columnToLetters(i + 1) : title);
    }
    for (int i = cleaned.size() - 1; i >= 0; --i) {
        const QString title = cleaned.at(i);
        int count = cleaned.count(title);
        if (count < 2)
            continue;
        // A numbered title that meets another is numbered on, so every title names one column.
        QString numbered = title + QString::number(count);
        while (cleaned.contains(numbered))
            numbered = title + QString::number(++count);
        cleaned[i] = numbered;
    }
    return cleaned;
}

void PivotTable::slotOnPushButtonTodoClicked()
{
    if (isTransferring()) {
        m_todoPending = true;
        return;
    }
    if (model1->rowCount() == 0 || model1->columnCount() == 0) {
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("请先导入表格"));
        return;
    }
    if (model1->columnCount() < 3) {
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("本功能至少需要左侧表格有3列数据"));
        return;
    }
    titleList = cleanTitles(model1->headList());
    model1->setHeadList(titleList);
    auto *dialog = new PivotTableDialog(model1->headList(), this);
    connect(dialog, &PivotTableDialog::signalOnDialogAccept, this, &PivotTable::slotOnDialogAccept);
    dialog->exec();
    dialog->deleteLater();
}

void PivotTable::writeCell(int row, int column, const QVariant &value, const QFont &font, bool centre)
{
    model2->setData(row, column, value, Qt::EditRole);
    model2->setData(row, column, font, Qt::FontRole);
    if (centre)
        model2->setData(row, column, centred, Qt::TextAlignmentRole);
}

void PivotTable::slotOnDialogAccept(PivotTableInfo info)
{
    qDebug().noquote() << QString(73, QLatin1Char('=')) << info.rowTitles << info.colTitles << info.valueTitles
                       << StatInfo::typeName(info.stat);
    tableView2->show();
    dropLabel2->hide();
    tableView2->clearSpans();
    model2->clear();
    rowTitleCount = info.rowTitles.size();
    colTitleCount = info.colTitles.size();
    valueTitleCount = info.valueTitles.size();

    const auto columnsOf = [this](const QStringList &titles) {
        QVector<int> columns;
        for (const QString &title : titles)
            columns.append(titleList.indexOf(title));
        return columns;
    };
    const QVector<int> rowCols = columnsOf(info.rowTitles);
    const QVector<int> colCols = columnsOf(info.colTitles);
    const QVector<int> valueCols = columnsOf(info.valueTitles);

    buildHeader(info, rowCols, colCols);
    collectRows(rowCols, colCols, valueCols);
    fillBody(info);
    if (info.rowTotal)
        addRowTotals(info);
    if (info.colTotal)
        addColumnTotal(info);
}

void PivotTable::buildHeader(const PivotTableInfo &info, const QVector<int> &, const QVector<int> &colCols)
{
    QList<QStringList> keys;
    QSet<QString> seen;
    for (int row = 0; row < model1->rowCount(); ++row) {
        QStringList key;
        for (const int column : colCols)
            key.append(variantToText(model1->data(row, column, Qt::DisplayRole)));
        const QString text = keyText(key);
        if (seen.contains(text))
            continue;
        seen.insert(text);
        insertColumnKey(keys, key);
    }
    columnKeys.clear();
    columnKeyIndex.clear();
    for (const QStringList &key : qAsConst(keys)) {
        columnKeyIndex.insert(keyText(key), columnKeyIndex.size());
        for (const QString &value : info.valueTitles)
            columnKeys.append(key + QStringList{value});
    }
    headRowCount = colTitleCount + 1;
    resultColumnCount = rowTitleCount + columnKeys.size();

    model2->setColumnCount(resultColumnCount);
    QStringList letters;
    for (int column = 1; column <= resultColumnCount; ++column)
        letters.append(columnToLetters(column));
    model2->setHeadList(letters);
    model2->setRowCount(headRowCount);
    for (int row = 0; row < headRowCount; ++row) {
        tableView2->setRowHeight(row, 30);
        for (int column = 0; column < rowTitleCount; ++column)
            writeCell(row, column, info.rowTitles.at(column), boldFont, true);
    }
    if (headRowCount >= 2) {
        for (int column = 0; column < rowTitleCount; ++column)
            tableView2->setSpan(0, column, headRowCount, 1);
    }
    for (int k = 0; k < columnKeys.size(); ++k) {
        for (int row = 0; row < headRowCount; ++row)
            writeCell(row, rowTitleCount + k, columnKeys.at(k).value(row), boldFont, true);
    }
    // Equal neighbours of a header row but the last share one cell.
    for (int row = 0; row + 1 < headRowCount; ++row) {
        int start = 0;
        while (start < columnKeys.size()) {
            int stop = start + 1;
            while (stop < columnKeys.size() && columnKeys.at(stop).at(row) == columnKeys.at(start).at(row))
                ++stop;
            if (stop - start >= 2)
                tableView2->setSpan(row, rowTitleCount + start, 1, stop - start);
            start = stop;
        }
    }
}

void PivotTable::collectRows(const QVector<int> &rowCols, const QVector<int> &colCols,
                             const QVector<int> &valueCols)
{
    rowRecords.clear();
    rowRecords.reserve(model1->rowCount());
    QStringList colKey;
    for (int row = 0; row < model1->rowCount(); ++row) {
        PivotRow record;
        for (const int column : rowCols)
            record.rowKey.append(model1->data(row, column, Qt::DisplayRole).toString());
        colKey.clear();
        for (const int column : colCols)
            colKey.append(variantToText(model1->data(row, column, Qt::DisplayRole)));
        record.colKeyIndex = columnKeyIndex.value(keyText(colKey), -1);
        record.values.reserve(valueCols.size());
        for (const int column : valueCols)
            record.values.append(model1->data(row, column, Qt::DisplayRole));
        rowRecords.append(record);
    }
}

void PivotTable::fillBody(const PivotTableInfo &info)
{
    // Equal row keys make one result row, in the order of first appearance; each cell gathers the values of all
    // rows of its key that fall into it.
    QHash<QString, int> resultRowOf;
    QList<QStringList> rowKeys;
    QVector<QVector<QList<QVariant>>> cells;
    for (const PivotRow &record : qAsConst(rowRecords)) {
        const QString rowText = keyText(record.rowKey);
        auto found = resultRowOf.find(rowText);
        if (found == resultRowOf.end()) {
            found = resultRowOf.insert(rowText, rowKeys.size());
            rowKeys.append(record.rowKey);
            cells.append(QVector<QList<QVariant>>(columnKeys.size()));
        }
        QVector<QList<QVariant>> &rowCells = cells[found.value()];
        // The cells of a column key are its value titles' columns, side by side.
        if (record.colKeyIndex < 0)
            continue;
        for (int v = 0; v < record.values.size(); ++v)
            rowCells[record.colKeyIndex * valueTitleCount + v].append(record.values.at(v));
    }

    m_bodyFirstRow = headRowCount;
    model2->setRowCount(headRowCount + rowKeys.size());
    for (int r = 0; r < rowKeys.size(); ++r) {
        const int row = headRowCount + r;
        tableView2->setRowHeight(row, 30);
        for (int column = 0; column < rowTitleCount; ++column)
            writeCell(row, column, rowKeys.at(r).value(column), normalFont);
        for (int k = 0; k < columnKeys.size(); ++k) {
            if (!cells.at(r).at(k).isEmpty())
                writeCell(row, rowTitleCount + k, StatInfo::calculate(cells.at(r).at(k), info.stat), normalFont);
        }
    }
}

void PivotTable::addRowTotals(const PivotTableInfo &info)
{
    const int bodyColumns = resultColumnCount;
    const int firstTotal = bodyColumns;
    resultColumnCount += valueTitleCount;
    model2->setColumnCount(resultColumnCount);
    for (int column = firstTotal; column < resultColumnCount; ++column)
        model2->setHeadText(column, QString());
    for (int v = 0; v < valueTitleCount; ++v)
        writeCell(headRowCount - 1, firstTotal + v, info.valueTitles.at(v), boldFont, true);
    if (headRowCount >= 2) {
        writeCell(0, firstTotal, StatInfo::typeName(info.stat), boldFont, true);
        if (headRowCount > 2 || valueTitleCount > 1)
            tableView2->setSpan(0, firstTotal, headRowCount - 1, valueTitleCount);
    }
    const int bodyEnd = model2->rowCount();
    for (int row = m_bodyFirstRow; row < bodyEnd; ++row) {
        for (int v = 0; v < valueTitleCount; ++v) {
            QList<QVariant> values;
            for (int column = rowTitleCount; column < bodyColumns; ++column) {
                if (model2->data(headRowCount - 1, column, Qt::DisplayRole).toString() == info.valueTitles.at(v))
                    values.append(model2->data(row, column, Qt::DisplayRole));
            }
            writeCell(row, firstTotal + v, StatInfo::calculate(values, StatType::Sum), normalFont);
        }
    }
}

void PivotTable::addColumnTotal(const PivotTableInfo &info)
{
    const int bodyEnd = model2->rowCount();
    model2->setRowCount(bodyEnd + 1);
    writeCell(bodyEnd, 0, StatInfo::typeName(info.stat), normalFont, true);
    if (rowTitleCount > 1)
        tableView2->setSpan(bodyEnd, 0, 1, rowTitleCount);
    for (int column = rowTitleCount; column < resultColumnCount; ++column) {
        QList<QVariant> values;
        for (int row = m_bodyFirstRow; row < bodyEnd; ++row)
            values.append(model2->data(row, column, Qt::DisplayRole));
        writeCell(bodyEnd, column, StatInfo::calculate(values, StatType::Sum), normalFont);
    }
}
