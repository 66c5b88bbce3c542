#include "tools/cells/TransTableObjects.h"

#include <SheetDoc.h>
#include <sheetdoc_objects.h>
#include <sheetdoc_xls.h>
#include <xls.h>
#include <xlsxsheetcharts.h>
#include <xlsxsheetobjects.h>
#include <xlsxworksheet.h>

#include <QImage>
#include <QSet>

#include <algorithm>

namespace TransTableObjects {

namespace {

const QString chartKind = QStringLiteral("图表");

void addOnce(QStringList &kinds, const QString &kind)
{
    if (!kinds.contains(kind))
        kinds.append(kind);
}

} // namespace

QStringList transpose(const SheetDoc &input, int rows, int columns, Xlsx::Worksheet &to)
{
    QStringList skipped;
    const Xlsx::Worksheet *sheet = input.m_xlsx ? input.currentWorksheet() : nullptr;
    const bool xls = !sheet && input.m_fileType == SheetDoc::XlsType && input.m_xlsSheet;
    if (!sheet && !xls)
        return skipped;
    // Where the object whose top-left cell is (row, column) lands; false when the turned cell lies off the sheet.
    const auto place = [&](int row, int column, int &toRow, int &toColumn) {
        const bool turned = row <= rows && column <= columns;
        toRow = turned ? column : row;
        toColumn = turned ? row : column;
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
        for (const Xls::Picture &picture : objects.pictures)
            corners.append({picture.from.row + 1, picture.from.column + 1});
        for (const Xls::Note &note : objects.notes)
            corners.append({note.row + 1, note.column + 1});
        for (const Xls::OtherObject &other : objects.others)
            if (other.kind != Xls::ObjectKind::Chart)
                corners.append({other.from.row + 1, other.from.column + 1});
    }
    std::sort(corners.begin(), corners.end());
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());

    const auto carryAll = [&](auto &carrier) {
        for (const auto &corner : qAsConst(corners)) {
            int toRow = 0, toColumn = 0;
            if (!place(corner.first, corner.second, toRow, toColumn))
                continue;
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
    const QString name = sheet->sheetName();
    const auto move = [&](const Xlsx::ChartCells &from, Xlsx::ChartCells &moved) {
        return turnedBlock(from, moved, name, rows, columns);
    };
    const QVector<Xlsx::SheetChart> charts = Xlsx::sheetCharts(*sheet);
    for (int k = 0; k < charts.size(); ++k) {
        const Xlsx::CellRange &anchor = charts.at(k).anchor;
        int toRow = anchor.isValid() ? anchor.firstRow() : 1, toColumn = anchor.isValid() ? anchor.firstColumn() : 1;
        if (anchor.isValid() && !place(anchor.firstRow(), anchor.firstColumn(), toRow, toColumn)) {
            addOnce(skipped, chartKind);
            continue;
        }
        const int rowsBy = anchor.isValid() ? toRow - anchor.firstRow() : 0;
        const int columnsBy = anchor.isValid() ? toColumn - anchor.firstColumn() : 0;
        if (charts.at(k).pivot || !Xlsx::drawSheetChart(*sheet, k, to, rowsBy, columnsBy, move))
            addOnce(skipped, chartKind);
    }
    return skipped;
}

bool turnedBlock(const Xlsx::ChartCells &from, Xlsx::ChartCells &to, const QString &sheet, int rows, int columns)
{
    to = from;
    const Xlsx::CellRange &cells = from.cells;
    if (from.sheet.compare(sheet, Qt::CaseInsensitive) != 0 || rows < 1 || columns < 1
        || !cells.intersects(Xlsx::CellRange(1, 1, rows, columns)))
        return true;
    if (cells.firstRow() < 1 || cells.firstColumn() < 1 || cells.lastRow() > rows || cells.lastColumn() > columns
        || cells.lastRow() > Xlsx::MaxColumns)
        return false;
    to.cells = Xlsx::CellRange(cells.firstColumn(), cells.firstRow(), cells.lastColumn(), cells.lastRow());
    return true;
}

} // namespace TransTableObjects
