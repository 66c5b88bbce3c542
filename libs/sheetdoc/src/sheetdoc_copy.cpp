// Copying between documents, and between a sheet and a table model.
#include "SheetDoc.h"
#include "sheetdoc_cellcopy.h"
#include "sheetdoc_merges.h"

#include "sheetdoc_p.h"
#include "sheetdoc_xls.h"

#include "xls.h"

#include <formulaevaluator.h>
#include <xlsxformulatext.h>
#include <xlsxplaincopy.h>
#include <xlsxsheetcharts.h>
#include <xlsxsheetcopy.h>
#include <xlsxsheetobjects.h>

#include <QAbstractItemModel>
#include <QDateTime>
#include <QFileInfo>
#include <QFont>

#include <algorithm>

#include <utility>
#include <vector>

using namespace SheetDocPrivate;

namespace {

// The roles under which the shown tables (GridStore) keep what a cell was in its workbook beside its value.
constexpr int errorValueRole = Qt::UserRole + 2;  // GridStore::ErrorValueRole: a bool
constexpr int hiddenLinesRole = Qt::UserRole + 3; // GridStore::HiddenLinesRole: 1 its row, 2 its column hidden

// What decides the format of a model cell, read from its roles.
struct ModelCellLook {
    QString numberFormat;
    QVariant font;
    QColor background;
    QColor foreground;
    Xlsx::Format::HorizontalAlignment horizontal = Xlsx::Format::AlignLeft;
    Xlsx::Format::VerticalAlignment vertical = Xlsx::Format::AlignBottom;

    ModelCellLook(const QAbstractItemModel *model, const QModelIndex &index, const QVariant &value)
    {
        // A number, date, time or text keeps the number format code its cell brought from its workbook (the role
        // the shown tables keep it under, GridStore::NumberFormatRole): a text its "@".
        constexpr int numberFormatRole = Qt::UserRole + 1;
        const int type = value.userType();
        const bool shownByFormat = type == QMetaType::Double || type == QMetaType::Int
            || type == QMetaType::LongLong || type == QMetaType::UInt || type == QMetaType::ULongLong
            || type == QMetaType::Float || type == QMetaType::QDateTime || type == QMetaType::QDate
            || type == QMetaType::QTime || type == QMetaType::QString;
        if (shownByFormat)
            numberFormat = model->data(index, numberFormatRole).toString();
        if (numberFormat.isEmpty())
            numberFormat = SheetDoc::numberFormatFor(value);
        font = model->data(index, Qt::FontRole);
        background = SheetDoc::colorOf(model->data(index, Qt::BackgroundRole));
        foreground = SheetDoc::colorOf(model->data(index, Qt::ForegroundRole));
        bool ok = false;
        unsigned flags = model->data(index, Qt::TextAlignmentRole).toUInt(&ok);
        if (!ok)
            flags = 0;
        horizontal = SheetDoc::getHorAlignment(flags, value);
        vertical = SheetDoc::getVerAlignment(flags);
    }

    bool operator==(const ModelCellLook &other) const
    {
        return horizontal == other.horizontal && vertical == other.vertical && background == other.background
            && foreground == other.foreground && numberFormat == other.numberFormat && font == other.font;
    }

