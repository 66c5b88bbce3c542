#pragma once
#include "xlsxabstractsheet.h"
#include "xlsxcell.h"
#include "xlsxcellformula.h"
#include "xlsxcellrange.h"
#include "xlsxpackage_p.h"
#include "xlsxxml_p.h"
#include <QHash>
#include <QVector>
#include <array>
#include <atomic>
#include <iterator>
#include <memory>
#include <new>
#include <mutex>
#include <vector>

namespace Xlsx {

inline int characterCode(char c) { return static_cast<unsigned char>(c); }
inline int characterCode(QChar c) { return c.unicode(); }

// "B7" -> row 7, column 2 without allocating: letters of either case, then a row number from 1, inside the sheet;
// false otherwise. `Char` is char (bytes of the part) or QChar (a stream reader's text).
template <typename Char>
bool parseCellReference(const Char *text, int size, int *row, int *column)
{
    int i = 0, c = 0, r = 0;
    for (; i < size; ++i) {
        const int u = characterCode(text[i]);
        if (u >= 'A' && u <= 'Z')
            c = c * 26 + (u - 'A' + 1);
        else if (u >= 'a' && u <= 'z')
            c = c * 26 + (u - 'a' + 1);
        else
            break;
        if (c > MaxColumns)
            return false;
    }
    if (i == 0 || i == size)
        return false;
    for (; i < size; ++i) {
        const int u = characterCode(text[i]);
        if (u < '0' || u > '9')
            return false;
        r = r * 10 + (u - '0');
        if (r > MaxRows)
            return false;
    }
    if (r < 1)
        return false;
    *row = r;
    *column = c;
    return true;
}

class WorkbookData;

// A top-level element of a part: kept as written (bytes), or a slot the writer fills from the model (no bytes).
struct XmlItem {
    QString name;
    QByteArray raw;
};

// What every sheet has: its entry in the workbook and its part.
class SheetData
{
public:
    virtual ~SheetData() = default;
    QString name;
    AbstractSheet::SheetType type = AbstractSheet::ST_WorkSheet;
    AbstractSheet::SheetState state = AbstractSheet::SS_Visible;
    AttributeList extraAttributes; // of the <sheet> entry, beyond name, sheetId, state and r:id
    int sheetId = 0;
    QString relId; // in the workbook's relationships
    QString partName; // "xl/worksheets/sheet1.xml"
    QString contentType;
    Relationships rels;
    QByteArray rawPart; // sheets we do not model (chart sheets, dialog sheets) are kept whole
    WorkbookData *workbook = nullptr;
};

enum class CellKind : quint8 { Blank, Number, SharedString, Boolean, Error, Text };

// One stored cell: 24 bytes. Texts live in the shared strings (SharedString) or in the sheet's pool (Error, the
// text result of a formula).
struct CellRecord {
    double number = 0;
    quint32 index = 0;
    quint32 style = 0;
    quint16 column = 0;
    CellKind kind = CellKind::Blank;
    quint8 flags = 0;
    enum : quint8 { HasFormula = 1, HasExtra = 2 };
};

// Memory of a few MB or more comes in whole huge pages where the system gives them on request (filling it then
// takes a few first touches of memory instead of one per 4 KB page); less comes from the heap. Throws
// std::bad_alloc when there is none.
void *allocateLarge(size_t bytes);
void freeLarge(void *memory, size_t bytes);
size_t largeSize(size_t bytes); // what allocateLarge() takes for `bytes`, all of it usable

template <typename T> struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <typename U> LargeAllocator(const LargeAllocator<U> &) {}
    T *allocate(size_t n) { return static_cast<T *>(allocateLarge(n * sizeof(T))); }
    void deallocate(T *memory, size_t n) { freeLarge(memory, n * sizeof(T)); }
    friend bool operator==(const LargeAllocator &, const LargeAllocator &) { return true; }
    friend bool operator!=(const LargeAllocator &, const LargeAllocator &) { return false; }
};

struct CellBlock;
class CellArena;

// The cells of a row, ordered by column, with the interface of a vector. A row read from a file holds a run of a
// block that rows read one after another share (see CellArena), so reading a sheet allocates per block, not per
// row; once a row outgrows its run (a cell added later), its cells move to memory of its own. A copy always has
// its own memory.
class RowCells
{
public:
    using value_type = CellRecord;
    using iterator = CellRecord *;
    using const_iterator = const CellRecord *;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    RowCells() = default;
    RowCells(const RowCells &other);
    RowCells(RowCells &&other) noexcept { swap(other); }
    RowCells &operator=(const RowCells &other);
    RowCells &operator=(RowCells &&other) noexcept
    {
        RowCells gone(std::move(*this));
        swap(other);
        return *this;
    }
    ~RowCells() { release(); }

    iterator begin() { return m_data; }
    iterator end() { return m_data + m_size; }
    const_iterator begin() const { return m_data; }
    const_iterator end() const { return m_data + m_size; }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    CellRecord &front() { return m_data[0]; }
    CellRecord &back() { return m_data[m_size - 1]; }
    const CellRecord &front() const { return m_data[0]; }
    const CellRecord &back() const { return m_data[m_size - 1]; }
    CellRecord &operator[](size_t i) { return m_data[i]; }
    const CellRecord &operator[](size_t i) const { return m_data[i]; }

