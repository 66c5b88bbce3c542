#pragma once

#include "gridstore_global.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <new>

class CellMaker;

// How a cell looks: its colours, font, number format and alignment. Looks are kept once each: equal looks are one
// object, which every cell of that look names by its number, so a table of a million cells in a few looks holds a
// few looks. A kept look is never changed nor freed (a table has few looks, and cells of any table may name any of
// them).
struct GRIDSTORE_EXPORT GridLook
{
    QBrush background; // Qt::NoBrush: no fill (a white fill is a white brush)
    QBrush foreground{Qt::black, Qt::SolidPattern};
    QFont font{QStringLiteral("Arial")};
    QString numberFormat; // the number format code the cell had in its workbook; empty for none (General)
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;

    bool operator==(const GridLook &other) const;
    bool operator!=(const GridLook &other) const { return !(*this == other); }

    // The kept look equal to `look`, from any thread.
    static const GridLook *keep(const GridLook &look);
    // The look of a new cell: no fill, solid black text, font "Arial", left and vertically centred.
    static const GridLook *plain();
    // The kept look of that number (GridCell holds the number, four bytes where a pointer takes eight).
    static const GridLook *kept(quint32 number);
};

// One cell of a GridStore. Callers reach it through GridStore::item and may read or write it directly; such writes
// are not announced to views.
struct GRIDSTORE_EXPORT GridCell
{
    // A new cell: no value, the plain look, no check box, unchecked.
    GridCell();
    explicit GridCell(bool checkable);

    // Cells made with new come from blocks of many cells: a table of a million cells costs a few hundred
    // allocations, and a row's cells lie side by side. Any thread may make and delete cells.
    static void *operator new(std::size_t size);
    static void operator delete(void *cell) noexcept;

    // The cell's kept look, never null.
    const GridLook *look() const { return GridLook::kept(lookNumber); }
    // Gives the cell `kept`, which must be a kept look (from GridLook::keep or GridLook::plain, or another cell's).
    void setLook(const GridLook *kept);

    const QBrush &background() const { return look()->background; }
    const QBrush &foreground() const { return look()->foreground; }
    const QFont &font() const { return look()->font; }
    const QString &numberFormat() const { return look()->numberFormat; }
    Qt::Alignment alignment() const { return look()->alignment; }
    // Each gives the cell the kept look that differs from its own in that one property.
    void setBackground(const QBrush &brush);
    void setForeground(const QBrush &brush);
    void setFont(const QFont &font);
    void setNumberFormat(const QString &code);
    void setAlignment(Qt::Alignment alignment);

    QVariant value;

private:
    quint32 lookNumber;       // the number of the cell's kept look

public:
    bool checkable = false;
    bool error = false;       // the value is an error value of its workbook (#N/A, #DIV/0!...), shown as its text
    quint8 hiddenLines = 0;   // HiddenRow and HiddenColumn: the cell's row or column was hidden in its workbook
    quint8 checkState = Qt::Unchecked;                      // a Qt::CheckState: 0, 1 or 2

    enum HiddenLine : quint8 { HiddenRow = 1, HiddenColumn = 2 };
};

