/*
 * Implements the tagged union that formulas compute with, and the table that turns error codes
 * into texts and back. The kind tells which union member is alive: a number held in place, a
 * QString built in place, or a pointer to a counted block for arrays and references. Assignment
 * and moving rest on two steps, release, which leaves a value blank, and takeFrom, which may only
 * fill a blank one. Whoever sets the kind must have the matching member in place, because the
 * destructor acts on it.
 */
#include "value.h"

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

#include <array>
#include <atomic>
#include <cmath>

namespace Formula {

namespace {

struct ErrorName
{
    ErrorCode code;
    const char *text;
};

const std::array<ErrorName, 10> errorNames = {{
    {ErrorCode::Null, "#NULL!"},
    {ErrorCode::Div0, "#DIV/0!"},
    {ErrorCode::Value, "#VALUE!"},
    {ErrorCode::Ref, "#REF!"},
    {ErrorCode::Name, "#NAME?"},
    {ErrorCode::Num, "#NUM!"},
    {ErrorCode::NA, "#N/A"},
    {ErrorCode::GettingData, "#GETTING_DATA"},
    {ErrorCode::Spill, "#SPILL!"},
    {ErrorCode::Calc, "#CALC!"},
}};

} // namespace

QString errorText(ErrorCode code)
{
    for (const ErrorName &name : errorNames) {
        if (name.code == code)
            return QString::fromLatin1(name.text);
    }
    // A code outside the table reads as #VALUE!.
    return QStringLiteral("#VALUE!");
}

bool errorFromText(const QString &text, ErrorCode &code)
{
    // The shortest name, #N/A, has 4 characters and the longest, #GETTING_DATA, 13, so most texts
    // are turned away without a comparison. `code` is left untouched when the answer is false.
    if (text.size() < 4 || text.size() > 13 || text.at(0) != QLatin1Char('#'))
        return false;
    for (const ErrorName &name : errorNames) {
        if (text == QLatin1String(name.text)) {
            code = name.code;
            return true;
        }
    }
    return false;
}

QVector<Value> blankCells(int count)
{
    QVector<Value> cells;
#ifdef Q_OS_LINUX
    constexpr quintptr largePage = quintptr(2) << 20;
    // With values of 16 bytes, 2 MiB is reached at 131,072 cells. The memory is reserved and
    // advised before resize, because resize is what first touches the pages.
    if (quintptr(count) * sizeof(Value) >= largePage) {
        cells.reserve(count);
        // Advised outward to whole large pages: a long block has its own mapping, which starts on one.
        const quintptr from = reinterpret_cast<quintptr>(cells.data()) & ~(largePage - 1);
        const quintptr to = (reinterpret_cast<quintptr>(cells.data() + count) + largePage - 1) & ~(largePage - 1);
        // Only a hint: its result is ignored, since the cells work just as well on ordinary pages.
        madvise(reinterpret_cast<void *>(from), size_t(to - from), MADV_HUGEPAGE);
    }
#endif
    cells.resize(count);
    return cells;
}

const Value &ArrayData::at(int row, int column) const
{
    // Row by row: in an array of 3 columns, row 1, column 2 is cell 1 * 3 + 2 = 5.
    return cells.at(row * columns + column);
}

struct Value::Shared
{
    // Starts at 1 for the value that makes the block, so the makers store the pointer without
    // counting.
    std::atomic<int> references{1};
    // Virtual because release deletes the block through this base type.
    virtual ~Shared() = default;
};

namespace {

struct SharedArray : Value::Shared
{
    ArrayData data;
};

struct SharedAreas : Value::Shared
{
    QVector<Area> areas;
};

} // namespace

Value::Value(const Value &other) : m_kind(other.m_kind), m_error(other.m_error)
{
    switch (m_kind) {
    case Text:
        // The union builds no member by itself, so the string is constructed in place; assigning
        // would use a QString that does not exist yet.
        new (&m_text) QString(other.m_text);
        break;
    case Array:
    case Reference:
        m_shared = other.m_shared;
        // Relaxed order is enough: `other` holds a share throughout, so the count cannot fall to
        // zero meanwhile.
        m_shared->references.fetch_add(1, std::memory_order_relaxed);
        break;
    default:
        m_number = other.m_number;
    }
}

Value::Value(Value &&other) noexcept : m_kind(Blank), m_number(0)
{
    takeFrom(other);
}

Value &Value::operator=(const Value &other)
{
    if (this != &other) {
        // Copied before releasing, since `other` may be a cell of the very array this value holds
        // and would go with it.
        Value copy(other);
        release();
        takeFrom(copy);
    }
    return *this;
}

Value &Value::operator=(Value &&other) noexcept
{
    // Without this test, moving a value onto itself would release what it is about to take.
    if (this != &other) {
        release();
        takeFrom(other);
    }
    return *this;
}

Value::~Value()
{
    release();
}

// Leaves this blank, letting go of its text or its share of an array or a reference.
void Value::release()
{
    // fetch_sub gives the count before the subtraction, so 1 means this was the last share. The
    // acquire-release order makes the other holders' work on the block visible before it is
    // deleted.
    if (m_kind == Text) {
        m_text.~QString();
    } else if ((m_kind == Array || m_kind == Reference)
               && m_shared->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete m_shared;
    }
    // Blank again, so that a second release, such as the destructor's, frees nothing twice.
    m_kind = Blank;
    m_number = 0;
}

// This (blank) takes what `other` holds; `other` is left blank.
void Value::takeFrom(Value &other)
{
    m_kind = other.m_kind;
    m_error = other.m_error;
    switch (m_kind) {
    case Text:
        new (&m_text) QString(std::move(other.m_text));
        // A moved-from string must still be destroyed by hand, as `other` turns blank and will not
        // do it.
        other.m_text.~QString();
        break;
    case Array:
    case Reference:
        // The share passes over with the count unchanged; `other` turns blank below and so does
        // not give it up.
        m_shared = other.m_shared;
        break;
    default:
        m_number = other.m_number;
    }
    other.m_kind = Blank;
    other.m_number = 0;
}

Value Value::number(double number)
{
    // An overflow or an undefined result is #NUM! in the suites: no cell ever holds nan or inf.
    if (!std::isfinite(number))
        return error(ErrorCode::Num);
    Value v;
    v.m_kind = Number;
    v.m_number = number;
    return v;
}

Value Value::text(const QString &text)
{
    Value v;
    new (&v.m_text) QString(text);
    // Set after the string is built, so the kind never says Text without one.
    v.m_kind = Text;
    return v;
}

Value Value::boolean(bool value)
{
    Value v;
    v.m_kind = Boolean;
    v.m_number = value ? 1 : 0;
    return v;
}

Value Value::error(ErrorCode code)
{
    Value v;
    v.m_kind = Error;
    v.m_error = code;
    return v;
}

Value Value::array(int rows, int columns, QVector<Value> cells)
{
    // Q_ASSERT is compiled out of release builds, so callers must keep the sizes matching.
    Q_ASSERT(rows * columns == cells.size());
    auto *shared = new SharedArray;
    shared->data.rows = rows;
    shared->data.columns = columns;
    shared->data.cells = std::move(cells);
    Value v;
    v.m_kind = Array;
    v.m_shared = shared;
    return v;
}

Value Value::reference(QVector<Area> areas)
{
    auto *shared = new SharedAreas;
    shared->areas = std::move(areas);
    Value v;
    v.m_kind = Reference;
    v.m_shared = shared;
    return v;
}

Value Value::reference(const Area &area)
{
    return reference(QVector<Area>{area});
}

const QString &Value::asText() const
{
    // A lasting empty object lets the other kinds return a reference too; asArray and areas do the
    // same.
    static const QString none;
    return m_kind == Text ? m_text : none;
}

const ArrayData &Value::asArray() const
{
    static const ArrayData empty;
    return m_kind == Array ? static_cast<const SharedArray *>(m_shared)->data : empty;
}

ArrayData *Value::unsharedArray()
{
    // A count of 1 means no other value can see a change made in place. The pointer serves only
    // until this value is copied, changed or destroyed.
    if (m_kind != Array || m_shared->references.load(std::memory_order_acquire) != 1)
        return nullptr;
    return &static_cast<SharedArray *>(m_shared)->data;
}

const QVector<Area> &Value::areas() const
{
    static const QVector<Area> none;
    return m_kind == Reference ? static_cast<const SharedAreas *>(m_shared)->areas : none;
}

bool Value::operator==(const Value &other) const
{
    // Nothing is converted: the number 1 differs from TRUE, and a blank from 0.
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Blank:
        return true;
    case Number:
    case Boolean:
        return m_number == other.m_number;
    case Text:
        return m_text == other.m_text;
    case Error:
        return m_error == other.m_error;
    case Array: {
        const ArrayData &a = asArray(), &b = other.asArray();
        // The shape counts as well: a 1 x 4 and a 2 x 2 array may hold the same four cells.
        return a.rows == b.rows && a.columns == b.columns && a.cells == b.cells;
    }
    case Reference: {
        // Blocks are compared in order, so the same blocks listed differently are not equal.
        const QVector<Area> &a = areas(), &b = other.areas();
        if (a.size() != b.size())
            return false;
        for (int i = 0; i < a.size(); ++i) {
            if (a[i].sheet != b[i].sheet || a[i].firstRow != b[i].firstRow || a[i].lastRow != b[i].lastRow
                || a[i].firstColumn != b[i].firstColumn || a[i].lastColumn != b[i].lastColumn)
                return false;
        }
        return true;
    }
    }
    return false;
}

} // namespace Formula
