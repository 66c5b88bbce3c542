/*
 * Moves pictures, notes and charts after a block of cells has been turned, and reports what could
 * not follow. `transpose` works on one sheet: it carries objects by their top-left cell and
 * redraws xlsx charts with their references mapped by a BlockMove. `turnObjects` builds that
 * mapping from `turnedBlock`, applies `transpose` to each turned sheet of a saved output, then
 * deals with charts elsewhere that read turned cells, and saves once at the end. `LeftBehind`
 * changes nothing: it only answers which objects and charts of a file a cells-only paste would
 * leave in place.
 */
#include "tools/cells/TransTableObjects.h"

#include <SheetDoc.h>
#include <sheetdoc_objects.h>
#include <sheetdoc_xls.h>
#include <xls.h>
#include <xlsxchartsheetmove.h>
#include <xlsxdocument.h>
#include <xlsxsheetcharts.h>
#include <xlsxsheetobjects.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>

#include <algorithm>

namespace TransTableObjects {

namespace {

// One shared text, because `transpose` removes this kind from the carriers' answers by comparing
// strings.
const QString chartKind = QStringLiteral("图表");

void addOnce(QStringList &kinds, const QString &kind)
{
    if (!kinds.contains(kind))
        kinds.append(kind);
}

} // namespace

QStringList transpose(const SheetDoc &input, int rows, int columns, Xlsx::Worksheet &to, const BlockMove &move,
                      int firstRow, int firstColumn)
{
    QStringList skipped;
    const Xlsx::Worksheet *sheet = input.m_xlsx ? input.currentWorksheet() : nullptr;
    const bool xls = !sheet && input.m_fileType == SheetDoc::XlsType && input.m_xlsSheet;
    // With neither an xlsx work sheet nor an xls sheet open there is nothing to move, and the
    // empty list also means nothing is reported.
    if (!sheet && !xls)
        return skipped;
    // Where the object whose top-left cell is (row, column) lands; false when the turned cell lies off the sheet.
    const auto place = [&](int row, int column, int &toRow, int &toColumn) {
        // Only a corner inside the block is turned; others keep their place. With a block from B2
        // to E10, the cell in row 4, column 3 lands in row 1 + 3 - 2 = 2, column 1 + 4 - 2 = 3. A
        // block starting at A1 with an object in row 20000 would need column 20000, beyond the
        // 16384 of an xlsx sheet, and gives false.
        const bool turned = row >= firstRow && column >= firstColumn && row <= rows && column <= columns;
        toRow = turned ? 1 + column - firstColumn : row;
        toColumn = turned ? 1 + row - firstRow : column;
        return toRow <= Xlsx::MaxRows && toColumn <= Xlsx::MaxColumns;
    };

    // The top-left cells of the pictures, notes and other objects: the carriers take them one cell at a time.
    QVector<QPair<int, int>> corners;
    if (sheet) {
        for (int i = 0; i < sheet->imageCount(); ++i) {
            QImage image;
            Xlsx::CellRange anchor;
            if (sheet->image(i, image, anchor) && anchor.isValid())
                corners.append({anchor.firstRow(), anchor.firstColumn()});
        }
        for (const Xlsx::Note &note : Xlsx::sheetNotes(sheet))
            corners.append({note.row, note.column});
    } else if (input.m_xlsSheet->hasObjects()) {
        const Xls::SheetObjects objects = input.m_xlsSheet->objects();
        // The xls positions count from 0 and the cell ranges from 1, hence the added 1 here and
        // for the notes and other objects.
        for (const Xls::Picture &picture : objects.pictures)
            corners.append({picture.from.row + 1, picture.from.column + 1});
        for (const Xls::Note &note : objects.notes)
            corners.append({note.row + 1, note.column + 1});
        for (const Xls::OtherObject &other : objects.others)
            if (other.kind != Xls::ObjectKind::Chart)
                corners.append({other.from.row + 1, other.from.column + 1});
    }
    // Several objects may share a corner, such as a note and a picture on one cell. Each cell must
    // be carried once, or its objects would be handed to the carrier again.
    std::sort(corners.begin(), corners.end());
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());

