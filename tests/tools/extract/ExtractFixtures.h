#pragma once
// What the extraction tests share: workbooks written by openpyxl (and xlwt) from a short Python body, the first
// sheet of an output read back by openpyxl as a user would look at it, file hashes, and the answers to the page's
// dialogs.
#include "tests/support/testsupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace ExtractFixtures {

// Runs `body` with `path` bound to the file to write, after "import openpyxl, xlwt, datetime" and the openpyxl
// styles.
inline void writeWith(const QString &path, const QString &body)
{
    TABULON_PYTHON(made, QStringLiteral("import sys, datetime, openpyxl, xlwt\n"
                                        "from openpyxl.styles import Font, PatternFill, Border, Side, Alignment\n"
                                        "path = sys.argv[1]\n")
                             + body,
                   {path});
}

// One sheet of an output as openpyxl reads it: "cells" maps "A1" to {v: value (dates as ISO text), t: type,
// font, size, bold, fill, h, v_align, wrap, border}; "merged", "widths" (letters set), "heights" (rows set),
// "title", "sheets".
inline QJsonObject readSheet(const QString &path, const QString &sheet = QString())
{
    const TestSupport::ProcessResult result = TestSupport::runPython(QStringLiteral(R"(
import sys, json, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb[sys.argv[2]] if sys.argv[2] else wb.worksheets[0]
cells = {}
for row in ws.iter_rows():
    for c in row:
        if c.value is None and not c.has_style:
            continue
        v = c.value
        t = type(v).__name__
        if isinstance(v, (datetime.datetime, datetime.date)):
            v = v.isoformat()
        fill = c.fill.fgColor.rgb if c.fill and c.fill.fill_type == "solid" else None
        cells[c.coordinate] = {"v": v, "t": t, "font": c.font.name, "size": c.font.sz, "bold": bool(c.font.b),
                               "fill": fill if isinstance(fill, str) else None, "h": c.alignment.horizontal,
                               "va": c.alignment.vertical, "wrap": bool(c.alignment.wrap_text),
                               "border": c.border.left.style, "nf": c.number_format}
widths = {k: v.width for k, v in ws.column_dimensions.items() if v.customWidth}
heights = {str(k): v.height for k, v in ws.row_dimensions.items() if v.height is not None}
print(json.dumps({"title": ws.title, "sheets": wb.sheetnames, "cells": cells,
                  "merged": sorted(str(r) for r in ws.merged_cells.ranges), "widths": widths,
                  "heights": heights, "maxRow": ws.max_row, "maxCol": ws.max_column}))
)"),
                                                                     {path, sheet});
    if (!result.ok())
        return QJsonObject{{"error", result.errors}};
    return QJsonDocument::fromJson(result.output.toUtf8()).object();
}

inline QJsonObject cell(const QJsonObject &sheet, const QString &ref)
{
    return sheet.value("cells").toObject().value(ref).toObject();
}

inline QVariant value(const QJsonObject &sheet, const QString &ref)
{
    return cell(sheet, ref).value("v").toVariant();
}

inline QByteArray hashOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

inline QString trashed(const QString &name)
{
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files/") + name;
}

} // namespace ExtractFixtures
