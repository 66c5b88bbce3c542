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

#include <cmath>

namespace {

constexpr int centred = Qt::AlignHCenter | Qt::AlignVCenter;
const QChar keySeparator(0x1F);

bool isNumberKind(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

bool isDateKind(int type)
{
    return type == QMetaType::QDate || type == QMetaType::QDateTime || type == QMetaType::QTime;
}

// The text a key component is found by: numbers and texts apart, so that 123 and "00123" (or "123") never meet.
QString hashText(const QVariant &value)
{
    if (isNumberKind(value.userType()))
        return QLatin1Char('n') + QString::number(value.toDouble(), 'g', 17);
    return QLatin1Char('t') + variantToText(value);
}

// The value a row key shows: a date as the sheet shows it, anything else as it is (a year stays a number).
QVariant shownKey(const QVariant &value)
{
    return isDateKind(value.userType()) ? QVariant(variantToText(value)) : value;
}

// The column keys as a tree whose levels are the column titles: each node's children in the order of first
// appearance, found through a hash. Walking it depth first gives the header's order.
class KeyTree
{
public:
    KeyTree() { m_nodes.append(Node()); }

    // The leaf of the key, made when new.
    int leafOf(const QVariantList &key, int from, int count)
    {
        m_used = true;
        int node = 0;
        for (int i = 0; i < count; ++i) {
            const QVariant &component = key.at(from + i);
            const QString text = hashText(component);
            const int found = m_nodes[node].index.value(text, -1);
            if (found >= 0) {
                node = found;
                continue;
            }
            const int made = m_nodes.size();
            m_nodes[node].index.insert(text, made);
            m_nodes[node].children.append(made);
            Node child;
            child.label = variantToText(component);
            child.parent = node;
            m_nodes.append(child);
            node = made;
        }
        return node;
    }

    // The keys in header order, and each leaf's position among them.
    QList<QStringList> keys(QHash<int, int> &positionOfLeaf) const
    {
        QList<QStringList> keys;
        if (m_nodes.size() == 1 && !m_used)
            return keys;
        QStringList path;
        walk(0, path, keys, positionOfLeaf);
        return keys;
    }

private:
    struct Node
    {
        QString label;
        int parent = -1;
        QHash<QString, int> index;
        QVector<int> children;
    };

    void walk(int node, QStringList &path, QList<QStringList> &keys, QHash<int, int> &positionOfLeaf) const
    {
        const Node &here = m_nodes.at(node);
        // Without column titles every row falls under the one empty key at the root.
        if (here.children.isEmpty()) {
            positionOfLeaf.insert(node, keys.size());
            keys.append(path);
            return;
        }
        for (const int child : here.children) {
            path.append(m_nodes.at(child).label);
            walk(child, path, keys, positionOfLeaf);
            path.removeLast();
        }
    }

    QVector<Node> m_nodes;
    bool m_used = false;
};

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


PivotSource PivotTable::sourceOf(const PivotTableInfo &info) const
{
    QVector<int> columns;
    for (const QStringList *titles : {&info.rowTitles, &info.colTitles, &info.valueTitles}) {
        for (const QString &title : *titles)
            columns.append(titleList.indexOf(title));
    }
    PivotSource source;
    source.rowTitles = info.rowTitles.size();
    source.colTitles = info.colTitles.size();
    source.valueTitles = info.valueTitles.size();
    const int rows = model1->rowCount();
    source.rows.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        model1->prefetchRow(row + 8);
        QVariantList values;
        values.reserve(columns.size());
        for (const int column : qAsConst(columns))
            values.append(column < 0 ? QVariant() : model1->data(row, column, Qt::EditRole));
        source.rows.append(values);
    }
    return source;
}

PivotResult PivotTable::build(const PivotSource &source, StatType stat, const std::function<bool(int)> &proceed)
{
    PivotResult result;
    const int valueTitles = source.valueTitles;
    const int firstColTitle = source.rowTitles;
    const int firstValue = source.rowTitles + source.colTitles;
    const int rows = source.rows.size();

    // One pass over the rows: the leaf of each row's column key, and its row key's place.
    KeyTree tree;
    QVector<int> leafOfRow(rows);
    QVector<int> resultRowOf(rows);
    QHash<QString, int> rowKeyIndex;
    for (int row = 0; row < rows; ++row) {
        if (proceed && (row & 0x3FFF) == 0 && !proceed(row / 2))
            return result;
        const QVariantList &values = source.rows.at(row);
        leafOfRow[row] = tree.leafOf(values, firstColTitle, source.colTitles);
        QString rowText;
        for (int i = 0; i < source.rowTitles; ++i) {
            rowText += hashText(values.at(i));
            rowText += keySeparator;
        }
        auto found = rowKeyIndex.find(rowText);
        if (found == rowKeyIndex.end()) {
            found = rowKeyIndex.insert(rowText, result.rowKeys.size());
            QVariantList key;
            for (int i = 0; i < source.rowTitles; ++i)
                key.append(shownKey(values.at(i)));
            result.rowKeys.append(key);
        }
        resultRowOf[row] = found.value();
    }
    QHash<int, int> positionOfLeaf;
    result.columnKeys = tree.keys(positionOfLeaf);

    // Each cell gathers the values of the rows of its keys; one statistic per cell.
    const int width = result.columnKeys.size() * valueTitles;
    QVector<QVector<QList<QVariant>>> gathered(result.rowKeys.size());
    for (int row = 0; row < rows; ++row) {
        if (proceed && (row & 0x3FFF) == 0 && !proceed((rows + row) / 2))
            return result;
        QVector<QList<QVariant>> &rowCells = gathered[resultRowOf.at(row)];
        if (rowCells.isEmpty())
            rowCells.resize(width);
        const int key = positionOfLeaf.value(leafOfRow.at(row));
        const QVariantList &values = source.rows.at(row);
        for (int v = 0; v < valueTitles; ++v)
            rowCells[key * valueTitles + v].append(values.at(firstValue + v));
    }
    result.cells.resize(result.rowKeys.size());
    for (int r = 0; r < gathered.size(); ++r) {
        QVector<QVariant> &cells = result.cells[r];
        cells.resize(width);
        const QVector<QList<QVariant>> &rowCells = gathered.at(r);
        for (int k = 0; k < rowCells.size(); ++k) {
            if (!rowCells.at(k).isEmpty())
                cells[k] = StatInfo::calculate(rowCells.at(k), stat);
        }
        gathered[r].clear();
    }
    result.complete = true;
    return result;
}

void PivotTable::slotOnDialogAccept(PivotTableInfo info)
{
    qDebug().noquote() << QString(73, QLatin1Char('=')) << info.rowTitles << info.colTitles << info.valueTitles
                       << StatInfo::typeName(info.stat);
    showPivot(info, build(sourceOf(info), info.stat));
}

void PivotTable::showPivot(const PivotTableInfo &info, const PivotResult &result)
{
    tableView2->show();
    dropLabel2->hide();
    tableView2->clearSpans();
    model2->clear();
    rowTitleCount = info.rowTitles.size();
    colTitleCount = info.colTitles.size();
    valueTitleCount = info.valueTitles.size();
    buildHeader(info, result);
    fillBody(info, result);
    if (info.rowTotal)
        addRowTotals(info);
    if (info.colTotal)
        addColumnTotal(info);
}

void PivotTable::buildHeader(const PivotTableInfo &info, const PivotResult &result)
{
    columnKeys.clear();
    for (const QStringList &key : result.columnKeys) {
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
    const GridStore::ChangeBatch batch(model2);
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

void PivotTable::writeCell(int row, int column, const QVariant &value, const QFont &font, bool centre)
{
    if (value.userType() == QMetaType::Double && !std::isfinite(value.toDouble())) {
        // A statistic past the largest number shows the error a suite shows, never a number no reader takes.
        model2->setData(row, column, QStringLiteral("#NUM!"), Qt::EditRole);
        model2->setData(row, column, true, GridStore::ErrorValueRole);
    } else {
        model2->setData(row, column, value, Qt::EditRole);
    }
    model2->setData(row, column, font, Qt::FontRole);
    if (centre)
        model2->setData(row, column, centred, Qt::TextAlignmentRole);
}

void PivotTable::fillBody(const PivotTableInfo &, const PivotResult &result)
{
    m_bodyFirstRow = headRowCount;
    model2->setRowCount(headRowCount + result.rowKeys.size());
    const GridStore::ChangeBatch batch(model2);
    for (int r = 0; r < result.rowKeys.size(); ++r) {
        const int row = headRowCount + r;
        tableView2->setRowHeight(row, 30);
        for (int column = 0; column < rowTitleCount; ++column)
            writeCell(row, column, result.rowKeys.at(r).value(column), normalFont);
        const QVector<QVariant> &cells = result.cells.at(r);
        for (int k = 0; k < cells.size(); ++k) {
            if (cells.at(k).isValid())
                writeCell(row, rowTitleCount + k, cells.at(k), normalFont);
        }
    }
}

void PivotTable::addRowTotals(const PivotTableInfo &info)
{
    const int bodyColumns = resultColumnCount;
    const int firstTotal = bodyColumns;
    resultColumnCount += valueTitleCount;
    model2->setColumnCount(resultColumnCount);
    const GridStore::ChangeBatch batch(model2);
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
            // The columns of value title v are every valueTitleCount-th right of the row titles.
            QList<QVariant> values;
            for (int column = rowTitleCount + v; column < bodyColumns; column += valueTitleCount)
                values.append(model2->data(row, column, Qt::EditRole));
            writeCell(row, firstTotal + v, StatInfo::calculate(values, StatType::Sum), normalFont);
        }
    }
}

void PivotTable::addColumnTotal(const PivotTableInfo &info)
{
    const int bodyEnd = model2->rowCount();
    model2->setRowCount(bodyEnd + 1);
    const GridStore::ChangeBatch batch(model2);
    writeCell(bodyEnd, 0, StatInfo::typeName(info.stat), normalFont, true);
    if (rowTitleCount > 1)
        tableView2->setSpan(bodyEnd, 0, 1, rowTitleCount);
    for (int column = rowTitleCount; column < resultColumnCount; ++column) {
        QList<QVariant> values;
        for (int row = m_bodyFirstRow; row < bodyEnd; ++row)
            values.append(model2->data(row, column, Qt::EditRole));
        writeCell(bodyEnd, column, StatInfo::calculate(values, StatType::Sum), normalFont);
    }
}