    const auto carryAll = [&](auto &carrier) {
        for (const auto &corner : qAsConst(corners)) {
            int toRow = 0, toColumn = 0;
            if (!place(corner.first, corner.second, toRow, toColumn))
                continue;
            // A turn is no uniform shift, so every corner is carried as a range of one cell with
            // its own offset: from (4, 3) to (2, 3) is -2 rows and 0 columns.
            const Xlsx::CellRange cell(corner.first, corner.second, corner.first, corner.second);
            for (const QString &kind :
                 carrier.carry({}, cell, toRow - corner.first, toColumn - corner.second, &to))
                addOnce(skipped, kind);
        }
        // Charts are drawn below, not by the carrier; objects without a place in the drawing are named.
        for (const QString &kind : carrier.missed())
            addOnce(skipped, kind);
    };
    if (sheet) {
        SheetDocObjects::XlsxObjectCarrier carrier(input);
        carryAll(carrier);
    } else {
        SheetDocXls::XlsObjectCarrier carrier(input);
        if (carrier.failed())
            addOnce(skipped, QStringLiteral("图片"));
        carryAll(carrier);
    }
    // Whatever the carriers said about charts is dropped here, before the code below decides on
    // them; done later, it would erase the real answers.
    skipped.removeAll(chartKind);

    if (xls) {
        // The charts of an xls sheet move only with cells moved alike, which a turn never does.
        const Xls::SheetObjects objects = input.m_xlsSheet->hasObjects() ? input.m_xlsSheet->objects() : Xls::SheetObjects();
        bool charts = !objects.charts.empty();
        for (const Xls::OtherObject &other : objects.others)
            charts = charts || other.kind == Xls::ObjectKind::Chart;
        if (charts)
            addOnce(skipped, chartKind);
        return skipped;
    }
    // A chart reading the turned block reads the turned cells; one reading a block the turn splits is left out.
    const QVector<Xlsx::SheetChart> charts = Xlsx::sheetCharts(*sheet);
    for (int k = 0; k < charts.size(); ++k) {
        const Xlsx::CellRange &anchor = charts.at(k).anchor;
        // A chart without a valid anchor is drawn with no offset. For the others only the top-left
        // cell is turned: with a block at A1, a chart at row 2, column 4 goes to row 4, column 2,
        // so it moves by 2 rows and -2 columns.
        int toRow = anchor.isValid() ? anchor.firstRow() : 1, toColumn = anchor.isValid() ? anchor.firstColumn() : 1;
        if (anchor.isValid() && !place(anchor.firstRow(), anchor.firstColumn(), toRow, toColumn)) {
            addOnce(skipped, chartKind);
            continue;
        }
        const int rowsBy = anchor.isValid() ? toRow - anchor.firstRow() : 0;
        const int columnsBy = anchor.isValid() ? toColumn - anchor.firstColumn() : 0;
        // A pivot chart is reported without an attempt to draw it. For the rest, `move` rewrites
        // the blocks read, and a failed drawing is reported the same way.
        if (charts.at(k).pivot || !Xlsx::drawSheetChart(*sheet, k, to, rowsBy, columnsBy, move))
            addOnce(skipped, chartKind);
    }
    return skipped;
}

// Answers in three steps: a block on another sheet or clear of the turned cells comes back
// unchanged with true, one only partly inside gives false, and one wholly inside is mapped with
// rows and columns exchanged.
bool turnedBlock(const Xlsx::ChartCells &from, Xlsx::ChartCells &to, const QString &sheet, int rows, int columns,
                 int firstRow, int firstColumn)
{
    to = from;
    const Xlsx::CellRange &cells = from.cells;
    // An empty turned block (last before first) is caught before a range is built from it, and
    // leaves the reference as it was.
    if (from.sheet.compare(sheet, Qt::CaseInsensitive) != 0 || rows < firstRow || columns < firstColumn
        || !cells.intersects(Xlsx::CellRange(firstRow, firstColumn, rows, columns)))
        return true;
    // Rows become columns, so the last row read must still fit the sheet's width. Columns becoming
    // rows need no such test, as a sheet has far more rows than columns.
    if (cells.firstRow() < firstRow || cells.firstColumn() < firstColumn || cells.lastRow() > rows
        || cells.lastColumn() > columns || 1 + cells.lastRow() - firstRow > Xlsx::MaxColumns)
        return false;
    // With B2 to E10 turned, a series reading C2:C10 becomes row 1 + 3 - 2 = 2, columns 1 + 2 - 2
    // = 1 to 1 + 10 - 2 = 9, which is A2:I2.
    to.cells = Xlsx::CellRange(1 + cells.firstColumn() - firstColumn, 1 + cells.firstRow() - firstRow,
                               1 + cells.lastColumn() - firstColumn, 1 + cells.lastRow() - firstRow);
    return true;
}

