#include "GridStore.h"
#include "gridstore_rows.h"

#include <cstring>

namespace {

constexpr int CentredAlignment = Qt::AlignCenter;    // 0x84, for both headers

// A check state from any value: the enumerator of the same number, unchecked for anything else.
int toCheckState(const QVariant &value)
{
    // Read as a number unless the value holds the enumerator itself: a number out of the enumerator's range
    // must never be loaded as a Qt::CheckState.
    const int state = value.userType() == qMetaTypeId<Qt::CheckState>() ? int(value.value<Qt::CheckState>())
                                                                         : value.toInt();
    return (state == Qt::PartiallyChecked || state == Qt::Checked) ? state : Qt::Unchecked;
}

// The role list of a one-role announcement, built once per role: a cell write then allocates nothing for it.
const QVector<int> &roleList(int role)
{
    static const QVector<int> lists[] = {{Qt::DisplayRole}, {Qt::EditRole},       {Qt::FontRole},
                                         {Qt::TextAlignmentRole}, {Qt::BackgroundRole}, {Qt::ForegroundRole},
                                         {Qt::CheckStateRole}, {GridStore::NumberFormatRole},
                                         {GridStore::ErrorValueRole}, {GridStore::HiddenLinesRole}};
    for (const QVector<int> &list : lists) {
        if (list.constFirst() == role)
            return list;
    }
    static const QVector<int> none;
    return none;
}

} // namespace

GridStore::GridStore(QObject *parent)
    : QAbstractTableModel(parent)
{
}

GridStore::~GridStore()
{
    deleteGridRows(rows, 0, rows.size());
    rows.clear();
    header.clear();
}

void GridStore::setCheckable(bool checkable)
{
    this->checkable = checkable;
}

bool GridStore::isCheckable() const
{
    return checkable;
}

// The table has no children: a valid parent has no rows, no columns and no child indexes, so that
// views and proxies never take a cell for the root of another table.
QModelIndex GridStore::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || !cellExists(row, column))
        return QModelIndex();
    return createIndex(row, column, quintptr(0));
}

int GridStore::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

int GridStore::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : header.size();
}

QVariant GridStore::data(int row, int column, int role) const
{
    const GridCell *cell = item(row, column);
    if (!cell)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cell->value;
    case Qt::FontRole:
        return cell->font();
    case Qt::TextAlignmentRole:
        return uint(cell->alignment());
    case Qt::BackgroundRole:
        return cell->background();
    case Qt::ForegroundRole:
        return cell->foreground();
    case Qt::CheckStateRole:
        return cell->checkable ? QVariant(int(cell->checkState)) : QVariant();
    case NumberFormatRole:
        return cell->numberFormat().isEmpty() ? QVariant() : QVariant(cell->numberFormat());
    case ErrorValueRole:
        return cell->error;
    case HiddenLinesRole:
        return int(cell->hiddenLines);
    default:
        return QVariant();
    }
}

QVariant GridStore::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    return data(index.row(), index.column(), role);
}

bool GridStore::setData(int row, int column, const QVariant &value, int role)
{
    GridCell *cell = item(row, column);
    if (!cell)
        return false;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Another value is no error value any more.
        if (cell->error && value != cell->value)
            cell->error = false;
        cell->value = value;
        break;
    case Qt::FontRole:
        cell->setFont(qvariant_cast<QFont>(value));
        break;
    case Qt::TextAlignmentRole:
        cell->setAlignment(Qt::Alignment(value.toInt()));
        break;
    case Qt::BackgroundRole: {
        // An invalid colour (what a workbook cell without a fill reads as) is no fill, not a black one.
        QBrush brush = qvariant_cast<QBrush>(value);
        if (brush.style() == Qt::SolidPattern && !brush.color().isValid())
            brush = QBrush();
        cell->setBackground(brush);
        break;
    }
    case Qt::ForegroundRole:
        cell->setForeground(qvariant_cast<QBrush>(value));
        break;
    case Qt::CheckStateRole:
        cell->checkState = quint8(toCheckState(value));
        break;
    case NumberFormatRole:
        cell->setNumberFormat(value.toString());
        break;
    case ErrorValueRole:
        cell->error = value.toBool();
        break;
    case HiddenLinesRole:
        cell->hiddenLines = quint8(value.toInt() & (GridCell::HiddenRow | GridCell::HiddenColumn));
        break;
    default:
        return false;
    }
    announce(row, column, role);
    return true;
}

