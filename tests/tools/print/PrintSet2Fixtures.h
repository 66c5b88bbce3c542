#pragma once
// Workbooks for the tests of 批量页面设置2 and what they read back: fixtures written by openpyxl (xlwt for ".xls"),
// each sheet's page setup, print names, row heights, column widths and wrapping as openpyxl sees them, and one task
// of the worker run in the test's thread with its notices recorded.
#include "tools/print/WorkerPrintSet2.h"

#include "tests/support/testsupport.h"
#include "tests/tools/print/PrintFixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace PrintSet2Fixtures {

// `kind` names the workbook:
//   b3      B3:E12 filled, a print area A1:A2 already set
//   c2      C1:D3 filled
//   bottom  A1:D4, rows 3 and 4 holding 2 non-empty cells (row 3's other cells blanks and a line feed), row 2
//           holding 2 and a carriage return
//   right2  A1:C2 with column C blank; right3 A1:C4 with C1:C3 blank and C4 filled
//   blank   A1:C3 holding only blanks
//   width:W a column A of width W characters (A1 filled)
//   N       N sheets S1..SN holding A1:C3
//   N.xls   the same in xls
inline const char *fixtureScript = R"PY(
import sys, openpyxl, xlwt
kind, path = sys.argv[1], sys.argv[2]
if path.endswith(".xls"):
    b = xlwt.Workbook()
    for n in range(1, int(kind) + 1):
        s = b.add_sheet("S%d" % n)
        for r in range(3):
            for c in range(3):
                s.write(r, c, r * 10 + c)
    b.save(path)
    sys.exit()
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "S1"
def fill(ref):
    for row in ws[ref]:
        for c in row:
            c.value = c.coordinate
if kind == "b3":
    fill("B3:E12")
    ws.print_area = "A1:A2"
elif kind == "c2":
    fill("C1:D3")
elif kind == "bottom":
    fill("A1:D1")
    ws.append(["x", "y", "\r", None])
    ws.append(["x", " \u00a0\t\n", "y", None])
    ws.append([None, "x", None, "y"])
elif kind == "right2":
    fill("A1:B2")
    ws["C1"], ws["C2"] = " ", "\u00a0"
elif kind == "right3":
    fill("A1:B4")
    ws["C1"], ws["C2"], ws["C3"], ws["C4"] = " ", "\t", None, "v"
elif kind == "blank":
    for row in ws["A1:C3"]:
        for c in row:
            c.value = " "
elif kind.startswith("width:"):
    ws["A1"] = "w"
    ws.column_dimensions["A"].width = float(kind[6:])
else:
    wb.remove(ws)
    for n in range(1, int(kind) + 1):
        ws = wb.create_sheet("S%d" % n)
        fill("A1:C3")
wb.save(path)
)PY";

// Per work sheet (chart sheets left out): [print area, title rows, title columns], [paper, orientation, fit, fit
// width, fit height, scale, dpi], margins in inches, [centred across, centred down, gridlines, headings], the six
// header and footer texts, the custom row heights of rows 1..14, the widths of columns A..F, and whether A1 and the
// used range's last cell wrap.
inline const char *dumpScript = R"PY(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], keep_vba=sys.argv[1].endswith(".xlsm"))
out = []
for ws in wb.worksheets:
    if not hasattr(ws, "print_options"):  # a chart sheet
        continue
    p, m, o = ws.page_setup, ws.page_margins, ws.print_options
    pr = ws.sheet_properties.pageSetUpPr
    fit = bool(pr is not None and pr.fitToPage)
    heights = {r: d.height for r, d in ws.row_dimensions.items() if d.customHeight and r <= 14}
    widths = {}
    for d in ws.column_dimensions.values():
        if d.width and d.customWidth:
            for c in range(d.min or 1, min(d.max or 1, 6) + 1):
                widths["ABCDEF"[c - 1]] = round(d.width, 4)
    last = ws.cell(ws.max_row, ws.max_column)
    area = ws.print_area
    area = ",".join(area) if isinstance(area, list) else area
    out.append({
        "names": [area, ws.print_title_rows, ws.print_title_cols],
        "page": [p.paperSize, p.orientation, fit, p.fitToWidth, p.fitToHeight, p.scale, p.horizontalDpi],
        "margins": [round(x, 4) for x in (m.left, m.right, m.top, m.bottom, m.header, m.footer)],
        "options": [bool(o.horizontalCentered), bool(o.verticalCentered), bool(o.gridLines), bool(o.headings)],
        "texts": [ws.oddHeader.left.text, ws.oddHeader.center.text, ws.oddHeader.right.text,
                  ws.oddFooter.left.text, ws.oddFooter.center.text, ws.oddFooter.right.text],
        "heights": ["%d:%g" % (k, v) for k, v in sorted(heights.items())],
        "widths": widths,
        "wrap": [bool(ws["A1"].alignment.wrap_text), bool(last.alignment.wrap_text)]})
print(json.dumps(out, ensure_ascii=False))
)PY";

inline QJsonArray dump(const QString &path)
{
    const TestSupport::ProcessResult result = TestSupport::runPython(QString::fromUtf8(dumpScript), {path});
    if (!result.ok())
        qWarning().noquote() << result.errors;
    return QJsonDocument::fromJson(result.output.toUtf8()).array();
}

// One field of sheet `index` of a dump, as compact JSON.
inline QString field(const QJsonArray &sheets, int index, const char *name)
{
    const QJsonValue value = sheets.at(index).toObject().value(QLatin1String(name));
    const QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

using PrintFixtures::hashOf;
using PrintFixtures::Outcome;

// One task of the worker in the test's thread; `during` runs at each log line and warning.
inline Outcome runTask(const QString &office, const QStringList &inputs, const QString &folder, bool cover,
                       const XlsxPrint::PageInfo &page, const XlsxPrint::PageMoreInfo &more,
                       const std::function<void(Worker &, const QString &)> &during = {})
{
    WorkerCom::defaultOffice = office;
    WorkerPrintSet2 worker;
    const PrintFixtures::Recorder recorder(worker, during, true);
    worker.slotToPrintSet2(inputs, PrintFixtures::targetsFor(inputs, folder, cover), cover ? QString() : folder, cover,
                           page, more);
    return recorder.outcome();
}

} // namespace PrintSet2Fixtures
