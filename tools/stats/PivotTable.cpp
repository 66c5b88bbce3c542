#include "tools/stats/PivotTable.h"

#include "Base/Prompt.h"
#include "Base/ExcelBaseView.h"
#include "tools/stats/PivotTableDialog.h"
#include "workers/TaskGuard.h"
#include "workers/TextFunctions.h"

#include <GridStore.h>

#include <QDebug>
#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <QSet>
#include <QTableView>
#include <QTimer>

#include <atomic>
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

// The share of the progress bar each stage of a run takes (of 1000): reading the left table, building, laying out.
constexpr int readShare = 300;
constexpr int buildShare = 400;
constexpr int layShare = 300;

} // namespace

// One pivot on its way from the dialog to the right table. The worker fills `table` and the layout fields; the GUI
// thread reads them once the worker is done. `cancelled` and `permille` are shared while it runs.
struct PivotRun
{
    PivotTableInfo info;
    QFont boldFont;
    QFont normalFont;
    std::atomic<bool> cancelled{false};
    std::atomic<int> permille{0};
    std::unique_ptr<GridStore> table;
    QVector<QRect> spans; // x column, y row, width columns, height rows
    int tallRows = 0;     // the rows 0 .. tallRows - 1 are shown 30 pixels high
    QList<QStringList> columnKeys;
    int headRowCount = 0;
    int resultColumnCount = 0;
    bool complete = false;
};

namespace {

// Lays a built pivot out in the run's table: the header rows, a row per row key, the total columns and row. What the
// view has to show (spans, row heights) is gathered for the GUI thread.
class PivotLayout
{
public:
    explicit PivotLayout(PivotRun &run) : m_run(run), m_info(run.info), m_table(run.table.get()) {}

    // False when the run was cancelled meanwhile.
    bool lay(const PivotResult &result)
    {
        m_rowTitles = m_info.rowTitles.size();
        m_valueTitles = m_info.valueTitles.size();
        buildHeader(result);
        if (!fillBody(result))
            return false;
        if (m_info.rowTotal)
            addRowTotals();
        if (m_info.colTotal)
            addColumnTotal();
        m_run.resultColumnCount = m_columns;
        m_run.permille = 1000;
        return !m_run.cancelled;
    }

private:
    void span(int row, int column, int rows, int columns) { m_run.spans.append(QRect(column, row, columns, rows)); }

    void buildHeader(const PivotResult &result)
    {
        QList<QStringList> &columnKeys = m_run.columnKeys;
        for (const QStringList &key : result.columnKeys) {
            for (const QString &value : m_info.valueTitles)
                columnKeys.append(key + QStringList{value});
        }
        const int headRows = m_info.colTitles.size() + 1;
        m_run.headRowCount = headRows;
        m_columns = m_rowTitles + columnKeys.size();

        m_table->setColumnCount(m_columns);
        QStringList letters;
        for (int column = 1; column <= m_columns; ++column)
            letters.append(columnToLetters(column));
        m_table->setHeadList(letters);
        m_table->setRowCount(headRows);
        for (int row = 0; row < headRows; ++row) {
            for (int column = 0; column < m_rowTitles; ++column)
                writeCell(row, column, m_info.rowTitles.at(column), m_run.boldFont, true);
        }
        if (headRows >= 2) {
            for (int column = 0; column < m_rowTitles; ++column)
                span(0, column, headRows, 1);
        }
        for (int k = 0; k < columnKeys.size(); ++k) {
            for (int row = 0; row < headRows; ++row)
                writeCell(row, m_rowTitles + k, columnKeys.at(k).value(row), m_run.boldFont, true);
        }
        // Equal neighbours of a header row but the last share one cell.
        for (int row = 0; row + 1 < headRows; ++row) {
            int start = 0;
            while (start < columnKeys.size()) {
                int stop = start + 1;
                while (stop < columnKeys.size() && columnKeys.at(stop).at(row) == columnKeys.at(start).at(row))
                    ++stop;
                if (stop - start >= 2)
                    span(row, m_rowTitles + start, 1, stop - start);
                start = stop;
            }
        }
    }

    bool fillBody(const PivotResult &result)
    {
        const int headRows = m_run.headRowCount;
        const int bodyRows = result.rowKeys.size();
        m_table->setRowCount(headRows + bodyRows);
        m_run.tallRows = headRows + bodyRows;
        for (int r = 0; r < bodyRows; ++r) {
            if (m_run.cancelled)
                return false;
            if ((r & 0xFF) == 0)
                m_run.permille = readShare + buildShare + int(qint64(r) * layShare / bodyRows);
            const int row = headRows + r;
            for (int column = 0; column < m_rowTitles; ++column)
                writeCell(row, column, result.rowKeys.at(r).value(column), m_run.normalFont);
            const QVector<QVariant> &cells = result.cells.at(r);
            for (int k = 0; k < cells.size(); ++k) {
                if (cells.at(k).isValid())
                    writeCell(row, m_rowTitles + k, cells.at(k), m_run.normalFont);
            }
        }
        return true;
    }