bool GridStore::copyData(int fromRow, int fromColumn, int row, int column, int role)
{
    const GridCell *from = item(fromRow, fromColumn);
    GridCell *cell = item(row, column);
    if (!from || !cell)
        return false;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (cell->error && from->value != cell->value)
            cell->error = false;
        cell->value = from->value;
        break;
    case Qt::FontRole:
        cell->setFont(from->font());
        break;
    case Qt::TextAlignmentRole:
        cell->setAlignment(from->alignment());
        break;
    case Qt::BackgroundRole:
        cell->setBackground(from->background());
        break;
    case Qt::ForegroundRole:
        cell->setForeground(from->foreground());
        break;
    case Qt::CheckStateRole:
        // An uncheckable cell shows no state, which reads as unchecked.
        cell->checkState = from->checkable ? from->checkState : quint8(Qt::Unchecked);
        break;
    case NumberFormatRole:
        cell->setNumberFormat(from->numberFormat());
        break;
    case ErrorValueRole:
        cell->error = from->error;
        break;
    case HiddenLinesRole:
        cell->hiddenLines = from->hiddenLines;
        break;
    default:
        return false;
    }
    announce(row, column, role);
    return true;
}

void GridStore::announce(int row, int column, int role)
{
    if (batches > 0) {
        gather(row, column, role);
        return;
    }
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, roleList(role));
}

GridStore::ChangeBatch::ChangeBatch(QAbstractItemModel *model)
    : m_model(qobject_cast<GridStore *>(model))
{
    if (m_model)
        ++m_model->batches;
}

GridStore::ChangeBatch::~ChangeBatch()
{
    if (m_model && --m_model->batches == 0)
        m_model->announceGathered();
}

void GridStore::gather(int row, int column, int role)
{
    if (gatheredBottom < 0) {
        gatheredTop = gatheredBottom = row;
        gatheredLeft = gatheredRight = column;
    } else {
        gatheredTop = qMin(gatheredTop, row);
        gatheredBottom = qMax(gatheredBottom, row);
        gatheredLeft = qMin(gatheredLeft, column);
        gatheredRight = qMax(gatheredRight, column);
    }
    if (!gatheredRoles.contains(role))
        gatheredRoles.append(role);
}

void GridStore::announceGathered()
{
    if (gatheredBottom < 0)
        return;
    const QModelIndex topLeft = index(gatheredTop, gatheredLeft);
    const QModelIndex bottomRight = index(gatheredBottom, gatheredRight);
    const QVector<int> roles = gatheredRoles;
    gatheredBottom = gatheredRight = -1;
    gatheredRoles.clear();
    emit dataChanged(topLeft, bottomRight, roles);
}

bool GridStore::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    return setData(index.row(), index.column(), value, role);
}

QVariant GridStore::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return section + 1;
        if (role == Qt::TextAlignmentRole)
            return CentredAlignment;
        return QVariant();
    }
    if (orientation != Qt::Horizontal || section < 0 || section >= header.size())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return header.at(section);
    if (role == Qt::TextAlignmentRole)
        return CentredAlignment;
    return QVariant();
}

bool GridStore::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    return setHeadText(section, value.toString());
}

QStringList GridStore::headList() const
{
    return header;
}

QString GridStore::headText(int column) const
{
    return header.value(column);
}