    Xlsx::Format format() const
    {
        Xlsx::Format format;
        format.setBorderStyle(Xlsx::Format::BorderThin);
        if (!numberFormat.isEmpty())
            format.setNumberFormat(numberFormat);
        const QFont shownFont = SheetDoc::fontOf(font);
        format.setFont(shownFont);
        format.setFontName(shownFont.family());
        format.setFontBold(shownFont.weight() > 57);
        format.setFontItalic(shownFont.style() != QFont::StyleNormal);
        const int size = qMax(shownFont.pixelSize(), shownFont.pointSize());
        if (size > 0)
            format.setFontSize(size);
        if (shownFont.underline())
            format.setFontUnderline(Xlsx::Format::FontUnderlineSingle);
        if (background == foreground && background.isValid()) { // unreadable: black on white
            format.setPatternBackgroundColor(Qt::white);
            format.setFontColor(Qt::black);
        } else {
            // No fill stays no fill (an invalid colour sets none); a white fill is written as one. A cell without
            // any colour has black text.
            if (background.isValid())
                format.setPatternBackgroundColor(background);
            format.setFontColor(foreground.isValid() || background.isValid() ? foreground : QColor(Qt::black));
        }
        format.setHorizontalAlignment(horizontal);
        format.setVerticalAlignment(vertical);
        return format;
    }
};

// The formats of a table's cells. A table has few looks: each one's format is built once, and the workbook finds
// the style record of a format it has seen at once.
class ModelCellFormats
{
public:
    const Xlsx::Format &of(const QAbstractItemModel *model, const QModelIndex &index, const QVariant &value)
    {
        const ModelCellLook look(model, index, value);
        if (m_last < m_known.size() && m_known[m_last].first == look)
            return m_known[m_last].second;
        for (size_t k = 0; k < m_known.size(); ++k) {
            if (m_known[k].first == look) {
                m_last = k;
                return m_known[k].second;
            }
        }
        // Past a few dozen looks, the oldest make room.
        constexpr size_t kept = 64;
        if (m_known.size() < kept) {
            m_known.emplace_back(look, look.format());
            m_last = m_known.size() - 1;
        } else {
            m_last = m_replaced;
            m_known[m_last] = {look, look.format()};
            m_replaced = (m_replaced + 1) % kept;
        }
        return m_known[m_last].second;
    }

private:
    std::vector<std::pair<ModelCellLook, Xlsx::Format>> m_known;
    size_t m_last = 0;
    size_t m_replaced = 0;
};

// The sheets of xls workbooks copied whole into a document: by the file's path, the file's sheet (its index) and
// the name of its copy; and the chart sheets asked for by name, with the name wanted for each. Their chart sheets
// come along when the document is saved. Kept as a child of the document.
struct XlsCopies : QObject
{
    QMap<QString, QHash<int, QString>> bySource;
    QMap<QString, QHash<QString, QString>> chartNames;
};

const QString xlsCopiesName = QStringLiteral("xlsCopies");

XlsCopies *foundXlsCopies(const SheetDoc &doc)
{
    return static_cast<XlsCopies *>(doc.findChild<QObject *>(xlsCopiesName, Qt::FindDirectChildrenOnly));
}

XlsCopies &xlsCopies(SheetDoc &doc)
{
    if (XlsCopies *kept = foundXlsCopies(doc))
        return *kept;
    auto *made = new XlsCopies;
    made->setObjectName(xlsCopiesName);
    if (made->thread() != doc.thread())
        made->moveToThread(doc.thread());
    made->setParent(&doc);
    return *made;
}

} // namespace

QString SheetDoc::numberFormatFor(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        if (dateTime.date() == FirstSerialDay)
            return QStringLiteral("hh:mm:ss");
        if (dateTime.time() == QTime(0, 0))
            return QStringLiteral("yyyy-MM-dd");
        return QStringLiteral("yyyy-MM-dd hh:mm:ss");
    }
    case QMetaType::QDate:
        return QStringLiteral("yyyy-MM-dd");
    case QMetaType::QTime:
        return QStringLiteral("hh:mm:ss");
    default:
        return QString();
    }
}

void SheetDoc::copySheetToModel(QAbstractItemModel *model) const
{
    if (!model)
        return;
    const int rows = qMin(model->rowCount(), m_rows - 1);
    const int cols = qMin(model->columnCount(), m_cols);
    if (m_fileType == XlsxType || m_fileType == XlsType) {
        const QStringList titles = headList(1);
        for (int c = 0; c < cols; ++c)
            model->setHeaderData(c, Qt::Horizontal, titles.value(c), Qt::EditRole);
        static const int formatRoles[] = {Qt::BackgroundRole, Qt::ForegroundRole, Qt::TextAlignmentRole,
                                          Qt::FontRole};
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                const QModelIndex index = model->index(r, c);
                model->setData(index, read(r + 2, c + 1, Qt::DisplayRole), Qt::EditRole);
                for (int role : formatRoles)
                    model->setData(index, read(r + 2, c + 1, role), role);
            }
        }
    } else if (m_fileType == CsvType && m_rows > 0) {
        for (int c = 0; c < cols; ++c)
            model->setHeaderData(c, Qt::Horizontal, m_csvData.value(0, c), Qt::EditRole);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                model->setData(model->index(r, c), m_csvData.value(r + 1, c), Qt::EditRole);
    }
}

Xlsx::Format SheetDoc::modelCellFormat(const QAbstractItemModel *model, const QModelIndex &index, const QVariant &value)
{
    return ModelCellLook(model, index, value).format();
}