// Reads objects from the untouched input and writes them into the output, in two passes: first the
// turned sheets themselves, then every sheet whose charts read turned cells. All changes stay in
// memory until the final save, so an early false leaves the output file alone.
bool turnObjects(const QString &input, const QString &output, const QVector<TurnedSheet> &turned,
                 QStringList &leftOut)
{
    SheetDoc source(input);
    Xlsx::Document target(output);
    if (!source.m_xlsx || !target.isLoadPackage())
        return false;
    const QString fileName = QFileInfo(input).fileName();
    Xlsx::Workbook *book = target.workbook();
    QStringList names;
    // `names` runs parallel to `turned`: entry k of both describes the same sheet, which the
    // mapping and the log lines below rely on.
    for (const TurnedSheet &sheet : turned)
        names.append(source.m_xlsx->workbook()->sheet(sheet.index)->sheetName());
    // Where a block a chart reads is read once every sheet is turned.
    const BlockMove move = [&](const Xlsx::ChartCells &from, Xlsx::ChartCells &to) {
        to = from;
        for (int k = 0; k < turned.size(); ++k)
            if (from.sheet.compare(names.at(k), Qt::CaseInsensitive) == 0)
                return turnedBlock(from, to, names.at(k), turned.at(k).lastRow, turned.at(k).lastColumn,
                                   turned.at(k).firstRow, turned.at(k).firstColumn);
        return true;
    };
    const auto readsTurned = [&names](const Xlsx::AbstractSheet &sheet) {
        for (const QString &read : Xlsx::sheetsReadByCharts(sheet))
            if (names.contains(read, Qt::CaseInsensitive))
                return true;
        return false;
    };
    bool changed = false;
    for (int k = 0; k < turned.size(); ++k) {
        auto *to = dynamic_cast<Xlsx::Worksheet *>(book->sheet(turned.at(k).index));
        // Opening the sheet makes it the current one of `source`, which both `currentWorksheet`
        // and `transpose` read, so this has to come first in each round.
        if (!to || !source.openSheet(turned.at(k).index))
            return false;
        const Xlsx::Worksheet *from = source.currentWorksheet();
        if (!from || (Xlsx::drawingObjectCount(from) == 0 && Xlsx::sheetNotes(from).isEmpty()))
            continue;
        // What the suite left where it was goes, and comes again where its cells went.
        for (int object = Xlsx::drawingObjectCount(to) - 1; object >= 0; --object)
            Xlsx::deleteDrawingObject(to, object);
        Xlsx::clearNotes(to, Xlsx::CellRange(1, 1, Xlsx::MaxRows, Xlsx::MaxColumns));
        for (const QString &kind : transpose(source, turned.at(k).lastRow, turned.at(k).lastColumn, *to, move,
                                             turned.at(k).firstRow, turned.at(k).firstColumn))
            leftOut << QStringLiteral("【%1】【%2】中的%3无法随单元格转置，已略过").arg(fileName, names.at(k), kind);
        changed = true;
    }
    for (int k = 0; k < book->sheetCount(); ++k) {
        Xlsx::AbstractSheet *sheet = book->sheet(k);
        if (!readsTurned(*sheet))
            continue;
        // A chart sheet plots the turned cells where they went.
        if (sheet->sheetType() == Xlsx::AbstractSheet::ST_ChartSheet) {
            changed = true;
            // True means the chart sheet now reads the turned cells and can stay; otherwise the
            // sheet is removed from the output and named in the log.
            if (Xlsx::moveChartSheetReferences(*sheet, move))
                continue;
            // The name is copied because the sheet is gone after the deletion while the log line
            // still needs it.
            const QString chartName = sheet->sheetName();
            target.deleteSheet(chartName);
            // The next sheet has moved into this position, and stepping back keeps the loop from
            // passing over it.
            --k;
            leftOut << QStringLiteral("【%1】的图表工作表【%2】无法随单元格转置，已略过").arg(fileName, chartName);
            continue;
        }
        // The turned sheets' own charts were drawn again above; another sheet's cannot follow cells it does not
        // hold.
        auto *worksheet = dynamic_cast<Xlsx::Worksheet *>(sheet);
        if (!worksheet || names.contains(sheet->sheetName()))
            continue;
        int gone = 0;
        for (const QString &name : names)
            gone += Xlsx::deleteChartsReading(*worksheet, name);
        if (gone > 0) {
            changed = true;
            leftOut << QStringLiteral("【%1】【%2】中的图表读取转置的单元格，无法随之转置，已略过").arg(fileName, sheet->sheetName());
        }
    }
    // With nothing touched the output is not written again and stays exactly as the suite saved
    // it, which counts as success.
    if (!changed)
        return true;
    // The file asks for computing on opening as the suite saved it.
    book->setCalculatesOnLoad(book->calculatesOnLoad());
    return target.save();
}

