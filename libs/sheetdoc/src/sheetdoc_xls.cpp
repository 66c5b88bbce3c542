// Writing a workbook model as an Excel 97-2003 file: what the xls writer carries is handed over, and what it cannot
// carry (pictures, comments, charts, macros, formulas it cannot compile) refuses the save, so nothing is lost
// without a word.
#include "sheetdoc_xls.h"

#include "SheetDoc.h"
#include "sheetdoc_p.h"
#include "sheetdoc_objects_p.h"

#include "xlsxcellreference.h"
#include "xlsxchart.h"
#include "xlsxformulasources.h"
#include "xlsxformulatext.h"
#include "xlsxparts.h"
#include "xlsxsheetobjects.h"
#include "xlsxsheetprotection.h"
#include "xls.h"
#include "xlswriter.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>

using SheetDocPrivate::isErrorText;

namespace {

uint32_t rgbOf(const QColor &color)
{
    return color.isValid() ? uint32_t(color.rgb() & 0xFFFFFF) : Xls::AutomaticColor;
}

// A black line is written in the automatic colour, which shows black: the model keeps no difference between them.
Xls::BorderLine borderOf(Xlsx::Format::BorderStyle style, const QColor &color)
{
    Xls::BorderLine line;
    line.style = uint8_t(style);
    line.color = rgbOf(color);
    if (line.color == 0)
        line.color = Xls::AutomaticColor;
    return line;
}

// The default look of cells without a format of their own, as spreadsheet programs show an xlsx workbook.
Xls::SheetVisibility visibilityOf(Xlsx::AbstractSheet::SheetState state)
{
    return state == Xlsx::AbstractSheet::SS_VeryHidden ? Xls::SheetVisibility::VeryHidden
        : state == Xlsx::AbstractSheet::SS_Hidden      ? Xls::SheetVisibility::Hidden
                                                       : Xls::SheetVisibility::Visible;
}

Xls::CellFormat defaultCellFormat()
{
    Xls::CellFormat format;
    format.fontName = "Calibri";
    format.fontHeight = 220;
    return format;
}

Xls::CellFormat cellFormatOf(const Xlsx::Format &format, const Xls::CellFormat &base)
{
    Xls::CellFormat out = base;
    if (format.hasFontData()) {
        if (!format.fontName().isEmpty())
            out.fontName = format.fontName().toStdString();
        if (format.fontSize() > 0)
            out.fontHeight = uint16_t(std::lround(std::min(format.fontSize(), 409.0) * 20));
        out.bold = format.fontBold();
        out.italic = format.fontItalic();
        out.strikeOut = format.fontStrikeOut();
        static const uint8_t underlines[] = {0, 1, 2, 0x21, 0x22};
        out.underline = underlines[format.fontUnderline()];
        out.fontColor = rgbOf(format.fontColor());
    }
    if (format.hasFillData() && format.fillPattern() != Xlsx::Format::PatternNone) {
        out.fillPattern = uint8_t(format.fillPattern());
        if (format.fillPattern() == Xlsx::Format::PatternSolid) {
            const QColor color = format.patternForegroundColor().isValid() ? format.patternForegroundColor()
                                                                           : format.patternBackgroundColor();
            out.fillColor = color.isValid() ? rgbOf(color) : 0;
        } else {
            out.fillColor = format.patternForegroundColor().isValid() ? rgbOf(format.patternForegroundColor()) : 0;
            out.fillBackground = rgbOf(format.patternBackgroundColor());
        }
    }
    if (format.hasBorderData()) {
        out.left = borderOf(format.leftBorderStyle(), format.leftBorderColor());
        out.right = borderOf(format.rightBorderStyle(), format.rightBorderColor());
        out.top = borderOf(format.topBorderStyle(), format.topBorderColor());
        out.bottom = borderOf(format.bottomBorderStyle(), format.bottomBorderColor());
    }
    if (format.hasAlignmentData()) {
        out.horizontal = uint8_t(format.horizontalAlignment());
        out.vertical = uint8_t(format.verticalAlignment());
        out.wrap = format.textWrap();
        out.shrink = format.shrinkToFit();
        out.indent = uint8_t(std::clamp(format.indent(), 0, 15));
        out.rotation = uint8_t(std::clamp(format.rotation(), 0, 255));
    }
    if (format.hasNumFmtData()) {
        const int index = format.numberFormatIndex();
        if (index >= 0 && index < 164) {
            out.numberFormatId = uint16_t(index);
        } else {
            out.numberFormat = format.numberFormat().toStdString();
        }
    }
    return out;
}

const struct {
    const char *text;
    uint8_t code;
} errorTexts[] = {{"#NULL!", Xls::ErrorCode::Null}, {"#DIV/0!", Xls::ErrorCode::Div0}, {"#VALUE!", Xls::ErrorCode::Value},
                  {"#REF!", Xls::ErrorCode::Ref},   {"#NAME?", Xls::ErrorCode::Name},  {"#NUM!", Xls::ErrorCode::Num},
                  {"#N/A", Xls::ErrorCode::NA}};

uint8_t errorCodeOf(const QString &text)
{
    for (const auto &error : errorTexts) {
        if (text == QLatin1String(error.text))
            return error.code;
    }
    return Xls::ErrorCode::NA;
}

// A formula's result as the xls writer keeps it.
Xls::FormulaResult formulaResult(const QVariant &value)
{
    Xls::FormulaResult result;
    switch (value.userType()) {
    case QMetaType::UnknownType:
        result.kind = Xls::CellKind::Blank;
        break;
    case QMetaType::Bool:
        result.kind = Xls::CellKind::Boolean;
        result.number = value.toBool() ? 1 : 0;
        break;
    case QMetaType::QString:
        if (isErrorText(value.toString())) {
            result.kind = Xls::CellKind::Error;
            result.error = errorCodeOf(value.toString());
        } else {
            result.kind = Xls::CellKind::Text;
            result.text = value.toString().toStdString();
        }
        break;
    default:
        result.number = value.toDouble();
        break;
    }
    return result;
}

// What a kept record is, in the user's words.
QString keptKind(const std::string &kind)
{
    static const QHash<QString, QString> words = {
        {QStringLiteral("hyperlinks"), QStringLiteral("超链接")},
        {QStringLiteral("data validations"), QStringLiteral("数据有效性")},
        {QStringLiteral("conditional formats"), QStringLiteral("条件格式")},
        {QStringLiteral("an autofilter"), QStringLiteral("自动筛选")},
        {QStringLiteral("label ranges"), QStringLiteral("标志区域")},
        {QStringLiteral("protected ranges"), QStringLiteral("保护区域")},
        {QStringLiteral("tables"), QStringLiteral("表格")},
        {QStringLiteral("a chart"), QStringLiteral("图表")},
    };
    const QString key = QString::fromStdString(kind);
    return words.value(key, key);
}

QString problemText(Xls::WriteError error, const Xls::WriteProblem &problem, const QStringList &names)
{
    const QString sheet = QStringLiteral("【%1】").arg(names.value(problem.sheet));
    const QString cell = sheet + Xlsx::CellReference(int(problem.row + 1), int(problem.column + 1)).toString();
    const std::string &detail = problem.detail;
    switch (error) {
    case Xls::WriteError::CellOutOfRange: return QStringLiteral("超出xls的65536行或256列：") + cell;
    case Xls::WriteError::TextTooLong:
        if (detail == "header" || detail == "footer")
            return QStringLiteral("%1的%2超过255个字符").arg(sheet, detail == "header" ? QStringLiteral("页眉") : QStringLiteral("页脚"));
        return QStringLiteral("文本超过32767个字符：") + cell;
    case Xls::WriteError::BadFormula:
        if (problem.row < 0)
            return QStringLiteral("无法写成xls的名称：%1").arg(QString::fromStdString(detail));
        return QStringLiteral("无法写成xls的公式（%1）：").arg(QString::fromStdString(detail)) + cell;
    case Xls::WriteError::TooManyFormats: return QStringLiteral("单元格格式超过4000种");
    case Xls::WriteError::BadSheetName: return QStringLiteral("xls不允许的工作表名称：") + sheet;
    case Xls::WriteError::NoVisibleSheet: return QStringLiteral("没有可见的工作表");
    case Xls::WriteError::FileNotWritable: return QStringLiteral("文件无法写入");
    case Xls::WriteError::OutOfMemory: return QStringLiteral("内存不足");
    case Xls::WriteError::EncryptionFailed: return QStringLiteral("加密失败");
    case Xls::WriteError::KeptRecord:
        if (detail == "a chart sheet")
            return QStringLiteral("图表工作表中的图表无法随插入或删除的行列移动");
        if (detail == "a note on a deleted line")
            return QStringLiteral("%1中有批注所在的行或列已被删除").arg(sheet);
        if (detail == "a picture or shape moved past the last line")
            return QStringLiteral("%1中有图片或形状被移出了最后一行或最后一列").arg(sheet);
        if (detail == "a deleted object")
            return QStringLiteral("%1中删除的图片、图表或批注无法从原xls文件的工作表中去掉").arg(sheet);
        if (detail == "pictures or notes on a sheet of the source")
            return QStringLiteral("%1中新加的图片或批注无法写入原xls文件的工作表").arg(sheet);
        if (detail == "pictures or notes beside an unread drawing group")
            return QStringLiteral("%1中的图片或批注无法写入：原xls文件的图片库无法读取").arg(sheet);
        if (detail == "drawings without a drawing group")
            return QStringLiteral("%1是复制来的工作表，原文件的图片或形状无法随之复制").arg(sheet);
        return QStringLiteral("%1中的%2无法随插入或删除的行列移动").arg(sheet, keptKind(detail));
    case Xls::WriteError::KeptFormula: {
        const QString what = QStringLiteral("只保存了结果的公式（数组公式、模拟运算表或对其他工作簿的引用）");
        if (detail == "copied")
            return QStringLiteral("%1是复制来的%2，无法写成xls").arg(cell, what);
        if (detail == "part changed")
            return QStringLiteral("%1所在的数组公式、模拟运算表或共享公式只改写了一部分").arg(cell);
        if (detail == "lines moved")
            return QStringLiteral("%1是%2，无法随插入或删除的行列移动").arg(cell, what);
        return QStringLiteral("%1是引用了名称的%2，无法写回").arg(cell, what);
    }
    case Xls::WriteError::BadSource:
        return QStringLiteral("原文件的记录无法读取（%1）").arg(QString::fromStdString(detail));
    case Xls::WriteError::NoSheets: return QStringLiteral("没有可以写成xls的工作表");
    case Xls::WriteError::BadText:
        return problem.row < 0 ? QStringLiteral("%1中有无效的文字，无法写成xls").arg(sheet)
                               : QStringLiteral("无效的文字，无法写成xls：") + cell;
    case Xls::WriteError::NotFinite: return QStringLiteral("不是有限数值的数字无法写成xls：") + cell;
    default: return QStringLiteral("无法写成xls（错误%1）：").arg(int(error)) + cell;
    }
}

// The model's page setup in the format's terms. Paper, scale, resolution and orientation are stated together or
// not at all; a sheet stating none of them leaves them to the printer, one stating some prints on A4 by default.
Xls::PageSetup xlsPageSetupOf(const Xlsx::PageSetup &setup)
{
    Xls::PageSetup page;
    page.printerFields = setup.paperSize > 0 || setup.orientation != Xlsx::PageSetup::DefaultOrientation
        || setup.scale != 100 || setup.horizontalDpi > 0 || setup.verticalDpi > 0;
    if (page.printerFields) {
        page.paperSize = uint16_t(setup.paperSize > 0 ? setup.paperSize : 9);
        page.scale = uint16_t(std::clamp(setup.scale, 10, 400));
        page.horizontalDpi = uint16_t(std::clamp(setup.horizontalDpi, 0, 65535));
        page.verticalDpi = uint16_t(std::clamp(setup.verticalDpi, 0, 65535));
        page.orientationSet = setup.orientation != Xlsx::PageSetup::DefaultOrientation;
        page.landscape = setup.orientation == Xlsx::PageSetup::Landscape;
    }
    page.firstPageNumber = int16_t(std::clamp(setup.firstPageNumber, -32768, 32767));
    page.useFirstPageNumber = setup.useFirstPageNumber;
    page.fitWidth = uint16_t(std::clamp(setup.fitToWidth, 0, 32767));
    page.fitHeight = uint16_t(std::clamp(setup.fitToHeight, 0, 32767));
    page.overThenDown = setup.overThenDown;
    page.fitToPage = setup.fitToPage;
    page.left = setup.leftMargin;
    page.right = setup.rightMargin;
    page.top = setup.topMargin;
    page.bottom = setup.bottomMargin;
    page.header = setup.headerMargin;
    page.footer = setup.footerMargin;
    page.horizontalCentered = setup.horizontalCentered;
    page.verticalCentered = setup.verticalCentered;
    page.gridLines = setup.gridLines;
    page.headings = setup.headings;
    page.headerText = setup.oddHeader.toStdString();
    page.footerText = setup.oddFooter.toStdString();
    return page;
}

// The references to tables in a formula ("Table1[Amount]", "Table1[[#This Row],[Amount]]", "Table1[#All]",
// "Table1[[Code]:[Amount]]") as the ranges they name, which is how the format holds them; `row` is the formula's
// row (1-based) for "#This Row", `sheet` its sheet. The text as it was when it names no table; empty when a
// reference names a column or part the table does not have.
QString withTableRanges(const QString &formula, const QVector<Xlsx::TableInfo> &tables, const QStringList &sheetNames,
                        int sheet, int row)
{
    if (tables.isEmpty() || !formula.contains(QLatin1Char('[')))
        return formula;
    auto isNameCharacter = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('\\'); };
    // A column name as stored: "'" escapes the character after it.
    auto unescape = [](QString name) {
        QString plain;
        for (int i = 0; i < name.size(); ++i) {
            if (name[i] == QLatin1Char('\'') && i + 1 < name.size())
                ++i;
            plain += name[i];
        }
        return plain.trimmed();
    };
    QString out;
    for (int i = 0; i < formula.size();) {
        const QChar c = formula[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) { // a text or a quoted sheet name, as it is
            int end = i + 1;
            while (end < formula.size() && (formula[end] != c || (end + 1 < formula.size() && formula[end + 1] == c && ++end)))
                ++end;
            out += formula.mid(i, end + 1 - i);
            i = end + 1;
            continue;
        }
        if (!isNameCharacter(c) || (i > 0 && isNameCharacter(formula[i - 1]))) {
            out += c;
            ++i;
            continue;
        }
        int end = i;
        while (end < formula.size() && isNameCharacter(formula[end]))
            ++end;
        const QString name = formula.mid(i, end - i);
        const auto table = std::find_if(tables.cbegin(), tables.cend(), [&](const Xlsx::TableInfo &t) {
            return t.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (end >= formula.size() || formula[end] != QLatin1Char('[') || table == tables.cend()) {
            out += name;
            i = end;
            continue;
        }
        // The brackets' content, nested brackets and escaped ones within.
        int depth = 0, close = end;
        for (; close < formula.size(); ++close) {
            if (formula[close] == QLatin1Char('\'')) {
                ++close;
                continue;
            }
            if (formula[close] == QLatin1Char('['))
                ++depth;
            else if (formula[close] == QLatin1Char(']') && --depth == 0)
                break;
        }
        if (close >= formula.size())
            return QString();
        const QString inside = formula.mid(end + 1, close - end - 1);
        // Its items: parts (#All, #Data, #Headers, #Totals, #This Row) and columns, or a column range.
        QStringList parts, columns;
        auto item = [&](const QString &text) {
            const QString plain = text.trimmed();
            if (plain.startsWith(QLatin1Char('#')))
                parts << plain.toLower();
            else if (plain.startsWith(QLatin1Char('@'))) {
                parts << QStringLiteral("#this row");
                if (plain.size() > 1)
                    columns << unescape(plain.mid(1).remove(QLatin1Char('[')).remove(QLatin1Char(']')));
            } else if (!plain.isEmpty())
                columns << unescape(plain);
        };
        if (!inside.contains(QLatin1Char('['))) {
            item(inside);
        } else {
            // [a],[b]:[c] ... at the top level; "@[Col]" too.
            QString current;
            int level = 0;
            for (int k = 0; k < inside.size(); ++k) {
                const QChar x = inside[k];
                if (x == QLatin1Char('\'') && k + 1 < inside.size()) {
                    current += x;
                    current += inside[++k];
                    continue;
                }
                if (x == QLatin1Char('[')) {
                    if (level++ == 0)
                        continue;
                } else if (x == QLatin1Char(']')) {
                    if (--level == 0)
                        continue;
                } else if (level == 0 && (x == QLatin1Char(',') || x == QLatin1Char(':'))) {
                    item(current);
                    current.clear();
                    continue;
                } else if (level == 0 && x == QLatin1Char('@')) {
                    parts << QStringLiteral("#this row");
                    continue;
                }
                current += x;
            }
            item(current);
        }
        // The rows the parts give, and the columns named.
        const Xlsx::CellRange &range = table->range;
        const int dataFirst = range.firstRow() + table->headerRows, dataLast = range.lastRow() - table->totalsRows;
        int first = dataFirst, last = dataLast;
        if (!parts.isEmpty()) {
            const bool all = parts.contains(QStringLiteral("#all")), data = parts.contains(QStringLiteral("#data")),
                       headers = parts.contains(QStringLiteral("#headers")),
                       totals = parts.contains(QStringLiteral("#totals")),
                       thisRow = parts.contains(QStringLiteral("#this row"));
            if (thisRow) {
                if (row < dataFirst || row > dataLast)
                    return QString();
                first = last = row;
            } else if (all) {
                first = range.firstRow();
                last = range.lastRow();
            } else {
                first = headers ? range.firstRow() : data ? dataFirst : dataLast + 1;
                last = totals ? range.lastRow() : data ? dataLast : range.firstRow() + table->headerRows - 1;
                if ((headers && table->headerRows == 0) || (totals && table->totalsRows == 0))
                    return QString();
            }
            if (parts.size() != int(all) + int(data) + int(headers) + int(totals) + int(thisRow))
                return QString(); // a part this format has no range for
        }
        int firstColumn = range.firstColumn(), lastColumn = range.lastColumn();
        if (!columns.isEmpty()) {
            auto columnOf = [&](const QString &column) {
                for (int k = 0; k < table->columns.size(); ++k) {
                    if (table->columns[k].compare(column, Qt::CaseInsensitive) == 0)
                        return range.firstColumn() + k;
                }
                return -1;
            };
            firstColumn = columnOf(columns.first());
            lastColumn = columnOf(columns.last());
            if (columns.size() > 2 || firstColumn < 0 || lastColumn < firstColumn)
                return QString();
        }
        if (first > last)
            return QString();
        if (table->sheetIndex != sheet)
            out += QLatin1Char('\'') + QString(sheetNames.value(table->sheetIndex)).replace(QLatin1Char('\''), QLatin1String("''"))
                + QLatin1String("'!");
        const Xlsx::CellRange named(first, firstColumn, last, lastColumn);
        out += first == last && firstColumn == lastColumn ? Xlsx::CellReference(first, firstColumn).toString(true, true)
                                                         : named.toString(true, true);
        i = close + 1;
    }
    return out;
}

} // namespace

namespace {

QString kindName(Xls::ObjectKind kind)
{
    switch (kind) {
    case Xls::ObjectKind::Chart: return QStringLiteral("图表");
    case Xls::ObjectKind::TextBox: return QStringLiteral("文本框");
    case Xls::ObjectKind::OleObject: return QStringLiteral("OLE对象");
    case Xls::ObjectKind::Control: return QStringLiteral("控件");
    case Xls::ObjectKind::Picture: return QStringLiteral("图片");
    default: return QStringLiteral("形状");
    }
}

// Where the objects of a sheet go: the line a line of the file's sheet is now at after `shifts` (0 when deleted),
// then the part of the sheet copied and how far it moves.
struct Placement {
    const QVector<SheetDocXls::Source::Shift> *shifts = nullptr;
    Xlsx::CellRange range;
    int rowShift = 0;
    int columnShift = 0;
    std::string sheet; // the name of the sheet the objects are on, in the file
    // Set, it alone says where each cell went (a copy that does not move its cells alike).
    const SheetDocXls::CellPlace *placeCell = nullptr;