bool SheetDoc::copySheetFromModel(QAbstractItemModel *model, const bool &hasHead)
{
    if (!model)
        return false;
    const int rows = model->rowCount();
    const int cols = model->columnCount();
    if (m_fileType == XlsxType && m_xlsx) {
        if (hasHead) {
            for (int c = 0; c < cols; ++c) {
                Xlsx::Format format = m_headFormat;
                // A header without a font of its own keeps the title font.
                const QVariant headerFont = model->headerData(c, Qt::Horizontal, Qt::FontRole);
                if (headerFont.canConvert<QFont>())
                    format.setFont(headerFont.value<QFont>());
                format.setFontBold(true);
                format.setFontSize(11);
                m_xlsx->write(1, c + 1, model->headerData(c, Qt::Horizontal, Qt::DisplayRole), format);
            }
            m_xlsx->setRowHeight(1, 20);
        }
        const int firstRow = hasHead ? 2 : 1;
        if (Xlsx::Worksheet *sheet = m_xlsx->currentWorksheet())
            sheet->reserveRows(rows);
        ModelCellFormats formats;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                const QModelIndex index = model->index(r, c);
                if (!index.isValid()) {
                    m_xlsx->write(firstRow + r, c + 1, QVariant(), m_bodyFormat);
                    continue;
                }
                const QVariant value = model->data(index, Qt::DisplayRole);
                SheetDocCopy::writeModelValue(m_xlsx->currentWorksheet(), firstRow + r, c + 1, model, index, value,
                                              formats.of(model, index, value));
            }
        }
        SheetDocCopy::hideModelLines(m_xlsx->currentWorksheet(), model, firstRow);
        return save();
    }
    if (m_fileType == CsvType) {
        m_csvData.clear();
        if (hasHead) {
            QStringList titles;
            for (int c = 0; c < cols; ++c)
                titles.append(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            m_csvData.addRow(titles);
        }
        for (int r = 0; r < rows; ++r) {
            QList<QVariant> values;
            for (int c = 0; c < cols; ++c) {
                const QModelIndex index = model->index(r, c);
                values.append(index.isValid() ? model->data(index, Qt::DisplayRole) : QVariant());
            }
            m_csvData.addRow(values);
        }
        return save();
    }
    return false;
}

bool SheetDocCopy::writeModelValue(Xlsx::Worksheet *target, int row, int col, const QAbstractItemModel *model,
                                   const QModelIndex &index, const QVariant &value, const Xlsx::Format &format)
{
    if (!target)
        return false;
    if (value.userType() == QMetaType::QString && model->data(index, errorValueRole).toBool()
        && target->writeError(row, col, value.toString(), format))
        return true;
    return target->write(row, col, value, format);
}

void SheetDocCopy::hideModelLines(Xlsx::Worksheet *target, const QAbstractItemModel *model, int firstRow)
{
    if (!target || !model)
        return;
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    QVector<bool> hiddenColumns(columns, false);
    for (int r = 0; r < rows; ++r) {
        bool hiddenRow = false;
        for (int c = 0; c < columns; ++c) {
            const int lines = model->data(model->index(r, c), hiddenLinesRole).toInt();
            hiddenRow = hiddenRow || (lines & 1);
            hiddenColumns[c] = hiddenColumns.at(c) || (lines & 2);
        }
        if (hiddenRow)
            target->setRowHidden(firstRow + r, true);
    }
    for (int c = 0; c < columns; ++c) {
        if (hiddenColumns.at(c))
            target->setColumnHidden(c + 1, true);
    }
}

bool SheetDoc::copySheetfromExcel(SheetDoc *source, const QString &sheetName, const QString &newName)
{
    return addSheetCopy(source, sheetName, newName) && SheetDocPrivate::saveXlsx(*this);
}

bool SheetDoc::copySheetfromExcel(SheetDoc *source, int sheetIndex, const QString &newName)
{
    if (m_fileType != XlsxType || !source || sheetIndex < 0 || sheetIndex >= source->sheetCount())
        return false;
    return copySheetfromExcel(source, source->sheetName(sheetIndex), newName);
}

bool SheetDoc::copyPartFromExcel(SheetDoc *source, Xlsx::CellRange range, int row, int col, bool withFormat)
{
    return writeRangeCopy(source, range, row, col, withFormat) && SheetDocPrivate::saveXlsx(*this);
}

bool SheetDoc::addSheetCopy(SheetDoc *source, int sheetIndex, const QString &newName, QString *givenName)
{
    if (m_fileType != XlsxType || !source || sheetIndex < 0 || sheetIndex >= source->sheetCount())
        return false;
    return addSheetCopy(source, source->sheetName(sheetIndex), newName, givenName);
}

