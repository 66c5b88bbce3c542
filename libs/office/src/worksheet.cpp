#include "worksheet.h"

#include "workbook.h"
#include "cells.h"
#include "clipboard.h"

#include "pagesetup.h"
#include "range.h"
#include "shapes.h"
#include "xlsobjects.h"

#include <xlsxformulatext.h>
#include <xlsxchanges.h>
#include <xlsxsheetcharts.h>
#include <xlsxsheetcopy.h>
#include <xlsxcellrange.h>
#include <xlsxdocument.h>
#include <xlsxsheetobjects.h>

#include <QDebug>
#include <QRegularExpression>

namespace Office {

namespace {

int shownSheets(const Xlsx::Workbook *workbook)
{
    int shown = 0;
    for (int i = 0; i < workbook->sheetCount(); ++i)
        shown += workbook->sheet(i)->isVisible() ? 1 : 0;
    return shown;
}

bool nameTaken(const QString &name, const Xlsx::Workbook *workbook)
{
    for (int i = 0; i < workbook->sheetCount(); ++i) {
        if (workbook->sheet(i)->sheetName().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// What tells the workbook a copied sheet came from apart from others.
QString sourceKey(const Book &book)
{
    return book.path.isEmpty() ? book.name : book.path;
}

// The name a copy of `name` takes in `workbook`: its own when free there, else "Name (2)" or the first free higher
// number, counting on from a number the name already ends with; the base is shortened so the whole stays within
// 31 characters.
QString copyName(const QString &name, const Xlsx::Workbook *workbook)
{
    if (!nameTaken(name, workbook))
        return name;
    static const QRegularExpression numbered(QStringLiteral("^(.*) \\((\\d{1,9})\\)$"));
    QString base = name;
    int number = 2;
    const QRegularExpressionMatch match = numbered.match(name);
    if (match.hasMatch()) {
        base = match.captured(1);
        number = match.captured(2).toInt() + 1;
    }
    for (;; ++number) {
        const QString suffix = QStringLiteral(" (%1)").arg(number);
        const QString candidate = base.left(31 - suffix.size()) + suffix;
        if (!nameTaken(candidate, workbook))
            return candidate;
    }
}

} // namespace

const Member *Worksheet::member(QLatin1String name) const
{
    static const Member table[] = {
        {"Name", OFFICE_GET(Worksheet, name), OFFICE_SET(Worksheet, setName)},
        {"Index", OFFICE_GET(Worksheet, index), nullptr},
        {"Visible", OFFICE_GET(Worksheet, visible), OFFICE_SET(Worksheet, setVisible)},
        {"UsedRange", OFFICE_GET(Worksheet, usedRange), nullptr},
        {"Cells", OFFICE_GET(Worksheet, cells), nullptr},
        {"Range", OFFICE_GET(Worksheet, range), nullptr},
        {"Rows", OFFICE_GET(Worksheet, rows), nullptr},
        {"Columns", OFFICE_GET(Worksheet, columns), nullptr},
        {"Activate", OFFICE_GET(Worksheet, activate), nullptr},
        {"Paste", OFFICE_GET(Worksheet, paste), nullptr},
        {"Move", OFFICE_GET(Worksheet, move), nullptr},
        {"Copy", OFFICE_GET(Worksheet, copy), nullptr},
        {"Delete", OFFICE_GET(Worksheet, remove), nullptr},
        {"FilterMode", OFFICE_GET(Worksheet, filterMode), nullptr},
        {"ShowAllData", OFFICE_GET(Worksheet, showAllData), nullptr},
        {"PageSetup", OFFICE_GET(Worksheet, pageSetup), nullptr},
        {"Shapes", OFFICE_GET(Worksheet, shapes), nullptr},
        {"PrintOut", OFFICE_GET(Worksheet, printOut), nullptr},
        {"SaveAs", OFFICE_GET(Worksheet, saveAs), nullptr},
        {"Type", OFFICE_GET(Worksheet, type), nullptr},
    };
    return findMember(table, name);
}

int Worksheet::position() const
{
    if (!alive())
        return -1;
    const Xlsx::Workbook *workbook = m_book->document->workbook();
    for (int i = 0; i < workbook->sheetCount(); ++i) {
        if (workbook->sheet(i) == m_sheet)
            return i;
    }
    return -1;
}

Xlsx::Worksheet *Worksheet::workSheet() const
{
    return alive() ? dynamic_cast<Xlsx::Worksheet *>(m_sheet) : nullptr;
}

Reply Worksheet::rangeOf(const Xlsx::CellRange &area, int kind) const
{
    Xlsx::Worksheet *sheet = workSheet();
    if (!sheet || !area.isValid())
        return Reply::failed();
    return Reply(ObjectPtr(std::make_shared<Range>(m_book, sheet, area, Range::Kind(kind))));
}

Reply Worksheet::name(const QVariantList &)
{
    return alive() ? Reply(m_sheet->sheetName()) : Reply::failed();
}

bool Worksheet::setName(const QVariant &value)
{
    if (!alive() || !isTextArgument(value))
        return false;
    const QString name = value.toString();
    const QString old = m_sheet->sheetName();
    if (name == old)
        return true;
    if (!m_book->document->renameSheet(old, name))
        return false;
    // The names an xls workbook keeps beside the model follow the sheet as the model's own names do.
    for (auto &held : m_book->xlsNames)
        held.second.formula = Xlsx::formulaWithSheetRenamed(held.second.formula, old, name);
    return true;
}

Reply Worksheet::index(const QVariantList &)
{
    const int at = position();
    return at < 0 ? Reply::failed() : Reply(at + 1);
}

Reply Worksheet::visible(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    switch (m_sheet->sheetState()) {
    case Xlsx::AbstractSheet::SS_Visible: return Reply(-1);
    case Xlsx::AbstractSheet::SS_Hidden: return Reply(QVariant(0));
    case Xlsx::AbstractSheet::SS_VeryHidden: return Reply(2);
    }
    return Reply::failed();
}

bool Worksheet::setVisible(const QVariant &value)
{
    if (!alive())
        return false;
    Xlsx::AbstractSheet::SheetState state = Xlsx::AbstractSheet::SS_Visible;
    int number = 0;
    if (value.userType() == QMetaType::Bool)
        state = value.toBool() ? Xlsx::AbstractSheet::SS_Visible : Xlsx::AbstractSheet::SS_Hidden;
    else if (!toInteger(value, number))
        return false;
    else if (number == 0)
        state = Xlsx::AbstractSheet::SS_Hidden;
    else if (number == 2)
        state = Xlsx::AbstractSheet::SS_VeryHidden;
    else if (number != -1 && number != 1)
        return false;
    // The suites refuse to hide the last shown sheet.
    if (state != Xlsx::AbstractSheet::SS_Visible && m_sheet->isVisible()
        && shownSheets(m_book->document->workbook()) <= 1)
        return false;
    m_sheet->setSheetState(state);
    return true;
}

Reply Worksheet::usedRange(const QVariantList &)
{
    Xlsx::Worksheet *sheet = workSheet();
    if (!sheet)
        return Reply::failed();
    Xlsx::CellRange area = sheet->dimension();
    // A sheet without cells still has A1 as its used range.
    if (!area.isValid())
        area = Xlsx::CellRange(1, 1, 1, 1);
    return rangeOf(area, Range::Cells);
}

Reply Worksheet::cells(const QVariantList &args)
{
    if (args.isEmpty() || !argument(args, 0).isValid())
        return rangeOf(Xlsx::CellRange(1, 1, Xlsx::MaxRows, Xlsx::MaxColumns), Range::Cells);
    int row = 0, column = 0;
    if (!toInteger(argument(args, 0), row) || !toInteger(argument(args, 1), column))
        return Reply::failed();
    return rangeOf(Xlsx::CellRange(row, column, row, column), Range::Cells);
}

Reply Worksheet::range(const QVariantList &args)
{
    if (!isTextArgument(argument(args, 0)))
        return Reply::failed();
    const QString text = argument(args, 0).toString().trimmed();
    if (!text.contains(QLatin1Char(',')))
        return rangeOf(Xlsx::CellRange(text), Range::Cells);
    // Several blocks, "3:3,6:8": the suites take an address of at most 255 characters.
    constexpr int LongestAddress = 255;
    Xlsx::Worksheet *sheet = workSheet();
    if (!sheet || text.size() > LongestAddress)
        return Reply::failed();
    QVector<Xlsx::CellRange> areas;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const Xlsx::CellRange area(part.trimmed());
        if (!area.isValid())
            return Reply::failed();
        areas.append(area);
    }
    return Reply(ObjectPtr(std::make_shared<RangeAreas>(m_book, sheet, areas)));
}

Reply Worksheet::lines(const QVariantList &args, bool rows) const
{
    const QVariant &which = argument(args, 0);
    const int kind = rows ? Range::Rows : Range::Columns;
    if (!which.isValid())
        return rangeOf(Xlsx::CellRange(1, 1, Xlsx::MaxRows, Xlsx::MaxColumns), kind);
    if (isTextArgument(which)) {
        // "2:5" or "C:E": whole lines only.
        const Xlsx::CellRange area(which.toString().trimmed());
        const bool whole = rows ? area.firstColumn() == 1 && area.lastColumn() == Xlsx::MaxColumns
                                : area.firstRow() == 1 && area.lastRow() == Xlsx::MaxRows;
        return whole ? rangeOf(area, kind) : Reply::failed();
    }
    int line = 0;
    if (!toInteger(which, line))
        return Reply::failed();
    return rangeOf(rows ? Xlsx::CellRange(line, 1, line, Xlsx::MaxColumns) : Xlsx::CellRange(1, line, Xlsx::MaxRows, line),
                   kind);
}

Reply Worksheet::saveAs(const QVariantList &args)
{
    return alive() ? Workbook::saveBookAs(m_book, args, m_sheet) : Reply::failed();
}

Reply Worksheet::type(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    // The suites' sheet kinds: xlWorksheet, xlChart, xlDialogSheet, xlExcel4MacroSheet.
    switch (m_sheet->sheetType()) {
    case Xlsx::AbstractSheet::ST_ChartSheet: return Reply(QVariant(-4109));
    case Xlsx::AbstractSheet::ST_DialogSheet: return Reply(QVariant(-4116));
    case Xlsx::AbstractSheet::ST_MacroSheet: return Reply(QVariant(3));
    default: return Reply(QVariant(-4167));
    }
}

Reply Worksheet::activate(const QVariantList &)
{
    const int at = position();
    if (at < 0 || !m_sheet->isVisible())
        return Reply::failed();
    return m_book->document->workbook()->setActiveSheet(at) ? Reply(true) : Reply::failed();
}

namespace {

// A decimal number as a word processor's table cell shows it, that a spreadsheet takes as a number: digits with
// at most one point and a sign, no leading zero before another digit, at most 15 significant digits.
bool pastesAsNumber(const QString &text, double &number)
{
    static const QRegularExpression decimal(QStringLiteral("^[-+]?(0|[1-9][0-9]*)(\\.[0-9]+)?$"));
    if (!decimal.match(text).hasMatch())
        return false;
    QString digits = text;
    digits.remove(QLatin1Char('-'));
    digits.remove(QLatin1Char('+'));
    if (digits.contains(QLatin1Char('.'))) {
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        digits.remove(QLatin1Char('.'));
    }
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    if (digits.size() > 15)
        return false;
    bool ok = false;
    number = text.toDouble(&ok);
    return ok;
}

} // namespace

Reply Worksheet::paste(const QVariantList &args)
{
    Xlsx::Worksheet *sheet = alive() ? workSheet() : nullptr;
    const Clipboard &clipboard = threadClipboard();
    if (sheet && clipboard.holdsPicture)
        return pastePicture(*sheet, argument(args, 0));
    if (!sheet || !clipboard.holdsWordTable)
        return Reply(false);
    const Xlsx::CellReference at = sheet->selection().topLeft();
    const int rows = clipboard.wordTable.size();
    int columns = 0;
    for (const QStringList &row : clipboard.wordTable)
        columns = std::max(columns, int(row.size()));
    if (at.row() + rows - 1 > Xlsx::MaxRows || at.column() + columns - 1 > Xlsx::MaxColumns)
        return Reply(false);
    for (int r = 0; r < rows; ++r) {
        const QStringList &row = clipboard.wordTable.at(r);
        for (int c = 0; c < row.size(); ++c) {
            const QString &text = row.at(c);
            if (text.isEmpty())
                continue;
            double number = 0;
            const int targetRow = at.row() + r, targetColumn = at.column() + c;
            m_book->cellWritten(sheet, targetRow, targetColumn);
            if (pastesAsNumber(text, number))
                sheet->write(targetRow, targetColumn, number);
            else
                sheet->write(targetRow, targetColumn, text);
        }
    }
    // A merged Word cell is pasted as a merged area (what was merged there before gives way).
    for (const Clipboard::Merge &merge : clipboard.wordMerges) {
        const Xlsx::CellRange area(at.row() + merge.row, at.column() + merge.column,
                                   at.row() + merge.row + merge.rows - 1, at.column() + merge.column + merge.columns - 1);
        for (const Xlsx::CellRange &old : sheet->mergedCells()) {
            if (old.intersects(area))
                sheet->unmergeCells(old);
        }
        sheet->mergeCells(area);
    }
    return Reply(true);
}

Reply Worksheet::pastePicture(Xlsx::Worksheet &sheet, const QVariant &destination)
{
    const Clipboard &clipboard = threadClipboard();
    const auto range = objectAs<Range>(destination);
    if (destination.isValid() && (!range || range->sheet() != &sheet))
        return Reply(false);
    // An xls workbook keeps the file's own drawings: a picture added beside them would not be written.
    if (m_book->xlsObjects)
        return Reply(false);
    const Xlsx::CellReference at = range ? Xlsx::CellReference(range->area().firstRow(), range->area().firstColumn())
                                         : sheet.selection().topLeft();
    const Xlsx::CellRange anchor(at.row(), at.column(),
                                 std::min(at.row() + clipboard.pictureRows - 1, Xlsx::MaxRows),
                                 std::min(at.column() + clipboard.pictureColumns - 1, Xlsx::MaxColumns));
    return Reply(at.isValid() && sheet.insertImage(anchor, clipboard.picture));
}

Reply Worksheet::move(const QVariantList &args)
{
    const int from = position();
    if (from < 0)
        return Reply::failed();
    const auto before = objectAs<Worksheet>(argument(args, 0));
    const auto after = objectAs<Worksheet>(argument(args, 1));
    const Worksheet *anchor = before ? before.get() : after.get();
    // Moving into a new workbook is not done here.
    if (!anchor || anchor->book() != m_book || anchor->position() < 0)
        return Reply::failed();
    int target = anchor->position() + (before ? 0 : 1);
    if (target > from)
        --target;
    if (target == from)
        return Reply::done();
    return m_book->document->moveSheet(m_sheet->sheetName(), target) ? Reply::done() : Reply::failed();
}

Reply Worksheet::copy(const QVariantList &args)
{
    Xlsx::Worksheet *source = workSheet();
    const auto before = objectAs<Worksheet>(argument(args, 0));
    if (alive() && m_sheet->sheetType() == Xlsx::AbstractSheet::ST_ChartSheet && before && before->position() >= 0)
        return copyChartSheet(*before);
    if (!source || !before || before->position() < 0)
        return Reply::failed();
    const BookPtr &target = before->book();
    // The notes, pictures, shapes and charts of an xls sheet are its file's records: a copy in the same workbook
    // carries them, another workbook cannot take them.
    const bool drawn = m_book->xlsObjectSheets.contains(source);
    const bool fromFile = m_book->xlsSheets.contains(source) && !m_book->xlsFile.isEmpty();
    if (drawn && !fromFile)
        return Reply::failed(QStringLiteral("【%1】中的图片、图表或批注无法随工作表复制").arg(source->sheetName()));
    // Results standing in the source stand in the copy: a new sheet nothing read before.
    const bool settled = m_book->unchangedSinceRead();
    Xlsx::Document &document = *target->document;
    const int at = before->position();
    if (!document.insertSheet(at, copyName(m_sheet->sheetName(), document.workbook())))
        return Reply::failed();
    auto *copy = dynamic_cast<Xlsx::Worksheet *>(document.workbook()->sheet(at));
    if (!copy)
        return Reply::failed();
    // Cells, formats, merges and sizes go as a copy of every row and column onto A1 of the new sheet.
    const Xlsx::CellRange whole(1, 1, Xlsx::MaxRows, Xlsx::MaxColumns);
    const auto from = std::make_shared<Range>(m_book, source, whole, Range::Cells);
    from->copyAsSheet();
    const QVariant onto = variantOf(std::make_shared<Range>(target, copy, Xlsx::CellRange(1, 1, 1, 1), Range::Cells));
    bool ok = from->copy({onto}).ok;
    const Xlsx::CellRange used = source->dimension();
    for (int row = 1; ok && used.isValid() && row <= used.lastRow(); ++row) {
        if (source->isRowHidden(row))
            ok = copy->setRowHidden(row, true);
    }
    for (int column = 1; ok && column <= Xlsx::MaxColumns; ++column) {
        if (source->isColumnHidden(column))
            ok = copy->setColumnHidden(column, true);
    }
    // The rest the sheet keeps (page setup, comments, drawings with pictures and charts, local names...), and an
    // external link to this file for formulas reading its other sheets from another workbook.
    if (ok) {
        Xlsx::copyKeptSheetItems(*source, *copy, m_book->path);
        // Into another workbook an xls sheet's pictures and notes went with the cells' copy.
        // Formulas naming the copied sheet itself name the copy, as the suites' copy writes them.
        if (copy->sheetName() != source->sheetName()) {
            for (const Xlsx::CellReference &ref : copy->storedCells()) {
                const Xlsx::Cell *cell = copy->cellAt(ref);
                const QString text = cell && cell->hasFormula() ? cell->formula().formulaText() : QString();
                const QString renamed = Xlsx::formulaWithSheetRenamed(text, source->sheetName(), copy->sheetName());
                if (renamed != text) {
                    const QVariant result = cell->cellType() == Xlsx::Cell::EmptyType ? QVariant() : cell->value();
                    copy->writeFormula(ref.row(), ref.column(), Xlsx::CellFormula(renamed), Xlsx::Format(), result);
                }
            }
        }
        // An xls workbook's sheet copied in the same workbook is written from the file's records of the sheet,
        // with the lines inserted and deleted in it so far.
        if (target == m_book && fromFile) {
            m_book->xlsSheets.insert(copy, m_book->xlsSheets.value(source));
            m_book->xlsShifts.insert(copy, m_book->xlsShifts.value(source));
            m_book->xlsCopies.insert(copy);
            if (drawn)
                m_book->xlsObjectSheets.insert(copy);
            if (m_book->xlsDropped.contains(source))
                m_book->xlsDropped.insert(copy, m_book->xlsDropped.value(source));
        }
        // An xls workbook's local names of the sheet go with the copy: beside the model of an xls workbook, as
        // the file's names are, or into the model of an xlsx one.
        const auto held = m_book->xlsNames;
        for (const auto &[sheet, name] : held) {
            if (sheet != source)
                continue;
            SheetDocXls::Extras::Name copied = name;
            copied.formula = Xlsx::formulaWithSheetRenamed(name.formula, source->sheetName(), copy->sheetName());
            if (!copied.formula.isEmpty())
                copied.stored = -1; // the copy's name points at the copy, as its formula says
            if (target == m_book)
                target->xlsNames.append({copy, copied});
            else if (copied.formula.isEmpty()) { // its formula is the file's records only
                qWarning().noquote() << QStringLiteral("Office: %1【%2】的名称%3无法复制到另一个工作簿，已略过")
                                            .arg(m_book->name, source->sheetName(), name.name);
                target->saveNotes << QStringLiteral("【%1】【%2】的名称%3无法复制到另一个工作簿，已略过")
                                         .arg(m_book->name, source->sheetName(), name.name);
            }
            else if (target->kind == Book::Kind::Xls)
                target->xlsNames.append({copy, copied});
            else
                Xlsx::defineName(*document.workbook(), copied.name, copied.formula, at, copied.hidden);
        }
        // Formulas now reading this file through an external link show what they showed here.
        if (target != m_book) {
            for (const Xlsx::CellReference &ref : copy->storedCells()) {
                const Xlsx::Cell *cell = copy->cellAt(ref);
                if (!cell || !cell->hasFormula() || !cell->formula().formulaText().contains(QLatin1Char(']')))
                    continue;
                const Xlsx::CellFormula formula = cell->formula();
                copy->writeFormula(ref.row(), ref.column(), formula, Xlsx::Format(),
                                   cellValue(source, ref.row(), ref.column(), 0, false,
                                             m_book->keepsStoredResults()));
            }
        }
    }
    if (!ok) {
        // A half-made copy is not left behind.
        document.deleteSheet(copy->sheetName());
        return Reply::failed();
    }
    if (settled) {
        Xlsx::forgetChanges(*copy, whole);
        target->settledCopyWritten(copy);
    }
    // Hidden and very hidden sheets stay so.
    copy->setSheetState(source->sheetState());
    if (target != m_book)
        target->copiedCharts.follow(*document.workbook(), sourceKey(*m_book), source->sheetName(), *copy);
    // The file's chart sheets of kinds not read, which follow the sheet, are named where it goes.
    if (target != m_book && fromFile) {
        for (const auto &unread : std::as_const(m_book->xlsUnreadChartSheets)) {
            if (unread.follows != m_book->xlsSheets.value(source))
                continue;
            const QString line = QStringLiteral("【%1】中的图表工作表【%2】无法复制，已略过").arg(m_book->name, unread.name);
            qWarning().noquote() << QStringLiteral("Office: ") + line;
            target->saveNotes << line;
        }
    }
    document.workbook()->setActiveSheet(at);
    return Reply::done();
}

// A chart sheet comes whole, with its chart, before `before`; into another workbook its chart reads the copies of
// the sheets it read.
Reply Worksheet::copyChartSheet(const Worksheet &before)
{
    const BookPtr &target = before.book();
    Xlsx::Document &document = *target->document;
    const int at = before.position();
    Xlsx::AbstractSheet *copy =
        Xlsx::copyChartSheet(*m_sheet, *document.workbook(), copyName(m_sheet->sheetName(), document.workbook()));
    if (!copy)
        return Reply::failed();
    if (!document.moveSheet(copy->sheetName(), at)) {
        document.deleteSheet(copy->sheetName());
        return Reply::failed();
    }
    if (target != m_book)
        target->copiedCharts.follow(*document.workbook(), sourceKey(*m_book), m_sheet->sheetName(), *copy);
    // A chart sheet of the xls file copied within its workbook is saved back as the file's records of it.
    else if (const auto chart = m_book->xlsChartSheets.constFind(m_sheet); chart != m_book->xlsChartSheets.constEnd()) {
        m_book->xlsChartSheets.insert(copy, chart.value());
        m_book->xlsCopies.insert(copy);
    }
    document.workbook()->setActiveSheet(at);
    return Reply::done();
}

Reply Worksheet::remove(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    if (m_sheet->isVisible() && shownSheets(m_book->document->workbook()) <= 1)
        return Reply::failed();
    if (!m_book->document->deleteSheet(m_sheet->sheetName()))
        return Reply::failed();
    // A sheet made later at the same address is not taken for this one.
    m_book->xlsSheets.remove(m_sheet);
    m_book->xlsShifts.remove(m_sheet);
    m_book->xlsCopies.remove(m_sheet);
    m_book->xlsObjectSheets.remove(m_sheet);
    m_book->xlsChartSheets.remove(m_sheet);
    forgetXlsTargets(*m_book, m_sheet);
    // The active sheet that took over must be a shown one.
    Xlsx::Workbook *workbook = m_book->document->workbook();
    if (!workbook->sheet(std::max(workbook->activeSheetIndex(), 0))->isVisible()) {
        for (int i = 0; i < workbook->sheetCount(); ++i) {
            if (workbook->sheet(i)->isVisible()) {
                workbook->setActiveSheet(i);
                break;
            }
        }
    }
    return Reply::done();
}

Reply Worksheet::filterMode(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    const Xlsx::Worksheet *sheet = workSheet();
    return Reply(sheet && Xlsx::filterMode(sheet));
}

Reply Worksheet::showAllData(const QVariantList &)
{
    Xlsx::Worksheet *sheet = workSheet();
    return sheet && Xlsx::showAllData(sheet) ? Reply::done() : Reply::failed();
}

Reply Worksheet::shapes(const QVariantList &)
{
    Xlsx::Worksheet *sheet = workSheet();
    if (!sheet)
        return Reply::failed();
    return Reply(ObjectPtr(std::make_shared<Shapes>(m_book, sheet)));
}

Reply Worksheet::pageSetup(const QVariantList &)
{
    if (!workSheet())
        return Reply::failed();
    return Reply(ObjectPtr(std::make_shared<PageSetup>(m_book, m_sheet)));
}

} // namespace Office