    // A copy of the whole sheet as it was read: a chart's cells are where they were.
    bool wholeSheet() const
    {
        return !placeCell && !shifts && rowShift == 0 && columnShift == 0 && range.firstRow() == 1 && range.firstColumn() == 1
            && range.lastRow() == Xlsx::MaxRows && range.lastColumn() == Xlsx::MaxColumns;
    }

    // The cells of a chart's reference ("$D$2:$D$10") where the copy puts them, or empty when they are not all in
    // the part copied (or a line of them was deleted).
    QString movedCells(const std::string &cells) const
    {
        const Xlsx::CellRange area(QString::fromStdString(cells).remove(QLatin1Char('$')));
        if (!area.isValid())
            return QString();
        int top = area.firstRow(), left = area.firstColumn(), bottom = area.lastRow(), right = area.lastColumn();
        if (placeCell) {
            int rowBy = 0, columnBy = 0;
            return movedAlike(area, rowBy, columnBy)
                ? Xlsx::CellRange(top + rowBy, left + columnBy, bottom + rowBy, right + columnBy).toString(true, true)
                : QString();
        }
        if (shifts) {
            top = lineAfter(*shifts, true, top);
            bottom = lineAfter(*shifts, true, bottom);
            left = lineAfter(*shifts, false, left);
            right = lineAfter(*shifts, false, right);
        }
        if (top < 1 || left < 1 || bottom < 1 || right < 1 || !range.contains(top, left) || !range.contains(bottom, right)
            || bottom + rowShift > Xlsx::MaxRows || right + columnShift > Xlsx::MaxColumns)
            return QString();
        return Xlsx::CellRange(top + rowShift, left + columnShift, bottom + rowShift, right + columnShift).toString(true, true);
    }

