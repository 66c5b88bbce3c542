#include "tools/merge/UnionSheetObjects.h"

#include <SheetDoc.h>
#include <sheetdoc_xls.h>
#include <xlsxdocument.h>
#include <xlsxsheetobjects.h>
#include <xlsxworksheet.h>

#include <QImage>

#include <algorithm>
#include <climits>

namespace UnionSheetObjects {

namespace {

// The pictures, notes and other drawing objects of an xlsx sheet, but for `chartsApart` charts the caller takes.
void readSheet(const Xlsx::Worksheet &sheet, Objects &objects, int chartsApart)
{
    const int images = sheet.imageCount();
    for (int i = 0; i < images; ++i) {
        QImage image;
        Xlsx::CellRange anchor;
        sheet.image(i, image, anchor); // a metafile does not decode but has its place
        if (anchor.isValid())
            objects.pictures.append({anchor, sheet.imageData(i)});
        else
            objects.others.append({Xlsx::CellRange(), QStringLiteral("图片")});
    }
    // The drawing's shapes (and charts nobody takes) are not read with their places: they are named whatever their
    // place.
    if (Xlsx::drawingObjectCount(&sheet) - chartsApart > images)
        objects.others.append({Xlsx::CellRange(), QStringLiteral("图表或形状")});
    for (const Xlsx::Note &note : Xlsx::sheetNotes(&sheet))
        objects.notes.append({Xlsx::CellReference(note.row, note.column), note.author, note.text, note.shown});
}

// Whether `place` put every cell of `cells` somewhere, all moved by the same rows and columns (given): a block whose
// lines were spread or reordered cannot be read as one reference.
bool movedAlike(const Place &place, const Xlsx::CellRange &cells, int &rowBy, int &columnBy)
{
    if (qint64(cells.rowCount()) * cells.columnCount() > 4 * 1024 * 1024)
        return false;
    for (int row = cells.firstRow(); row <= cells.lastRow(); ++row) {
        for (int column = cells.firstColumn(); column <= cells.lastColumn(); ++column) {
            Xlsx::CellReference at;
            if (!place(row, column, at) || !at.isValid())
                return false;
            if (row == cells.firstRow() && column == cells.firstColumn()) {
                rowBy = at.row() - row;
                columnBy = at.column() - column;
            } else if (at.row() - row != rowBy || at.column() - column != columnBy) {
                return false;
            }
        }
    }
    return true;
}

// Draws xlsx chart `index` of `objects` on `target` when `place` copied every cell it reads alike, block by block:
// all on its own sheet, none elsewhere. It moves as the first block it reads moved (a series' values before its
// categories and its name).
bool carryXlsxChart(const Objects &objects, int index, Xlsx::Worksheet &target, const Place &place)
{
    const Xlsx::SheetChart &chart = objects.xlsxCharts.at(index);
    const QString own = objects.xlsxSheet->sheetName();
    const auto ownSheet = [&own](const Xlsx::ChartCells &block) {
        return block.sheet.compare(own, Qt::CaseInsensitive) == 0;
    };
    const auto rank = [](const Xlsx::ChartReference &reference) {
        static const QStringList roles{QStringLiteral("val"), QStringLiteral("yVal"), QStringLiteral("cat"),
                                       QStringLiteral("xVal"), QStringLiteral("tx")};
        const int role = int(roles.indexOf(reference.role));
        return qMakePair(reference.series < 0 ? INT_MAX : reference.series, role < 0 ? int(roles.size()) : role / 2);
    };
    QVector<Xlsx::ChartReference> references = chart.references;
    std::stable_sort(references.begin(), references.end(),
                     [&](const Xlsx::ChartReference &a, const Xlsx::ChartReference &b) { return rank(a) < rank(b); });
    int rowBy = 0, columnBy = 0;
    bool moved = false;
    for (const Xlsx::ChartReference &reference : references)
        for (const Xlsx::ChartCells &block : reference.blocks)
            if (!moved && ownSheet(block))
                moved = movedAlike(place, block.cells, rowBy, columnBy);
    const Xlsx::ChartBlockMove move = [&](const Xlsx::ChartCells &block, Xlsx::ChartCells &to) {
        int blockRows = 0, blockColumns = 0;
        if (!ownSheet(block) || !movedAlike(place, block.cells, blockRows, blockColumns))
            return false;
        const Xlsx::CellRange &cells = block.cells;
        to.sheet = target.sheetName();
        to.cells = Xlsx::CellRange(cells.firstRow() + blockRows, cells.firstColumn() + blockColumns,
                                   cells.lastRow() + blockRows, cells.lastColumn() + blockColumns);
        return true;
    };
    return moved && Xlsx::drawSheetChart(*objects.xlsxSheet, index, target, rowBy, columnBy, move);
}

} // namespace

Objects objectsOf(SheetDoc &source)
{
    Objects objects;
    if (source.m_fileType == SheetDoc::XlsxType) {
        if (const Xlsx::Worksheet *sheet = source.m_xlsx ? source.m_xlsx->currentWorksheet() : nullptr) {
            objects.xlsxCharts = Xlsx::sheetCharts(*sheet);
            objects.xlsxSheet = sheet;
            readSheet(*sheet, objects, objects.xlsxCharts.size());
        }
    } else if (source.m_fileType == SheetDoc::XlsType && source.m_xlsSheet) {
        // An xls sheet's objects as a sheet copy converts them, read back from a scratch sheet; what the
        // conversion cannot take is named whatever its place.
        Xlsx::Document scratch;
        scratch.addSheet(QStringLiteral("objects"));
        Xlsx::Worksheet *sheet = scratch.currentWorksheet();
        if (!sheet)
            return objects;
        const QStringList skipped = SheetDocXls::copyXlsObjects(*source.m_xlsSheet, *sheet);
        readSheet(*sheet, objects, int(Xlsx::drawingObjectKinds(sheet).count(QStringLiteral("chart"))));
        objects.xlsCharts = source.m_xlsSheet;
        for (const QString &kind : skipped)
            objects.others.append({Xlsx::CellRange(), kind});
    }
    return objects;
}

QStringList carry(const Objects &objects, Xlsx::Worksheet &target, const Place &place)
{
    return carry(objects, target, place, Place());
}

QStringList carry(const Objects &objects, Xlsx::Worksheet &target, const Place &place, const Place &logo)
{
    QStringList skipped;
    const auto skip = [&skipped](const QString &kind) {
        if (!skipped.contains(kind))
            skipped.append(kind);
    };
    // A picture or note beside the copied range (a logo next to the table, a note on a cell not taken) stays
    // behind, and is named.
    for (const Objects::Picture &picture : objects.pictures) {
        Xlsx::CellReference at;
        if (!place(picture.anchor.firstRow(), picture.anchor.firstColumn(), at)
            && !(logo && logo(picture.anchor.firstRow(), picture.anchor.firstColumn(), at))) {
            skip(QStringLiteral("图片"));
            continue;
        }
        const Xlsx::CellRange anchor(at.row(), at.column(),
                                     std::min(at.row() + picture.anchor.rowCount() - 1, Xlsx::MaxRows),
                                     std::min(at.column() + picture.anchor.columnCount() - 1, Xlsx::MaxColumns));
        if (!at.isValid() || !target.insertImage(anchor, picture.bytes))
            skip(QStringLiteral("图片"));
    }
    for (const Objects::Note &note : objects.notes) {
        Xlsx::CellReference at;
        if (!place(note.cell.row(), note.cell.column(), at)) {
            skip(QStringLiteral("批注"));
            continue;
        }
        if (!at.isValid() || !Xlsx::addNote(&target, at.row(), at.column(), note.author, note.text, note.shown))
            skip(QStringLiteral("批注"));
    }
    if (objects.xlsCharts) {
        const SheetDocXls::CellPlace cells = [&place](int row, int column, int &toRow, int &toColumn) {
            Xlsx::CellReference at;
            if (!place(row, column, at) || !at.isValid())
                return false;
            toRow = at.row();
            toColumn = at.column();
            return true;
        };
        if (SheetDocXls::copyXlsCharts(*objects.xlsCharts, target, cells) > 0)
            skip(QStringLiteral("图表"));
    }
    for (int i = 0; i < objects.xlsxCharts.size(); ++i)
        if (!carryXlsxChart(objects, i, target, place))
            skip(QStringLiteral("图表"));
    for (const Objects::Other &other : objects.others) {
        Xlsx::CellReference at;
        if (!other.anchor.isValid() || place(other.anchor.firstRow(), other.anchor.firstColumn(), at))
            skip(other.kind);
    }
    return skipped;
}

QString skipWarning(const QString &path, const QString &sheet, const QString &kind)
{
    return QStringLiteral("<%1>的工作表<%2>中的%3无法复制到合并后的工作表，已略过").arg(path, sheet, kind);
}

Place mergePlace(const UnionSheetRules::SheetLines &lines, int dataFirst, int before, bool first, int knownCross,
                 const QMap<int, int> &map, bool vertical)
{
    return [=](int row, int column, Xlsx::CellReference &to) {
        const int along = vertical ? row : column;
        const int cross = vertical ? column : row;
        if (along < lines.alongFirst || along > lines.alongLast || cross < lines.crossFirst || cross > lines.crossLast)
            return false;
        to = Xlsx::CellReference();
        if (!map.contains(cross) || (along < dataFirst && !first && map.value(cross) <= knownCross))
            return true;
        const int outAlong = along >= dataFirst ? before + 1 + along - dataFirst : along - lines.alongFirst + 1;
        const int outCross = map.value(cross);
        to = vertical ? Xlsx::CellReference(outAlong, outCross) : Xlsx::CellReference(outCross, outAlong);
        return true;
    };
}

Place titlePicturePlace(const UnionSheetRules::SheetLines &lines, int dataFirst, const QMap<int, int> &map,
                        bool vertical)
{
    const int firstCross = map.value(lines.crossFirst, 1);
    return [=](int row, int column, Xlsx::CellReference &to) {
        const int along = vertical ? row : column;
        const int cross = vertical ? column : row;
        if (along >= dataFirst)
            return false;
        const int outAlong = std::max(1, along - lines.alongFirst + 1);
        const int outCross = std::clamp(firstCross + cross - lines.crossFirst, 1,
                                        vertical ? Xlsx::MaxColumns : Xlsx::MaxRows);
        to = vertical ? Xlsx::CellReference(outAlong, outCross) : Xlsx::CellReference(outCross, outAlong);
        return true;
    };
}

QStringList notCarried(const Objects &objects, const Place &place)
{
    // The office's copies take what a merge of the cells carries: the objects over them, a chart of an xls or
    // xlsx sheet once its cells are all there.
    Xlsx::Document scratch;
    scratch.addSheet(QStringLiteral("merged"));
    Xlsx::Worksheet *sheet = scratch.currentWorksheet();
    if (!sheet)
        return QStringList();
    return carry(objects, *sheet, place);
}

} // namespace UnionSheetObjects