    void reserve(size_t n)
    {
        if (n > m_capacity)
            moveTo(n);
    }
    void push_back(const CellRecord &cell)
    {
        if (m_size == m_capacity)
            moveTo(qMax<size_t>(4, size_t(m_capacity) * 2));
        new (m_data + m_size) CellRecord(cell);
        ++m_size;
    }
    CellRecord &emplace_back()
    {
        push_back(CellRecord());
        return back();
    }
    iterator insert(const_iterator at, const CellRecord &cell);
    iterator erase(const_iterator first, const_iterator last);
    iterator erase(const_iterator at) { return erase(at, at + 1); }
    void clear() { m_size = 0; }
    void swap(RowCells &other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_block, other.m_block);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

private:
    friend class CellArena;
    void moveTo(size_t capacity); // into memory of its own with room for `capacity` cells
    void release();
    CellRecord *m_data = nullptr;
    CellBlock *m_block = nullptr; // the block `m_data` lies in; null when the memory is the row's own
    quint32 m_size = 0;
    quint32 m_capacity = 0;
};

// Hands out runs of shared blocks to the rows a reader fills one after another. Blocks grow from a few KB (a
// small sheet stays small) to many MB; a block lives while a row holds a run of it. A copy of a sheet starts with
// an arena of its own.
class CellArena
{
public:
    CellArena() = default;
    CellArena(const CellArena &) {}
    CellArena &operator=(const CellArena &) { return *this; }
    ~CellArena() { reset(); }
    // Lends `cells` (a row without cells or room) the rest of the current block, at least `wanted` cells; giveBack()
    // takes back what the row did not use. Until then the arena lends no other row anything of this block.
    void lend(RowCells &cells, size_t wanted);
    void giveBack(RowCells &cells);
    void reset(); // drops the arena's hold on its block (rows keep theirs)

private:
    CellBlock *m_block = nullptr;
    size_t m_used = 0; // cells of the block handed out
    size_t m_lentFrom = 0; // where the run lent last starts; m_used is the block's end while it is out
    size_t m_nextCells = 0; // the size of the next block
};

struct RowRecord {
    int row = 0;
    double height = -1; // -1: none of its own
    quint32 style = 0;
    quint32 extra = 0; // index into WorksheetData::attributePool, 0 for none
    quint8 outline = 0;
    quint8 flags = 0;
    enum : quint8 { CustomHeight = 1, Hidden = 2, CustomFormat = 4, Collapsed = 8 };
    RowCells cells;
};

struct ColumnSpan {
    int first = 0;
    int last = 0;
    double width = -1;
    quint32 style = 0;
    quint8 outline = 0;
    quint8 flags = 0;
    enum : quint8 { Hidden = 1, CustomWidth = 2, BestFit = 4, Collapsed = 8, HasStyle = 16 };
    AttributeList extra;
};

// A cell counts for the data extent when it holds a value or a formula.
inline bool holdsValue(const CellRecord &c)
{
    return c.kind != CellKind::Blank || (c.flags & CellRecord::HasFormula);
}

// The blocks of a sheet whose cells changed since its workbook was read (see xlsxchanges.h): few and coarse, or
// the whole sheet once there would be too many.
struct ChangedBlocks {
    QVector<CellRange> blocks;
    bool whole = false;
    void add(const CellRange &block);
};

class WorksheetData;

// How far a sheet's cells reach, kept between questions: dimension() and the data extent are asked for every cell
// by some readers. Writes widen what is known; anything that may narrow it or move cells makes it unknown, and it
// is found again from the rows' first and last cells (never from the positions between them). Filling it is safe
// from several reading threads at once.
class ExtentCache
{
public:
    struct Extents {
        int firstRow = 0; // 0: no cells (rows a RowWriter streamed are not counted here)
        int firstColumn = 0;
        int lastRow = 0;
        int lastColumn = 0;
        int valueRow = 0; // the last row and column holding a value or a formula; 0 when none
        int valueColumn = 0;
    };
    ExtentCache() = default;
    ExtentCache(const ExtentCache &other) { *this = other; }
    ExtentCache &operator=(const ExtentCache &other);
    // A cell at (row, column) exists now; `value`: it holds a value or a formula. `lostValue`: it held one and no
    // longer does.
    void cellWritten(int row, int column, bool value, bool lostValue = false);
    void forget() { m_known.store(false, std::memory_order_relaxed); }
    Extents get(const WorksheetData &sheet) const;

private:
    mutable std::mutex m_lock;
    mutable std::atomic<bool> m_known{false};
    mutable Extents m_extents;
};

struct FormulaRecord {
    CellFormula formula;
    AttributeList extra; // attributes of <f> we do not model (ca, aca, dt2D, r1...)
};