    void addRowTotals()
    {
        const int headRows = m_run.headRowCount;
        const int bodyColumns = m_columns;
        const int firstTotal = bodyColumns;
        m_columns += m_valueTitles;
        m_table->setColumnCount(m_columns);
        for (int column = firstTotal; column < m_columns; ++column)
            m_table->setHeadText(column, QString());
        for (int v = 0; v < m_valueTitles; ++v)
            writeCell(headRows - 1, firstTotal + v, m_info.valueTitles.at(v), m_run.boldFont, true);
        if (headRows >= 2) {
            writeCell(0, firstTotal, StatInfo::typeName(m_info.stat), m_run.boldFont, true);
            if (headRows > 2 || m_valueTitles > 1)
                span(0, firstTotal, headRows - 1, m_valueTitles);
        }
        const int bodyEnd = m_table->rowCount();
        for (int row = headRows; row < bodyEnd; ++row) {
            for (int v = 0; v < m_valueTitles; ++v) {
                // The columns of value title v are every m_valueTitles-th right of the row titles.
                QList<QVariant> values;
                for (int column = m_rowTitles + v; column < bodyColumns; column += m_valueTitles)
                    values.append(m_table->data(row, column, Qt::EditRole));
                writeCell(row, firstTotal + v, StatInfo::calculate(values, StatType::Sum), m_run.normalFont);
            }
        }
    }

    void addColumnTotal()
    {
        const int headRows = m_run.headRowCount;
        const int bodyEnd = m_table->rowCount();
        m_table->setRowCount(bodyEnd + 1);
        writeCell(bodyEnd, 0, StatInfo::typeName(m_info.stat), m_run.normalFont, true);
        if (m_rowTitles > 1)
            span(bodyEnd, 0, 1, m_rowTitles);
        for (int column = m_rowTitles; column < m_columns; ++column) {
            QList<QVariant> values;
            for (int row = headRows; row < bodyEnd; ++row)
                values.append(m_table->data(row, column, Qt::EditRole));
            writeCell(bodyEnd, column, StatInfo::calculate(values, StatType::Sum), m_run.normalFont);
        }
    }

    void writeCell(int row, int column, const QVariant &value, const QFont &font, bool centre = false)
    {
        if (value.userType() == QMetaType::Double && !std::isfinite(value.toDouble())) {
            // A statistic past the largest number shows the error a suite shows, never a number no reader takes.
            m_table->setData(row, column, QStringLiteral("#NUM!"), Qt::EditRole);
            m_table->setData(row, column, true, GridStore::ErrorValueRole);
        } else {
            m_table->setData(row, column, value, Qt::EditRole);
        }
        m_table->setData(row, column, font, Qt::FontRole);
        if (centre)
            m_table->setData(row, column, centred, Qt::TextAlignmentRole);
    }

    PivotRun &m_run;
    const PivotTableInfo &m_info;
    GridStore *m_table;
    int m_rowTitles = 0;
    int m_valueTitles = 0;
    int m_columns = 0;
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

    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(100);
    connect(m_progressTimer, &QTimer::timeout, this, [this] {
        if (m_run)
            progressBar->setValue(m_run->permille / 10);
    });
    m_resting = {pushButtonImport_1, pushButtonImport_2, pushButtonExport_1, pushButtonExport_2, pushButtonClear,
                 tableView1, tableView2};
    ExcelBaseTwo::getAboutList();
}

PivotTable::~PivotTable()
{
    // A running build reads the left table: it stops before the tables go.
    if (m_run) {
        m_run->cancelled = true;
        workerThread->quit();
        workerThread->wait();
    }
}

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
    if (isRunning()) {
        m_run->cancelled = true;
        return;
    }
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