bool SheetDoc::addSheetCopy(SheetDoc *source, const QString &sheetName, const QString &newName, QString *givenName)
{
    if (m_fileType != XlsxType || !source)
        return false;
    QString name;
    // A chart sheet holds no cells: it comes whole, with its chart.
    if (const Xlsx::AbstractSheet *chart = source->m_xlsx ? source->m_xlsx->sheet(sheetName) : nullptr;
        chart && chart->sheetType() == Xlsx::AbstractSheet::ST_ChartSheet) {
        name = copySheetName(newName, *m_xlsx->workbook());
        if (newName.isEmpty() || !Xlsx::copyChartSheet(*chart, *m_xlsx->workbook(), name)) {
            emit signExcelError(QStringLiteral("<%1>添加工作表名<%2>加载失败").arg(m_fileName, newName));
            return false;
        }
        followCopiedSheets(*source, sheetName, name);
        if (givenName)
            *givenName = name;
        return true;
    }
    // An xls file's chart sheet is built from the file's records beside the copies of the sheets it reads, when
    // the workbook is saved.
    if (source->m_fileType == XlsType && source->isChartSheet(source->sheetNames().indexOf(sheetName))) {
        xlsCopies(*this).chartNames[source->m_filePath].insert(sheetName, newName);
        if (givenName)
            givenName->clear();
        return true;
    }
    if (!addSheetForCopy(newName, name)) {
        emit signExcelError(QStringLiteral("<%1>添加工作表名<%2>加载失败").arg(m_fileName, newName));
        return false;
    }
    // The sheet already open in the source is not opened again.
    const bool open = source->m_sheetIndex >= 0 && source->sheetName(source->m_sheetIndex) == sheetName;
    if (!open && !source->openSheet(sheetName)) {
        emit signExcelError(QStringLiteral("<%1>的工作表<%2>加载失败").arg(source->m_filePath, sheetName));
        m_xlsx->deleteSheet(name);
        return false;
    }
    if (!copyOpenSheetFrom(source)) {
        m_xlsx->deleteSheet(name);
        return false;
    }
    Xlsx::Worksheet *copy = m_xlsx->currentWorksheet();
    // Named as the office engine names what its copies leave out.
    const auto warnLeftOut = [&](const QString &kind) {
        emit signExcelWarning(
            QStringLiteral("【%1】【%2】中的%3无法转换，已略过").arg(source->m_fileName, sheetName, kind));
    };
    // Everything the sheet holds beside its cells comes along: pictures, notes, charts, shapes, text boxes, the
    // protection, views, page setup, validations, conditional formats and hyperlinks of an xlsx sheet as written;
    // the pictures, notes and charts of an xls sheet as converted (what cannot be is named), its protection and how
    // it prints.
    if (source->m_fileType == XlsxType) {
        if (const Xlsx::Worksheet *from = source->m_xlsx->currentWorksheet(); from && copy)
            Xlsx::copyKeptSheetItems(*from, *copy);
    } else if (source->m_fileType == XlsType && source->m_xlsSheet && copy) {
        if (source->m_xlsSheet->hasObjects())
            for (const QString &kind : SheetDocXls::copyXlsObjects(*source->m_xlsSheet, *copy))
                warnLeftOut(kind);
        SheetDocPrivate::protectAsXlsSheet(source->m_xlsSheet->protection(), *copy);
        if (source->m_xlsBook)
            SheetDocPrivate::printAsXlsSheet(*source->m_xlsBook, *source->m_xlsSheet, source->m_xlsSheetIndex, *copy);
        copyXlsLocalNames(*source, sheetName, *copy);
        xlsCopies(*this).bySource[source->m_filePath].insert(source->m_xlsSheetIndex, name);
    }
    if (copy)
        copySheetState(*source, sheetName, *copy);
    followCopiedSheets(*source, sheetName, name);
    if (givenName)
        *givenName = name;
    return true;
}

void SheetDoc::copyXlsLocalNames(const SheetDoc &source, const QString &fromSheet, Xlsx::Worksheet &copy)
{
    const int copyIndex = m_xlsx->workbook()->sheetIndex(copy.sheetName());
    if (!source.m_xlsBook || copyIndex < 0)
        return;
    // The names the sheet defines for itself read the copy where they read the sheet.
    for (const Xls::Workbook::DefinedName &name : source.m_xlsBook->definedNames()) {
        if (name.sheet != source.m_xlsSheetIndex || name.builtIn || name.name.empty())
            continue;
        const QString text = QString::fromStdString(name.name);
        // A plain name spelled as the print area or titles (LibreOffice writes them beside the built-in ones)
        // stands for what the copy prints already.
        const QString plain = text.startsWith(QLatin1String("_xlnm."), Qt::CaseInsensitive) ? text.mid(6) : text;
        if ((plain.compare(QLatin1String("Print_Area"), Qt::CaseInsensitive) == 0 && !copy.printArea().isEmpty())
            || (plain.compare(QLatin1String("Print_Titles"), Qt::CaseInsensitive) == 0
                && (copy.printTitleRows().isValid() || copy.printTitleColumns().isValid())))
            continue;
        const QString formula =
            Xlsx::formulaWithSheetRenamed(QString::fromStdString(name.formula), fromSheet, copy.sheetName());
        if (name.formula.empty() || !Xlsx::defineName(*m_xlsx->workbook(), text, formula, copyIndex, name.hidden))
            emit signExcelWarning(QStringLiteral("【%1】【%2】的名称%3无法复制，已略过").arg(source.m_fileName, fromSheet, text));
    }
}

