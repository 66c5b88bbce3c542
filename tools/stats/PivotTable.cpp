#include "tools/stats/PivotTable.h"

#include "Base/TablePage.h"
#include "dialogs/Prompt.h"
#include "Base/ExcelBaseView.h"
#include "tools/stats/PivotTableDialog.h"
#include "workers/KeyNumbers.h"
#include "workers/TaskGuard.h"
#include "workers/TextFunctions.h"

#include <GridStore.h>
#include <SheetDoc.h>

#include <QDebug>
#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <QSet>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr int centred = Qt::AlignHCenter | Qt::AlignVCenter;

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

// What a key component is found by: numbers and texts apart, so that 123 and "00123" (or "123") never meet. A
// number is its double's bits (every NaN one), anything else the text the sheet shows for it.
struct ComponentKey
{
    bool number = false;
    quint64 bits = 0;
    QString text;

    bool operator==(const ComponentKey &other) const
    {
        return number == other.number && (number ? bits == other.bits : text == other.text);
    }
};

ComponentKey componentKey(const QVariant &value)
{
    ComponentKey key;
    const int type = value.userType();
    if (isNumberKind(type)) {
        key.number = true;
        const double number = value.toDouble();
        const double kept = std::isnan(number) ? std::numeric_limits<double>::quiet_NaN() : number;
        memcpy(&key.bits, &kept, sizeof key.bits);
    } else {
        key.text = type == QMetaType::QString ? value.toString() : variantToText(value);
    }
    return key;
}

// The keys as a tree whose levels are the key's components: each node's children in the order of first
// appearance, a child found through the numbers of its parent and of its component. Node 0 is the root. Walking
// it depth first gives the header's order of the column keys.
class KeyTree
{
public:
    KeyTree() { m_nodes.push_back(Node()); }

    // The leaf of the `count` components from `from` of the row's values, made when new; `number` gives a
    // component's number.
    template <typename NumberOf>
    int leafOf(const PivotSource &source, int row, int from, int count, const NumberOf &number)
    {
        m_used = true;
        int node = 0;
        for (int i = 0; i < count; ++i) {
            const int component = number(source.at(row, from + i));
            const quint64 edge = quint64(quint32(node)) << 32 | quint32(component);
            const int child = 1 + m_edges.number(edge, spreadHash(edge));
            if (child == int(m_nodes.size())) {
                Node made;
                made.firstValue = row * source.width() + from + i;
                m_nodes.push_back(made);
                Node &parent = m_nodes[size_t(node)];
                if (parent.lastChild > 0)
                    m_nodes[size_t(parent.lastChild)].nextSibling = child;
                else
                    parent.firstChild = child;
                parent.lastChild = child;
            }
            node = child;
        }
        return node;
    }

    int nodeCount() const { return int(m_nodes.size()); }

    // The keys in header order, a component's label given by `label` from the place in the source's values where
    // it came first, and each leaf's position among them (-1 for a node that is no leaf).
    template <typename LabelOf>
    QList<QStringList> keys(std::vector<int> &positionOfLeaf, const LabelOf &label) const
    {
        QList<QStringList> keys;
        positionOfLeaf.assign(m_nodes.size(), -1);
        if (m_nodes.size() == 1 && !m_used)
            return keys;
        QStringList path;
        walk(0, path, keys, positionOfLeaf, label);
        return keys;
    }

private:
    struct Node
    {
        int firstValue = -1; // where the node's component came first, in the source's values
        int firstChild = 0; // 0: none (the root is nobody's child)
        int lastChild = 0;
        int nextSibling = 0;
    };

    template <typename LabelOf>
    void walk(int node, QStringList &path, QList<QStringList> &keys, std::vector<int> &positionOfLeaf,
              const LabelOf &label) const
    {
        const Node &here = m_nodes[size_t(node)];
        // Without column titles every row falls under the one empty key at the root.
        if (here.firstChild == 0) {
            positionOfLeaf[size_t(node)] = keys.size();
            keys.append(path);
            return;
        }
        for (int child = here.firstChild; child != 0; child = m_nodes[size_t(child)].nextSibling) {
            path.append(label(m_nodes[size_t(child)].firstValue));
            walk(child, path, keys, positionOfLeaf, label);
            path.removeLast();
        }
    }