    // Whether `placeCell` put every cell of `area` somewhere, all moved by the same rows and columns (given): a block
    // whose lines were spread or reordered cannot be read as one reference.
    bool movedAlike(const Xlsx::CellRange &area, int &rowBy, int &columnBy) const
    {
        if (qint64(area.rowCount()) * area.columnCount() > 4 * 1024 * 1024)
            return false;
        for (int row = area.firstRow(); row <= area.lastRow(); ++row) {
            for (int column = area.firstColumn(); column <= area.lastColumn(); ++column) {
                int toRow = 0, toColumn = 0;
                if (!(*placeCell)(row, column, toRow, toColumn))
                    return false;
                if (row == area.firstRow() && column == area.firstColumn()) {
                    rowBy = toRow - row;
                    columnBy = toColumn - column;
                } else if (toRow - row != rowBy || toColumn - column != columnBy) {
                    return false;
                }
            }
        }
        return true;
    }

    static int lineAfter(const QVector<SheetDocXls::Source::Shift> &shifts, bool rows, int line)
    {
        return SheetDocObjects::lineAfter(shifts, rows, line);
    }

    // The top-left cell (1-based) of an object there, or false when it does not go.
    bool place(int &row, int &column) const
    {
        if (shifts) {
            row = lineAfter(*shifts, true, row);
            column = lineAfter(*shifts, false, column);
        }
        if (row < 1 || column < 1 || !range.contains(row, column))
            return false;
        // Kept on the sheet: an object pushed past its edge keeps its size.
        row = std::clamp(row + rowShift, 1, Xlsx::MaxRows);
        column = std::clamp(column + columnShift, 1, Xlsx::MaxColumns);
        return true;
    }
};

// The cells an object spans, its top-left cell put at (row, column): as many rows and columns as it covered (the
// last line an edge only touches is not covered).
Xlsx::CellRange anchorOf(const Xls::ObjectCorner &from, const Xls::ObjectCorner &to, int row, int column)
{
    const auto lastLine = [](int line, int offset, int first) { return std::max(line + (offset > 0 ? 1 : 0), first + 1); };
    const int rows = lastLine(to.row, to.rowOffset, from.row) - from.row;
    const int columns = lastLine(to.column, to.columnOffset, from.column) - from.column;
    return Xlsx::CellRange(row, column, std::min(row + rows - 1, Xlsx::MaxRows),
                           std::min(column + columns - 1, Xlsx::MaxColumns));
}

// Where a copy put the cells of a chart's reference on its own sheet ("$D$2:$D$10" to "$D$3:$D$11"), empty when
// it did not put them all together.
using MovedCells = std::function<QString(const std::string &cells)>;

// A chart as the model draws it, its references to the sheet it is on (`sheet`) moved by `moved` and naming the
// copy `copy`; those to other sheets are kept only by a copy of the whole sheet (`whole`). A copy of part of the
// sheet takes a chart only when every cell it reads is on the sheet and was moved; false when it does not.
bool chartOf(const Xls::Chart &from, const std::string &sheet, const MovedCells &moved, bool whole, const QString &copy,
             Xlsx::Chart &chart)
{
    bool outside = false;
    const auto text = [&](const Xls::ChartReference &reference) {
        if (reference.empty())
            return QString();
        const bool here = reference.sheet == sheet;
        const QString cells = here ? moved(reference.cells) : whole ? QString::fromStdString(reference.cells) : QString();
        if (cells.isEmpty()) {
            outside = true;
            return QString();
        }
        QString name = here ? copy : QString::fromStdString(reference.sheet);
        return QLatin1Char('\'') + name.replace(QLatin1Char('\''), QLatin1String("''")) + QStringLiteral("'!") + cells;
    };
    chart.kind = Xlsx::Chart::Kind(int(from.kind));
    chart.grouping = Xlsx::Chart::Grouping(int(from.grouping));
    for (const Xls::Chart::Group &group : from.groups) {
        Xlsx::Chart::Group drawn;
        drawn.kind = Xlsx::Chart::Kind(int(group.kind));
        drawn.grouping = Xlsx::Chart::Grouping(int(group.grouping));
        drawn.markers = group.markers;
        drawn.secondary = group.secondary;
        drawn.holeSize = group.holeSize;
        chart.groups.append(drawn);
    }
    chart.title = QString::fromStdString(from.title);
    chart.categoryAxisTitle = QString::fromStdString(from.categoryAxisTitle);
    chart.valueAxisTitle = QString::fromStdString(from.valueAxisTitle);
    chart.secondaryValueAxisTitle = QString::fromStdString(from.secondaryValueAxisTitle);
    chart.legend = from.legend;
    chart.legendPosition = from.legendPosition;
    for (const Xls::ChartSeries &series : from.series)
        chart.series.append({QString::fromStdString(series.name), text(series.nameCell), text(series.values),
                             text(series.categories), series.group});
    return !outside;
}

// The cells of a chart's references where `placement` puts them.
MovedCells movedBy(const Placement &placement)
{
    if (placement.wholeSheet())
        return [](const std::string &cells) { return QString::fromStdString(cells); };
    return [&placement](const std::string &cells) { return placement.movedCells(cells); };
}

const Xlsx::CellRange wholeSheet(1, 1, Xlsx::MaxRows, Xlsx::MaxColumns);

} // namespace

QStringList SheetDocXls::copyXlsObjects(const Xls::Worksheet &from, Xlsx::Worksheet &to)
{
    SheetDocObjects::ObjectCarrier carrier(xlsObjects(from));
    return carrier.carry({}, wholeSheet, 0, 0, &to);
}

int SheetDocXls::copyXlsCharts(const Xls::Worksheet &from, Xlsx::Worksheet &to, const CellPlace &place)
{
    Placement placement;
    placement.placeCell = &place;
    placement.sheet = from.name();
    int missed = 0;
    for (const Xls::Chart &chart : from.objects().charts) {
        // The chart moves as the first block of cells it reads on the sheet did.
        int rowBy = 0, columnBy = 0;
        bool moved = false;
        for (const Xls::ChartSeries &series : chart.series) {
            for (const Xls::ChartReference *reference : {&series.values, &series.categories, &series.nameCell}) {
                if (moved || reference->empty() || reference->sheet != placement.sheet)
                    continue;
                const Xlsx::CellRange area(QString::fromStdString(reference->cells).remove(QLatin1Char('$')));
                moved = area.isValid() && placement.movedAlike(area, rowBy, columnBy);
            }
        }
        Xlsx::Chart drawn;
        if (!moved || !chartOf(chart, placement.sheet, movedBy(placement), false, to.sheetName(), drawn)
            || !Xlsx::insertChart(&to,
                                  anchorOf(chart.from, chart.to, std::clamp(chart.from.row + 1 + rowBy, 1, Xlsx::MaxRows),
                                           std::clamp(chart.from.column + 1 + columnBy, 1, Xlsx::MaxColumns)),
                                  drawn))
            ++missed;
    }
    return missed;
}

namespace {

// Builds the chart sheets of `from` into `to` whose series read only sheets `sheetOf` gives, each named by `nameOf`
// (its own name, and the model's sheet standing for the file's sheet it follows or reads first), after the sheet read
// from the file's sheet before it and after the chart sheet built before it. Gives, in tab order, the names of
// those it did not build among the ones `ours` says belong to `to`.
QStringList buildXlsChartSheets(const Xls::Workbook &from, Xlsx::Workbook &to, const SheetDocXls::XlsSheetOf &sheetOf,
                                const std::function<QString(const QString &name, const Xlsx::AbstractSheet *beside)> &nameOf,
                                const std::function<bool(const Xls::ChartSheet &)> &ours, int first = 0)
{
    const auto indexIn = [&to](const Xlsx::AbstractSheet *sheet) {
        for (int i = 0; i < to.sheetCount(); ++i)
            if (to.sheet(i) == sheet)
                return i;
        return -1;
    };
    const auto sheetNamed = [&](const std::string &name) -> Xlsx::AbstractSheet * {
        const std::vector<Xls::SheetInfo> &sheets = from.sheets();
        for (size_t i = 0; i < sheets.size(); ++i)
            if (sheets[i].name == name)
                return sheetOf(int(i));
        return nullptr;
    };
    QStringList missed;
    int next = first; // the place after the chart sheet built last
    for (const Xls::ChartSheet &chartSheet : from.chartSheets()) {
        if (!ours(chartSheet))
            continue;
        const QString name = QString::fromStdString(chartSheet.name);
        Xlsx::Chart chart;
        bool drawn = chartSheet.drawn && chartOf(chartSheet.chart, std::string(), {}, true, QString(), chart);
        const Xlsx::AbstractSheet *firstRead = nullptr;
        // Its series read the sheets as the model names them now.
        for (int k = 0; drawn && k < chart.series.size(); ++k) {
            const Xls::ChartSeries &series = chartSheet.chart.series[size_t(k)];
            Xlsx::ChartSeries &shown = chart.series[k];
            for (const auto &[text, reference] : {std::pair{&shown.nameCell, &series.nameCell},
                                                  {&shown.values, &series.values},
                                                  {&shown.categories, &series.categories}}) {
                if (reference->empty())
                    continue;
                const Xlsx::AbstractSheet *read = sheetNamed(reference->sheet);
                if (!read) {
                    drawn = false;
                    break;
                }
                if (!firstRead)
                    firstRead = read;
                *text = QLatin1Char('\'') + read->sheetName().replace(QLatin1Char('\''), QLatin1String("''"))
                    + QStringLiteral("'!") + QString::fromStdString(reference->cells);
            }
        }
        int at = next;
        const Xlsx::AbstractSheet *before = nullptr;
        for (int k = chartSheet.after - 1; k >= 0; --k)
            if (const int index = indexIn(sheetOf(k)); index >= 0) {
                at = std::max(at, index + 1);
                before = sheetOf(k);
                break;
            }
        const Xlsx::AbstractSheet::SheetState state = chartSheet.visibility == Xls::SheetVisibility::Visible
            ? Xlsx::AbstractSheet::SS_Visible
            : chartSheet.visibility == Xls::SheetVisibility::Hidden ? Xlsx::AbstractSheet::SS_Hidden
                                                                    : Xlsx::AbstractSheet::SS_VeryHidden;
        if (drawn && Xlsx::addChartSheet(to, at, nameOf(name, before ? before : firstRead), chart, state))
            next = at + 1;
        else
            missed.append(name);
    }
    return missed;
}

} // namespace

void SheetDocXls::keepWorkbookProtection(const Xls::Workbook &from, Xlsx::Workbook &to)
{
    SheetDocPrivate::protectAsXlsWorkbook(from, to);
}

void SheetDocXls::keepSheetProtection(const Xls::Worksheet &from, Xlsx::Worksheet &to)
{
    SheetDocPrivate::protectAsXlsSheet(from.protection(), to);
}

QStringList SheetDocXls::addXlsChartSheets(const Xls::Workbook &from, Xlsx::Workbook &to, const XlsSheetOf &sheetOf)
{
    // A model some of the file's sheets were deleted from (a copy trimmed to one sheet) has lost its chart sheets as
    // well: whatever deleted every other sheet would have deleted them had it seen them.
    for (int i = 0; i < from.sheetCount(); ++i)
        if (!sheetOf(i))
            return {};
    return buildXlsChartSheets(
        from, to, sheetOf, [](const QString &name, const Xlsx::AbstractSheet *) { return name; },
        [](const Xls::ChartSheet &) { return true; });
}

QStringList SheetDocXls::addCopiedXlsChartSheets(const QString &path, Xlsx::Workbook &to, const XlsSheetOf &sheetOf,
                                                 const QHash<QString, QString> &wanted)
{
    const std::unique_ptr<Xls::Workbook> book = Xls::Workbook::open(QFile::encodeName(path).toStdString());
    if (!book || book->chartSheetNames().empty())
        return {};
    const auto copied = [&](const std::string &name) {
        const std::vector<Xls::SheetInfo> &sheets = book->sheets();
        for (size_t i = 0; i < sheets.size(); ++i)
            if (sheets[i].name == name)
                return sheetOf(int(i)) != nullptr;
        return false;
    };
    // One reading a sheet copied here belongs here; one whose chart is not read, with the sheet it follows.
    const auto ours = [&](const Xls::ChartSheet &chartSheet) {
        if (wanted.contains(QString::fromStdString(chartSheet.name)))
            return true;
        if (!chartSheet.drawn)
            return sheetOf(std::max(chartSheet.after - 1, 0)) != nullptr;
        for (const Xls::ChartSeries &series : chartSheet.chart.series)
            for (const Xls::ChartReference *reference : {&series.values, &series.categories, &series.nameCell})
                if (!reference->empty() && copied(reference->sheet))
                    return true;
        return false;
    };
    // Named as asked, else as the copy beside it was: the prefix and suffix its name got around the sheet's own.
    const auto nameOf = [&](const QString &name, const Xlsx::AbstractSheet *beside) {
        if (const QString asked = wanted.value(name); !asked.isEmpty())
            return SheetDoc::copySheetName(asked.left(31), to);
        QString named = name;
        if (beside) {
            for (int i = 0; i < book->sheetCount(); ++i) {
                const QString own = QString::fromStdString(book->sheetName(i));
                const int at = int(beside->sheetName().indexOf(own));
                if (sheetOf(i) == beside && at >= 0) {
                    named = beside->sheetName().left(at) + name + beside->sheetName().mid(at + own.size());
                    break;
                }
            }
        }
        return SheetDoc::copySheetName(named.left(31), to);
    };
    // Those before every copied sheet go before the first copy.
    int first = to.sheetCount();
    for (int i = 0; i < book->sheetCount(); ++i)
        if (const Xlsx::AbstractSheet *copy = sheetOf(i))
            for (int k = 0; k < to.sheetCount(); ++k)
                if (to.sheet(k) == copy)
                    first = std::min(first, k);
    return buildXlsChartSheets(*book, to, sheetOf, nameOf, ours, first);
}

bool SheetDocXls::addXlsChartSheets(const QByteArray &file, Xlsx::Workbook &to, const XlsSheetOf &sheetOf,
                                    QStringList &missed)
{
    const std::unique_ptr<Xls::Workbook> book = Xls::Workbook::openFromMemory(file.constData(), size_t(file.size()));
    if (book)
        missed = addXlsChartSheets(*book, to, sheetOf);
    return bool(book);
}

SheetDocXls::ReadChartSheets SheetDocXls::readXlsChartSheets(const QByteArray &file, Xlsx::Workbook &to)
{
    ReadChartSheets read;
    const std::unique_ptr<Xls::Workbook> book = Xls::Workbook::openFromMemory(file.constData(), size_t(file.size()));
    if (!book)
        return read;
    if (book->chartSheetNames().empty())
        return read;
    const std::vector<Xls::ChartSheet> charts = book->chartSheets();
    QVector<Xlsx::AbstractSheet *> listed;
    for (int i = 0; i < to.sheetCount(); ++i)
        listed.append(to.sheet(i));
    buildXlsChartSheets(
        *book, to, [&](int index) { return listed.value(index); },
        [](const QString &name, const Xlsx::AbstractSheet *) { return name; },
        [](const Xls::ChartSheet &) { return true; });
    for (int k = 0; k < int(charts.size()); ++k) {
        const QString name = QString::fromStdString(charts[size_t(k)].name);
        const Xlsx::AbstractSheet *built = nullptr;
        for (int i = 0; i < to.sheetCount() && !built; ++i)
            if (to.sheet(i)->sheetType() == Xlsx::AbstractSheet::ST_ChartSheet && to.sheet(i)->sheetName() == name)
                built = to.sheet(i);
        if (built)
            read.built.insert(built, k);
        else
            read.unbuilt.insert(k, {name, std::max(charts[size_t(k)].after - 1, 0)});
    }
    return read;
}

bool SheetDocXls::copyXlsObjects(const QByteArray &file, int sheet, Xlsx::Worksheet &to, QStringList &skipped)
{
    XlsObjectCarrier carrier(file, sheet);
    if (carrier.failed())
        return false;
    skipped = carrier.carry({}, wholeSheet, 0, 0, &to);
    return true;
}

namespace {

// The objects of an xls sheet: its charts are drawn from the chart records the file holds.
class XlsObjects : public SheetDocObjects::CarriedObjects
{
public:
    XlsObjects(Xls::SheetObjects objects, std::string sheet);