// The cells of one row of a GridStore, in order: one block holding their count and the pointers to them, exactly as
// large as they take (a table holds a list per row; a QVector's header would take 24 bytes of each where the count
// takes 8). A list made with a size holds null cells until they are set. Copies copy the pointers, not the cells.
class GridRowCells
{
public:
    GridRowCells() = default;
    explicit GridRowCells(int size)
    {
        if (size > 0) {
            d = static_cast<qint64 *>(std::malloc(sizeof(qint64) + sizeof(GridCell *) * std::size_t(size)));
            if (!d)
                throw std::bad_alloc();
            *d = size;
            std::fill(begin(), end(), nullptr);
        }
    }
    GridRowCells(const GridRowCells &other) : GridRowCells(other.size())
    {
        std::copy(other.begin(), other.end(), begin());
    }
    GridRowCells(GridRowCells &&other) noexcept : d(other.d) { other.d = nullptr; }
    GridRowCells &operator=(const GridRowCells &other)
    {
        GridRowCells copy(other);
        swap(copy);
        return *this;
    }
    GridRowCells &operator=(GridRowCells &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~GridRowCells() { std::free(d); }

    int size() const { return d ? int(*d) : 0; }
    bool isEmpty() const { return !d; }
    GridCell *at(int i) const { return begin()[i]; }
    GridCell *&operator[](int i) { return begin()[i]; }
    GridCell *const *begin() const { return reinterpret_cast<GridCell *const *>(d + 1); }
    GridCell *const *end() const { return begin() + size(); }
    GridCell **begin() { return reinterpret_cast<GridCell **>(d + 1); }
    GridCell **end() { return begin() + size(); }
    void swap(GridRowCells &other) noexcept { std::swap(d, other.d); }

    // Another list of `size` cells: the first ones kept, the new ones null.
    void resize(int size)
    {
        GridRowCells resized(size);
        std::copy(begin(), begin() + qMin(size, this->size()), resized.begin());
        swap(resized);
    }
    // `count` null cells put in at `at`.
    void insertNulls(int at, int count)
    {
        GridRowCells wider(size() + count);
        std::copy(begin(), begin() + at, wider.begin());
        std::copy(begin() + at, end(), wider.begin() + at + count);
        swap(wider);
    }
    // The cells at..at + count - 1 taken out of the list (not deleted).
    void remove(int at, int count)
    {
        GridRowCells narrower(size() - count);
        std::copy(begin(), begin() + at, narrower.begin());
        std::copy(begin() + at + count, end(), narrower.begin() + at);
        swap(narrower);
    }
    // The cell at `from` put at `to`, those between shifting by one, as QVector::move does.
    void move(int from, int to)
    {
        if (from < to)
            std::rotate(begin() + from, begin() + from + 1, begin() + to + 1);
        else if (to < from)
            std::rotate(begin() + to, begin() + from, begin() + from + 1);
    }

private:
    qint64 *d = nullptr; // the count, then the pointers; null for none
};
Q_DECLARE_TYPEINFO(GridRowCells, Q_MOVABLE_TYPE);

// The table model of the shown tables: rows of cells under one row of horizontal header texts.
// Cell properties go by role: 0 and 2 the value, 6 the font, 7 the alignment, 8 the background,
// 9 the text brush, 10 the check state, NumberFormatRole the number format code, ErrorValueRole whether the value is
// an error value, HiddenLinesRole the cell's GridCell::HiddenLine bits. Writing another value into a cell makes it
// a plain value again. Views show it read-only; every change of shape is announced through the standard model
// notifications.
class GRIDSTORE_EXPORT GridStore : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The role of a cell's number format code (a text; empty for General).
    static constexpr int NumberFormatRole = Qt::UserRole + 1;
    // The role of a cell's error mark (a bool: the value's text is the error's).
    static constexpr int ErrorValueRole = Qt::UserRole + 2;
    // The role of the hidden lines a cell was in (an int of GridCell::HiddenLine bits).
    static constexpr int HiddenLinesRole = Qt::UserRole + 3;

    explicit GridStore(QObject *parent = nullptr);
    ~GridStore() override;

    // While a batch is open on a model, its setData calls change their cells at once but gather the
    // announcements: when the last open batch closes, one dataChanged covers the rectangle of every cell
    // written, with every role written. A view then repaints once instead of looking up each cell's place.
    // A change of shape, a sort or a reset first announces what was gathered. Opened on a model that is not
    // a GridStore (or on none), a batch does nothing.
    class GRIDSTORE_EXPORT ChangeBatch
    {
    public:
        explicit ChangeBatch(QAbstractItemModel *model);
        ~ChangeBatch();
        ChangeBatch(const ChangeBatch &) = delete;
        ChangeBatch &operator=(const ChangeBatch &) = delete;

    private:
        QPointer<GridStore> m_model;
    };

    // Cells created after this call take the setting; existing cells keep their own.
    void setCheckable(bool checkable);
    bool isCheckable() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;

    QVariant data(int row, int column, int role = Qt::DisplayRole) const;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(int row, int column, const QVariant &value, int role = Qt::EditRole);
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Gives cell (row, column) what cell (fromRow, fromColumn) holds under that role, with the result and the
    // announcement of setData(row, column, data(fromRow, fromColumn, role), role), but without the value
    // passing through a QVariant (a font in a QVariant takes an allocation of its own).
    bool copyData(int fromRow, int fromColumn, int row, int column, int role);

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;

    QStringList headList() const;
    QString headText(int column) const;
    bool setHeadText(int column, const QString &text);
    bool setHeadList(const QStringList &list);

    // The cell itself, owned by the model, or null when there is no such cell.
    GridCell *item(int row, int column) const;
    // Asks the processor to bring the cells of `row` into its cache, and the cell list of the row eight further on.
    // A loop reading many rows in turn calls it for the row eight ahead of the one it reads: rows lie anywhere in
    // memory once sorted, and a loop that waits for each row's memory in turn spends its time waiting. Any row
    // number may be passed; one outside the table is ignored.
    void prefetchRow(int row) const;
    // Asks the processor to bring the characters of the texts that the cells of `row` hold into its cache. A loop
    // that reads the texts of many rows calls it for a row whose cells it asked for with prefetchRow a few rows
    // before (the cells are read to find the texts). Any row number may be passed; one outside the table is ignored.
    void prefetchTexts(int row) const;

    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Empties header and rows in one model reset; the checkable setting stays.
    void clear();
    // Trades header and rows with `other`, each model in one reset; the checkable settings stay. A table filled on
    // another thread in a model nobody shows becomes the shown one at once.
    void swapContents(GridStore &other);