void SheetDoc::copySheetState(const SheetDoc &source, const QString &fromSheet, Xlsx::AbstractSheet &copy) const
{
    Xlsx::AbstractSheet::SheetState state = Xlsx::AbstractSheet::SS_Visible;
    if (source.m_fileType == XlsxType && source.m_xlsx) {
        if (const Xlsx::AbstractSheet *from = source.m_xlsx->sheet(fromSheet))
            state = from->sheetState();
    } else if (source.m_fileType == XlsType && source.m_xlsBook && source.m_xlsSheetIndex >= 0
               && size_t(source.m_xlsSheetIndex) < source.m_xlsBook->sheets().size()) {
        const Xls::SheetVisibility shown = source.m_xlsBook->sheets()[size_t(source.m_xlsSheetIndex)].visibility;
        state = shown == Xls::SheetVisibility::VeryHidden ? Xlsx::AbstractSheet::SS_VeryHidden
            : shown == Xls::SheetVisibility::Hidden       ? Xlsx::AbstractSheet::SS_Hidden
                                                          : Xlsx::AbstractSheet::SS_Visible;
    }
    if (state != Xlsx::AbstractSheet::SS_Visible)
        copy.setSheetState(state);
}

void SheetDoc::followCopiedSheets(const SheetDoc &source, const QString &fromSheet, const QString &given)
{
    Xlsx::AbstractSheet *copy = m_xlsx ? m_xlsx->sheet(given) : nullptr;
    if (!copy)
        return;
    if (!m_copiedCharts)
        m_copiedCharts = std::make_shared<Xlsx::CopiedSheetCharts>();
    m_copiedCharts->follow(*m_xlsx->workbook(), source.m_filePath, fromSheet, *copy);
}

void SheetDoc::leaveCopiedXlsChartSheets()
{
    delete foundXlsCopies(*this);
}

void SheetDoc::settleCopiedCharts()
{
    // The chart sheets of the xls workbooks whose sheets were copied, reading the copies, or named.
    if (XlsCopies *copies = foundXlsCopies(*this); copies && m_xlsx) {
        QStringList paths = copies->bySource.keys() + copies->chartNames.keys();
        paths.removeDuplicates();
        for (const QString &path : qAsConst(paths)) {
            const QHash<int, QString> sheets = copies->bySource.value(path);
            const auto sheetOf = [&](int index) { return sheets.contains(index) ? m_xlsx->sheet(sheets.value(index)) : nullptr; };
            for (const QString &name : SheetDocXls::addCopiedXlsChartSheets(path, *m_xlsx->workbook(), sheetOf,
                                                                            copies->chartNames.value(path)))
                emit signExcelWarning(QStringLiteral("【%1】中的图表工作表【%2】无法复制，已略过")
                                          .arg(QFileInfo(path).fileName(), name));
        }
        delete copies;
    }
    if (!m_copiedCharts || !m_xlsx)
        return;
    for (const Xlsx::CopiedSheetCharts::LeftOut &gone : m_copiedCharts->settle(*m_xlsx))
        emit signExcelWarning(Xlsx::CopiedSheetCharts::leftOutText(gone));
}

bool SheetDoc::copyOpenSheetFrom(SheetDoc *source)
{
    m_rows = source->m_rows;
    m_cols = source->m_cols;
    // Formatted blanks beyond the data come along: the copy is the whole sheet.
    const Xlsx::CellRange whole = source->usedRange();
    if (!whole.isValid())
        return true;
    if (!writeCellsFrom(source, whole, 1, 1, true, false))
        return false;
    mergeCells(source->mergedCells());
    writeSizesFrom(source, whole, 1, 1, true);
    // Hidden lines past the last cell stay hidden too.
    Xlsx::Worksheet *target = m_xlsx->currentWorksheet();
    if (target && source->m_fileType == XlsType && source->m_xlsSheet) {
        for (int row = m_rows; row <= source->m_xlsSheet->lastRow(); ++row)
            if (source->m_xlsSheet->rowInfo(row).isHidden())
                target->setRowHidden(row + 1, true);
        for (const Xls::ColumnInfo &info : source->m_xlsSheet->columnInfos())
            if (info.isHidden() && info.lastColumn >= m_cols && info.firstColumn < 256)
                target->setColumnHidden(qMax<int>(info.firstColumn, m_cols) + 1, qMin<int>(info.lastColumn, 255) + 1, true);
    } else if (const Xlsx::Worksheet *from = source->m_xlsx ? source->m_xlsx->currentWorksheet() : nullptr; target && from) {
        from->visitSizedRows(m_rows + 1, Xlsx::MaxRows, [target](int row, double, bool hidden) {
            if (hidden)
                target->setRowHidden(row, true);
        });
        from->visitHiddenColumns(m_cols + 1, Xlsx::MaxColumns,
                                 [target](int first, int last) { target->setColumnHidden(first, last, true); });
    }
    return true;
}