    bool drawChart(int index, const QVector<Xlsx::CellRange> &landed, int rows, int columns,
                   Xlsx::Worksheet &to) const override;
    bool carryChartAlone(int index, const SheetDocObjects::BlockPlacement &placement, int row, int column,
                         Xlsx::Worksheet *to) override;

private:
    Xls::SheetObjects m_objects;
    std::string m_sheet; // the sheet's name in the file
    // By chart, the cells of the references to its own sheet as the file gives them ("$D$2:$D$10"), each once, in
    // the order of its `reads`.
    QVector<QVector<std::string>> m_cells;
};

XlsObjects::XlsObjects(Xls::SheetObjects objects, std::string sheet)
    : m_objects(std::move(objects))
    , m_sheet(std::move(sheet))
{
    for (const Xls::Picture &shown : m_objects.pictures)
        pictures.append({anchorOf(shown.from, shown.to, shown.from.row + 1, shown.from.column + 1),
                         QByteArray(reinterpret_cast<const char *>(shown.bytes.data()), int(shown.bytes.size()))});
    for (const Xls::Note &written : m_objects.notes)
        notes.append({written.row + 1, written.column + 1, QString::fromStdString(written.author),
                      QString::fromStdString(written.text), written.shown});
    for (const Xls::Chart &drawn : m_objects.charts) {
        // Its references to its own sheet, first the one it moves by (its first series' values, categories, then
        // name, as copyXlsCharts takes them).
        Chart kept;
        kept.anchor = anchorOf(drawn.from, drawn.to, drawn.from.row + 1, drawn.from.column + 1);
        QVector<std::string> cells;
        for (const Xls::ChartSeries &series : drawn.series) {
            for (const Xls::ChartReference *reference : {&series.values, &series.categories, &series.nameCell}) {
                if (reference->empty())
                    continue;
                const Xlsx::CellRange area(QString::fromStdString(reference->cells).remove(QLatin1Char('$')));
                kept.readable = kept.readable && reference->sheet == m_sheet && area.isValid();
                if (!cells.contains(reference->cells)) {
                    cells.append(reference->cells);
                    kept.reads.append(area);
                }
            }
        }
        charts.append(kept);
        m_cells.append(cells);
    }
    for (const Xls::OtherObject &other : m_objects.others)
        others.append({anchorOf(other.from, other.to, other.from.row + 1, other.from.column + 1), kindName(other.kind),
                       other.kind == Xls::ObjectKind::TextBox, QString::fromStdString(other.text)});
    ready();
}

bool XlsObjects::drawChart(int index, const QVector<Xlsx::CellRange> &landed, int rows, int columns,
                           Xlsx::Worksheet &to) const
{
    const Xls::Chart &chart = m_objects.charts[size_t(index)];
    const QVector<std::string> &cells = m_cells.at(index);
    const MovedCells moved = [&](const std::string &reference) {
        const int at = int(cells.indexOf(reference));
        return at < 0 ? QString() : landed.at(at).toString(true, true);
    };
    const int row = std::clamp(chart.from.row + 1 + rows, 1, Xlsx::MaxRows);
    const int column = std::clamp(chart.from.column + 1 + columns, 1, Xlsx::MaxColumns);
    Xlsx::Chart drawn;
    return chartOf(chart, m_sheet, moved, false, to.sheetName(), drawn)
        && Xlsx::insertChart(&to, anchorOf(chart.from, chart.to, row, column), drawn);
}

// A chart copied with its sheet keeps the references to other sheets; one copied with part of it must read only
// cells of that part.
bool XlsObjects::carryChartAlone(int index, const SheetDocObjects::BlockPlacement &placement, int row, int column,
                                 Xlsx::Worksheet *to)
{
    const Xls::Chart &chart = m_objects.charts[size_t(index)];
    const Placement moving{placement.shifts.isEmpty() ? nullptr : &placement.shifts, placement.range,
                           placement.rowShift, placement.columnShift, m_sheet};
    Xlsx::Chart drawn;
    return !to || !chartOf(chart, m_sheet, movedBy(moving), moving.wholeSheet(), to->sheetName(), drawn)
        || !Xlsx::insertChart(to, anchorOf(chart.from, chart.to, row, column), drawn);
}

} // namespace

std::unique_ptr<SheetDocObjects::CarriedObjects> SheetDocXls::xlsObjects(const Xls::Worksheet &sheet)
{
    if (!sheet.hasObjects())
        return nullptr;
    return std::make_unique<XlsObjects>(sheet.objects(), sheet.name());
}

std::unique_ptr<SheetDocObjects::CarriedObjects> SheetDocXls::xlsObjects(const QByteArray &file, int sheet,
                                                                         const QSet<int> &dropped)
{
    const std::unique_ptr<Xls::Workbook> book = Xls::Workbook::openFromMemory(file.constData(), size_t(file.size()));
    const std::unique_ptr<Xls::Worksheet> read = book ? book->worksheet(sheet) : nullptr;
    if (!read || read->parse() != Xls::ParseResult::Ok) {
        auto unread = std::make_unique<XlsObjects>(Xls::SheetObjects(), std::string());
        unread->failed = true;
        return unread;
    }
    if (dropped.isEmpty())
        return xlsObjects(*read);
    Xls::SheetObjects kept = read->objects();
    const auto drop = [&dropped](auto &objects) {
        objects.erase(std::remove_if(objects.begin(), objects.end(),
                                     [&dropped](const auto &object) { return dropped.contains(object.id); }),
                      objects.end());
    };
    drop(kept.drawn);
    drop(kept.pictures);
    drop(kept.notes);
    drop(kept.charts);
    drop(kept.others);
    if (kept.drawn.empty() && kept.notes.empty())
        return nullptr;
    return std::make_unique<XlsObjects>(std::move(kept), read->name());
}

SheetDocXls::ObjectList SheetDocXls::xlsObjectList(const QByteArray &file, int sheet)
{
    ObjectList list;
    const std::unique_ptr<Xls::Workbook> book = Xls::Workbook::openFromMemory(file.constData(), size_t(file.size()));
    const std::unique_ptr<Xls::Worksheet> read = book ? book->worksheet(sheet) : nullptr;
    if (!read || read->parse() != Xls::ParseResult::Ok) {
        list.failed = true;
        return list;
    }
    if (!read->hasObjects())
        return list;
    const Xls::SheetObjects objects = read->objects();
    for (const Xls::DrawnObject &drawn : objects.drawn) {
        ObjectList::Shape shape;
        shape.id = drawn.id;
        shape.kind = drawn.kind == Xls::ObjectKind::Picture ? ObjectList::Picture
            : drawn.kind == Xls::ObjectKind::Chart          ? ObjectList::Chart
                                                            : ObjectList::Other;
        if (drawn.anchored)
            shape.anchor = Xlsx::CellRange(drawn.from.row + 1, drawn.from.column + 1, drawn.to.row + 1,
                                           drawn.to.column + 1);
        shape.grouped = drawn.grouped;
        for (const Xls::Picture &picture : objects.pictures)
            if (picture.id == drawn.id)
                shape.image = QByteArray(reinterpret_cast<const char *>(picture.bytes.data()), int(picture.bytes.size()));
        list.shapes.append(shape);
    }
    for (const Xls::Note &note : objects.notes)
        list.notes.append({note.id, note.row + 1, note.column + 1});
    return list;
}

// The sheet's pictures and notes into the writer; each other object of its drawing, and a picture in a format the
// file cannot hold, is named through `leave` ("【Data】中的图表"), which says whether the save goes on without it.
// On a sheet written back from its file's records the file's own objects stay as they are, and the model's join
// them.
static bool writeObjects(const Xlsx::Worksheet &sheet, Xls::WriterSheet &out, const std::function<bool(const QString &)> &leave)
{
    const QString where = QStringLiteral("【%1】中的").arg(sheet.sheetName());
    const QStringList kinds = Xlsx::drawingObjectKinds(&sheet);
    for (const QString &kind : {QStringLiteral("chart"), QStringLiteral("shape")}) {
        if (kinds.contains(kind) && !leave(where + (kind == QLatin1String("chart") ? QStringLiteral("图表") : QStringLiteral("形状"))))
            return false;
    }
    for (int i = 0, n = sheet.imageCount(); i < n; ++i) {
        QImage image;
        Xlsx::CellRange anchor;
        QByteArray bytes = sheet.imageData(i);
        const bool decoded = sheet.image(i, image, anchor);
        auto add = [&](const QByteArray &data) {
            return anchor.isValid()
                && out.addPicture(uint32_t(anchor.firstRow() - 1), uint32_t(anchor.firstColumn() - 1),
                                  uint32_t(std::min(anchor.lastRow(), 65536) - 1),
                                  uint32_t(std::min(anchor.lastColumn(), 256) - 1),
                                  std::vector<uint8_t>(data.cbegin(), data.cend()));
        };
        if (add(bytes))
            continue;
        // Another image format (GIF, TIFF...) goes as PNG, as the suites convert it.
        QByteArray png;
        QBuffer buffer(&png);
        if (decoded && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG") && add(png))
            continue;
        if (!leave(where + QStringLiteral("图片")))
            return false;
    }
    for (const Xlsx::Note &note : Xlsx::sheetNotes(&sheet)) {
        if (note.row <= 65536 && note.column <= 256)
            out.addNote(uint32_t(note.row - 1), uint32_t(note.column - 1), note.author.toStdString(),
                        note.text.toStdString(), note.shown);
    }
    return true;
}

bool SheetDocPrivate::isErrorText(const QString &text)
{
    return std::any_of(std::begin(errorTexts), std::end(errorTexts),
                       [&text](const auto &error) { return text == QLatin1String(error.text); });
}

namespace SheetDocXls {
namespace {

// Writes the workbook without the sheets `skipped` (by index), which the caller names. A failure that comes from a
// sheet's cells or formulas gives that sheet's index in `failedSheet`.
bool writeXlsWithout(const Xlsx::Document &document, const QString &path, QString *reason,
                     const QHash<int, QSet<qint64>> &errorCells, const FormulaResults &formulaResults,
                     const QVector<Extras::Name> &definedNames, const QMap<int, QString> &builtInFormatCodes,
                     const Source *source, const QString &openPassword, QStringList *leftOut, const QSet<int> &skipped,
                     int *failedSheet)
{
    auto refuse = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    // What the format cannot hold ("【Data】中的图表") is left out and named where the caller allows it, and
    // refuses the save otherwise.
    QString unwritable;
    auto leave = [&](const QString &what) {
        if (leftOut)
            leftOut->append(what);
        else if (unwritable.isEmpty())
            unwritable = what + QStringLiteral("无法写成xls");
        return leftOut != nullptr;
    };
    const QStringList keptParts = Xlsx::keptPartNames(*document.workbook());
    if (std::any_of(keptParts.cbegin(), keptParts.cend(), [](const QString &part) { return part.contains(QLatin1String("vbaProject")); })
        && !leave(QStringLiteral("宏")))
        return refuse(unwritable);

    Xls::Writer writer;
    if (source
        && !writer.setSourceInPlace(reinterpret_cast<const uint8_t *>(source->file.constData()), size_t(source->file.size())))
        return refuse(QStringLiteral("原文件的记录无法读取"));
    const Xls::CellFormat base = defaultCellFormat();
    writer.setDefaultFormat(base);
    const Xlsx::Workbook *book = document.workbook();
    const QStringList names = book->sheetNames();
    const QVector<Xlsx::TableInfo> tables = Xlsx::tables(*book);
    // The format ids of the file's XFs, found as rows are compared with the file's: -2 not yet, -1 not known.
    std::vector<int> sourceFormats;
    auto sourceFormat = [&](uint16_t xf) {
        if (xf >= sourceFormats.size())
            sourceFormats.resize(size_t(xf) + 1, -2);
        int &id = sourceFormats[xf];
        if (id == -2) {
            const auto format = source->xfFormats.constFind(xf);
            id = format == source->xfFormats.constEnd() ? -1
                : format->isValid()                    ? writer.addFormat(cellFormatOf(*format, base))
                                                       : 0;
        }
        return id;
    };
    // The writer's index of each of the model's sheets, -1 for those left out, and the names of those written.
    QVector<int> written(book->sheetCount(), -1);
    QStringList writtenNames;
    std::vector<Xls::Writer::ChartSheetTab> chartTabs;
    // The file's chart sheets the model holds as themselves: a copy of one is its records once more.
    QSet<int> originalCharts;
    if (source) {
        for (auto chart = source->chartSheets.cbegin(); chart != source->chartSheets.cend(); ++chart)
            if (!source->copies.contains(chart.key()) && !skipped.contains(chart.key()))
                originalCharts.insert(chart.value());
    }
    for (int s = 0; s < book->sheetCount(); ++s) {
        const Xlsx::AbstractSheet *abstract = book->sheet(s);
        const auto *sheet = dynamic_cast<const Xlsx::Worksheet *>(abstract);
        if (skipped.contains(s))
            continue;
        // The file's own chart sheets go back from its records, where the model has them now; a copy of one as its
        // records again, under its own name, where the writer can give them twice.
        const bool chartCopy = source && source->copies.contains(s) && originalCharts.contains(source->chartSheets.value(s, -1));
        if (!sheet && source && source->chartSheets.contains(s)
            && (!chartCopy || writer.canCopyChartSheet(source->chartSheets.value(s)))) {
            Xls::Writer::ChartSheetTab tab;
            tab.chart = source->chartSheets.value(s);
            tab.copy = chartCopy;
            tab.after = int(writtenNames.size()) - 1;
            tab.name = names.value(s).toStdString();
            tab.visibility = visibilityOf(abstract->sheetState());
            chartTabs.push_back(tab);
            continue;
        }
        // A chart sheet is left out as the charts on sheets are; the rest of the workbook is written.
        if (!sheet) {
            const bool chart = abstract->sheetType() == Xlsx::AbstractSheet::ST_ChartSheet;
            if (!leave((chart ? QStringLiteral("图表工作表【%1】") : QStringLiteral("对话框工作表【%1】")).arg(names.value(s))))
                return refuse(unwritable);
            continue;
        }
        written[s] = writtenNames.size();
        writtenNames.append(names.value(s));
        Xls::WriterSheet &out = writer.addSheet(names.value(s).toStdString());
        out.setMacroSheet(abstract->sheetType() == Xlsx::AbstractSheet::ST_MacroSheet);
        if (!writeObjects(*sheet, out, leave))
            return refuse(unwritable);
        if (source && source->sheets.contains(s)) {
            out.setSourceSheet(source->sheets.value(s), source->copies.contains(s));
            for (const Source::Shift &shift : source->shifts.value(s))
                out.addShift({shift.rows, uint32_t(std::max(shift.first, 1) - 1), int32_t(shift.count)});
            for (const int id : source->droppedObjects.value(s))
                out.dropSourceObject(uint16_t(id));
        }
        out.setPageSetup(xlsPageSetupOf(sheet->pageSetup()));
        out.setVisibility(visibilityOf(abstract->sheetState()));
        // Protected as the model holds it (a sheet of the source keeps its own records); a password held only as a
        // hash the format has no room for is named, the sheet staying protected without it.
        bool passwordLost = false;
        out.setProtection(SheetDocPrivate::xlsSheetProtection(Xlsx::sheetProtection(*sheet), passwordLost));
        if (passwordLost && !leave(QStringLiteral("【%1】的保护密码").arg(names.value(s))))
            return refuse(unwritable);

        // Formulas the model holds only as results: the file's records are written in their place.
        QSet<qint64> kept = source ? source->keptFormulas.value(s) : QSet<qint64>();
        for (const qint64 key : std::as_const(kept)) {
            if ((key >> 16) <= 65536 && (key & 0xFFFF) <= 256)
                out.keepSourceCell(uint32_t((key >> 16) - 1), uint32_t((key & 0xFFFF) - 1));
        }
        const auto errorsAt = errorCells.constFind(s);
        const QSet<qint64> *errors = errorsAt == errorCells.constEnd() ? nullptr : &errorsAt.value();
        // Neighbouring cells mostly share their format: a few recent ones are remembered.
        QVector<QPair<Xlsx::Format, int>> recent;
        auto formatId = [&](const Xlsx::Format &format) {
            for (const auto &known : recent) {
                if (known.first == format)
                    return known.second;
            }
            const int id = format.isValid() ? writer.addFormat(cellFormatOf(format, base)) : 0;
            if (recent.size() == 16)
                recent.removeFirst();
            recent.append({format, id});
            return id;
        };
        // What the model holds of one cell, as the writer takes it; an empty text, or why it cannot be written.
        auto writeCell = [&](const Xlsx::CellReference &at, const Xlsx::Cell *cell) -> QString {
            const uint32_t row = uint32_t(at.row() - 1), column = uint32_t(at.column() - 1);
            // An empty cell past the format's grid holds only a format (one set far out by a selection): nothing of
            // the user's is lost without it, as the suites save such a workbook. A value there still refuses.
            if ((at.row() > 65536 || at.column() > 256) && !cell->hasFormula()
                && cell->cellType() == Xlsx::Cell::EmptyType)
                return QString();
            const int format = formatId(cell->format());
            if (!kept.isEmpty())
                kept.remove(cellKey(at.row(), at.column()));
            if (cell->hasFormula()) {
                const Xlsx::CellFormula formula = cell->formula();
                const QString where = QStringLiteral("【%1】%2").arg(names.value(s), at.toString());
                const Xlsx::CellRange range =
                    formula.reference().isValid() ? formula.reference() : Xlsx::CellRange(at.row(), at.column(), at.row(), at.column());
                if (formula.formulaType() == Xlsx::CellFormula::DataTableType
                    || (formula.formulaType() == Xlsx::CellFormula::ArrayType
                        && (formula.formulaText().isEmpty() || range.firstRow() != at.row()
                            || range.firstColumn() != at.column() || range.lastRow() > 65536 || range.lastColumn() > 256)))
                    return QStringLiteral("数组公式或模拟运算表无法写成xls：") + where;
                // A member of a shared formula holds no text of its own: the group's formula, moved to the cell.
                const QString raw = formula.formulaText().isEmpty() ? Xlsx::formulaTextAt(sheet, at.row(), at.column())
                                                                    : formula.formulaText();
                if (raw.isEmpty())
                    return QStringLiteral("没有自身公式文本的共享公式无法写成xls：") + where;
                // References to tables become the ranges they name.
                const QString text = withTableRanges(raw, tables, names, s, at.row());
                if (text.isEmpty())
                    return QStringLiteral("表格引用无法写成xls：") + where;
                if (formula.formulaType() == Xlsx::CellFormula::ArrayType) {
                    // The array's formula over its range, each cell holding its part of the result (a blank where
                    // the model holds none); the first cell's part is its result.
                    out.setArrayFormula({row, column, uint32_t(range.lastRow() - 1), uint32_t(range.lastColumn() - 1),
                                         text.toStdString()});
                    for (int r = range.firstRow(); r <= range.lastRow(); ++r) {
                        for (int c = range.firstColumn(); c <= range.lastColumn(); ++c) {
                            if ((r != at.row() || c != at.column()) && !sheet->cellAt(r, c))
                                out.setBlank(uint32_t(r - 1), uint32_t(c - 1));
                        }
                    }
                    const Xls::FormulaResult first =
                        formulaResult(formulaResults ? formulaResults(s, at.row(), at.column()) : cell->value());
                    switch (first.kind) {
                    case Xls::CellKind::Boolean: out.setBoolean(row, column, first.number != 0, format); break;
                    case Xls::CellKind::Error: out.setError(row, column, first.error, format); break;
                    case Xls::CellKind::Text: out.setText(row, column, first.text, format); break;
                    case Xls::CellKind::Blank: out.setBlank(row, column, format); break;
                    default: out.setNumber(row, column, first.number, format); break;
                    }
                    return QString();
                }
                out.setFormula(row, column, text.toStdString(),
                               formulaResult(formulaResults ? formulaResults(s, at.row(), at.column()) : cell->value()),
                               format);
                return QString();
            }
            const QVariant value = cell->value();
            switch (cell->cellType()) {
            case Xlsx::Cell::BooleanType: out.setBoolean(row, column, value.toBool(), format); break;
            case Xlsx::Cell::NumberType: out.setNumber(row, column, value.toDouble(), format); break;
            case Xlsx::Cell::ErrorType: out.setError(row, column, errorCodeOf(value.toString()), format); break;
            case Xlsx::Cell::EmptyType: out.setBlank(row, column, format); break;
            default:
                if (errors && errors->contains(cellKey(at.row(), at.column())) && isErrorText(value.toString()))
                    out.setError(row, column, errorCodeOf(value.toString()), format);
                else
                    out.setText(row, column, value.toString().toStdString(), format);
                break;
            }
            return QString();
        };
        // The writer's format id of each of the sheet's format keys (-1: not asked yet).
        std::vector<int> keyFormats;
        auto keyFormat = [&](int row, int column, quint32 formatKey) {
            if (formatKey >= keyFormats.size())
                keyFormats.resize(size_t(formatKey) + 1, -1);
            int &id = keyFormats[formatKey];
            if (id < 0)
                id = formatId(sheet->cellFormat(row, column));
            return id;
        };
        // Whether a cell of the model holds the value and kind of the file's record of it. Reads only: rows are
        // compared on several threads at once.
        auto sameValue = [&](int row, const Xlsx::Worksheet::StoredCell &cell, const Xls::SourceCell &held) {
            switch (cell.type) {
            case Xlsx::Cell::BooleanType: return held.kind == Xls::CellKind::Boolean && held.number == cell.number;
            case Xlsx::Cell::NumberType:
                return held.kind == Xls::CellKind::Number
                    && std::memcmp(&cell.number, &held.number, sizeof held.number) == 0;
            case Xlsx::Cell::ErrorType:
                return held.kind == Xls::CellKind::Error && held.error == errorCodeOf(*cell.text);
            case Xlsx::Cell::EmptyType: return held.kind == Xls::CellKind::Blank;
            default: {
                const QString &text = *cell.text;
                if (errors && errors->contains(cellKey(row, cell.column)) && isErrorText(text))
                    return held.kind == Xls::CellKind::Error && held.error == errorCodeOf(text);
                std::u16string_view units;
                return held.kind == Xls::CellKind::Text && writer.sourceText(held.text, units)
                    && units.size() == size_t(text.size())
                    && std::memcmp(units.data(), text.constData(), units.size() * sizeof(char16_t)) == 0;
            }
            }
        };
        // The model's cells of one row in the writer; false (and `why` says why) when a cell cannot be written.
        QString why;
        auto writeRow = [&](int row, const Xlsx::Worksheet::StoredCell *cells, int count) {
            for (int i = 0; i < count; ++i) {
                const Xlsx::CellReference at(row, cells[i].column);
                if (const Xlsx::Cell *cell = sheet->cellAt(at.row(), at.column())) {
                    why = writeCell(at, cell);
                    if (!why.isEmpty())
                        return false;
                }
            }
            return true;
        };
        // Rows holding kept formulas are written cell by cell.
        QSet<int> keptRows;
        for (const qint64 key : std::as_const(kept))
            keptRows.insert(int(key >> 16));
        const int fromSheet = source ? source->sheets.value(s, -1) : -1;
        const bool copying = fromSheet >= 0 && !source->xfFormats.isEmpty() && !source->copies.contains(s)
            && source->shifts.value(s).isEmpty();
        if (!copying) {
            sheet->visitStoredRows(writeRow);
        } else {
            // A row the model holds as the file has it (values, kinds and formats alike; formulas never match, as
            // the file's row then holds no formula the writer would copy) goes as the file's own records. Parts of
            // the sheet's rows are compared with the file's on threads of their own, for values and kinds only,
            // since finding a format's id adds it to the writer and the order of those additions numbers the saved
            // XFs. Each row's (format key, XF) pairs met up to where it differs are kept, each once in the order
            // first met; then, row by row in order, their ids are found as a comparison cell by cell would, and
            // the row is copied or written.
            writer.prepareSourceRows(fromSheet); // the file's strings and the places of its rows, read at once
            struct Pair {
                quint32 formatKey;
                int column;
                uint16_t xf;
            };
            struct Verdict {
                int row;
                bool compared, same;
                size_t pairsEnd;
            };
            struct alignas(64) Part {
                int share, shares;
                std::vector<Verdict> rows;
                std::vector<Pair> pairs;
                std::vector<Xls::SourceCell> sourceCells;
                std::exception_ptr failure;
            };
            auto compareRow = [&](int row, const Xlsx::Worksheet::StoredCell *cells, int count, Part &part) {
                const std::vector<Xls::SourceCell> &held = part.sourceCells;
                const size_t firstPair = part.pairs.size();
                size_t k = 0;
                for (const Xlsx::Worksheet::StoredCell *cell = cells; cell != cells + count; ++cell) {
                    if (k >= held.size() || cell->hasFormula || held[k].column != cell->column - 1)
                        return false;
                    const Xls::SourceCell &file = held[k++];
                    bool met = false;
                    for (size_t p = firstPair; p < part.pairs.size() && !met; ++p)
                        met = part.pairs[p].formatKey == cell->formatKey && part.pairs[p].xf == file.xf;
                    if (!met)
                        part.pairs.push_back({cell->formatKey, cell->column, file.xf});
                    if (!sameValue(row, *cell, file))
                        return false;
                }
                return k == held.size();
            };
            auto compare = [&](Part &part) {
                auto compareOne = [&](int row, const Xlsx::Worksheet::StoredCell *cells, int count) {
                    Verdict verdict{row, false, false, 0};
                    if (row <= 65536 && !keptRows.contains(row)
                        && writer.sourceRow(fromSheet, uint32_t(row - 1), part.sourceCells)) {
                        verdict.compared = true;
                        verdict.same = compareRow(row, cells, count, part);
                    }
                    verdict.pairsEnd = part.pairs.size();
                    part.rows.push_back(verdict);
                    return true;
                };
                try {
                    sheet->visitStoredRowShare(part.share, part.shares, compareOne);
                } catch (...) {
                    part.failure = std::current_exception();
                }
            };
            // Parts of at least MinPartRows rows, up to four.
            constexpr int MinPartRows = 256, MaxParts = 4;
            const int partCount = std::clamp(sheet->rowRecordCount() / MinPartRows, 1, MaxParts);
            std::vector<Part> parts(static_cast<size_t>(partCount));
            for (int i = 0; i < partCount; ++i) {
                parts[size_t(i)].share = i;
                parts[size_t(i)].shares = partCount;
            }
            std::vector<std::thread> threads;
            for (size_t i = 1; i < parts.size(); ++i) {
                try {
                    threads.emplace_back(compare, std::ref(parts[i]));
                } catch (const std::system_error &) { // no thread: compared here after the first part
                    break;
                }
            }
            compare(parts[0]);
            for (size_t i = threads.size() + 1; i < parts.size(); ++i)
                compare(parts[i]);
            for (std::thread &thread : threads)
                thread.join();
            for (const Part &part : parts) {
                if (part.failure)
                    std::rethrow_exception(part.failure);
            }
            bool written = true;
            for (const Part &part : parts) {
                size_t p = 0;
                for (const Verdict &verdict : part.rows) {
                    bool same = verdict.compared;
                    for (; same && p < verdict.pairsEnd; ++p) {
                        const Pair &pair = part.pairs[p];
                        const int model = keyFormat(verdict.row, pair.column, pair.formatKey);
                        same = model == sourceFormat(pair.xf);
                    }
                    p = verdict.pairsEnd;
                    if (same && verdict.same) {
                        out.copySourceRow(uint32_t(verdict.row - 1));
                        continue;
                    }
                    sheet->visitStoredRows(verdict.row, verdict.row, [&](int row, const auto *cells, int count) {
                        written = writeRow(row, cells, count);
                        return written;
                    });
                    if (!written)
                        break;
                }
                if (!written)
                    break;
            }
        }
        if (!why.isEmpty()) {
            if (failedSheet)
                *failedSheet = s;
            return refuse(why);
        }
        // A kept formula whose result is an empty text may have no cell in the model: a blank gives its format.
        for (const qint64 key : std::as_const(kept)) {
            if ((key >> 16) <= 65536 && (key & 0xFFFF) <= 256)
                out.setBlank(uint32_t((key >> 16) - 1), uint32_t((key & 0xFFFF) - 1));
        }
        for (const Xlsx::CellRange &range : sheet->mergedCells())
            out.merge(uint32_t(range.firstRow() - 1), uint32_t(range.firstColumn() - 1), uint32_t(range.lastRow() - 1),
                      uint32_t(range.lastColumn() - 1));
        // Sizes and hidden lines within the format's 65,536 rows and 256 columns.
        sheet->visitSizedRows(1, 65536, [&out](int r, double height, bool hidden) {
            if (height > 0)
                out.setRowHeight(uint32_t(r - 1), uint16_t(std::lround(std::min(height, 409.0) * 20)));
            if (hidden)
                out.setRowHidden(uint32_t(r - 1), true);
        });
        for (int r : sheet->formattedRows(1, 65536))
            out.setRowFormat(uint32_t(r - 1), formatId(sheet->rowFormat(r)));
        for (int c = 1; c <= 256; ++c) {
            if (const double width = sheet->columnWidth(c); width > 0)
                out.setColumnWidth(uint32_t(c - 1), uint16_t(std::lround(std::min(width, 255.0) * 256)));
            if (sheet->isColumnHidden(c))
                out.setColumnHidden(uint32_t(c - 1), true);
            if (const Xlsx::Format format = sheet->columnFormat(c); format.isValid())
                out.setColumnFormat(uint32_t(c - 1), formatId(format));
        }
    }
    if (writtenNames.isEmpty())
        return refuse(unwritable.isEmpty() ? QStringLiteral("没有可以写成xls的工作表") : unwritable);
    // A local name goes with its sheet.
    const auto writtenIndex = [&written](int sheet) { return sheet < 0 || sheet >= written.size() ? sheet : written[sheet]; };
    for (const Extras::Name &name : definedNames) {
        if (name.sheet < 0 || writtenIndex(name.sheet) >= 0)
            writer.addDefinedName({name.name.toStdString(), name.formula.toStdString(), writtenIndex(name.sheet),
                                   name.hidden, name.stored});
    }
    // The workbook's own names (an xlsx's) beside those given, the print area and titles coming from the sheets
    // below; a name the format cannot hold is named.
    const size_t ownNames = writer.definedNames().size();
    for (const Xlsx::DefinedNameInfo &name : Xlsx::definedNames(*book)) {
        QString plain = name.name;
        if (plain.startsWith(QLatin1String("_xlnm."), Qt::CaseInsensitive))
            plain = plain.mid(6);
        const bool print = plain.compare(QLatin1String("Print_Area"), Qt::CaseInsensitive) == 0
            || plain.compare(QLatin1String("Print_Titles"), Qt::CaseInsensitive) == 0;
        if (print || name.formula.isEmpty() || name.sheetIndex >= book->sheetCount()
            || (name.sheetIndex >= 0 && writtenIndex(name.sheetIndex) < 0)
            || std::any_of(definedNames.cbegin(), definedNames.cend(), [&](const Extras::Name &held) {
                   return held.sheet == name.sheetIndex && held.name.compare(plain, Qt::CaseInsensitive) == 0;
               }))
            continue;
        writer.addDefinedName({plain.toStdString(), name.formula.toStdString(), writtenIndex(name.sheetIndex), name.hidden});
    }
    for (const std::string &name : writer.takeUncompilableNames(ownNames)) {
        if (!leave(QStringLiteral("名称%1").arg(QString::fromStdString(name))))
            return refuse(unwritable);
    }
    // The print area and titles the model holds, unless given among the names; whole lines as the format's areas.
    for (int s = 0; s < book->sheetCount(); ++s) {
        const auto *sheet = dynamic_cast<const Xlsx::Worksheet *>(book->sheet(s));
        if (!sheet || written[s] < 0)
            continue;
        const auto given = [&](const QString &name) {
            return std::any_of(definedNames.cbegin(), definedNames.cend(), [&](const Extras::Name &held) {
                return held.sheet == s && held.name.compare(name, Qt::CaseInsensitive) == 0;
            });
        };
        const QString prefix =
            QLatin1Char('\'') + QString(names.value(s)).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1String("'!");
        const auto area = [&prefix](int firstRow, int firstColumn, int lastRow, int lastColumn) {
            return prefix
                + Xlsx::CellRange(firstRow, firstColumn, std::min(lastRow, 65536), std::min(lastColumn, 256))
                      .toString(true, true);
        };
        QStringList printArea;
        for (const Xlsx::CellRange &block : sheet->printArea())
            printArea.append(area(block.firstRow(), block.firstColumn(), block.lastRow(), block.lastColumn()));
        if (!printArea.isEmpty() && !given(QStringLiteral("Print_Area")))
            writer.addDefinedName({"Print_Area", printArea.join(QLatin1Char(',')).toStdString(), written[s], false});
        QStringList titles;
        if (const Xlsx::CellRange columns = sheet->printTitleColumns(); columns.isValid())
            titles.append(area(1, columns.firstColumn(), 65536, columns.lastColumn()));
        if (const Xlsx::CellRange rows = sheet->printTitleRows(); rows.isValid())
            titles.append(area(rows.firstRow(), 1, rows.lastRow(), 256));
        if (!titles.isEmpty() && !given(QStringLiteral("Print_Titles")))
            writer.addDefinedName({"Print_Titles", titles.join(QLatin1Char(',')).toStdString(), written[s], false});
    }
    if (source && source->chartSheetsHeld) {
        for (const int kept : source->keptChartSheets) {
            Xls::Writer::ChartSheetTab tab;
            tab.chart = kept;
            tab.kept = true;
            chartTabs.push_back(tab);
        }
        writer.setChartSheetTabs(std::move(chartTabs));
    }
    for (auto code = builtInFormatCodes.constBegin(); code != builtInFormatCodes.constEnd(); ++code)
        writer.setBuiltInFormatCode(uint16_t(code.key()), code.value().toStdString());
    for (int &id : sourceFormats)
        id = std::max(id, -1);
    writer.setSourceFormats(std::move(sourceFormats));
    // The active sheet, or where it was left out the first sheet written that is shown.
    int active = writtenIndex(book->activeSheetIndex());
    for (int s = 0; active < 0 && s < book->sheetCount(); ++s) {
        if (written[s] >= 0 && book->sheet(s)->sheetState() == Xlsx::AbstractSheet::SS_Visible)
            active = written[s];
    }
    writer.setActiveSheet(std::max(active, 0));
    writer.setDate1904(book->isDate1904());
    // Results that may be stale ask the suites to compute on opening, as an xlsx's fullCalcOnLoad does.
    writer.setRecalculateOnOpen(book->calculatesOnLoad());
    writer.setOpenPassword(openPassword.toStdString());
    for (const auto &[name, value] : book->fileSharing()) {
        if (name == QLatin1String("hashValue"))
            return refuse(QStringLiteral("修改权限密码无法写成xls"));
        bool ok = false;
        const uint hash = value.toUInt(&ok, 16);
        if (name == QLatin1String("reservationPassword") && ok && hash > 0 && hash <= 0xFFFF)
            writer.setModifyPasswordHash(uint16_t(hash));
    }

    // The workbook's protection, as the sheets' (a source keeps its own).
    // Revision tracking kept on has a password of its own, held the same two ways.
    Xls::Writer::WorkbookProtection guard;
    bool legacyPassword = false, otherPassword = false, legacyRevisions = false, otherRevisions = false;
    const auto legacyHash = [](const QString &value, uint16_t &hash) {
        bool ok = false;
        const uint read = value.toUInt(&ok, 16);
        hash = ok && read <= 0xFFFF ? uint16_t(read) : 0;
        return ok && read <= 0xFFFF;
    };
    for (const auto &[name, value] : book->workbookProtection()) {
        const bool on = value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        if (name == QLatin1String("lockStructure"))
            guard.structure = on;
        else if (name == QLatin1String("lockWindows"))
            guard.windows = on;
        else if (name == QLatin1String("lockRevision"))
            guard.revisions = on;
        else if (name == QLatin1String("workbookHashValue"))
            otherPassword = !value.isEmpty();
        else if (name == QLatin1String("revisionsHashValue"))
            otherRevisions = !value.isEmpty();
        else if (name == QLatin1String("workbookPassword"))
            legacyPassword = legacyHash(value, guard.passwordHash);
        else if (name == QLatin1String("revisionsPassword"))
            legacyRevisions = legacyHash(value, guard.revisionsPasswordHash);
    }
    if ((guard.structure || guard.windows) && otherPassword && !legacyPassword
        && !leave(QStringLiteral("工作簿的保护密码")))
        return refuse(unwritable);
    if (guard.revisions && otherRevisions && !legacyRevisions && !leave(QStringLiteral("工作簿的修订保护密码")))
        return refuse(unwritable);
    writer.setWorkbookProtection(guard);

    Xls::WriteProblem problem;
    const Xls::WriteError error = writer.save(QFile::encodeName(path).toStdString(), &problem);
    if (error != Xls::WriteError::None) {
        if (failedSheet && problem.sheet >= 0)
            *failedSheet = int(written.indexOf(problem.sheet));
        return refuse(problemText(error, problem, writtenNames));
    }
    return true;
}

} // namespace
} // namespace SheetDocXls

bool SheetDocXls::xlsx_to_xls(const Xlsx::Document &document, const QString &path, QString *reason,
                              const QHash<int, QSet<qint64>> &errorCells, const FormulaResults &formulaResults,
                              const QVector<Extras::Name> &definedNames, const QMap<int, QString> &builtInFormatCodes,
                              const Source *source, const QString &openPassword, QStringList *leftOut)
{
    // An Excel 4 macro sheet goes as a macro sheet; one whose cells or formulas the format cannot hold (its macro
    // functions) is left out and named, the rest written, when the caller allows it.
    const Xlsx::Workbook *book = document.workbook();
    QSet<int> skipped;
    for (;;) {
        QStringList notes;
        int failed = -1;
        if (writeXlsWithout(document, path, reason, errorCells, formulaResults, definedNames, builtInFormatCodes,
                            source, openPassword, leftOut ? &notes : nullptr, skipped, &failed)) {
            if (leftOut) {
                for (int s = 0; s < book->sheetCount(); ++s) {
                    if (skipped.contains(s))
                        leftOut->append(QStringLiteral("宏表【%1】").arg(book->sheet(s)->sheetName()));
                }
                leftOut->append(notes);
            }
            return true;
        }
        if (!leftOut || failed < 0 || failed >= book->sheetCount() || skipped.contains(failed)
            || book->sheet(failed)->sheetType() != Xlsx::AbstractSheet::ST_MacroSheet)
            return false;
        skipped.insert(failed);
    }
}

void SheetDocXls::TestSeam::setBeforeXlsRead(std::function<void(const QString &path)> hook)
{
    if (!hook) {
        Xls::TestSeam::setBeforeRead({});
        return;
    }
    Xls::TestSeam::setBeforeRead([hook = std::move(hook)](const std::string &path) {
        hook(QFile::decodeName(QByteArray::fromStdString(path)));
    });
}
