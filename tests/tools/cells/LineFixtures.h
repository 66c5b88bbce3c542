#pragma once
// Workbooks for the tests of the row and column tools, written by openpyxl (xlsx) and xlwt (xls) and read back by
// openpyxl and xlrd: which rows and columns are hidden, what column A holds, which sheet is active.
#include "tests/support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <utility>

namespace LineFixtures {

// One sheet to write: `rows` x `columns` cells, A holding "r<row>", the other columns row * 100 + column; no rows
// or columns make an empty sheet. Listed rows and columns are written hidden (xlsx only); `keyword` goes into
// column B of the listed rows.
struct Sheet
{
    Sheet(QString name = {}, int rows = 20, int columns = 6, QList<int> hiddenRows = {}, QList<int> hiddenColumns = {},
          QList<int> keywordRows = {}, QString keyword = {})
        : name(std::move(name)), rows(rows), columns(columns), hiddenRows(std::move(hiddenRows)),
          hiddenColumns(std::move(hiddenColumns)), keywordRows(std::move(keywordRows)), keyword(std::move(keyword))
    {
    }

    QString name;
    int rows;
    int columns;
    QList<int> hiddenRows;
    QList<int> hiddenColumns;
    QList<int> keywordRows;
    QString keyword;

    Sheet withName(const QString &other) const
    {
        Sheet copy = *this;
        copy.name = other;
        return copy;
    }
};

inline QJsonArray numbers(const QList<int> &list)
{
    QJsonArray array;
    for (const int n : list)
        array.append(n);
    return array;
}

// Writes a workbook of these sheets with the 0-based sheet `active` active.
inline void writeBook(const QString &path, const QList<Sheet> &sheets, int active = 0)
{
    QJsonArray list;
    for (const Sheet &sheet : sheets) {
        list.append(QJsonObject{{"name", sheet.name},
                                {"rows", sheet.rows},
                                {"columns", sheet.columns},
                                {"hiddenRows", numbers(sheet.hiddenRows)},
                                {"hiddenColumns", numbers(sheet.hiddenColumns)},
                                {"keywordRows", numbers(sheet.keywordRows)},
                                {"keyword", sheet.keyword}});
    }
    const QString spec = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    TABULON_PYTHON(made, QStringLiteral(R"(
import sys, json
path, sheets, active = sys.argv[1], json.loads(sys.argv[2]), int(sys.argv[3])
def value(r, c, s):
    if c == 1:
        return "r%d" % r
    if c == 2 and r in s["keywordRows"]:
        return s["keyword"]
    return r * 100 + c
if path.endswith(".xls"):
    import xlwt
    book = xlwt.Workbook()
    for s in sheets:
        sh = book.add_sheet(s["name"])
        for r in range(1, s["rows"] + 1):
            for c in range(1, s["columns"] + 1):
                sh.write(r - 1, c - 1, value(r, c, s))
    book.set_active_sheet(active)
    book.save(path)
else:
    import openpyxl
    from openpyxl.utils import get_column_letter
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    for s in sheets:
        ws = wb.create_sheet(s["name"])
        for r in range(1, s["rows"] + 1):
            for c in range(1, s["columns"] + 1):
                ws.cell(r, c, value(r, c, s))
        for r in s["hiddenRows"]:
            ws.row_dimensions[r].hidden = True
        for c in s["hiddenColumns"]:
            ws.column_dimensions[get_column_letter(c)].hidden = True
    wb.active = active
    wb.save(path)
)"),
                   {path, spec, QString::number(active)});
}

// What a user sees of one sheet.
struct Lines
{
    QList<int> hiddenRows;
    QList<int> hiddenColumns;
    QStringList columnA; // the texts of column A from row 1 down to the last filled row
};

// What a user sees of a workbook: each sheet's lines, and the active sheet (0-based; -1 for xls).
struct Seen
{
    QList<Lines> sheets;
    int active = -1;
    QString error;
};

inline QList<int> numberList(const QJsonValue &value)
{
    QList<int> list;
    for (const QJsonValue &n : value.toArray())
        list.append(n.toInt());
    return list;
}

inline Seen readBook(const QString &path)
{
    const TestSupport::ProcessResult read = TestSupport::runPython(QStringLiteral(R"(
import sys, json
path = sys.argv[1]
out = {"sheets": [], "active": -1}
if path.lower().endswith(".xls"):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    for sh in book.sheets():
        rows = sorted(r + 1 for r, info in sh.rowinfo_map.items() if info.hidden)
        cols = sorted(c + 1 for c, info in sh.colinfo_map.items() if info.hidden)
        a = [str(sh.cell_value(r, 0)) for r in range(sh.nrows)] if sh.ncols else []
        out["sheets"].append({"rows": rows, "cols": cols, "a": a})
else:
    import openpyxl
    wb = openpyxl.load_workbook(path)
    for ws in wb.worksheets:
        rows = sorted(r for r, d in ws.row_dimensions.items() if d.hidden)
        cols = sorted({c for d in ws.column_dimensions.values() if d.hidden for c in range(d.min, d.max + 1)})
        a = [str(ws.cell(r, 1).value) for r in range(1, ws.max_row + 1)] if ws.max_row > 1 or ws["A1"].value is not None else []
        out["sheets"].append({"rows": rows, "cols": cols, "a": a})
    out["active"] = wb.index(wb.active)
print(json.dumps(out, ensure_ascii=False))
)"),
                                                                   {path});
    Seen seen;
    const QJsonObject object = QJsonDocument::fromJson(read.output.toUtf8()).object();
    if (!read.ok() || object.isEmpty()) {
        seen.error = read.errors.isEmpty() ? QStringLiteral("nothing read") : read.errors;
        return seen;
    }
    for (const QJsonValue &sheet : object.value(QStringLiteral("sheets")).toArray()) {
        Lines lines;
        lines.hiddenRows = numberList(sheet[QStringLiteral("rows")]);
        lines.hiddenColumns = numberList(sheet[QStringLiteral("cols")]);
        for (const QJsonValue &text : sheet[QStringLiteral("a")].toArray())
            lines.columnA.append(text.toString());
        seen.sheets.append(lines);
    }
    seen.active = object.value(QStringLiteral("active")).toInt();
    return seen;
}

inline QList<int> span(int first, int last)
{
    QList<int> list;
    for (int n = first; n <= last; ++n)
        list.append(n);
    return list;
}

} // namespace LineFixtures