// Holds the file in one of two forms, a parsed xlsx document or the raw bytes of an xls file. The
// queries choose their path by which one is filled; for another suffix or an unreadable xls both
// stay empty and the list queries return nothing.
struct LeftBehind::Book
{
    std::unique_ptr<Xlsx::Document> xlsx;
    QByteArray xls;
    bool isChartSheet(const QString &name) const
    {
        const Xlsx::AbstractSheet *sheet = xlsx ? xlsx->workbook()->sheet(name) : nullptr;
        // A name that is not found also gives true, as does every name when no xlsx document is
        // held. The answer therefore suits only names known to come from the file.
        return !sheet || sheet->sheetType() == Xlsx::AbstractSheet::ST_ChartSheet;
    }
};

LeftBehind::LeftBehind(const QString &path) : d(std::make_unique<Book>())
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm")) {
        d->xlsx = std::make_unique<Xlsx::Document>(path);
    } else if (suffix == QLatin1String("xls")) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            d->xls = file.readAll();
    }
}

// Defined here because `Book` is complete only in this file, and the unique_ptr needs the complete
// type to delete it.
LeftBehind::~LeftBehind() = default;

bool LeftBehind::isChartSheet(const QString &name) const
{
    return d->isChartSheet(name);
}

QStringList LeftBehind::objects(int index) const
{
    QStringList kinds;
    if (!d->xls.isEmpty()) {
        // The carrier is given no cell to carry before it is asked, so `missed` answers for a
        // sheet from which nothing was moved.
        const SheetDocXls::XlsObjectCarrier carrier(d->xls, index);
        return carrier.missed();
    }
    const auto *sheet = d->xlsx ? dynamic_cast<const Xlsx::Worksheet *>(d->xlsx->workbook()->sheet(index)) : nullptr;
    if (!sheet)
        return kinds;
    // Anything that is neither a picture nor a chart is named as a shape, and `addOnce` folds
    // repeats, so three pictures and a text box give two entries.
    for (const QString &kind : Xlsx::drawingObjectKinds(sheet))
        addOnce(kinds, kind == QLatin1String("picture") ? QStringLiteral("图片")
                       : kind == QLatin1String("chart") ? chartKind
                                                        : QStringLiteral("形状"));
    if (!Xlsx::sheetNotes(sheet).isEmpty())
        addOnce(kinds, QStringLiteral("批注"));
    return kinds;
}

// Collects the sheets each chart reads and keeps the owner's name when one of them is among
// `turned`, ignoring case.
QStringList LeftBehind::sheetsWithChartsReading(const QStringList &turned) const
{
    QStringList names;
    const auto reads = [&turned](const QStringList &sources) {
        for (const QString &source : sources)
            if (turned.contains(source, Qt::CaseInsensitive))
                return true;
        return false;
    };
    if (d->xlsx) {
        for (int k = 0; k < d->xlsx->workbook()->sheetCount(); ++k) {
            const Xlsx::AbstractSheet *sheet = d->xlsx->workbook()->sheet(k);
            // A chart sheet chosen to be turned has no cells: its chart still reads the others.
            const bool chartSheet = sheet->sheetType() == Xlsx::AbstractSheet::ST_ChartSheet;
            if ((chartSheet || !turned.contains(sheet->sheetName())) && reads(Xlsx::sheetsReadByCharts(*sheet)))
                names.append(sheet->sheetName());
        }
    } else if (!d->xls.isEmpty()) {
        // The bytes are parsed anew on each call. If that fails, the loop below runs over an empty
        // list and no name is returned.
        const std::unique_ptr<Xls::Workbook> book = Xls::Workbook::openFromMemory(d->xls.constData(), size_t(d->xls.size()));
        for (const Xls::ChartSheet &chartSheet : book ? book->chartSheets() : std::vector<Xls::ChartSheet>()) {
            QStringList sources;
            // A series can depend on a turned sheet through its name cell, its values or its
            // categories, so all three references are gathered and one match is enough.
            for (const Xls::ChartSeries &series : chartSheet.chart.series)
                for (const Xls::ChartReference &reference : {series.nameCell, series.values, series.categories})
                    sources.append(QString::fromStdString(reference.sheet));
            if (reads(sources))
                names.append(QString::fromStdString(chartSheet.name));
        }
    }
    return names;
}

} // namespace TransTableObjects
