// The value and row matching of the column comparison, the marking actions, the report of the rows both tables
// hold and the search for repeated values.
#include "tools/compare/DiffColumn.h"

#include "dialogs/Prompt.h"
#include "Base/TableCleanup.h"
#include "workers/KeyNumbers.h"
#include "workers/TextFunctions.h"

#include <GridStore.h>

#include <QBrush>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include <cstring>

namespace {

// Looks at the raw value: null or a text without characters. A zero or a text of blanks counts as
// filled, even when the options would later strip the blanks.
bool isEmptyValue(const QVariant &value)
{
    return value.isNull() || (value.userType() == QMetaType::QString && value.toString().isEmpty());
}

// What a cell value is matched by, found without making a text where the value has exact bits: its kind, and
// its bits (numbers, dates, times) or its text. A text value keeps the cell's own characters (shared, not copied).
struct CellKey
{
    // Only one of bits and text takes part in a comparison, chosen by exact.
    quint64 bits = 0;
    QString text;
    int type = 0;
    bool exact = false; // `bits` holds the value, else `text`

    bool operator==(const CellKey &other) const
    {
        return type == other.type && exact == other.exact && (exact ? bits == other.bits : text == other.text);
    }
};

// The kind is mixed in so that a date and a time with the same bits usually land apart. A clash
// does no harm, as operator== compares the kind too.
uint hashOf(const CellKey &key)
{
    return (key.exact ? spreadHash(key.bits) : qHash(key.text)) ^ uint(key.type) * 0x45d9f3bu;
}

// The key of a value compared as it is (数字、日期转为文本 off): its kind and its exact value, so that two values
// have one key exactly when they are of one kind and equal (a number is never a text, 0 and -0 are one number).
CellKey rawCellKey(const QVariant &value)
{
    CellKey key;
    key.type = value.userType();
    switch (key.type) {
    // A float is widened to double for its bits but keeps its own kind, so a float 1.5 and a
    // double 1.5 have different keys.
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // -0.0 equals 0 but has its sign bit set, so without this step the copied bits of the two
        // would differ.
        const double stored = number == 0 ? 0.0 : number;
        memcpy(&key.bits, &stored, sizeof key.bits);
        key.exact = true;
        break;
    }
    case QMetaType::QDateTime: {
        // The key is the instant in milliseconds, so one instant written in two time zones gives
        // one key.
        const QDateTime moment = value.toDateTime();
        // An invalid moment keeps the empty text: no valid one has it.
        key.exact = moment.isValid();
        if (key.exact)
            key.bits = quint64(moment.toMSecsSinceEpoch());
        break;
    }
    case QMetaType::QDate:
        key.bits = quint64(value.toDate().toJulianDay());
        key.exact = true;
        break;
    case QMetaType::QTime:
        key.bits = quint64(value.toTime().msecsSinceStartOfDay());
        key.exact = true;
        break;
    case QMetaType::QString:
        key.text = value.toString();
        break;
    // Kinds without a case of their own are matched by text, still together with their kind: an
    // integer 5 never equals a double 5.
    default:
        key.text = variantToText(value);
        break;
    }
    return key;
}

// Numbers rows by the keys of their compare cells: rows get one number exactly when every compare cell of one
// has the key of the other's, numbers counted in first-seen order. A row of several cells is numbered by the
// numbers of its cells, one pair at a time, each step with numbers of its own.
class RowNumbers
{
public:
    // One table per cell after the first: three columns need two, one column none.
    explicit RowNumbers(int columns) : m_steps(size_t(qMax(columns - 1, 0))) {}

    // The row's number; `cellKey(k)` is the key of its k-th compare cell.
    template <typename CellKeyOf>
    int number(int columns, const CellKeyOf &cellKey)
    {
        // Needs at least one column, and cellKey is called exactly once for each k, which
        // matchRows relies on to count empty cells. Rows (A,x), (A,y), (B,x), (A,x) give the cell
        // numbers A=0, x=1, y=2, B=3, the pairs (0,1), (0,2), (3,1), (0,1) and so the row numbers
        // 0, 1, 2, 0.
        int number = cellNumber(cellKey(0));
        for (int k = 1; k < columns; ++k) {
            // The number so far fills the high 32 bits and the cell's number the low 32, so
            // different pairs can't meet in one value.
            const quint64 pair = quint64(quint32(number)) << 32 | quint32(cellNumber(cellKey(k)));
            number = m_steps[size_t(k - 1)].number(pair, spreadHash(pair));
        }
        return number;
    }

private:
    // One table serves all compare columns, so a value has the same number in whichever column it
    // stands.
    int cellNumber(const CellKey &key) { return m_cells.number(key, hashOf(key)); }

