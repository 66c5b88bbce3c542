#pragma once
// Workbooks for the tests of the range tools (fonts and colours, clearing formulas), what openpyxl reads back from
// them, and one run of a worker in the test's thread with its notices recorded.
#include "tests/support/testsupport.h"
#include "tests/tools/sheets/SheetFixtures.h"
#include "workers/SheetFilterInfo.h"
#include "workers/CellRangeText.h"
#include "workers/WorkerCom.h"

#include <xlsxcellformula.h>
#include <xlsxdocument.h>
#include <xlsxformat.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStringList>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace RangeFixtures {

// A sheet to write: `rows` x `cols` cells numbered row * 100 + column, except where (row + column) % 7 == 0,
// which stays empty; 0 rows give a blank sheet. `extra` writes more into it.
struct SheetSpec
{
    QString name;
    int rows = 0;
    int cols = 0;
    std::function<void(Xlsx::Worksheet *)> extra = {};
};

inline bool isHole(int row, int column)
{
    return (row + column) % 7 == 0;
}

inline void writeBook(const QString &path, const QList<SheetSpec> &sheets, int active = 0)
{
    Xlsx::Document doc;
    for (const SheetSpec &spec : sheets) {
        QVERIFY(doc.addSheet(spec.name));
        Xlsx::Worksheet *sheet = doc.currentWorksheet();
        for (int row = 1; row <= spec.rows; ++row) {
            for (int column = 1; column <= spec.cols; ++column) {
                if (!isHole(row, column))
                    sheet->write(row, column, row * 100 + column);
            }
        }
        if (spec.extra)
            spec.extra(sheet);
    }
    doc.workbook()->setActiveSheet(active);
    QFile::remove(path);
    QVERIFY2(doc.saveAs(path), qPrintable(path));
}

// What openpyxl reads of a workbook: the active sheet's index and, per sheet, every stored cell by its
// coordinate: "v" the value (formulas as their text), "t" its type, "d" the stored result (data_only), "nf" the
// number format, "fn" "sz" "b" "i" "fc" the font (name, size, bold, italic, colour as "RRGGBB" or null), "bg" the
// solid fill colour or null, "bd" the left border style, "ha" the horizontal alignment.
inline QJsonObject describe(const QString &path)
{
    const TestSupport::ProcessResult read = TestSupport::runPython(QStringLiteral(R"(
import sys, json, datetime, openpyxl
path = sys.argv[1]
wb = openpyxl.load_workbook(path)
values = openpyxl.load_workbook(path, data_only=True)
def rgb(color):
    if color is None or color.type != "rgb" or not isinstance(color.rgb, str):
        return None
    return color.rgb[-6:]
def plain(value):
    if isinstance(value, (datetime.date, datetime.time)):
        return value.isoformat()
    return value
out = {"active": wb.index(wb.active), "sheets": {}}
for ws in wb.worksheets:
    cells = {}
    for (r, c), cell in ws._cells.items():
        fill = cell.fill
        cells[cell.coordinate] = {
            "v": plain(cell.value), "t": cell.data_type, "d": plain(values[ws.title].cell(r, c).value),
            "nf": cell.number_format, "fn": cell.font.name, "sz": cell.font.sz, "b": bool(cell.font.b),
            "i": bool(cell.font.i), "fc": rgb(cell.font.color),
            "bg": rgb(fill.fgColor) if fill.fill_type == "solid" else None,
            "bd": cell.border.left.style, "ha": cell.alignment.horizontal}
    out["sheets"][ws.title] = cells
    out.setdefault("merged", {})[ws.title] = sorted(str(r) for r in ws.merged_cells.ranges)
print(json.dumps(out, ensure_ascii=False))
)"),
                                                                   {path});
    const QJsonObject object = QJsonDocument::fromJson(read.output.toUtf8()).object();
    if (!read.ok() || object.isEmpty())
        qWarning() << "openpyxl could not read" << path << read.errors;
    return object;
}

inline QJsonObject cellsOf(const QJsonObject &book, const QString &sheet)
{
    return book.value(QStringLiteral("sheets")).toObject().value(sheet).toObject();
}

// The coordinates of the sheet's cells whose property `key` equals `value`, sorted.
inline QStringList cellsWhere(const QJsonObject &cells, const QString &key, const QJsonValue &value)
{
    QStringList found;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        if (it.value().toObject().value(key) == value)
            found.append(it.key());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Every cell coordinate of ranges written as in a range box ("A1:B2;D5"), sorted.
inline QStringList cellsOfRanges(const QString &text)
{
    QStringList found;
    if (text.isEmpty())
        return found;
    for (const Xlsx::CellRange &range : parseRangeList(text)) {
        for (int row = range.firstRow(); row <= range.lastRow(); ++row)
            for (int column = range.firstColumn(); column <= range.lastColumn(); ++column)
                found.append(Xlsx::CellReference(row, column).toString());
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

using SheetFixtures::byName;
using SheetFixtures::byNumbers;
using SheetFixtures::numbersOf;
using SheetFixtures::ofType;
using SheetFixtures::textsOf;

// One task of a worker in the test's thread: `start` calls its slot with the inputs, their export paths (in
// `folder`, or the inputs themselves when overwriting), the folder and the overwrite flag.
template <typename Task>
struct Run
{
    explicit Run(const QString &exportFolder, const QString &office)
        : folder(exportFolder)
    {
        WorkerCom::defaultOffice = office;
    }

    void start(const QStringList &inputs, bool cover,
               const std::function<void(Task &, QStringList, QStringList, QString, bool)> &call)
    {
        targets.clear();
        const bool callMode = !WorkerCom::defaultOffice.isEmpty();
        for (const QString &input : inputs) {
            const QFileInfo info(input);
            const bool keep = callMode && info.suffix() != QLatin1String("csv");
            targets.append(cover ? input
                                 : folder + QLatin1Char('/')
                                       + (keep ? info.fileName() : info.completeBaseName() + QStringLiteral(".xlsx")));
        }
        call(worker, inputs, targets, cover ? QString() : folder, cover);
    }

    // The user cancels once this log line has been written.
    void cancelAfterLog(const QString &line)
    {
        QObject::connect(&worker, &Worker::workerShowLog, &worker, [this, line](const QString &text) {
            if (text == line)
                worker.stop();
        });
    }

    QStringList filesLeft() const { return QDir(folder).entryList(QDir::Files); }

    QString folder;
    QStringList targets;
    Task worker;
    QSignalSpy errors{&worker, &Worker::workerOnError};
    QSignalSpy warnings{&worker, &Worker::workerWarning};
    QSignalSpy finished{&worker, &Worker::workerFinished};
    QSignalSpy logs{&worker, &Worker::workerShowLog};
    QSignalSpy progress{&worker, &Worker::workerComplete};
};

} // namespace RangeFixtures