    KeyNumbers<quint64> m_edges;
    std::vector<Node> m_nodes;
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
            for (int column = 0; column < m_rowTitles; ++column) {
                const QVariant &key = result.rowKeys.at(r).value(column);
                writeCell(row, column, key, m_run.normalFont);
                if (GridCell *cell = m_table->item(row, column)) {
                    const QString format = result.rowKeyFormats.at(r).value(column);
                    cell->setNumberFormat(format.isEmpty() ? SheetDoc::numberFormatFor(key) : format);
                }
            }
            for (const QPair<int, QVariant> &cell : result.cells.at(r))
                writeCell(row, m_rowTitles + cell.first, cell.second, m_run.normalFont);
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
                    appendFilled(values, row, column);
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
                appendFilled(values, row, column);
            writeCell(bodyEnd, column, StatInfo::calculate(values, StatType::Sum), m_run.normalFont);
        }
    }

    // The cells a total takes: those that hold a value (an empty cell adds nothing to a sum).
    void appendFilled(QList<QVariant> &values, int row, int column) const
    {
        const GridCell *cell = m_table->item(row, column);
        if (cell && cell->value.isValid())
            values.append(cell->value);
    }

    // The table is nobody's yet: its cells are written in place, each taking one of the few looks of the layout.
    void writeCell(int row, int column, const QVariant &value, const QFont &font, bool centre = false)
    {
        GridCell *cell = m_table->item(row, column);
        if (!cell)
            return;
        if (value.userType() == QMetaType::Double && !std::isfinite(value.toDouble())) {
            // A statistic past the largest number shows the error a suite shows, never a number no reader takes.
            cell->value = QStringLiteral("#NUM!");
            cell->error = true;
        } else {
            cell->value = value;
            cell->error = false;
        }
        // A number stands to the right, as the sheet shows it and the export writes it; a text to the left.
        const int kind = cell->value.userType();
        const bool number = !cell->error
            && (kind == QMetaType::Double || kind == QMetaType::Int || kind == QMetaType::LongLong);
        const Place place = centre ? Centred : number ? Right : Left;
        cell->setLook(lookOf(font, place));
    }

    enum Place { Left, Centred, Right };

    const GridLook *lookOf(const QFont &font, Place place)
    {
        const GridLook *&kept = &font == &m_run.boldFont ? m_boldLooks[place] : m_normalLooks[place];
        if (!kept) {
            GridLook look;
            look.font = font;
            if (place == Centred)
                look.alignment = Qt::Alignment(centred);
            else if (place == Right)
                look.alignment = Qt::AlignRight | Qt::AlignVCenter;
            kept = GridLook::keep(look);
        }
        return kept;
    }

    PivotRun &m_run;
    const PivotTableInfo &m_info;
    GridStore *m_table;
    int m_rowTitles = 0;
    int m_valueTitles = 0;
    int m_columns = 0;
    const GridLook *m_boldLooks[3] = {nullptr, nullptr, nullptr};
    const GridLook *m_normalLooks[3] = {nullptr, nullptr, nullptr};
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
    const int rows = source.rows;

    // One pass over the rows: each component numbered once, the leaf of each row's column key, and its row key's
    // place (the leaves of the row keys' tree in the order of first appearance).
    KeyNumbers<ComponentKey> components;
    const auto number = [&components](const QVariant &value) {
        const ComponentKey key = componentKey(value);
        return components.number(key, key.number ? spreadHash(key.bits) : qHash(key.text) ^ 0x5bd1e995u);
    };
    KeyTree columnTree;
    KeyTree rowTree;
    std::vector<int> placeOfRowLeaf;
    QVector<int> leafOfRow(rows);
    QVector<int> resultRowOf(rows);
    for (int row = 0; row < rows; ++row) {
        if (proceed && (row & 0x3FFF) == 0 && !proceed(row / 2))
            return result;
        leafOfRow[row] = columnTree.leafOf(source, row, firstColTitle, source.colTitles, number);
        const int leaf = rowTree.leafOf(source, row, 0, source.rowTitles, number);
        if (size_t(leaf) >= placeOfRowLeaf.size())
            placeOfRowLeaf.resize(size_t(rowTree.nodeCount()), -1);
        int &place = placeOfRowLeaf[size_t(leaf)];
        if (place < 0) {
            place = result.rowKeys.size();
            // A row key keeps its kind and its number format: a date stays a date, shown as the sheet showed it.
            QVariantList key;
            QStringList formats;
            for (int i = 0; i < source.rowTitles; ++i) {
                key.append(source.at(row, i));
                formats.append(source.formatAt(row * source.width() + i));
            }
            result.rowKeys.append(key);
            result.rowKeyFormats.append(formats);
        }
        resultRowOf[row] = place;
    }
    std::vector<int> positionOfLeaf;
    result.columnKeys = columnTree.keys(positionOfLeaf, [&source](int at) {
        return SheetDoc::shownText(source.values.at(at), source.formatAt(at));
    });

    // The cells some row falls in, numbered in the order of first appearance, and the rows of each cell in table
    // order: a table of many keys is mostly empty, and only those cells are gathered. One statistic per cell and
    // value title.
    KeyNumbers<quint64> filled;
    QVector<int> cellOfRow(rows);
    std::vector<int> cellRowCount;
    for (int row = 0; row < rows; ++row) {
        if (proceed && (row & 0x3FFF) == 0 && !proceed((rows + row) / 2))
            return result;
        const quint64 cell = quint64(quint32(resultRowOf.at(row))) << 32
            | quint32(positionOfLeaf[size_t(leafOfRow.at(row))]);
        const int found = filled.number(cell, spreadHash(cell));
        if (found == int(cellRowCount.size()))
            cellRowCount.push_back(0);
        ++cellRowCount[size_t(found)];
        cellOfRow[row] = found;
    }
    std::vector<int> firstOfCell(cellRowCount.size() + 1, 0);
    for (size_t i = 0; i < cellRowCount.size(); ++i)
        firstOfCell[i + 1] = firstOfCell[i] + cellRowCount[i];
    std::vector<int> rowsByCell(static_cast<size_t>(rows));
    {
        std::vector<int> next(firstOfCell.begin(), firstOfCell.end() - 1);
        for (int row = 0; row < rows; ++row)
            rowsByCell[size_t(next[size_t(cellOfRow.at(row))]++)] = row;
    }
    result.cells.resize(result.rowKeys.size());
    QList<QVariant> gathered;
    for (int i = 0; i < filled.count(); ++i) {
        const quint64 cell = filled.key(i);
        const int resultRow = int(cell >> 32);
        const int position = int(quint32(cell));
        for (int v = 0; v < valueTitles; ++v) {
            gathered.clear();
            for (int k = firstOfCell[size_t(i)]; k < firstOfCell[size_t(i) + 1]; ++k)
                gathered.append(source.at(rowsByCell[size_t(k)], firstValue + v));
            const QVariant statistic = StatInfo::calculate(gathered, stat);
            if (statistic.isValid())
                result.cells[resultRow].append({position * valueTitles + v, statistic});
        }
    }
    for (QVector<QPair<int, QVariant>> &cells : result.cells) {
        std::sort(cells.begin(), cells.end(),
                  [](const QPair<int, QVariant> &a, const QPair<int, QVariant> &b) { return a.first < b.first; });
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
    source.values.reserve(rows * columns.size());
    source.formats.reserve(rows * columns.size());
    const int keyColumns = source.rowTitles + source.colTitles;
    for (int row = 0; row < rows; ++row) {
        if (stepSeam)
            stepSeam();
        if (run.cancelled) {
            source.values.clear();
            source.formats.clear();
            return source;
        }
        if ((row & 0xFF) == 0)
            run.permille = int(qint64(row) * readShare / qMax(rows, 1));
        model1->prefetchRow(row + 8);
        for (int k = 0; k < columns.size(); ++k) {
            const int column = columns.at(k);
            const GridCell *cell = column < 0 ? nullptr : model1->item(row, column);
            source.values.append(cell ? cell->value : QVariant());
            source.formats.append(cell && k < keyColumns ? cell->numberFormat() : QString());
        }
    }
    source.rows = rows;
    return source;
}

void PivotTable::work(PivotRun &run) const
{
    const PivotSource source = sourceOf(run.info, run);
    if (run.cancelled)
        return;
    const int rows = qMax(source.rows, 1);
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
    // The status tells how the build ended: the table shown before stays after a cancel.
    if (run->cancelled || !run->complete) {
        labelMessage->setText(QStringLiteral("任务已取消"));
        return;
    }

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
    labelMessage->setText(QStringLiteral("转换完成，共%1行%2列").arg(model2->rowCount()).arg(model2->columnCount()));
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