    KeyNumbers<CellKey> m_cells;
    std::vector<KeyNumbers<quint64>> m_steps;
};

// The mark of a cell: one red brush shared by every marked cell (a colour would become a brush of its own per cell).
const QVariant &markBrush()
{
    static const QVariant red = QBrush(Qt::red);
    return red;
}

// Turns row indexes into the numbers shown to the user: rows 0 and 4 become "1,5".
QString rowNumbers(const QVector<int> &rows)
{
    QStringList numbers;
    for (int row : rows)
        numbers.append(QString::number(row + 1));
    return numbers.join(QLatin1Char(','));
}

} // namespace

QVariant DiffColumn::normalizeValue(QAbstractItemModel *model, int row, int col) const
{
    const QVariant value = model->data(model->index(row, col), Qt::DisplayRole);
    if (!diffInfo.toText)
        return value;
    // groupingKey repeats these steps in the same order for the grouping actions; a change here
    // has to be made there too.
    QString text = variantToText(value);
    if (diffInfo.ignoreCase)
        text = text.toLower();
    normaliseForCompare(text, diffInfo.ignoreSpace, diffInfo.ignoreLine, diffInfo.ignoreSymbols,
                        diffInfo.excludeChars);
    return text;
}

namespace {

// The text a value is matched by with 数字、日期转为文本 on, as isSameValue compares it: case folded when case
// does not count.
QString sameValueText(const DiffInfo &options, const QVariant &value)
{
    // Folding comes last, as in isSameValue. Folded texts can be hashed, so one lookup replaces a
    // case-insensitive comparison with every row.
    QString text = variantToText(value);
    normaliseForCompare(text, options.ignoreSpace, options.ignoreLine, options.ignoreSymbols, options.excludeChars);
    return options.ignoreCase ? text.toCaseFolded() : text;
}

// What isSameValue compares: equal keys exactly for values that are the same.
CellKey sameValueKey(const DiffInfo &options, const QVariant &value)
{
    // Without toText the text options have no effect at all.
    if (!options.toText)
        return rawCellKey(value);
    CellKey key;
    // All values get the text kind here, so a number and a text are the same when their texts are.
    key.type = QMetaType::QString;
    key.text = sameValueText(options, value);
    return key;
}

// What groups a cell with the cells of the same normalised value (normalizeValue).
CellKey groupingKey(const DiffInfo &options, const QVariant &value)
{
    if (!options.toText)
        return rawCellKey(value);
    CellKey key;
    key.type = QMetaType::QString;
    key.text = variantToText(value);
    // Lowering comes before blanks, punctuation and excluded text are treated, the reverse of
    // sameValueText. The two orders follow normalizeValue and isSameValue and are not
    // interchangeable.
    if (options.ignoreCase)
        key.text = key.text.toLower();
    normaliseForCompare(key.text, options.ignoreSpace, options.ignoreLine, options.ignoreSymbols,
                        options.excludeChars);
    return key;
}

// Returns a reference to avoid copying each value, so it holds only while the model stays
// unchanged, which the resting page ensures during a run. A position without a cell gives one
// shared null value.
const QVariant &cellValue(const GridStore *model, int row, int col)
{
    static const QVariant none;
    const GridCell *cell = model->item(row, col);
    return cell ? cell->value : none;
}

} // namespace