bool SheetDoc::writeRangeCopy(SheetDoc *source, const Xlsx::CellRange &range, int row, int col, bool withFormat)
{
    if (!m_xlsx) {
        emit signExcelError(QStringLiteral("m_xlsx未初始化"));
        return false;
    }
    if (!source || !range.isValid())
        return false;
    if (!writeCellsFrom(source, range, row, col, withFormat, true))
        return false;
    writeSizesFrom(source, range, row, col, row == 1);
    if (withFormat) {
        const int rowShift = row - range.firstRow();
        const int colShift = col - range.firstColumn();
        for (const Xlsx::CellRange &merged : source->mergedCells()) {
            const Xlsx::CellRange part = SheetDocMerges::clipMergedRange(merged, range);
            if (part.isValid())
                m_xlsx->mergeCells(Xlsx::CellRange(part.firstRow() + rowShift, part.firstColumn() + colShift,
                                                   part.lastRow() + rowShift, part.lastColumn() + colShift),
                                   Xlsx::Format());
        }
    }
    return true;
}

bool SheetDoc::writePackedCopy(SheetDoc *source, const QVector<int> &rows, const QVector<int> &cols, int row,
                               bool withFormat)
{
    if (!m_xlsx) {
        emit signExcelError(QStringLiteral("m_xlsx未初始化"));
        return false;
    }
    if (!source || rows.isEmpty() || cols.isEmpty())
        return source != nullptr;
    const auto packed = [](const QVector<int> &lines, int firstTarget) {
        LineMap map;
        map.first = lines.first();
        map.to.fill(0, lines.last() - lines.first() + 1);
        for (int k = 0; k < lines.size(); ++k)
            map.to[lines.at(k) - map.first] = firstTarget + k;
        return map;
    };
    const LineMap rowMap = packed(rows, row);
    const LineMap colMap = packed(cols, 1);
    const Xlsx::CellRange range(rows.first(), cols.first(), rows.last(), cols.last());
    if (!writeCellsMapped(source, range, rowMap, colMap, withFormat ? CopyFormat::Own : CopyFormat::None, true))
        return false;
    writeSizesMapped(source, range, rowMap, colMap, true, false);
    return true;
}

void SheetDoc::writePackedWidths(SheetDoc *source, const QVector<int> &cols)
{
    if (!m_xlsx || !source || cols.isEmpty())
        return;
    LineMap colMap;
    colMap.first = cols.first();
    colMap.to.fill(0, cols.last() - cols.first() + 1);
    for (int m = 0; m < cols.size(); ++m)
        colMap.to[cols.at(m) - colMap.first] = m + 1;
    writeSizesMapped(source, Xlsx::CellRange(1, cols.first(), 1, cols.last()), LineMap(), colMap, false, true);
}

bool SheetDoc::writeCellsFrom(const SheetDoc *source, const Xlsx::CellRange &range, int row, int col,
                              bool withFormat, bool reportFailure)
{
    LineMap rowMap, colMap;
    rowMap.shift = row - range.firstRow();
    colMap.shift = col - range.firstColumn();
    return writeCellsMapped(source, range, rowMap, colMap, withFormat ? CopyFormat::Own : CopyFormat::Body,
                            reportFailure);
}