bool GridStore::setHeadText(int column, const QString &text)
{
    if (column < 0 || column >= header.size())
        return false;
    header[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
    return true;
}

bool GridStore::setHeadList(const QStringList &list)
{
    const int count = list.size();
    if (count == 0)
        return false;
    if (count < header.size()) {
        // Only the leading texts change; the table keeps its width.
        for (int i = 0; i < count; ++i)
            setHeaderData(i, Qt::Horizontal, list.at(i), Qt::EditRole);
    } else {
        if (count > header.size())
            setColumnCount(count);
        header = list;
    }
    emit headerDataChanged(Qt::Horizontal, 0, count - 1);
    return true;
}

GridCell *GridStore::item(int row, int column) const
{
    return cellExists(row, column) ? rows.at(row).at(column) : nullptr;
}

void GridStore::prefetchRow(int row) const
{
    if (row < 0 || row >= rows.size())
        return;
    prefetchGridRow(rows, row);
}

void GridStore::prefetchTexts(int row) const
{
    if (row < 0 || row >= rows.size())
        return;
    static_assert(sizeof(QString) == sizeof(void *), "a text is one pointer to its block");
    for (const GridCell *cell : rows.at(row)) {
        if (cell->value.userType() != QMetaType::QString)
            continue;
        // The block's address, taken without reading the block.
        const void *block = nullptr;
        std::memcpy(&block, cell->value.constData(), sizeof block);
        __builtin_prefetch(block);
    }
}

Qt::ItemFlags GridStore::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const GridCell *cell = item(index.row(), index.column());
    if (!cell)
        return Qt::NoItemFlags;
    // Never editable: views show the table read-only and toggle check boxes through setData.
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (cell->checkable)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

void GridStore::clear()
{
    announceGathered();
    beginResetModel();
    header.clear();
    deleteGridRows(rows, 0, rows.size());
    rows.clear();
    endResetModel();
}

void GridStore::swapContents(GridStore &other)
{
    if (&other == this)
        return;
    announceGathered();
    other.announceGathered();
    beginResetModel();
    other.beginResetModel();
    rows.swap(other.rows);
    header.swap(other.header);
    other.endResetModel();
    endResetModel();
}

GridStore::Row GridStore::newRow(CellMaker &maker) const
{
    // No spare room: a table holds many rows and few changes of shape; a column operation makes each row's
    // list anew at its new size.
    Row row(header.size());
    for (int i = 0; i < header.size(); ++i)
        row[i] = maker.make(checkable);
    return row;
}

void GridStore::deleteRow(const Row &row)
{
    qDeleteAll(row);
}

bool GridStore::cellExists(int row, int column) const
{
    return row >= 0 && row < rows.size() && column >= 0 && column < rows.at(row).size();
}

// The compiler takes a function doing nothing but prefetches for one without effect and drops every call to it;
// noipa keeps the calls.
__attribute__((noipa)) void prefetchGridList(const QVector<GridRowCells> &rows, int row)
{
    // A row list is one pointer to the block holding its count and cells; the block's address is taken from
    // it without reading the block (asking the list for its cells would wait for the block).
    static_assert(sizeof(GridRowCells) == sizeof(void *), "a row list is one pointer");
    if (row >= rows.size())
        return;
    const void *block = nullptr;
    std::memcpy(&block, &rows.at(row), sizeof block);
    __builtin_prefetch(block);
}

__attribute__((noipa)) void prefetchGridRow(const QVector<GridRowCells> &rows, int row)
{
    constexpr int ListAhead = 8;
    prefetchGridList(rows, row + ListAhead);
    for (const GridCell *cell : rows.at(row)) {
        // A cell may span two cache lines.
        __builtin_prefetch(cell);
        __builtin_prefetch(reinterpret_cast<const char *>(cell) + sizeof(GridCell) - 1);
    }
}

void deleteGridRows(const QVector<GridRowCells> &rows, int first, int count)
{
    constexpr int Ahead = 8;
    const int end = first + count;
    for (int r = first; r < end; ++r) {
        if (r + Ahead < end)
            prefetchGridRow(rows, r + Ahead);
        qDeleteAll(rows.at(r));
    }
}