bool DiffColumn::isSameValue(const QVariant &a, const QVariant &b) const
{
    // The pairwise form of sameValueKey: matchRows finds partners by those keys, so both have to
    // judge alike.
    if (!diffInfo.toText)
        return rawCellKey(a) == rawCellKey(b);
    QString textA = variantToText(a);
    QString textB = variantToText(b);
    normaliseForCompare(textA, diffInfo.ignoreSpace, diffInfo.ignoreLine, diffInfo.ignoreSymbols,
                        diffInfo.excludeChars);
    normaliseForCompare(textB, diffInfo.ignoreSpace, diffInfo.ignoreLine, diffInfo.ignoreSymbols,
                        diffInfo.excludeChars);
    return textA.compare(textB, diffInfo.ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

// Stops at the first pair that differs. With two pairs, rows ("", "Li") and ("", "Li") agree,
// since one empty cell is fewer than two; ("", "") and ("", "") do not.
bool DiffColumn::isSameRow(int r1, int r2) const
{
    if (compareColumns.isEmpty())
        return false;
    int empty = 0;
    for (const auto &pair : compareColumns) {
        const QVariant value1 = model1->data(r1, pair.first, Qt::DisplayRole);
        if (!isSameValue(value1, model2->data(r2, pair.second, Qt::DisplayRole)))
            return false;
        if (isEmptyValue(value1))
            ++empty;
    }
    return empty < compareColumns.size();
}

bool DiffColumn::isRowMissing(QAbstractItemModel *model, int row, QAbstractItemModel *other) const
{
    if (compareColumns.isEmpty())
        return false;
    // Which table the model is decides which half of each pair belongs to it; `other` takes the
    // other half.
    const bool isTable1 = model == model1;
    // The row's own values are read once, as they are compared with every row of the other table
    // until one agrees.
    QVariantList own;
    int empty = 0;
    for (const auto &pair : compareColumns) {
        own.append(model->data(model->index(row, isTable1 ? pair.first : pair.second), Qt::DisplayRole));
        if (isEmptyValue(own.last()))
            ++empty;
    }
    // Decided before the search, so an all-empty row is missing even when the other table has an
    // all-empty row too.
    if (empty == own.size())
        return true;
    const int rows = other->rowCount();
    for (int i = 0; i < rows; ++i) {
        bool same = true;
        for (int k = 0; k < compareColumns.size() && same; ++k) {
            const int otherColumn = isTable1 ? compareColumns.at(k).second : compareColumns.at(k).first;
            same = isSameValue(own.at(k), other->data(other->index(i, otherColumn), Qt::DisplayRole));
        }
        if (same)
            return false;
    }
    return true;
}

// Runs in the worker thread and gives the verdicts of isSameRow and isRowMissing in one pass over
// each table instead of comparing every row with every other. With A, B in table 1 and B, C in
// table 2 the numbers are 0, 1 and 1, 2, so the second row of table 1 and the first of table 2 are
// matched. After a cancel the result is incomplete, but onRunFinished then skips apply.
DiffColumn::RowMatch DiffColumn::matchRows() const
{
    const int rows1 = model1->rowCount();
    const int rows2 = model2->rowCount();
    RowMatch match;
    match.matched1.fill(false, rows1);
    match.matched2.fill(false, rows2);
    match.missing1.fill(true, rows1);
    match.missing2.fill(true, rows2);
    if (compareColumns.isEmpty())
        return match;

    // Two rows agree exactly when their keys of isSameValue are equal, so the partners are found through the
    // numbers of the rows' keys, both tables numbered together. A row whose own compare cells are all empty has
    // no partner.
    const int columns = compareColumns.size();
    RowNumbers numbers(columns);
    // The key function also counts the empty cells, so each cell is looked up once for both
    // purposes.
    const auto numberRow = [&](const GridStore *model, int row, bool first, bool *allEmpty) {
        int empty = 0;
        const int number = numbers.number(columns, [&](int k) {
            const auto &pair = compareColumns.at(k);
            const QVariant &value = cellValue(model, row, first ? pair.first : pair.second);
            if (isEmptyValue(value))
                ++empty;
            return sameValueKey(diffInfo, value);
        });
        *allEmpty = empty == columns;
        return number;
    };
    // What each key was seen as: on a row of table 1, on a row of table 1 with a filled compare cell, in table 2.
    enum Seen : quint8 { InTable1 = 1, FilledInTable1 = 2, InTable2 = 4 };
    std::vector<quint8> seen;
    // A row brings at most one new number, so the rows of both tables together bound the size.
    seen.reserve(size_t(rows1 + rows2));
    const auto seenOf = [&seen](int number) -> quint8 & {
        if (size_t(number) >= seen.size())
            seen.resize(size_t(number) + 1, 0);
        return seen[size_t(number)];
    };
    QVector<int> numbers1(rows1);
    QVector<bool> empty1(rows1);
    for (int i = 0; i < rows1; ++i) {
        if (!step())
            return match;
        bool allEmpty = false;
        numbers1[i] = numberRow(model1, i, true, &allEmpty);
        empty1[i] = allEmpty;
        // The two flags are separate because an all-empty row can share its key with a filled one:
        // with blanks ignored, a cell of blanks becomes the same text as an empty cell.
        seenOf(numbers1.at(i)) |= allEmpty ? InTable1 : InTable1 | FilledInTable1;
    }
    for (int j = 0; j < rows2; ++j) {
        if (!step())
            return match;
        bool allEmpty = false;
        quint8 &flags = seenOf(numberRow(model2, j, false, &allEmpty));
        // Not simply opposites. If table 1 has only an empty cell and table 2 a cell of blanks,
        // with blanks ignored, they share a key: matched2 is false, since no filled row of table 1
        // has it, and missing2 is false too, since the row itself is filled and its key occurs in
        // table 1.
        match.matched2[j] = flags & FilledInTable1;
        match.missing2[j] = allEmpty || !(flags & InTable1);
        flags |= InTable2;
    }
    // Needs the flags of the whole of table 2, so it can't be joined with the first loop. It reads
    // no cells and counts no steps; the total covers just the two loops above.
    for (int i = 0; i < rows1; ++i) {
        match.matched1[i] = !empty1.at(i) && (seen[size_t(numbers1.at(i))] & InTable2);
        match.missing1[i] = !match.matched1.at(i);
    }
    return match;
}

// Returns true when the action has to stop. The actions on two tables call it first, which also
// ensures the one column that RowNumbers needs.
bool DiffColumn::refuseWithoutPairs()
{
    if (!compareColumns.isEmpty())
        return false;
    Prompt::information(this, QStringLiteral("提示"), QStringLiteral("请先在左右任意标题栏右键设置比较列"));
    return true;
}

// Colours only the compare cells of the row; firstColumns is true for table 1, whose columns are
// the first halves of the pairs.
void DiffColumn::markRow(QAbstractItemModel *model, int row, bool firstColumns)
{
    for (const auto &pair : compareColumns)
        model->setData(model->index(row, firstColumns ? pair.first : pair.second), markBrush(), Qt::BackgroundRole);
}

void DiffColumn::markDiffRows()
{
    if (refuseWithoutPairs())
        return;
    // The old marks go before the thread starts, since the models must not change under it; a
    // cancelled run therefore leaves the tables unmarked.
    clearModelColors(model1);
    clearModelColors(model2);
    // Both functions outlive this call and share the result. The thread writes it and the GUI
    // thread reads it only after the join, so it needs no lock.
    auto found = std::make_shared<RowMatch>();
    runOffThread(
        model1->rowCount() + model2->rowCount(), [this, found] { *found = matchRows(); },
        [this, found] { markDiffRows(*found); });
}

void DiffColumn::markDiffRows(const RowMatch &match)
{
    // With no partner anywhere every row would be coloured, so the message replaces the marks.
    if (!match.matched1.contains(true)) {
        Prompt::information(this, QStringLiteral("提示"),
                            QStringLiteral("表1和表2没有相同项（即：两表全是不同项，无需标记颜色）"));
        return;
    }
    if (!match.matched1.contains(false) && !match.matched2.contains(false)) {
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("表1和表2没有不同项（即：完全匹配）"));
        return;
    }
    int marked1 = 0;
    int marked2 = 0;
    {
        // The block ends both batches before the message box opens and waits for the user.
        const GridStore::ChangeBatch batch1(model1);
        const GridStore::ChangeBatch batch2(model2);
        for (int i = 0; i < match.matched1.size(); ++i) {
            if (!match.matched1.at(i)) {
                ++marked1;
                markRow(model1, i, true);
            }
        }
        for (int j = 0; j < match.matched2.size(); ++j) {
            if (!match.matched2.at(j)) {
                ++marked2;
                markRow(model2, j, false);
            }
        }
    }
    Prompt::information(this, QStringLiteral("提示"),
                        QStringLiteral("找到不同项：表1标记%1行，表2标记%2行").arg(marked1).arg(marked2));
}

void DiffColumn::markOnlyInTable1()
{
    markMissingRows(true);
}

void DiffColumn::markOnlyInTable2()
{
    markMissingRows(false);
}

void DiffColumn::markMissingRows(bool table1)
{
    if (refuseWithoutPairs())
        return;
    clearModelColors(model1);
    clearModelColors(model2);
    // The thread works out the verdicts for both tables; table1 only chooses which of them is
    // shown.
    auto found = std::make_shared<RowMatch>();
    runOffThread(
        model1->rowCount() + model2->rowCount(), [this, found] { *found = matchRows(); },
        [this, found, table1] { markMissingRows(*found, table1); });
}

void DiffColumn::markMissingRows(const RowMatch &match, bool table1)
{
    // The verdicts, the model and the half of the pairs must all belong to the same table, so all
    // three follow table1.
    const QVector<bool> &missing = table1 ? match.missing1 : match.missing2;
    int marked = 0;
    {
        const GridStore::ChangeBatch batch(table1 ? model1 : model2);
        for (int row = 0; row < missing.size(); ++row) {
            if (missing.at(row)) {
                ++marked;
                markRow(table1 ? model1 : model2, row, table1);
            }
        }
    }
    Prompt::information(this, QStringLiteral("提示"),
                        marked > 0 ? QStringLiteral("表%1标记%2行").arg(table1 ? 1 : 2).arg(marked)
                                   : QStringLiteral("没有找到"));
}

void DiffColumn::findSameRows()
{
    if (refuseWithoutPairs())
        return;
    clearModelColors(model1);
    clearModelColors(model2);

    // The groups of equal row keys in first-seen order, table 1's rows first: each row's group, and the rows each
    // group has in either table.
    auto groups = std::make_shared<RowGroups>();
    runOffThread(
        model1->rowCount() + model2->rowCount(), [this, groups] { *groups = groupRows(); },
        [this, groups] { reportSameRows(*groups); });
}

// Groups by groupingKey, not by the keys of matchRows, and rows whose compare cells are all empty
// form a group like any other. A, A, B in table 1 and B, B, C in table 2 give places 0, 0, 1 and
// 1, 1, 2 with counts1 = 2, 1, 0 and counts2 = 0, 2, 1.
DiffColumn::RowGroups DiffColumn::groupRows() const
{
    RowGroups found;
    const int columns = compareColumns.size();
    RowNumbers numbers(columns);
    // A row's number is its group: numbers come in first-seen order, table 1's rows first.
    const auto addRows = [&](GridStore *model, bool first) {
        const int rows = model->rowCount();
        QVector<int> &places = first ? found.places1 : found.places2;
        places.resize(rows);
        for (int row = 0; row < rows; ++row) {
            if (!step())
                return;
            const int place = numbers.number(columns, [&](int k) {
                const auto &pair = compareColumns.at(k);
                return groupingKey(diffInfo, cellValue(model, row, first ? pair.first : pair.second));
            });
            // Numbers have no gaps, so one equal to the size is a new group. Both lists grow
            // together, leaving a 0 for a table that lacks the group.
            if (place == found.counts1.size()) {
                found.counts1.append(0);
                found.counts2.append(0);
            }
            ++(first ? found.counts1 : found.counts2)[place];
            places[row] = place;
        }
    };
    addRows(model1, true);
    addRows(model2, false);
    return found;
}

void DiffColumn::reportSameRows(const RowGroups &found)
{
    const QVector<int> &places1 = found.places1;
    const QVector<int> &places2 = found.places2;
    const QVector<int> &counts1 = found.counts1;
    const QVector<int> &counts2 = found.counts2;
    // No groups at all means that neither table has a row.
    if (counts1.isEmpty()) {
        Prompt::warning(this, QStringLiteral("提示"), QStringLiteral("表1表2没有找到相同项"));
        return;
    }

    int common = 0;
    int oneToOne = 0;
    QList<int> oneToMany;
    QList<int> manyToOne;
    QList<int> manyToMany;
    for (int g = 0; g < counts1.size(); ++g) {
        // A group with one row in table 1 and two in table 2 goes to oneToMany; a group that one
        // table lacks is no common item.
        const int in1 = counts1.at(g);
        const int in2 = counts2.at(g);
        if (in1 == 0 || in2 == 0)
            continue;
        ++common;
        if (in1 == 1 && in2 == 1)
            ++oneToOne;
        else if (in1 == 1)
            oneToMany.append(g);
        else if (in2 == 1)
            manyToOne.append(g);
        else
            manyToMany.append(g);
    }
    {
        // Every row of a common group is marked, whatever its kind, before any message or report
        // appears.
        const GridStore::ChangeBatch batch1(model1);
        const GridStore::ChangeBatch batch2(model2);
        for (int row = 0; row < places1.size(); ++row) {
            if (counts2.at(places1.at(row)) > 0)
                markRow(model1, row, true);
        }
        for (int row = 0; row < places2.size(); ++row) {
            if (counts1.at(places2.at(row)) > 0)
                markRow(model2, row, false);
        }
    }
    if (common == 0) {
        Prompt::warning(this, QStringLiteral("提示"), QStringLiteral("表1表2没有找到相同项"));
        return;
    }
    // Each common group has one row on either side here, so the same number is right for both
    // tables.
    if (common == oneToOne) {
        Prompt::information(
            this, QStringLiteral("提示"),
            QStringLiteral("找到相同项：表1标记%1行，表2标记%2行，相同项一一对应").arg(oneToOne).arg(oneToOne));
        return;
    }

    // The rows of the groups the report lists, in table order.
    QHash<int, QPair<QVector<int>, QVector<int>>> groups;
    // The listed groups are entered first, so the loops below collect rows for these alone and
    // pass over the one-to-one groups.
    for (const QList<int> *listed : {&oneToMany, &manyToOne, &manyToMany}) {
        for (int g : *listed)
            groups.insert(g, {});
    }
    for (int row = 0; row < places1.size(); ++row) {
        const auto found = groups.find(places1.at(row));
        if (found != groups.end())
            found->first.append(row);
    }
    for (int row = 0; row < places2.size(); ++row) {
        const auto found = groups.find(places2.at(row));
        if (found != groups.end())
            found->second.append(row);
    }

    // Without a parent it is a window of its own that stays open beside the page; closing it frees
    // it together with the browser and the layout.
    auto *report = new QWidget(nullptr);
    report->setAttribute(Qt::WA_DeleteOnClose);
    report->setObjectName(QStringLiteral("DiffColumnReport"));
    report->setWindowTitle(QStringLiteral("异常对应详情（一对多、多对多）"));
    report->resize(480, 240);
    auto *layout = new QVBoxLayout(report);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *browser = new QTextBrowser(report);
    layout->addWidget(browser);
    const QString heading = QStringLiteral("<p><span style=\" font-weight:700; color:#0000ff;\">%1</span></p>");
    const QString entry = QStringLiteral("<p><span style=\" color:#0000ff;\">&nbsp;&nbsp;&nbsp;&nbsp;%1</span></p>");
    // Writes one heading and a line per group, for example rows 3 and 1,2 for a one-to-two group.
    // An empty list leaves no heading behind.
    const auto section = [&](const QString &title, const QList<int> &list) {
        if (list.isEmpty())
            return;
        browser->append(heading.arg(title));
        for (int g : list) {
            browser->append(entry.arg(QStringLiteral("表1行号：%1 &nbsp;&nbsp;→→→→&nbsp;&nbsp; 表2行号：%2")
                                          .arg(rowNumbers(groups.value(g).first), rowNumbers(groups.value(g).second))));
        }
        browser->append(QString());
    };
    section(QStringLiteral("两表的以下行存在多对多的对应关系"), manyToMany);
    section(QStringLiteral("表1的以下行号，对应表2的多个行号"), oneToMany);
    section(QStringLiteral("表1的以下行号，对应表2的一行"), manyToOne);
    report->show();
}

// Fills places row by row, so a cell's position in the list is enough for markRepeats to find it
// again. A model that is no GridStore gives no groups.
DiffColumn::CellGroups DiffColumn::groupCells(QAbstractItemModel *model, const QList<int> &columns) const
{
    CellGroups groups;
    const auto *grid = qobject_cast<const GridStore *>(model);
    if (!grid)
        return groups;
    const int rows = grid->rowCount();
    // Only a size hint. The product is taken in 64 bits, as 100,000 rows by 30,000 columns exceed
    // an int, and is capped before it is narrowed.
    groups.places.reserve(int(qMin<qint64>(qint64(rows) * columns.size(), std::numeric_limits<int>::max() / 8)));
    KeyNumbers<CellKey> keys;
    for (int row = 0; row < rows; ++row) {
        if (!step())
            break;
        for (int col : columns) {
            // Empty cells are keyed like the others, so two of them in the searched columns count
            // as a repeated value.
            const CellKey key = groupingKey(diffInfo, cellValue(grid, row, col));
            const int place = keys.number(key, hashOf(key));
            if (place == groups.counts.size())
                groups.counts.append(0);
            ++groups.counts[place];
            groups.places.append(place);
        }
    }
    return groups;
}

int DiffColumn::markRepeats(QAbstractItemModel *model, const QList<int> &columns, const CellGroups &groups, int *cells)
{
    int values = 0;
    *cells = 0;
    // Counts of 3, 1 and 2 give two repeated values with five cells; the group of one is left out.
    for (int count : groups.counts) {
        if (count >= 2) {
            ++values;
            *cells += count;
        }
    }
    const GridStore::ChangeBatch batch(model);
    const int width = columns.size();
    for (int i = 0; i < groups.places.size(); ++i) {
        // Position i belongs to row i / width and the listed column i % width: with three columns,
        // position 7 is row 2 and the second column. With no columns places is empty, so nothing
        // is divided by zero.
        if (groups.counts.at(groups.places.at(i)) >= 2)
            model->setData(model->index(i / width, columns.at(i % width)), markBrush(), Qt::BackgroundRole);
    }
    return values;
}

void DiffColumn::findRepeats(QAbstractItemModel *model, const QList<int> &columns,
                             const std::function<QString(int values, int cells)> &message)
{
    // Only the searched table loses its marks; those of the other table stay.
    clearModelColors(model);
    auto groups = std::make_shared<CellGroups>();
    // The columns and the message are captured by value, because the run goes on after this call
    // has returned and the caller's list is gone.
    runOffThread(
        model->rowCount(), [this, groups, model, columns] { *groups = groupCells(model, columns); },
        [this, groups, model, columns, message] {
            int cells = 0;
            const int values = markRepeats(model, columns, *groups, &cells);
            Prompt::information(this, QStringLiteral("提示"), message(values, cells));
        });
}

void DiffColumn::findSameValueInModel(QAbstractItemModel *model)
{
    // All columns are searched as one set, so a value that stands once in each of two columns is a
    // repeat.
    QList<int> columns;
    for (int col = 0; col < model->columnCount(); ++col)
        columns.append(col);
    findRepeats(model, columns, [](int values, int cells) {
        return values != 0 || cells != 0 ? QStringLiteral("表内找到重复值%1组，标记单元格%2个").arg(values).arg(cells)
                                         : QStringLiteral("表内没有找到重复单元格");
    });
}

void DiffColumn::findSameValueInColumn(QAbstractItemModel *model, int col)
{
    // The title is read now and kept in the message function, which is called only after the run.
    const QString title = model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
    findRepeats(model, {col}, [title](int values, int cells) {
        // arg() with several texts replaces the places in one pass, so a title that itself
        // contains "%2" stays as it is.
        return values != 0 || cells != 0 ? QStringLiteral("【%1】列找到重复值%2组，标记单元格%3个")
                                               .arg(title, QString::number(values), QString::number(cells))
                                         : QStringLiteral("【%1】列没有找到重复单元格").arg(title);
    });
}
