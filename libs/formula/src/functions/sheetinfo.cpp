// What a formula can ask about the workbook and its references: ERROR.TYPE, CELL, SHEET, SHEETS, INFO, AREAS,
// FORMULATEXT and HYPERLINK. What a file cannot tell (the file's name, the selected cell, the system) is left to
// the result the file stored.
#include "../coerce.h"

#include <formulaevaluator.h>
#include <xlsxcell.h>
#include <xlsxcellreference.h>
#include <xlsxformulatext.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <cmath>

namespace Formula {

namespace {

Value unknownResult()
{
    noteUnknownResult();
    return Value::error(ErrorCode::NA);
}

// ERROR.TYPE: the number of an error; #N/A for anything else.
Value fnErrorType(Context &, const Arguments &a)
{
    if (!a.at(0).isError())
        return Value::error(ErrorCode::NA);
    switch (a.at(0).asError()) {
    case ErrorCode::Null: return Value::number(1);
    case ErrorCode::Div0: return Value::number(2);
    case ErrorCode::Value: return Value::number(3);
    case ErrorCode::Ref: return Value::number(4);
    case ErrorCode::Name: return Value::number(5);
    case ErrorCode::Num: return Value::number(6);
    case ErrorCode::NA: return Value::number(7);
    case ErrorCode::GettingData: return Value::number(8);
    case ErrorCode::Spill: return Value::number(9);
    case ErrorCode::Calc: return Value::number(14);
    }
    return Value::error(ErrorCode::NA);
}

const Xlsx::Workbook *workbookOf(Context &context)
{
    return context.sheet() ? context.sheet()->workbook() : nullptr;
}

// The place (from 1) of the sheet among the workbook's sheets; 0 when it is none of them.
int sheetNumber(const Xlsx::Workbook *workbook, const Xlsx::AbstractSheet *sheet)
{
    for (int i = 0; workbook && i < workbook->sheetCount(); ++i)
        if (workbook->sheet(i) == sheet)
            return i + 1;
    return 0;
}

// SHEET([value]): the number of the formula's sheet, of a reference's sheet, or of the sheet a text names.
Value fnSheet(Context &context, const Arguments &a)
{
    const Xlsx::Workbook *workbook = workbookOf(context);
    if (!workbook)
        return unknownResult();
    if (a.isEmpty() || a.at(0).isBlank())
        return Value::number(sheetNumber(workbook, context.sheet()));
    const Value &v = a.at(0);
    if (v.isError())
        return v;
    if (v.isReference())
        return Value::number(sheetNumber(workbook, v.areas().constFirst().sheet));
    if (!v.isText())
        return Value::error(ErrorCode::Value);
    const QStringList names = workbook->sheetNames();
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(v.asText(), Qt::CaseInsensitive) == 0)
            return Value::number(i + 1);
    return Value::error(ErrorCode::NA);
}

// SHEETS([reference]): the sheets a reference spans, or the workbook's sheets.
Value fnSheets(Context &context, const Arguments &a)
{
    if (a.isEmpty() || a.at(0).isBlank()) {
        const Xlsx::Workbook *workbook = workbookOf(context);
        return workbook ? Value::number(workbook->sheetCount()) : unknownResult();
    }
    const Value &v = a.at(0);
    if (v.isError())
        return v;
    if (!v.isReference())
        return Value::error(ErrorCode::Value);
    QVector<const Xlsx::Worksheet *> sheets;
    for (const Area &area : v.areas())
        if (!sheets.contains(area.sheet))
            sheets.append(area.sheet);
    return Value::number(sheets.size());
}

// AREAS(reference): how many blocks a reference has.
Value fnAreas(Context &, const Arguments &a)
{
    const Value &v = a.at(0);
    if (v.isError())
        return v;
    if (!v.isReference())
        return Value::error(ErrorCode::Value);
    return Value::number(v.areas().size());
}

// FORMULATEXT(reference): the formula of the reference's first cell, with "="; #N/A for a cell without one.
Value fnFormulaText(Context &, const Arguments &a)
{
    const Value &v = a.at(0);
    if (v.isError())
        return v;
    if (!v.isReference())
        return Value::error(ErrorCode::NA);
    const Area &area = v.areas().constFirst();
    const QString text = area.sheet ? Xlsx::formulaTextAt(area.sheet, area.firstRow, area.firstColumn) : QString();
    if (text.isEmpty())
        return Value::error(ErrorCode::NA);
    return Value::text(QLatin1Char('=') + text);
}

// HYPERLINK(link, [friendly_name]): the cell shows the friendly name, else the link.
Value fnHyperlink(Context &, const Arguments &a)
{
    if (a.size() > 1 && !a.at(1).isBlank())
        return a.at(1);
    if (a.at(0).isError())
        return a.at(0);
    return Value::text(toText(a.at(0)));
}

// CELL(info_type, [reference]) for what the workbook itself tells: address, col, row, contents, type, protect,
// sheet. Without a reference the suites answer for the cell last changed, which no file records.
Value fnCell(Context &context, const Arguments &a)
{
    QString type;
    Value error;
    if (!toText(a.at(0), type, error))
        return error;
    type = type.trimmed().toLower();
    if (a.size() < 2 || a.at(1).isBlank())
        return unknownResult();
    const Value &v = a.at(1);
    if (v.isError())
        return v;
    if (!v.isReference())
        return Value::error(ErrorCode::Value);
    const Area &area = v.areas().constFirst();
    const int row = area.firstRow, column = area.firstColumn;
    if (type == QLatin1String("row"))
        return Value::number(row);
    if (type == QLatin1String("col"))
        return Value::number(column);
    if (type == QLatin1String("address")) {
        if (area.sheet != context.sheet())
            return unknownResult(); // names the workbook's file
        return Value::text(QLatin1Char('$') + Xlsx::CellReference::columnName(column) + QLatin1Char('$')
                           + QString::number(row));
    }
    if (type == QLatin1String("contents") || type == QLatin1String("type")) {
        const Value content = context.cell(area.sheet, row, column);
        if (type == QLatin1String("contents"))
            return content;
        return Value::text(content.isBlank() ? QStringLiteral("b") : content.isText() ? QStringLiteral("l")
                                                                                        : QStringLiteral("v"));
    }
    if (type == QLatin1String("filename") || type == QLatin1String("format") || type == QLatin1String("prefix")
        || type == QLatin1String("protect") || type == QLatin1String("width") || type == QLatin1String("color")
        || type == QLatin1String("parentheses"))
        return unknownResult();
    return Value::error(ErrorCode::Value);
}

// INFO(type_text): the number of sheets ("numfile"); what tells of the machine or the session is the stored result's.
Value fnInfo(Context &context, const Arguments &a)
{
    QString type;
    Value error;
    if (!toText(a.at(0), type, error))
        return error;
    type = type.trimmed().toLower();
    if (type == QLatin1String("numfile")) {
        const Xlsx::Workbook *workbook = workbookOf(context);
        return workbook ? Value::number(workbook->sheetCount()) : unknownResult();
    }
    static const QStringList machine = {"directory", "origin", "osversion", "recalc", "release", "system",
                                        "memavail", "memused", "totmem"};
    if (machine.contains(type))
        return unknownResult();
    return Value::error(ErrorCode::Value);
}

} // namespace

QVector<FunctionEntry> sheetInfoFunctions()
{
    return {
        {"ERROR.TYPE", 1, 1, "v", fnErrorType},
        {"SHEET", 0, 1, "r", fnSheet},
        {"SHEETS", 0, 1, "r", fnSheets},
        {"AREAS", 1, 1, "r", fnAreas},
        {"FORMULATEXT", 1, 1, "r", fnFormulaText},
        {"HYPERLINK", 1, 2, "vv", fnHyperlink},
        {"CELL", 1, 2, "vr", fnCell},
        {"INFO", 1, 1, "v", fnInfo, FunctionEntry::Volatile},
    };
}

} // namespace Formula