    // The cells some row falls in gather that row's values (a table of many keys is mostly empty: only those cells
    // hold a list); one statistic per cell.
    const int width = result.columnKeys.size() * valueTitles;
    QHash<qint64, int> listOf;
    QVector<qint64> cellOfList;
    QVector<QList<QVariant>> gathered;
    for (int row = 0; row < rows; ++row) {
        if (proceed && (row & 0x3FFF) == 0 && !proceed((rows + row) / 2))
            return result;
        const int key = positionOfLeaf.value(leafOfRow.at(row));
        const qint64 first = qint64(resultRowOf.at(row)) * width + qint64(key) * valueTitles;
        const QVariantList &values = source.rows.at(row);
        for (int v = 0; v < valueTitles; ++v) {
            auto found = listOf.find(first + v);
            if (found == listOf.end()) {
                found = listOf.insert(first + v, gathered.size());
                cellOfList.append(first + v);
                gathered.append(QList<QVariant>());
            }
            gathered[found.value()].append(values.at(firstValue + v));
        }
    }
    listOf.clear();
    result.cells.resize(result.rowKeys.size());
    for (QVector<QVariant> &cells : result.cells)
        cells.resize(width);
    for (int i = 0; i < gathered.size(); ++i) {
        const qint64 cell = cellOfList.at(i);
        result.cells[int(cell / width)][int(cell % width)] = StatInfo::calculate(gathered.at(i), stat);
        gathered[i].clear();
    }
    result.complete = true;
    return result;
}

void PivotTable::slotOnDialogAccept(PivotTableInfo info)
{
    if (isRunning() || isTransferring())
        return;
    qDebug().noquote() << QString(73, QLatin1Char('=')) << info.rowTitles << info.colTitles << info.valueTitles
                       << StatInfo::typeName(info.stat);
    auto run = std::make_shared<PivotRun>();
    run->info = info;
    run->boldFont = boldFont;
    run->normalFont = normalFont;
    run->table.reset(new GridStore);
    run->table->setCheckable(model2->isCheckable());
    m_run = run;
    for (QWidget *widget : qAsConst(m_resting))
        widget->setEnabled(false);
    pushButtonTodo->setText(QStringLiteral("取消"));
    labelMessage->clear();
    progressBar->setValue(0);
    progressBar->show();
    m_progressTimer->start();
    // The left table rests meanwhile: the worker reads it and nothing on this thread changes it.
    QMetaObject::invokeMethod(
        worker,
        [this, run] {
            runGuarded(worker, [&] { work(*run); });
            QMetaObject::invokeMethod(this, [this] { finishRun(); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

std::function<void()> PivotTable::stepSeam;

PivotSource PivotTable::sourceOf(const PivotTableInfo &info, PivotRun &run) const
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
        if (stepSeam)
            stepSeam();
        if (run.cancelled) {
            source.rows.clear();
            return source;
        }
        if ((row & 0xFF) == 0)
            run.permille = int(qint64(row) * readShare / qMax(rows, 1));
        model1->prefetchRow(row + 8);
        QVariantList values;
        values.reserve(columns.size());
        for (const int column : qAsConst(columns))
            values.append(column < 0 ? QVariant() : model1->data(row, column, Qt::EditRole));
        source.rows.append(values);
    }
    return source;
}

void PivotTable::work(PivotRun &run) const
{
    const PivotSource source = sourceOf(run.info, run);
    if (run.cancelled)
        return;
    const int rows = qMax(source.rows.size(), 1);
    const PivotResult result = build(source, run.info.stat, [&run, rows](int done) {
        run.permille = readShare + int(qint64(done) * buildShare / rows);
        return !run.cancelled;
    });
    if (!result.complete || run.cancelled)
        return;
    PivotLayout layout(run);
    run.complete = layout.lay(result);
}

void PivotTable::finishRun()
{
    if (!m_run)
        return;
    const std::shared_ptr<PivotRun> run = m_run;
    m_run.reset();
    m_progressTimer->stop();
    progressBar->hide();
    pushButtonTodo->setText(QStringLiteral("转换"));
    for (QWidget *widget : qAsConst(m_resting))
        widget->setEnabled(true);
    if (run->cancelled || !run->complete)
        return;

    rowTitleCount = run->info.rowTitles.size();
    colTitleCount = run->info.colTitles.size();
    valueTitleCount = run->info.valueTitles.size();
    columnKeys = run->columnKeys;
    headRowCount = run->headRowCount;
    resultColumnCount = run->resultColumnCount;
    tableView2->clearSpans();
    model2->swapContents(*run->table);
    for (const QRect &span : qAsConst(run->spans))
        tableView2->setSpan(span.y(), span.x(), span.height(), span.width());
    for (int row = 0; row < run->tallRows; ++row)
        tableView2->setRowHeight(row, 30);
    dropLabel2->hide();
    tableView2->show();
    // The former table goes on the worker thread, which has nothing else to do now.
    GridStore *former = run->table.release();
    QMetaObject::invokeMethod(worker, [former] { delete former; }, Qt::QueuedConnection);
}

void PivotTable::dropEvent(QDropEvent *event)
{
    if (isRunning())
        return;
    ExcelBaseTwo::dropEvent(event);
}