// Walks the stored cells only: a sheet with one stray cell far to the right costs what its cells cost, not what
// the rectangle up to that cell would.
bool SheetDoc::writeCellsMapped(const SheetDoc *source, const Xlsx::CellRange &range, const LineMap &rowMap,
                                const LineMap &colMap, CopyFormat copyFormat, bool reportFailure)
{
    Xlsx::Worksheet *target = m_xlsx ? m_xlsx->currentWorksheet() : nullptr;
    if (!target)
        return false;
    const bool withFormat = copyFormat == CopyFormat::Own;
    // A values-only copy writes the body format, or no format at all (a date still gets its date format).
    const Xlsx::Format plainFormat = copyFormat == CopyFormat::Body ? m_bodyFormat : Xlsx::Format();
    const auto written = [&](bool ok, int tr, int tc) {
        if (!ok && reportFailure)
            emit signExcelError(QStringLiteral("写入单元格失败：第%1行第%2列").arg(tr).arg(tc));
        return ok;
    };
    // A value as read or computed; an `error` value (its text) stays an error.
    const auto writeShown = [target](const QVariant &value, bool error, int tr, int tc, const Xlsx::Format &format) {
        if (error && value.userType() == QMetaType::QString && isErrorText(value.toString()))
            return target->writeError(tr, tc, value.toString(), format);
        return target->write(tr, tc, value, format);
    };
    // The whole sheet in its own place: a formula reading only its own sheet reads the same cells in the copy.
    const bool inPlace = rowMap.to.isEmpty() && colMap.to.isEmpty() && rowMap.shift == 0 && colMap.shift == 0
        && range.firstRow() <= 1 && range.firstColumn() <= 1 && range.lastRow() >= source->m_rows
        && range.lastColumn() >= source->m_cols;
    if (source->m_fileType == XlsxType) {
        const Xlsx::Worksheet *sheet = source->m_xlsx->currentWorksheet();
        if (!sheet)
            return true;
        // Cells share a few styles: the copy of each source style is made once, and writing the same copy again
        // finds its style record at once.
        QVector<QPair<Xlsx::Format, Xlsx::Format>> copies;
        const auto formatCopy = [&](const Xlsx::Cell &cell) {
            const Xlsx::Format style = cell.format();
            for (const auto &known : qAsConst(copies))
                if (known.first == style)
                    return known.second;
            copies.append({style, source->getCellFormat(cell.row(), cell.column())});
            return copies.last().second;
        };
        const auto copyCell = [&](const Xlsx::CellReference &ref) {
            const int tr = rowMap(ref.row()), tc = colMap(ref.column());
            if (tr < 1 || tc < 1)
                return true;
            const Xlsx::Cell *cell = sheet->cellAt(ref.row(), ref.column());
            if (!cell)
                return true;
            // The stored value of its own kind, so a date keeps its serial number (moved into this workbook's date
            // system) and goes with its date format; a values-only copy shows dates as dates.
            const bool valid = cell->cellType() != Xlsx::Cell::EmptyType;
            // A formula without a stored result is copied as the value the evaluator computes; one it cannot compute
            // is copied as the formula when every cell it reads goes with it.
            QVariant computed;
            const Xlsx::Cell held = *cell; // the evaluator's reads may reuse the cell snapshot
            if (!valid && held.hasFormula()) {
                const Xlsx::Format format = withFormat ? formatCopy(held) : plainFormat;
                const QString formula = Xlsx::formulaTextAt(sheet, ref.row(), ref.column());
                if (inPlace && readsOnlyItsSheet(formula, sheet->sheetName())
                    && !Formula::formulaResult(sheet, ref.row(), ref.column(), computed)) {
                    warnUncomputed(*this, *source, ref.row(), ref.column(), Fate::Kept);
                    const QString copied = Xlsx::formulaWithSheetRenamed(formula, sheet->sheetName(), target->sheetName());
                    if (!written(target->writeFormula(tr, tc, Xlsx::CellFormula(copied), format, QVariant()), tr, tc))
                        return false;
                    return true;
                }
                if (computedCopyValue(sheet, source->m_fileName, held, withFormat, computed) && computed.isValid()) {
                    if (!written(writeShown(computed, true, tr, tc, format), tr, tc))
                        return false;
                    return true;
                }
            }
            bool ok = true;
            if (!withFormat) {
                if (cell->isDateTime())
                    ok = target->write(tr, tc, cell->readValue(), plainFormat);
                else if (valid)
                    ok = target->writeCopy(tr, tc, *cell, plainFormat);
            } else {
                // A blank cell keeps its own format (borders, fill) too.
                const Xlsx::Format format = formatCopy(*cell);
                if (valid)
                    ok = target->writeCopy(tr, tc, *cell, format);
                else if (format.isValid())
                    ok = target->writeBlank(tr, tc, format);
            }
            if (!written(ok, tr, tc))
                return false;
            return true;
        };
        // Common cells record by record when the copy keeps the sheet's shape and formats; rows holding other
        // cells go through copyCell.
        const bool shiftedInSheet = range.firstRow() + rowMap.shift >= 1 && range.firstColumn() + colMap.shift >= 1
            && range.lastRow() + rowMap.shift <= Xlsx::MaxRows && range.lastColumn() + colMap.shift <= Xlsx::MaxColumns;
        if (withFormat && rowMap.to.isEmpty() && colMap.to.isEmpty() && shiftedInSheet
            && Xlsx::plainCopyTarget(*target)) {
            const auto formatFor = [source](int row, int column) { return source->getCellFormat(row, column); };
            const auto otherRow = [&](int row) {
                const Xlsx::CellRange line(row, range.firstColumn(), row, range.lastColumn());
                for (const Xlsx::CellReference &ref : sheet->storedCells(line))
                    if (!copyCell(ref))
                        return false;
                return true;
            };
            return Xlsx::copyPlainCells(*sheet, *target, range, rowMap.shift, colMap.shift, formatFor, otherRow);
        }
        for (const Xlsx::CellReference &ref : sheet->storedCells(range))
            if (!copyCell(ref))
                return false;
        return true;
    }
    // An empty xls cell is worth copying only for its borders or fill; csv cells hold no format.
    const auto decorated = [source](int sr, int sc) {
        if (source->m_fileType != XlsType || !source->m_xlsSheet || !source->m_xlsBook)
            return false;
        const std::optional<Xls::Cell> cell = source->m_xlsSheet->cell(sr - 1, sc - 1);
        const Xls::ExtendedFormat *xf = cell ? source->m_xlsBook->xf(cell->xfIndex) : nullptr;
        return xf && ((xf->borderLines & 0xFFFF) != 0 || xf->fillPattern() != 0);
    };
    const int lastRow = qMin(range.lastRow(), source->m_rows);
    const int lastCol = qMin(range.lastColumn(), source->m_cols);
    for (int sr = range.firstRow(); sr <= lastRow; ++sr) {
        const int tr = rowMap(sr);
        if (tr < 1)
            continue;
        for (int sc = range.firstColumn(); sc <= lastCol; ++sc) {
            const int tc = colMap(sc);
            if (tc < 1)
                continue;
            QVariant value = source->read(sr, sc, Qt::DisplayRole);
            const std::optional<Xls::Cell> stored =
                source->m_xlsSheet ? source->m_xlsSheet->cell(sr - 1, sc - 1) : std::nullopt;
            bool error = stored && stored->type == Xls::ValueType::Error;
            // An xls formula whose stored result is the empty text scripts write: its computed value, or the
            // formula when it cannot be computed and every cell it reads goes with it.
            QString formula;
            if (lacksStoredResult(*source, sr, sc, &formula)) {
                SheetDoc &from = *const_cast<SheetDoc *>(source);
                error = true; // a computed error text is the error
                if (!computedValue(from, sr, sc, value)) {
                    const QString sheetName = QString::fromStdString(source->m_xlsSheet->name());
                    const bool along = inPlace && readsOnlyItsSheet(formula, sheetName);
                    warnUncomputed(*this, *source, sr, sc, along ? Fate::Kept : Fate::CopiedEmpty);
                    if (along) {
                        const Xlsx::Format format = withFormat ? source->getCellFormat(sr, sc) : plainFormat;
                        const QString copied = Xlsx::formulaWithSheetRenamed(formula, sheetName, target->sheetName());
                        if (!written(target->writeFormula(tr, tc, Xlsx::CellFormula(copied), format, QVariant()), tr,
                                     tc))
                            return false;
                        continue;
                    }
                }
            }
            if (!value.isValid()) {
                if (withFormat && decorated(sr, sc)
                    && !written(target->writeBlank(tr, tc, source->getCellFormat(sr, sc)), tr, tc))
                    return false;
                continue;
            }
            const Xlsx::Format format = withFormat ? source->getCellFormat(sr, sc) : plainFormat;
            if (!written(writeShown(value, error, tr, tc, format), tr, tc))
                return false;
        }
    }
    return true;
}