// Merged ranges in their order, with a coarse grid so overlap checks stay cheap.
class MergeList
{
public:
    QList<CellRange> ranges() const;
    int count() const { return m_live; }
    // -1: added; 0: exact duplicate (ignored); -2: overlaps another.
    int add(const CellRange &range);
    bool remove(const CellRange &range);
    const CellRange *find(int row, int column) const;

private:
    static constexpr int cellSpan = 64;
    static constexpr int maxBuckets = 256;
    QVector<int> candidates(const CellRange &range) const;
    std::vector<CellRange> m_ranges;
    std::vector<bool> m_removed;
    QHash<quint64, QVector<int>> m_grid;
    QVector<int> m_large;
    int m_live = 0;
};

struct ImageRecord {
    QString mediaPart; // "xl/media/image1.png"
    CellRange anchor;
    // A one-cell anchor gives the picture's size instead of its last cell: EMUs across and down from its first
    // cell's offsets. `anchor` then holds the first cell; the cells covered follow the sheet's sizes when asked.
    qint64 width = -1, height = -1;
    qint64 columnOffset = 0, rowOffset = 0;
    QByteArray data; // for images inserted since loading
    QString contentType;
};

// Rows a RowWriter wrote straight into the part's XML, deflated as they came (see DeflatedPiece); the part is
// saved with them spliced in among the rows of `rows` (those the streamed rows cover are left out). 0 in
// `firstRow`: none.
struct StreamedRows {
    DeflatedPiece xml;
    int firstRow = 0; // the rows begun
    int lastRow = 0;
    int firstCellRow = 0; // the rows and columns that hold cells
    int lastCellRow = 0;
    int firstColumn = 0;
    int lastColumn = 0;
    bool failed = false; // a text no XML can hold, or deflating failed: the sheet cannot be saved
};

class WorksheetData : public SheetData
{
public:
    AttributeList rootAttributes; // of <worksheet>, namespaces included
    QString rootName; // the root as written when it is no <worksheet> (a macro sheet's <xm:macrosheet>)
    QVector<XmlItem> items; // top-level children in order
    std::vector<RowRecord, LargeAllocator<RowRecord>> rows; // ordered by row
    CellArena cellArena; // for the rows a reader adds
    mutable size_t lastFoundRow = 0;
    size_t cellsDroppedTo = 0; // rows before this one gave their cells back (Worksheet::dropCellsUpTo)
    QVector<QString> texts;
    QHash<quint64, FormulaRecord> formulas;
    int coveringFormulas = 0; // array and data-table formulas, which cover more than their cell
    QHash<quint64, AttributeList> cellExtras; // cm, vm, ph...
    QVector<AttributeList> attributePool{AttributeList()};
    QHash<QString, quint32> attributePoolIndex;
    std::vector<ColumnSpan> columns; // ordered, not overlapping
    MergeList merges;
    QString drawingRelId; // the sheet's drawing, when it has one
    QString drawingPart;
    QVector<ImageRecord> images;
    bool imagesLoaded = false;
    bool drawingChanged = false;
    StreamedRows streamed;
    bool streaming = false; // a RowWriter is open on the sheet
    ChangedBlocks changes;
    ExtentCache extents;

    // Cell snapshots handed out by cellAt(), made on its first call: a sheet nobody reads cells of through it (one
    // of thousands made new) does not build them. A copy of the sheet starts without them.
    struct CellSnapshots {
        CellSnapshots() = default;
        CellSnapshots(const CellSnapshots &) {}
        CellSnapshots &operator=(const CellSnapshots &) { return *this; }
        std::unique_ptr<std::array<Cell, 256>> cells;
    };
    mutable CellSnapshots snapshots;
    mutable int nextSnapshot = 0;

    static quint64 key(int row, int column) { return (quint64(row) << 16) | quint64(column); }
    RowRecord *findRow(int row);
    const RowRecord *findRow(int row) const;
    RowRecord &row(int row); // created when missing
    const CellRecord *findCell(int row, int column) const;
    CellRecord *findCell(int row, int column);
    CellRecord &cell(int row, int column); // created (blank) when missing
    quint32 internAttributes(const AttributeList &attributes);
    // The cells of `block` changed value or formula: the sheet keeps the block, its workbook counts the change.
    // `moved`: lines were inserted or deleted, so cells (and formulas of other sheets) moved.
    void noteChange(const CellRange &block, bool moved = false);
};

class XmlBytes;
class PackageWriter;

// A cell's start tag up to its attributes' end (`<c r=".." s=".." t=".."`), and its value element (`<v>..</v>`,
// nothing for a blank); `text` is the text of an Error or Text cell.
void writeCellStart(XmlBytes &bytes, int row, const CellRecord &c, int styleCount);
void writeCellValue(XmlBytes &bytes, const CellRecord &c, const QString &text);
// Writes the part of a sheet that holds streamed rows into `zip` (the rows spliced in as they were deflated).
bool writeStreamedWorksheet(PackageWriter &zip, const QString &part, WorksheetData &sheet, const WorkbookData &book,
                            bool selected);

} // namespace Xlsx
