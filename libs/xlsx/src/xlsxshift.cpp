// Inserting and deleting whole rows and columns of a work sheet, with everything that refers to the moved cells:
// the cells themselves with their formats, sizes and hidden lines, merged ranges, formulas on every sheet,
// defined names, chart series, and the kept parts and elements that name cells (conditional formats, data
// validations, hyperlinks, the autofilter, tables, drawing anchors, comments and their note shapes).
#include "xlsxshift_p.h"
#include "xlsxworkbook_p.h"
#include "xlsxworksheet.h"
#include "xlsxlines.h"

#include <QRegularExpression>
#include <functional>

namespace Xlsx {

namespace {

// Null for a sheet of another kind, such as a chart sheet, which the loops over all sheets then
// skip.
WorksheetData *worksheetData(const AbstractSheet *sheet)
{
    SheetData *data = SheetAccess::data(sheet);
    return dynamic_cast<WorksheetData *>(data);
}

// A cell that is there only for its format does not count, so formatting near the edge does not
// block an insertion.
bool isFilled(const CellRecord &cell)
{
    return cell.kind != CellKind::Blank || (cell.flags & CellRecord::HasFormula);
}

// An insertion may not push a filled cell past the sheet's edge.
bool pushesCellsOff(const WorksheetData &sheet, const LineShift &shift)
{
    // The last line whose content still fits after the shift. With 16384 columns and 2 inserted,
    // the limit is 16382: content moved from column 16383 would land on 16385.
    const int limit = shift.lastLine() - shift.count;
    for (const RowRecord &row : sheet.rows) {
        if (shift.rows) {
            if (row.row <= limit)
                continue;
            for (const CellRecord &cell : row.cells)
                if (isFilled(cell))
                    return true;
        } else {
            // Cells are in column order, so walking from the right can stop at the first one
            // within the limit.
            for (auto it = row.cells.rbegin(); it != row.cells.rend() && it->column > limit; ++it)
                if (isFilled(*it))
                    return true;
        }
    }
    return false;
}

// ---- text helpers ----

QString decodeXml(QString text)
{
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    // The ampersand comes last: decoded earlier, &amp;lt; would turn into &lt; and then wrongly
    // into a less-than sign.
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

QString encodeXml(QString text)
{
    // The ampersand comes first, or the entities written by the next two lines would be escaped
    // again. Quotes are left alone, which suits element text; withAttribute escapes them itself.
    text.replace(QStringLiteral("&"), QStringLiteral("&amp;"));
    text.replace(QStringLiteral("<"), QStringLiteral("&lt;"));
    text.replace(QStringLiteral(">"), QStringLiteral("&gt;"));
    return text;
}

// Builds the result in a single pass, with the text between matches copied unchanged. What the
// callback returns is not searched again, so a moved reference cannot be moved twice.
QString replaceEach(const QString &text, const QRegularExpression &pattern,
                    const std::function<QString(const QRegularExpressionMatch &)> &replace)
{
    QString result;
    int done = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        result += text.midRef(done, m.capturedStart() - done);
        result += replace(m);
        done = m.capturedEnd();
    }
    result += text.midRef(done);
    return result;
}

// A block moved by the shift; false when nothing of it is left.
bool shiftRange(CellRange &range, const LineShift &shift)
{
    // Only the shifted axis is touched. With rows 3 and 4 deleted, a block on rows 2 to 6 becomes
    // 2 to 4. When false is returned the range still has its old value.
    int first = shift.rows ? range.firstRow() : range.firstColumn();
    int last = shift.rows ? range.lastRow() : range.lastColumn();
    if (!shift.span(first, last))
        return false;
    if (shift.rows) {
        range.setFirstRow(first);
        range.setLastRow(last);
    } else {
        range.setFirstColumn(first);
        range.setLastColumn(last);
    }
    return true;
}

// "A1:B2 D4": each block moved, those deleted left out.
QString shiftRangeList(const QString &list, const LineShift &shift)
{
    // An empty result tells callers that nothing is left, and they usually drop the element. Text
    // that is no valid range is passed through, so it counts as something left.
    QStringList kept;
    for (const QString &part : list.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        CellRange range(part);
        if (!range.isValid()) {
            kept.append(part);
            continue;
        }
        if (shiftRange(range, shift))
            kept.append(range.toString());
    }
    return kept.join(QLatin1Char(' '));
}

// The value of an attribute of the first start tag of `element`, and its replacement.
QRegularExpression attributePattern(const QString &name)
{
    // The white space before the name keeps ref from matching the tail of a longer name. The value
    // is the second group, which withAttribute replaces by position.
    return QRegularExpression(QStringLiteral("(\\s%1=\")([^\"]*)(\")").arg(name));
}

QString attributeValue(const QString &element, const QString &name)
{
    // A missing attribute and an empty one both give an empty string; callers that must tell them
    // apart cannot do it from this.
    return decodeXml(attributePattern(name).match(element).captured(2));
}

QString withAttribute(const QString &element, const QString &name, const QString &value)
{
    const QRegularExpressionMatch m = attributePattern(name).match(element);
    // An attribute that is not there is not added, so optional counts and cells stay absent.
    if (!m.hasMatch())
        return element;
    QString result = element;
    // Only the value's characters are exchanged; the order and spacing of the other attributes
    // stay as they were.
    result.replace(m.capturedStart(2), m.capturedLength(2), encodeXml(value).replace(QLatin1Char('"'), QStringLiteral("&quot;")));
    return result;
}

// Every formula element (<formula>, <formula1>, <formula2>, <xm:f>, <c:f>...) of `names` with its references moved.
QString shiftFormulaElements(const QString &xml, const QString &names, const QString &host, const LineShift &shift)
{
    // `names` is a regular expression alternation, such as formula1|formula2, and a namespace
    // prefix is optional. `host` is the sheet that references without a sheet name belong to; it
    // is empty where there is no such sheet.
    const QRegularExpression pattern(QStringLiteral("(<((?:\\w+:)?(?:%1))(?:\\s[^>]*)?>)([^<]*)(</\\2>)").arg(names));
    return replaceEach(xml, pattern, [&](const QRegularExpressionMatch &m) {
        // The formula is decoded before it is parsed and encoded afterwards, since comparisons and
        // joins appear in the XML as &gt;, &lt; and &amp;.
        const QString formula = decodeXml(m.captured(3));
        return m.captured(1) + encodeXml(shiftFormulaReferences(formula, host, shift)) + m.captured(4);
    });
}

// Every element `name` (with its content) whose range attribute `attribute` is moved; one left without range
// is dropped. Counts the elements kept.
QString shiftElements(const QString &xml, const QString &name, const QString &attribute, const LineShift &shift,
                      int *kept)
{
    // The lookahead ends the name exactly, so dataValidation does not match the dataValidations
    // element around it. The match runs lazily to the element's own end, content included.
    const QRegularExpression pattern(
        QStringLiteral("<((?:\\w+:)?%1)(?=[\\s/>])[^>]*?(?:/>|>.*?</\\1>)").arg(name),
        QRegularExpression::DotMatchesEverythingOption);
    int count = 0;
    const QString result = replaceEach(xml, pattern, [&](const QRegularExpressionMatch &m) {
        const QString element = m.captured(0);
        const QString before = attributeValue(element, attribute);
        // An element without the attribute names no cells, so it is kept as it is and counted.
        if (before.isEmpty()) {
            ++count;
            return element;
        }
        const QString after = shiftRangeList(before, shift);
        // Returning nothing from the callback removes the whole element from the XML.
        if (after.isEmpty())
            return QString();
        ++count;
        return withAttribute(element, attribute, after);
    });
    if (kept)
        *kept = count;
    return result;
}

// The criteria of a filter follow their columns (colId counts from the filter's first column); a criterion of a
// deleted column goes with it.
QString shiftFilterColumns(const QString &xml, int firstBefore, int firstAfter, const LineShift &shift)
{
    // The offset is turned into a sheet column, moved, and made relative to the filter's new
    // start. For a filter on C1:F9, colId 2 is column 5; with column 4 deleted that is column 4,
    // and less the start at 3 the new colId is 1.
    static const QRegularExpression criterion(
        QStringLiteral("<((?:\\w+:)?filterColumn)(?=[\\s/>])[^>]*?(?:/>|>.*?</\\1>)"),
        QRegularExpression::DotMatchesEverythingOption);
    return replaceEach(xml, criterion, [&](const QRegularExpressionMatch &m) {
        const QString element = m.captured(0);
        bool ok = false;
        const int id = attributeValue(element, QStringLiteral("colId")).toInt(&ok);
        // A criterion whose colId cannot be read is left alone, since there is no column to
        // follow.
        if (!ok)
            return element;
        const int column = shift.line(firstBefore + id);
        if (column == 0)
            return QString();
        return withAttribute(element, QStringLiteral("colId"), QString::number(column - firstAfter));
    });
}

// Manual page breaks (a break after line `id`) follow their lines; one in deleted lines goes.
QString shiftBreaks(const QString &xml, const LineShift &shift)
{
    // Moves each break and counts as it goes. With 2 rows inserted at row 5, a break after row 10
    // becomes one after row 12. A break without a readable id is kept unchanged but still counted.
    static const QRegularExpression breakElement(QStringLiteral("<((?:\\w+:)?brk)(?=[\\s/>])[^>]*?(?:/>|>.*?</\\1>)"),
                                                 QRegularExpression::DotMatchesEverythingOption);
    int kept = 0, manual = 0;
    QString result = replaceEach(xml, breakElement, [&](const QRegularExpressionMatch &m) {
        const QString element = m.captured(0);
        bool ok = false;
        const int id = attributeValue(element, QStringLiteral("id")).toInt(&ok);
        const int line = ok ? shift.line(id) : 0;
        if (ok && line == 0)
            return QString();
        ++kept;
        const QString man = attributeValue(element, QStringLiteral("man"));
        if (man == QLatin1String("1") || man == QLatin1String("true"))
            ++manual;
        return ok ? withAttribute(element, QStringLiteral("id"), QString::number(line)) : element;
    });
    // Both totals have to match the breaks that remain. They are restated only where the element
    // had them.
    if (!attributeValue(result, QStringLiteral("count")).isEmpty())
        result = withAttribute(result, QStringLiteral("count"), QString::number(kept));
    if (!attributeValue(result, QStringLiteral("manualBreakCount")).isEmpty())
        result = withAttribute(result, QStringLiteral("manualBreakCount"), QString::number(manual));
    return result;
}

// A cell of the sheet's view moved with its line; one in deleted lines goes to the first line after them.
QString shiftViewCell(const QString &reference, const LineShift &shift)
{
    // Uses landing and not line, because a view needs a cell to show even when its own was
    // deleted. Text that is no cell reference comes back unchanged.
    CellReference cell(reference);
    if (!cell.isValid())
        return reference;
    const int before = shift.rows ? cell.row() : cell.column();
    const int after = shift.landing(before);
    if (shift.rows)
        cell.setRow(after);
    else
        cell.setColumn(after);
    return cell.toString();
}

// The number of frozen lines (1 to `frozen`) after the change: lines inserted among them add to it, deleted ones
// take from it.
int shiftFrozenLines(int frozen, const LineShift &shift)
{
    // With 2 rows frozen, inserting 3 at row 2 makes 5, while inserting at row 3 lies below the
    // frozen ones and leaves 2. Deleting one of the two leaves 1.
    if (!shift.remove)
        return shift.first <= frozen ? frozen + shift.count : frozen;
    return frozen - shift.deletedUpTo(frozen);
}

// The views of the sheet follow the lines: the frozen pane keeps the same lines frozen, the top left cells and
// the selections move with their cells.
QString shiftSheetViews(const QString &xml, const LineShift &shift)
{
    // These patterns match start tags only, so the sheetView pass changes the view's own
    // attributes and not its children. Three passes follow, one each for panes, views and
    // selections.
    static const QRegularExpression paneElement(QStringLiteral("<(?:\\w+:)?pane(?=[\\s/>])[^>]*?/?>"));
    static const QRegularExpression selectionElement(QStringLiteral("<(?:\\w+:)?selection(?=[\\s/>])[^>]*?/?>"));
    static const QRegularExpression viewElement(QStringLiteral("<(?:\\w+:)?sheetView(?=[\\s/>])[^>]*?/?>"));
    const QString split = shift.rows ? QStringLiteral("ySplit") : QStringLiteral("xSplit");
    QString result = replaceEach(xml, paneElement, [&](const QRegularExpressionMatch &m) {
        QString element = m.captured(0);
        const QString state = attributeValue(element, QStringLiteral("state"));
        const bool frozen = state == QLatin1String("frozen") || state == QLatin1String("frozenSplit");
        bool ok = false;
        const int lines = attributeValue(element, split).toInt(&ok);
        // At least one line stays frozen even when all of them were deleted, so the pane remains
        // valid. Zero marks a pane that is not frozen: its split is a size and not a number of
        // lines, so it must not be shifted.
        const int frozenAfter = frozen && ok && lines > 0 ? qMax(1, shiftFrozenLines(lines, shift)) : 0;
        if (frozenAfter)
            element = withAttribute(element, split, QString::number(frozenAfter));
        const QString topLeft = attributeValue(element, QStringLiteral("topLeftCell"));
        if (!topLeft.isEmpty()) {
            // The first cell shown beside a frozen pane lies past the frozen lines.
            CellReference cell(shiftViewCell(topLeft, shift));
            // With 2 rows frozen and both deleted, a top left cell of A3 lands on A1 while one row
            // stays frozen; it is then set to A2, so that the scrolled part does not start inside
            // the frozen part.
            if (cell.isValid() && frozenAfter) {
                if (shift.rows && cell.row() <= frozenAfter)
                    cell.setRow(frozenAfter + 1);
                else if (!shift.rows && cell.column() <= frozenAfter)
                    cell.setColumn(frozenAfter + 1);
            }
            element = withAttribute(element, QStringLiteral("topLeftCell"), cell.isValid() ? cell.toString() : topLeft);
        }
        return element;
    });
    result = replaceEach(result, viewElement, [&](const QRegularExpressionMatch &m) {
        const QString element = m.captured(0);
        const QString topLeft = attributeValue(element, QStringLiteral("topLeftCell"));
        return topLeft.isEmpty() ? element
                                 : withAttribute(element, QStringLiteral("topLeftCell"), shiftViewCell(topLeft, shift));
    });
    return replaceEach(result, selectionElement, [&](const QRegularExpressionMatch &m) {
        QString element = m.captured(0);
        const QString active = attributeValue(element, QStringLiteral("activeCell"));
        // Kept for the selection below, which needs the moved active cell as its fallback.
        const QString moved = active.isEmpty() ? active : shiftViewCell(active, shift);
        if (!active.isEmpty())
            element = withAttribute(element, QStringLiteral("activeCell"), moved);
        const QString sqref = attributeValue(element, QStringLiteral("sqref"));
        if (!sqref.isEmpty()) {
            QString after = shiftRangeList(sqref, shift);
            // When each selected block was deleted, the selection shrinks to the active cell, so
            // that the two still agree. Without an active cell, the corner of the first block is
            // moved and used in its place.
            if (after.isEmpty())
                after = moved.isEmpty() ? shiftViewCell(CellRange(sqref.section(QLatin1Char(' '), 0, 0)).topLeft().toString(), shift)
                                        : moved;
            element = withAttribute(element, QStringLiteral("sqref"), after);
        }
        return element;
    });
}

// ---- the sheet's own model ----

// Shared formulas become each cell's own: the members of a group may move apart from their anchor.
void unshareFormulas(WorksheetData &sheet)
{
    // Where a group's formula text stands; the members are translated by their distance from this
    // cell.
    struct Anchor
    {
        int row, column;
        QString text;
    };
    QHash<int, Anchor> anchors;
    // First pass: the cell that carries the text of a group is recorded under the group's shared
    // index. A key holds the row above its lowest 16 bits and the column in them.
    for (auto it = sheet.formulas.cbegin(); it != sheet.formulas.cend(); ++it) {
        const CellFormula &f = it->formula;
        if (f.formulaType() == CellFormula::SharedType && !f.formulaText().isEmpty() && f.sharedIndex() >= 0)
            anchors.insert(f.sharedIndex(), {int(it.key() >> 16), int(it.key() & 0xFFFF), f.formulaText()});
    }
    for (auto it = sheet.formulas.begin(); it != sheet.formulas.end(); ++it) {
        const CellFormula &f = it->formula;
        if (f.formulaType() != CellFormula::SharedType)
            continue;
        const auto anchor = anchors.constFind(f.sharedIndex());
        // A member whose group has no text anywhere cannot be translated and stays as it is.
        if (anchor == anchors.constEnd())
            continue;
        const int row = int(it.key() >> 16);
        const int column = int(it.key() & 0xFFFF);
        // With A2*2 anchored in C2, the member in C5 is 3 rows and 0 columns away and gets A5*2.
        // This depends on the positions from before the move, so changeLines calls it ahead of
        // moveCells.
        it->formula = CellFormula(translateFormula(anchor->text, row - anchor->row, column - anchor->column));
    }
}

// The key of the cell after the shift, or 0 when its line is gone. Zero is free for this because
// rows and columns count from 1.
quint64 movedKey(quint64 key, const LineShift &shift)
{
    int row = int(key >> 16);
    int column = int(key & 0xFFFF);
    // A reference to whichever coordinate moves, so that one assignment serves both axes.
    int &line = shift.rows ? row : column;
    line = shift.line(line);
    return line ? WorksheetData::key(row, column) : 0;
}

template <typename Value>
QHash<quint64, Value> movedKeys(const QHash<quint64, Value> &hash, const LineShift &shift)
{
    // The entries go into a new hash: rekeying in place could overwrite a neighbour that has not
    // been moved yet.
    QHash<quint64, Value> moved;
    moved.reserve(hash.size());
    for (auto it = hash.cbegin(); it != hash.cend(); ++it) {
        const quint64 key = movedKey(it.key(), shift);
        if (key)
            moved.insert(key, it.value());
    }
    return moved;
}

void moveCells(WorksheetData &sheet, const LineShift &shift)
{
    if (shift.rows) {
        // In place, from the first line moved on: rows above keep their places, and a task deleting many single
        // rows one call at a time pays for the rows below each, not for the whole sheet and a new vector.
        auto &rows = sheet.rows;
        // The binary search needs the rows in ascending order, and the loop below keeps that
        // order.
        const auto from = std::lower_bound(rows.begin(), rows.end(), shift.first,
                                           [](const RowRecord &row, int line) { return row.row < line; });
        // The place where the next surviving row goes. It falls behind the reading position as
        // rows are dropped, and the tail is erased after the loop.
        auto kept = from;
        // The rows are in order: a deletion's blocks are walked along with them instead of searched per row.
        size_t block = 0;
        for (auto it = from; it != rows.end(); ++it) {
            int to = 0;
            if (shift.remove) {
                // The block index only moves forward, as both lists ascend. Afterwards it stands
                // at the first block that does not end above the row.
                while (block < shift.blocks.size() && shift.blocks[block].last < it->row)
                    ++block;
                if (block < shift.blocks.size() && it->row >= shift.blocks[block].first)
                    continue;
                const LineShift::Block *above = block ? &shift.blocks[block - 1] : nullptr;
                // The row drops by the lines deleted before the nearest block above plus that
                // block's own length. With blocks 3 to 4 and 8 to 8, row 10 becomes 10 - 2 - 1 =
                // 7.
                to = above ? it->row - above->before - (above->last - above->first + 1) : it->row;
            } else {
                to = shift.line(it->row);
                if (!to)
                    continue;
            }
            it->row = to;
            // Rows that have not changed places are not moved onto themselves.
            if (kept != it)
                *kept = std::move(*it);
            ++kept;
        }
        rows.erase(kept, rows.end());
    } else {
        // A column shift touches each row. Its cells are refilled in their old order, so they stay
        // sorted by column.
        for (RowRecord &row : sheet.rows) {
            RowCells cells;
            cells.reserve(row.cells.size());
            for (CellRecord &cell : row.cells) {
                const int to = shift.line(cell.column);
                if (!to)
                    continue;
                cell.column = quint16(to);
                cells.push_back(cell);
            }
            row.cells.swap(cells);
        }
    }
    // The remembered search position refers to the rows as they were before the move.
    sheet.lastFoundRow = 0;
    sheet.formulas = movedKeys(sheet.formulas, shift);
    sheet.cellExtras = movedKeys(sheet.cellExtras, shift);
    // Counted anew, because formulas whose cells were deleted have just fallen out of the hash.
    // Array and data table formulas also state the block they cover, which has to move along with
    // the cell that holds them.
    sheet.coveringFormulas = 0;
    for (auto it = sheet.formulas.begin(); it != sheet.formulas.end(); ++it) {
        const CellFormula &f = it->formula;
        if (f.formulaType() != CellFormula::ArrayType && f.formulaType() != CellFormula::DataTableType)
            continue;
        ++sheet.coveringFormulas;
        CellRange covered = f.reference();
        // The text is passed on unchanged here; shiftReferences rewrites it later and takes over
        // the block set now.
        if (covered.isValid() && shiftRange(covered, shift))
            it->formula = CellFormula(f.formulaText(), covered, f.formulaType());
    }
}

// Column spans moved; a span the insertion falls inside grows with it.
void moveColumnSpans(WorksheetData &sheet, const LineShift &shift)
{
    std::vector<ColumnSpan> spans;
    for (ColumnSpan span : sheet.columns) {
        // Local copies, since span() adjusts both arguments in place. A span whose columns were
        // all deleted is left out.
        int first = span.first, last = span.last;
        if (!shift.span(first, last))
            continue;
        span.first = first;
        span.last = last;
        spans.push_back(span);
    }
    sheet.columns.swap(spans);
}

// Columns first..last take the attributes of `source` (none: no span of their own).
void setColumnSpan(WorksheetData &sheet, int first, int last, const ColumnSpan *source)
{
    // First clears the interval by cutting the spans that overlap it, then fills it. With one span
    // on 2 to 9 and new columns 4 to 5, the result is 2 to 3, 4 to 5 and 6 to 9. A null source
    // leaves 4 to 5 without a span.
    std::vector<ColumnSpan> spans;
    for (const ColumnSpan &span : sheet.columns) {
        if (span.last < first || span.first > last) {
            spans.push_back(span);
            continue;
        }
        if (span.first < first) {
            ColumnSpan left = span;
            left.last = first - 1;
            spans.push_back(left);
        }
        if (span.last > last) {
            ColumnSpan right = span;
            right.first = last + 1;
            spans.push_back(right);
        }
    }
    if (source) {
        ColumnSpan copy = *source;
        copy.first = first;
        copy.last = last;
        // New columns start visible and not collapsed, even next to a hidden one; width, style and
        // outline level are taken over.
        copy.flags &= ~(ColumnSpan::Hidden | ColumnSpan::Collapsed);
        spans.push_back(copy);
    }
    // The copy was added at the end, so the order by first column has to be restored.
    std::sort(spans.begin(), spans.end(), [](const ColumnSpan &a, const ColumnSpan &b) { return a.first < b.first; });
    sheet.columns.swap(spans);
}

// Points into sheet.columns and is stale once the spans are rebuilt, which is why formatNewLines
// copies the result before it calls setColumnSpan.
const ColumnSpan *columnSpanOf(const WorksheetData &sheet, int column)
{
    for (const ColumnSpan &span : sheet.columns)
        if (span.first <= column && column <= span.last)
            return &span;
    return nullptr;
}

// The inserted lines take the formats of `source` (counted after the insertion): row or column format, size and
// the format of each cell, as blank cells.
void formatNewLines(WorksheetData &sheet, const LineShift &shift, int source)
{
    // A source beyond either end of the sheet means that there is nothing to copy from.
    if (source < 1 || source > shift.lastLine())
        return;
    if (shift.rows) {
        const RowRecord *from = sheet.findRow(source);
        if (!from)
            return;
        // A copy, because fetching the rows below may add them to the sheet and move the storage
        // that `from` points into.
        const RowRecord copy = *from;
        for (int line = shift.first; line <= shift.last(); ++line) {
            RowRecord &row = sheet.row(line);
            row.style = copy.style;
            row.height = copy.height;
            // Only the marks for a custom height and a custom format are taken, so rows inserted
            // next to a hidden one are visible.
            row.flags = copy.flags & (RowRecord::CustomHeight | RowRecord::CustomFormat);
            row.outline = copy.outline;
            for (const CellRecord &cell : copy.cells) {
                // Cells without a style are skipped; copying them would just create blank cells
                // that say nothing.
                if (cell.style)
                    sheet.cell(line, cell.column).style = cell.style;
            }
        }
        return;
    }
    const ColumnSpan *span = columnSpanOf(sheet, source);
    const ColumnSpan spanCopy = span ? *span : ColumnSpan();
    setColumnSpan(sheet, shift.first, shift.last(), span ? &spanCopy : nullptr);
    for (RowRecord &row : sheet.rows) {
        // The cells of a row are in column order, so the source cell is found by binary search.
        // Rows without a styled cell in that column get no new cells.
        auto it = std::lower_bound(row.cells.begin(), row.cells.end(), source,
                                   [](const CellRecord &c, int v) { return c.column < v; });
        if (it == row.cells.end() || it->column != source || !it->style)
            continue;
        // Read before the loop, since adding cells to the row may move the storage behind the
        // iterator.
        const quint32 style = it->style;
        for (int line = shift.first; line <= shift.last(); ++line)
            sheet.cell(row.row, line).style = style;
    }
}

void moveMerges(WorksheetData &sheet, const LineShift &shift)
{
    // The list is taken out, emptied and refilled with the moved ranges. A merge reduced to one
    // cell is no longer a merge: A1:A2 with row 2 deleted is dropped.
    const QList<CellRange> ranges = sheet.merges.ranges();
    sheet.merges = MergeList();
    for (CellRange range : ranges) {
        if (shiftRange(range, shift) && (range.rowCount() > 1 || range.columnCount() > 1))
            sheet.merges.add(range);
    }
}

// ---- kept elements of the sheet part ----

void shiftItems(WorksheetData &sheet, const LineShift &shift)
{
    // Builds a new list: an item that is appended stays, and a branch that continues without
    // appending drops it. Elements of other kinds are passed on unchanged, in their old place.
    QVector<XmlItem> items;
    for (XmlItem item : sheet.items) {
        if (item.raw.isEmpty()) {
            items.append(item);
            continue;
        }
        const QString &name = item.name;
        QString xml = QString::fromUtf8(item.raw);
        if (name == QLatin1String("conditionalFormatting")) {
            const QString after = shiftRangeList(attributeValue(xml, QStringLiteral("sqref")), shift);
            // A conditional format with no cells left goes as a whole, along with its rules.
            if (after.isEmpty())
                continue;
            xml = withAttribute(xml, QStringLiteral("sqref"), after);
            xml = shiftFormulaElements(xml, QStringLiteral("formula"), sheet.name, shift);
        } else if (name == QLatin1String("dataValidations")) {
            int kept = 0;
            xml = shiftElements(xml, QStringLiteral("dataValidation"), QStringLiteral("sqref"), shift, &kept);
            // No empty container is left behind: once its last validation is gone, the element
            // goes too.
            if (kept == 0)
                continue;
            // The stated count has to follow the validations that were dropped.
            xml = withAttribute(xml, QStringLiteral("count"), QString::number(kept));
            xml = shiftFormulaElements(xml, QStringLiteral("formula1|formula2"), sheet.name, shift);
        } else if (name == QLatin1String("hyperlinks")) {
            int kept = 0;
            xml = shiftElements(xml, QStringLiteral("hyperlink"), QStringLiteral("ref"), shift, &kept);
            if (kept == 0)
                continue;
        } else if (name == QLatin1String("autoFilter")) {
            // The old range is kept in `before` because colId values count from its first column,
            // which is no longer in the XML once ref has been rewritten.
            const QString before = attributeValue(xml, QStringLiteral("ref"));
            const QString after = shiftRangeList(before, shift);
            if (after.isEmpty())
                continue;
            xml = withAttribute(xml, QStringLiteral("ref"), after);
            // Criteria are bound to columns, so a shift of rows leaves them alone.
            if (!shift.rows)
                xml = shiftFilterColumns(xml, CellRange(before).firstColumn(), CellRange(after).firstColumn(), shift);
        } else if (name == QLatin1String("sheetViews")) {
            // The views are moved on both axes, whereas the page breaks in the next branch are
            // touched only for the axis being shifted.
            xml = shiftSheetViews(xml, shift);
        } else if (name == QLatin1String(shift.rows ? "rowBreaks" : "colBreaks")) {
            xml = shiftBreaks(xml, shift);
        } else if (name == QLatin1String("extLst")) {
            static const QRegularExpression sqref(QStringLiteral("(<xm:sqref>)([^<]*)(</xm:sqref>)"));
            // Extension blocks name their cells in element text and not in an attribute. A block
            // left without cells keeps its former text, as the element around it is not removed
            // here.
            xml = replaceEach(xml, sqref, [&](const QRegularExpressionMatch &m) {
                const QString after = shiftRangeList(m.captured(2), shift);
                return m.captured(1) + (after.isEmpty() ? m.captured(2) : after) + m.captured(3);
            });
            xml = shiftFormulaElements(xml, QStringLiteral("xm:f"), sheet.name, shift);
        } else {
            items.append(item);
            continue;
        }
        item.raw = xml.toUtf8();
        items.append(item);
    }
    sheet.items = items;
}

// The conditional formats and validations of the other sheets keep their own ranges; their formulas that name
// the changed sheet follow its lines.
void shiftOtherSheetsItems(WorkbookData &book, const WorksheetData &changed, const LineShift &shift)
{
    for (const auto &abstract : book.sheets) {
        WorksheetData *other = worksheetData(abstract.get());
        // The changed sheet is skipped because shiftItems has treated it already; a second pass
        // would move its references twice.
        if (!other || other == &changed)
            continue;
        for (XmlItem &item : other->items) {
            const QString &name = item.name;
            // The names of the elements that hold formulas, by kind of item. Other kinds give an
            // empty string and are skipped.
            const QString elements = name == QLatin1String("conditionalFormatting") ? QStringLiteral("formula")
                : name == QLatin1String("dataValidations")                        ? QStringLiteral("formula1|formula2")
                : name == QLatin1String("extLst")                                 ? QStringLiteral("xm:f")
                                                                                   : QString();
            if (elements.isEmpty() || item.raw.isEmpty())
                continue;
            const QString xml = QString::fromUtf8(item.raw);
            if (!xml.contains(shift.sheet, Qt::CaseInsensitive))
                continue;
            item.raw = shiftFormulaElements(xml, elements, other->name, shift).toUtf8();
        }
    }
}

// ---- kept parts ----

// A 0-based marker line (drawings, note shapes) moved; one inside deleted lines goes to the line after them.
int movedMarker(int zeroBased, const LineShift &shift, bool *inDeleted = nullptr)
{
    const int line = zeroBased + 1;
    if (inDeleted)
        *inDeleted = shift.remove && !shift.line(line);
    return qMin(shift.landing(line), shift.lastLine()) - 1;
}

QString shiftDrawing(const QString &xml, const LineShift &shift)
{
    // Works on the from and to markers wherever they occur, so an anchor of one cell has just its
    // start moved and an absolute anchor, which has no markers, stays put.
    static const QRegularExpression marker(
        QStringLiteral("<((?:\\w+:)?)(from|to)>(.*?)</\\1\\2>"), QRegularExpression::DotMatchesEverythingOption);
    const QString line = shift.rows ? QStringLiteral("row") : QStringLiteral("col");
    const QString offset = shift.rows ? QStringLiteral("rowOff") : QStringLiteral("colOff");
    // Built for each call since the element's name depends on the axis. The other axis keeps its
    // values.
    const QRegularExpression number(QStringLiteral("(<((?:\\w+:)?%1)>)\\s*(\\d+)\\s*(</\\2>)").arg(line));
    const QRegularExpression offsetValue(QStringLiteral("(<((?:\\w+:)?%1)>)\\s*(-?\\d+)\\s*(</\\2>)").arg(offset));
    return replaceEach(xml, marker, [&](const QRegularExpressionMatch &m) {
        bool deleted = false;
        QString inner = replaceEach(m.captured(3), number, [&](const QRegularExpressionMatch &n) {
            return n.captured(1) + QString::number(movedMarker(n.captured(3).toInt(), shift, &deleted)) + n.captured(4);
        });
        // The offset was measured inside a line that no longer exists, so the marker is set to the
        // very edge of the line it lands on. An object lying wholly in deleted lines therefore
        // shrinks and is not removed.
        if (deleted) {
            inner = replaceEach(inner, offsetValue, [](const QRegularExpressionMatch &n) {
                return n.captured(1) + QStringLiteral("0") + n.captured(4);
            });
        }
        return QStringLiteral("<%1%2>").arg(m.captured(1), m.captured(2)) + inner
            + QStringLiteral("</%1%2>").arg(m.captured(1), m.captured(2));
    });
}

QString shiftComments(const QString &xml, const LineShift &shift)
{
    // A note on a deleted cell is dropped with its text. No count is asked for, so the last
    // argument is null.
    return shiftElements(xml, QStringLiteral("comment"), QStringLiteral("ref"), shift, nullptr);
}

// The note shapes of a legacy drawing: their cell (0-based x:Row and x:Column) and their anchor box.
QString shiftNoteShapes(const QString &xml, const LineShift &shift)
{
    // The lookahead keeps v:shapetype out of the matches, so the template the note shapes refer to
    // is not touched.
    static const QRegularExpression shape(QStringLiteral("<v:shape(?=[\\s>])[^>]*>.*?</v:shape>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression rowPattern(QStringLiteral("(<x:Row>)\\s*(\\d+)\\s*(</x:Row>)"));
    static const QRegularExpression columnPattern(QStringLiteral("(<x:Column>)\\s*(\\d+)\\s*(</x:Column>)"));
    static const QRegularExpression anchorPattern(QStringLiteral("(<x:Anchor>)([^<]*)(</x:Anchor>)"));
    return replaceEach(xml, shape, [&](const QRegularExpressionMatch &m) {
        QString element = m.captured(0);
        const QRegularExpression &cellPattern = shift.rows ? rowPattern : columnPattern;
        const QRegularExpressionMatch cell = cellPattern.match(element);
        if (cell.hasMatch()) {
            // The box goes when its cell was deleted, in step with shiftComments, which drops the
            // note itself. The markup counts from 0, hence the added 1.
            if (!shift.line(cell.captured(2).toInt() + 1) && shift.remove)
                return QString();
            element = replaceEach(element, cellPattern, [&](const QRegularExpressionMatch &n) {
                return n.captured(1) + QString::number(movedMarker(n.captured(2).toInt(), shift)) + n.captured(3);
            });
        }
        return replaceEach(element, anchorPattern, [&](const QRegularExpressionMatch &n) {
            // With one row inserted at the top, the box 3, 15, 1, 10, 5, 15, 5, 4 has its third
            // and seventh values raised to 2 and 6. The offsets and the columns stay. A list of
            // another length is not understood and is left alone.
            QStringList values = n.captured(2).split(QLatin1Char(','));
            if (values.size() != 8)
                return n.captured(0);
            // column, offset, row, offset, column, offset, row, offset
            for (const int at : shift.rows ? QVector<int>{2, 6} : QVector<int>{0, 4})
                values[at] = QStringLiteral(" ") + QString::number(movedMarker(values.at(at).trimmed().toInt(), shift));
            return n.captured(1) + values.join(QLatin1Char(',')) + n.captured(3);
        });
    });
}

// A table's block; columns inserted or deleted inside it add or remove its columns. `header` names the header
// cell of each column added.
QString shiftTable(const QString &xml, const LineShift &shift,
                   const std::function<void(int row, int column, const QString &name)> &header)
{
    // The new XML is built on a copy. Whenever the column list does not fit the range, the
    // original text is returned, so range and columns do not come to disagree.
    static const QRegularExpression root(QStringLiteral("<((?:\\w+:)?table)(?=[\\s>])[^>]*>"));
    const QRegularExpressionMatch head = root.match(xml);
    if (!head.hasMatch())
        return xml;
    const CellRange before(attributeValue(head.captured(0), QStringLiteral("ref")));
    CellRange after = before;
    if (!before.isValid() || !shiftRange(after, shift))
        return xml;
    QString result = xml;
    // The column list changes only when the table becomes wider or narrower. A shift of rows, or
    // one that moves the whole table sideways, just needs the new ref.
    if (!shift.rows && after.columnCount() != before.columnCount()) {
        static const QRegularExpression columns(
            QStringLiteral("(<((?:\\w+:)?tableColumns)(?=[\\s>])[^>]*>)(.*?)(</\\2>)"),
            QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression column(
            QStringLiteral("<((?:\\w+:)?tableColumn)(?=[\\s/>])[^>]*?(?:/>|>.*?</\\1>)"),
            QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch list = columns.match(result);
        if (!list.hasMatch())
            return xml;
        QStringList elements;
        auto it = column.globalMatch(list.captured(3));
        while (it.hasNext())
            elements.append(it.next().captured(0));
        if (elements.size() != before.columnCount())
            return xml;
        if (shift.remove) {
            QStringList kept;
            // Element i belongs to sheet column firstColumn + i, and line() gives 0 for a deleted
            // one.
            for (int i = 0; i < elements.size(); ++i)
                if (shift.line(before.firstColumn() + i))
                    kept.append(elements.at(i));
            elements = kept;
        } else {
            static const QRegularExpression id(QStringLiteral("\\sid=\"(\\d+)\""));
            int nextId = 1;
            // One above the highest id in use, so existing ids 1, 2 and 5 give 6 for the first new
            // column and no id is used twice.
            for (const QString &element : qAsConst(elements))
                nextId = qMax(nextId, id.match(element).captured(1).toInt() + 1);
            const QString tag = list.captured(2).left(list.captured(2).size() - 1); // "tableColumn", prefixed alike
            // A missing headerRowCount means one header row, so only an explicit 0 turns the
            // header off.
            const bool hasHeader = attributeValue(head.captured(0), QStringLiteral("headerRowCount")) != QLatin1String("0");
            // The position in the list, counted from 0: for a table starting in column 2 and an
            // insertion at column 4 it is 2, so two columns stay ahead of the new ones.
            const int at = shift.first - before.firstColumn();
            for (int i = 0; i < shift.count; ++i) {
                const QString name = QStringLiteral("列%1").arg(nextId + i);
                elements.insert(at + i, QStringLiteral("<%1 id=\"%2\" name=\"%3\"/>").arg(tag).arg(nextId + i).arg(name));
                // The header cell has to show the same text as the column's name in the table
                // part. The cells have been moved by now, so the new position is the right one.
                if (hasHeader)
                    header(after.firstRow(), shift.first + i, name);
            }
        }
        if (elements.size() != after.columnCount())
            return xml;
        const QString listXml = withAttribute(list.captured(1), QStringLiteral("count"), QString::number(elements.size()))
            + elements.join(QString()) + list.captured(4);
        // Replaces the list in one piece, which is possible because result has not changed since
        // the match was made.
        result.replace(list.capturedStart(0), list.capturedLength(0), listXml);
    }
    const QString oldRef = before.toString();
    const QString newRef = after.toString();
    // Applies to each ref in the part: the table's own, and those of its autofilter and sort
    // state. A ref that was wholly deleted keeps its old text.
    static const QRegularExpression refAttribute(QStringLiteral("(\\sref=\")([^\"]*)(\")"));
    return replaceEach(result, refAttribute, [&](const QRegularExpressionMatch &m) {
        CellRange range(m.captured(2));
        if (!range.isValid())
            return m.captured(0);
        if (m.captured(2) == oldRef)
            return m.captured(1) + newRef + m.captured(3);
        return shiftRange(range, shift) ? m.captured(1) + range.toString() + m.captured(3) : m.captured(0);
    });
}

// Decodes the part, lets `change` rewrite it and stores the result in place. A relationship to a
// part that is not held has no effect.
void shiftPart(WorkbookData &book, const QString &part, const std::function<QString(const QString &)> &change)
{
    const auto it = book.parts.find(part);
    if (it == book.parts.end())
        return;
    it.value() = change(QString::fromUtf8(it.value())).toUtf8();
}

void shiftKeptParts(Worksheet &worksheet, WorksheetData &sheet, const LineShift &shift)
{
    // Names the header cells of added table columns by writing them as ordinary cells of the
    // sheet.
    const auto header = [&worksheet](int row, int column, const QString &name) { worksheet.write(row, column, name); };
    WorkbookData &book = *sheet.workbook;
    for (const Relationship &rel : qAsConst(sheet.rels)) {
        // External targets have no part in this workbook, so there is nothing to rewrite.
        if (rel.external || rel.part.isEmpty())
            continue;
        if (Rel::isType(rel, "drawing")) {
            shiftPart(book, rel.part, [&](const QString &xml) { return shiftDrawing(xml, shift); });
        } else if (Rel::isType(rel, "comments")) {
            shiftPart(book, rel.part, [&](const QString &xml) { return shiftComments(xml, shift); });
        } else if (Rel::isType(rel, "vmlDrawing")) {
            shiftPart(book, rel.part, [&](const QString &xml) { return shiftNoteShapes(xml, shift); });
        } else if (Rel::isType(rel, "table")) {
            shiftPart(book, rel.part, [&](const QString &xml) { return shiftTable(xml, shift, header); });
        }
    }
    // The pictures are read again from the moved anchors.
    sheet.images.clear();
    sheet.imagesLoaded = false;
}

// Chart series and other chart formulas name their sheet.
void shiftCharts(WorkbookData &book, const LineShift &shift)
{
    // Goes through the charts of the whole workbook and not just those of the changed sheet, since
    // a chart anywhere can plot its cells.
    for (auto it = book.parts.begin(); it != book.parts.end(); ++it) {
        const QString &part = it.key();
        if (!part.startsWith(QLatin1String("xl/charts/"), Qt::CaseInsensitive)
            || !part.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) || part.contains(QLatin1String("_rels")))
            continue;
        const QString xml = QString::fromUtf8(it.value());
        if (!xml.contains(shift.sheet, Qt::CaseInsensitive))
            continue;
        // No host sheet is given, so a reference that does not name its sheet is not taken to mean
        // the changed one.
        it.value() = shiftFormulaElements(xml, QStringLiteral("f"), QString(), shift).toUtf8();
    }
}

// Formulas of every sheet and the defined names.
void shiftReferences(WorkbookData &book, const LineShift &shift)
{
    // The changed sheet is included, as its own formulas refer to its moved cells too. The
    // other->name passed along settles which sheet a bare reference such as A5 means.
    for (const auto &abstract : book.sheets) {
        WorksheetData *other = worksheetData(abstract.get());
        if (!other)
            continue;
        for (auto it = other->formulas.begin(); it != other->formulas.end(); ++it) {
            const CellFormula &f = it->formula;
            if (f.formulaText().isEmpty())
                continue;
            const QString moved = shiftFormulaReferences(f.formulaText(), other->name, shift);
            // Formulas that do not touch the moved lines are left as they are and are not marked
            // for computing.
            if (moved == f.formulaText())
                continue;
            it->formula = CellFormula(moved, f.reference(), f.formulaType());
            // A formula that read deleted lines may read nothing now (#REF!): it must be computed again. Inserted
            // lines only widen blocks with empty cells, which the moved cells' block covers.
            if (shift.remove) {
                const int row = int(it.key() >> 16), column = int(it.key() & 0xFFFF);
                other->noteChange(CellRange(row, column, row, column));
            }
        }
    }
    // Defined names have no sheet of their own here, so bare references in them are not moved.
    for (DefinedName &name : book.names)
        name.text = shiftFormulaReferences(name.text, QString(), shift);
}

// A deletion's blocks are set already.
bool changeLines(Worksheet &worksheet, WorksheetData &sheet, LineShift shift, int formatSource)
{
    // Both checks come before the first change. After them nothing returns false, so a refused
    // call leaves the workbook as it was.
    if (shift.count < 1 || shift.first < 1 || shift.first > shift.lastLine())
        return false;
    if (!shift.remove && pushesCellsOff(sheet, shift))
        return false;
    // `shift` is this function's own copy; the sheet's name is added for the steps that must
    // recognise references to it.
    shift.sheet = sheet.name;
    WorkbookData &book = *sheet.workbook;
    // Done for each sheet and before any cell moves: translation needs the old positions, and
    // shiftReferences skips formulas without text of their own, so an unexpanded member would be
    // missed.
    for (const auto &abstract : book.sheets) {
        if (WorksheetData *other = worksheetData(abstract.get()))
            unshareFormulas(*other);
    }
    moveCells(sheet, shift);
    // Everything from the first line moved to the sheet's end reads other cells now.
    sheet.noteChange(shift.rows ? CellRange(shift.first, 1, MaxRows, MaxColumns)
                                : CellRange(1, shift.first, MaxRows, MaxColumns),
                     true);
    // Column spans hold widths and formats by column, so inserting or deleting rows does not
    // concern them.
    if (!shift.rows)
        moveColumnSpans(sheet, shift);
    moveMerges(sheet, shift);
    // Comes after moveCells, which has already given array formulas their new blocks; this step
    // rebuilds formulas with the block it finds.
    shiftReferences(book, shift);
    shiftItems(sheet, shift);
    shiftOtherSheetsItems(book, sheet, shift);
    shiftKeptParts(worksheet, sheet, shift);
    shiftCharts(book, shift);
    // formatSource is numbered as before the insertion, so it is mapped first. For 2 rows inserted
    // at row 5, source 5 is found at row 7 and source 4 stays at 4. This has to follow moveCells,
    // which puts the lines where they are looked up.
    if (!shift.remove && formatSource > 0)
        formatNewLines(sheet, shift, shift.line(formatSource) ? shift.line(formatSource) : formatSource);
    // The used area worked out earlier no longer holds after the move.
    sheet.extents.forget();
    return true;
}

WorksheetData *dataOf(Worksheet *sheet)
{
    return sheet ? worksheetData(sheet) : nullptr;
}

int formatSource(int line, FormatOrigin origin)
{
    return origin == FormatOrigin::Previous ? line - 1 : origin == FormatOrigin::Next ? line : 0;
}

// False for a null sheet or one that is not a work sheet, as well as when changeLines refuses the
// shift.
bool change(Worksheet *sheet, const LineShift &shift, int source)
{
    WorksheetData *data = dataOf(sheet);
    return data && changeLines(*sheet, *data, shift, source);
}

// Leaves the sheet's name open; changeLines fills it in once the target is known.
LineShift insertion(bool rows, int first, int count)
{
    LineShift shift;
    shift.rows = rows;
    shift.first = first;
    shift.count = count;
    return shift;
}

// Each pair is a first line and a count. When setBlocks refuses the list, nothing is changed. The
// format source is 0 because a deletion creates no lines to format.
bool removeBlocks(Worksheet *sheet, bool rows, const std::vector<std::pair<int, int>> &blocks)
{
    LineShift shift;
    shift.rows = rows;
    shift.remove = true;
    return shift.setBlocks(blocks) && change(sheet, shift, 0);
}

} // namespace

// False leaves the sheet as it was; one cause is a filled cell that would be pushed past the last
// row.
bool insertRows(Worksheet *sheet, int row, int count, FormatOrigin origin)
{
    return change(sheet, insertion(true, row, count), formatSource(row, origin));
}

bool removeRows(Worksheet *sheet, int row, int count)
{
    return removeBlocks(sheet, true, {{row, count}});
}

bool removeRows(Worksheet *sheet, const std::vector<std::pair<int, int>> &blocks)
{
    // The blocks use the row numbers from before the call, not those left by earlier blocks. One
    // call with many blocks moves the rows below just once.
    return removeBlocks(sheet, true, blocks);
}

bool insertColumns(Worksheet *sheet, int column, int count, FormatOrigin origin)
{
    // The column is the place of the first new one; what stood there moves right by count.
    return change(sheet, insertion(false, column, count), formatSource(column, origin));
}

bool removeColumns(Worksheet *sheet, int column, int count)
{
    return removeBlocks(sheet, false, {{column, count}});
}

bool removeColumns(Worksheet *sheet, const std::vector<std::pair<int, int>> &blocks)
{
    // As with rows, the blocks name columns by their numbers from before the deletion.
    return removeBlocks(sheet, false, blocks);
}

} // namespace Xlsx