// Only the sizes the source sets itself: a row or column of the default size stays default in the copy.
void SheetDoc::writeSizesFrom(const SheetDoc *source, const Xlsx::CellRange &range, int row, int col,
                              bool withWidths)
{
    LineMap rowMap, colMap;
    rowMap.shift = row - range.firstRow();
    colMap.shift = col - range.firstColumn();
    writeSizesMapped(source, range, rowMap, colMap, true, withWidths);
}

void SheetDoc::writeSizesMapped(const SheetDoc *source, const Xlsx::CellRange &range, const LineMap &rowMap,
                                const LineMap &colMap, bool withHeights, bool withWidths)
{
    const auto ownHeight = [source](int sr) -> double {
        if (source->m_fileType == XlsxType)
            return source->m_xlsx->rowHeight(sr);
        if (source->m_fileType == XlsType && source->m_xlsSheet) {
            const Xls::RowInfo &info = source->m_xlsSheet->rowInfo(sr - 1);
            constexpr uint16_t CustomHeight = 0x40; // the row's height was set, not fitted to its contents
            return info.present && (info.options & CustomHeight) ? info.height / 20.0 : 0;
        }
        return 0;
    };
    const auto ownWidth = [source](int sc) -> double {
        if (source->m_fileType == XlsxType)
            return source->m_xlsx->columnWidth(sc);
        if (source->m_fileType == XlsType && source->m_xlsSheet) {
            for (const Xls::ColumnInfo &info : source->m_xlsSheet->columnInfos())
                if (sc - 1 >= info.firstColumn && sc - 1 <= info.lastColumn)
                    return source->m_xlsSheet->columnWidth(sc - 1) / 256.0;
        }
        return 0;
    };
    if (source->m_fileType == CsvType)
        return;
    // A hidden line stays hidden in the copy.
    Xlsx::Worksheet *target = m_xlsx->currentWorksheet();
    const Xlsx::CellRange used = source->usedRange();
    const int lastRow = withHeights ? qMin(range.lastRow(), qMax(used.lastRow(), 1)) : 0;
    for (int sr = range.firstRow(); sr <= lastRow; ++sr) {
        const int tr = rowMap(sr);
        if (tr < 1)
            continue;
        const double height = ownHeight(sr);
        if (height > 0)
            m_xlsx->setRowHeight(tr, height);
        if (target && source->isRowHidden(sr))
            target->setRowHidden(tr, true);
    }
    if (!withWidths)
        return;
    const int lastCol = qMin(range.lastColumn(), qMax(used.lastColumn(), 1));
    for (int sc = range.firstColumn(); sc <= lastCol; ++sc) {
        const int tc = colMap(sc);
        if (tc < 1)
            continue;
        const double width = ownWidth(sc);
        if (width > 0)
            m_xlsx->setColumnWidth(tc, width);
        if (target && source->isColumnHidden(sc))
            target->setColumnHidden(tc, true);
    }
}
