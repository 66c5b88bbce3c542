#include "tools/merge/UnionSheetObjects.h"

#include <SheetDoc.h>
#include <sheetdoc_xls.h>
#include <xlsxdocument.h>
#include <xlsxsheetobjects.h>
#include <xlsxworksheet.h>

#include <QImage>

#include <algorithm>

namespace UnionSheetObjects {

namespace {

// The pictures, notes and other drawing objects of an xlsx sheet; its charts are left to the caller when
// `chartsApart`.
void readSheet(const Xlsx::Worksheet &sheet, Objects &objects, bool chartsApart = false)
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
    // The drawing's charts and shapes are not read with their places: they are named whatever their place.
    const int drawn = chartsApart ? int(Xlsx::drawingObjectKinds(&sheet).count(QStringLiteral("chart"))) : 0;
    if (Xlsx::drawingObjectCount(&sheet) - drawn > images)
        objects.others.append({Xlsx::CellRange(), QStringLiteral("图表或形状")});
    for (const Xlsx::Note &note : Xlsx::sheetNotes(&sheet))
        objects.notes.append({Xlsx::CellReference(note.row, note.column), note.author, note.text, note.shown});
}

} // namespace

Objects objectsOf(SheetDoc &source)
{
    Objects objects;
    if (source.m_fileType == SheetDoc::XlsxType) {
        if (const Xlsx::Worksheet *sheet = source.m_xlsx ? source.m_xlsx->currentWorksheet() : nullptr)
            readSheet(*sheet, objects);
    } else if (source.m_fileType == SheetDoc::XlsType && source.m_xlsSheet) {
        // An xls sheet's objects as a sheet copy converts them, read back from a scratch sheet; what the
        // conversion cannot take is named whatever its place.
        Xlsx::Document scratch;
        scratch.addSheet(QStringLiteral("objects"));
        Xlsx::Worksheet *sheet = scratch.currentWorksheet();
        if (!sheet)
            return objects;
        const QStringList skipped = SheetDocXls::copyXlsObjects(*source.m_xlsSheet, *sheet);
        readSheet(*sheet, objects, true);
        objects.xlsCharts = source.m_xlsSheet;
        for (const QString &kind : skipped)
            objects.others.append({Xlsx::CellRange(), kind});
    }
    return objects;
}

QStringList carry(const Objects &objects, Xlsx::Worksheet &target, const Place &place)
{
    QStringList skipped;
    const auto skip = [&skipped](const QString &kind) {
        if (!skipped.contains(kind))
            skipped.append(kind);
    };
    for (const Objects::Picture &picture : objects.pictures) {
        Xlsx::CellReference at;
        if (!place(picture.anchor.firstRow(), picture.anchor.firstColumn(), at))
            continue;
        const Xlsx::CellRange anchor(at.row(), at.column(),
                                     std::min(at.row() + picture.anchor.rowCount() - 1, Xlsx::MaxRows),
                                     std::min(at.column() + picture.anchor.columnCount() - 1, Xlsx::MaxColumns));
        if (!at.isValid() || !target.insertImage(anchor, picture.bytes))
            skip(QStringLiteral("图片"));
    }
    for (const Objects::Note &note : objects.notes) {
        Xlsx::CellReference at;
        if (!place(note.cell.row(), note.cell.column(), at))
            continue;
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

QStringList notCarried(const Objects &objects, const Place &place)
{
    // The office's copies take what a merge of the cells carries: the objects over them, a chart once its cells
    // are all there.
    Xlsx::Document scratch;
    scratch.addSheet(QStringLiteral("merged"));
    return scratch.currentWorksheet() ? carry(objects, *scratch.currentWorksheet(), place) : QStringList();
}

} // namespace UnionSheetObjects