    // Shape of the table. Rows cannot exist without columns.
    void setRowCount(int count);
    // As setRowCount, but rows added hold no cells until makeRows makes them: item() gives none for them and
    // data() nothing. For a loader that fills a large table nobody reads meanwhile, so that the rows take their
    // memory only once the source they are read from has given its own back. Every row must be made before the
    // table is used otherwise.
    void setRowCountUnmade(int count);
    // Makes the cells of those rows first .. first + count - 1 that have none, as setRowCount makes them.
    void makeRows(int first, int count);
    void setColumnCount(int count);
    // Gives each text of rows first .. first + count - 1 that holds spare room and shares its block with no other
    // value a block of its exact size (a reader sizes a text for the longest text its bytes could make). For a
    // loader, once it has filled those rows. The values stay equal, texts included.
    void squeezeTexts(int first, int count);
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool insertColumns(int column, int count, const QModelIndex &parent = QModelIndex()) override;
    // Inserts one column at `column` as insertColumns(column, 1) does, and lets `fill` set up each new cell (with
    // its row) before the insertion is announced: a whole new column written in one pass, without an announcement
    // of its cells. `fill` may read the model's cells (row `row` holds the new cell already) but not change the model.
    bool insertColumnWith(int column, const std::function<void(int row, GridCell &cell)> &fill);
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeColumns(int column, int count, const QModelIndex &parent = QModelIndex()) override;
    // The block first..last (inclusive, not a count) trades places with the rows at destination.
    bool moveRows(const QModelIndex &sourceParent, int first, int last,
                  const QModelIndex &destinationParent, int destination) override;
    bool moveColumns(const QModelIndex &sourceParent, int first, int last,
                     const QModelIndex &destinationParent, int destination) override;
    // Makes each row r into qMax(1, counts.at(r)) rows in one reset: the row itself (its cells, untouched) followed by
    // copies of its cells, each copy's cells handed to `fill(cells, source, copy)` (with r, and 1, 2...) as it is
    // made. For a table nobody shows, filled on another thread: its rows move rather than being copied, so that
    // the result takes the room of the copies alone. `goOn(r)` is asked every few rows; when it answers false the
    // table is left as it was and false comes back.
    bool repeatRows(const QVector<int> &counts, const std::function<bool(int row)> &goOn,
                    const std::function<void(const QVector<GridCell *> &cells, int source, int copy)> &fill);
    void appendRow(const QList<QVariant> &values);
    void swapRowItems(int a, int b);

    // Whole rows move; cells keep all their properties. Rows with equal keys keep their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    void sortByColumns(const QList<int> &columns, Qt::SortOrder order = Qt::AscendingOrder);
    // sortByColumns in two steps, the long one on any thread: sortedOrder gives the rows' present positions in the
    // sorted order without changing the table (nothing may change it meanwhile), and arrangeRows then puts the rows
    // in that order at once. `goOn(done, total)` is asked every few thousand steps; once it answers false the sort
    // stops and an empty order comes back.
    QVector<int> sortedOrder(const QList<int> &columns, Qt::SortOrder order,
                             const std::function<bool(qint64 done, qint64 total)> &goOn = {}) const;
    // Puts the rows in `order`, a permutation of them such as sortedOrder gives (anything else is ignored).
    void arrangeRows(const QVector<int> &order);

    // The comparison the sorts use. Each decides by the type of the left value and takes the right
    // value as that type; numbers closer than 0.00001 are equal, texts compare case-sensitively.
    static bool variantEqual(const QVariant &left, const QVariant &right);
    static bool variantLessThan(const QVariant &left, const QVariant &right);
    static bool variantGreaterThan(const QVariant &left, const QVariant &right);

private:
    using Row = GridRowCells;

    Row newRow(CellMaker &maker) const;
    static void deleteRow(const Row &row);
    bool cellExists(int row, int column) const;
    void exchangeRows(int a, int b);
    void exchangeColumns(int a, int b);
    void announce(int row, int column, int role);
    void gather(int row, int column, int role);
    void announceGathered();

    QVector<Row> rows;
    QStringList header;
    bool checkable = false;
    // The open batches and the cells written under them (an empty rectangle when none).
    int batches = 0;
    int gatheredTop = 0;
    int gatheredLeft = 0;
    int gatheredBottom = -1;
    int gatheredRight = -1;
    QVector<int> gatheredRoles;
};
