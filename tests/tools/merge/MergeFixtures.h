#pragma once
// Input workbooks of the merge tests, written by openpyxl and xlwt, and a reader of merged outputs through
// openpyxl that reports what a user would look at: sheet names and order, the active sheet, values, formats,
// merges, column widths and row heights.
#include "app/AppInfo.h"
#include "dialogs/NameType.h"
#include "tests/support/testsupport.h"
#include "workers/WorkBookInfo.h"
#include "workers/Worker.h"

#include <QAxObject>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace MergeFixtures {

// In `dir`:
// - a.xlsx: "Sheet1" (A1:C1 merged title "标题" in bold on yellow, a header row, five data rows with a
//   number formatted "0.00" in column B and a date in column C; column A 20 wide, column B 12.5; row 2 30 high)
//   and "数据" (2 x 2 numbers);
// - b.xls: "Sheet1" (title merged over A1:B1 in bold, rows of text and numbers; column A 5120/256 wide; rows 3
//   and 10 and column E hidden, the last two past the last cell) and
//   "第二页" (one cell, filled solid in palette colour 41, light turquoise);
// - c.csv (GBK): three rows of two fields;
// - same1.xlsx, same2.xlsx, same3.xlsx: one sheet "Sheet1" each, holding its file's number in A1;
// - data.xlsx: sheets "一", "二", "三", each with one value;
// - long.xlsx and long2.xlsx: one sheet with a 31-character name each, the same name;
// - "weird [name].csv": a csv file whose name is no sheet name;
// - nnnnnn.xlsx: one sheet "nnnnnn", named like the call-mode worker's placeholder in another case.
inline void writeInputs(const QString &dir)
{
    TABULON_PYTHON(made, QStringLiteral(R"(
import sys, os, datetime, openpyxl, xlwt
from openpyxl.styles import Font, PatternFill
d = sys.argv[1]

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sheet1"
ws["A1"] = "标题"
ws["A1"].font = Font(bold=True)
ws["A1"].fill = PatternFill("solid", fgColor="FFFF00")
ws.merge_cells("A1:C1")
ws.append(["名称", "数量", "日期"])
for i in range(1, 6):
    ws.append(["项目%d" % i, i * 1.5, datetime.datetime(2024, 1, i)])
    ws.cell(ws.max_row, 2).number_format = "0.00"
    ws.cell(ws.max_row, 3).number_format = "yyyy-mm-dd"
ws.column_dimensions["A"].width = 20
ws.column_dimensions["B"].width = 12.5
ws.row_dimensions[2].height = 30
ws2 = wb.create_sheet("数据")
ws2["A1"] = 1; ws2["B1"] = 2; ws2["A2"] = 3; ws2["B2"] = 4
wb.save(os.path.join(d, "a.xlsx"))

book = xlwt.Workbook()
sh = book.add_sheet("Sheet1")
bold = xlwt.easyxf("font: bold on")
sh.write_merge(0, 0, 0, 1, "xls标题", bold)
for r in range(1, 5):
    sh.write(r, 0, "行%d" % r)
    sh.write(r, 1, r * 10)
sh.col(0).width = 5120
sh.row(2).hidden = True; sh.row(9).hidden = True; sh.col(4).hidden = True
sh2 = book.add_sheet("第二页")
sh2.write(0, 0, "孤", xlwt.easyxf("pattern: pattern solid, fore_colour light_turquoise"))
book.save(os.path.join(d, "b.xls"))

with open(os.path.join(d, "c.csv"), "w", encoding="gbk", newline="") as f:
    f.write("名称,数量\r\n苹果,3\r\n梨,5\r\n")

for n in (1, 2, 3):
    w = openpyxl.Workbook()
    w.active.title = "Sheet1"
    w.active["A1"] = n
    w.save(os.path.join(d, "same%d.xlsx" % n))

w = openpyxl.Workbook()
w.active.title = "一"
w.active["A1"] = "甲"
w.create_sheet("二")["A1"] = "乙"
w.create_sheet("三")["A1"] = "丙"
w.save(os.path.join(d, "data.xlsx"))

for n, name in ((1, "long.xlsx"), (2, "long2.xlsx")):
    w = openpyxl.Workbook()
    w.active.title = "L" * 31
    w.active["A1"] = n
    w.save(os.path.join(d, name))

with open(os.path.join(d, "weird [name].csv"), "w", encoding="gbk", newline="") as f:
    f.write("x\r\n1\r\n")

w = openpyxl.Workbook()
w.active.title = "nnnnnn"
w.active["A1"] = "占位"
w.save(os.path.join(d, "nnnnnn.xlsx"))
)"),
                   {dir});
}

// big.xlsx in `dir`: one sheet "大表" of `rows` rows: A = the row number, B = "r" and the row number, C in bold.
inline void writeBigInput(const QString &dir, int rows)
{
    TABULON_PYTHON(made, QStringLiteral(R"(
import sys, os, openpyxl
from openpyxl.cell import WriteOnlyCell
from openpyxl.styles import Font
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet("大表")
bold = Font(bold=True)
for r in range(1, int(sys.argv[2]) + 1):
    c = WriteOnlyCell(ws, value="b")
    c.font = bold
    ws.append([r, "r%d" % r, c])
wb.save(os.path.join(sys.argv[1], "big.xlsx"))
)"),
                   {dir, QString::number(rows)});
}

// In `dir`: sparse.xlsx, one sheet "稀疏" with numbers in A1:A30001 and one stray text in XFD1 (a sheet whose
// rectangle is 491 million cells); merged.xlsx, one sheet "合并" of 10 x 3 texts ("A1".."C10") with A1:B2 and
// A4:A8 merged.
inline void writeSparseAndMergedInputs(const QString &dir)
{
    TABULON_PYTHON(made, QStringLiteral(R"(
import sys, os, openpyxl
d = sys.argv[1]
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "稀疏"
for r in range(1, 30002):
    ws.cell(r, 1, r)
ws["XFD1"] = "远"
wb.save(os.path.join(d, "sparse.xlsx"))

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "合并"
for r in range(1, 11):
    for c in range(1, 4):
        ws.cell(r, c, "%s%d" % ("ABC"[c - 1], r))
ws.merge_cells("A1:B2")
ws.merge_cells("A4:A8")
wb.save(os.path.join(d, "merged.xlsx"))
)"),
                   {dir});
}

// The stored cells of every sheet of two workbooks, compared by openpyxl: empty when they hold the same values
// at the same places, else what differs.
inline QString cellDifferences(const QString &first, const QString &second)
{
    const TestSupport::ProcessResult read = TestSupport::runPython(QStringLiteral(R"(
import sys, openpyxl
def cells(path):
    wb = openpyxl.load_workbook(path)
    return [{c.coordinate: c.value for c in ws._cells.values() if c.value is not None} for ws in wb.worksheets]
a, b = cells(sys.argv[1]), cells(sys.argv[2])
if a != b:
    print(len(a), len(b), [(len(x), sorted(x)[:5]) for x in a], [(len(x), sorted(x)[:5]) for x in b])
)"),
                   {first, second});
    return read.ok() ? read.output.trimmed() : read.errors;
}

// What openpyxl reads from a merged output: {"sheets": [names], "active": index, "sheet": {name: {"cells":
// {"A1": value}, "maxRow": n, "maxCol": n, "merges": ["A1:C1"], "widths": {"A": w}, "heights": {"2": h},
// "bold": ["A1"], "fills": {"A1": "FFFFFF00"}, "formats": {"B3": "0.00"}, "fonts": {"A1": "宋体"},
// "colors": {"A1": "FF7030A0"} (font colours), "borders": ["A1"] (a thin left border)}}}.
// Cells are read from the first 12 rows and the last row; dates become "yyyy-mm-ddThh:mm:ss" texts.
inline QJsonObject describe(const QString &xlsx)
{
    const TestSupport::ProcessResult read = TestSupport::runPython(QStringLiteral(R"(
import sys, json, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": wb.sheetnames, "active": wb.index(wb.active), "sheet": {}}
for ws in wb.worksheets:
    d = {"cells": {}, "maxRow": ws.max_row, "maxCol": ws.max_column,
         "merges": sorted(str(m) for m in ws.merged_cells.ranges),
         "widths": {k: v.width for k, v in ws.column_dimensions.items() if v.customWidth},
         "heights": {str(k): v.height for k, v in ws.row_dimensions.items() if v.height is not None},
         "bold": [], "fills": {}, "formats": {}, "fonts": {}, "colors": {}, "borders": []}
    rows = sorted(set(list(range(1, min(ws.max_row, 12) + 1)) + [ws.max_row]))
    for r in rows:
        for c in range(1, ws.max_column + 1):
            cell = ws.cell(r, c)
            v = cell.value
            if isinstance(v, datetime.datetime):
                v = v.isoformat()
            if v is not None:
                d["cells"][cell.coordinate] = v
            if cell.font is not None and cell.font.b:
                d["bold"].append(cell.coordinate)
            if cell.fill is not None and cell.fill.fill_type == "solid":
                d["fills"][cell.coordinate] = str(cell.fill.fgColor.rgb)
            if cell.number_format != "General":
                d["formats"][cell.coordinate] = cell.number_format
            if cell.font is not None and cell.font.name:
                d["fonts"][cell.coordinate] = cell.font.name
            if cell.font is not None and cell.font.color is not None and cell.font.color.rgb:
                d["colors"][cell.coordinate] = str(cell.font.color.rgb)
            if cell.border is not None and cell.border.left is not None and cell.border.left.style == "thin":
                d["borders"].append(cell.coordinate)
    out["sheet"][ws.title] = d
print(json.dumps(out, ensure_ascii=False))
)"),
                   {xlsx});
    const QJsonDocument document = QJsonDocument::fromJson(read.output.toUtf8());
    if (!read.ok() || !document.isObject())
        qWarning().noquote() << "openpyxl could not read" << xlsx << read.errors;
    return document.object();
}

// The listed workbooks of a page, read the way its loader reads them.
struct BookList
{
    explicit BookList(const QStringList &paths)
    {
        for (const QString &path : paths)
            books.append(new WorkBookInfo(path));
    }
    ~BookList() { qDeleteAll(books); }
    QList<WorkBookInfo *> books;
};

// Report workbooks at `paths` (tests/data/xlsx/make_report.py): a table with a logo and notes in and beside it, a
// chart on it, a 图 sheet whose chart reads 数据, a chart sheet, hidden, very hidden and protected sheets.
inline void writeReports(const QStringList &paths)
{
    const TestSupport::ProcessResult made = TestSupport::runDataScript(QStringLiteral("xlsx/make_report.py"), paths);
    QVERIFY2(made.ok(), qPrintable(made.errors));
}

// Workbooks at `paths` whose sheets beside 数据 hold only a chart, a picture or a note, then a chart sheet
// (tests/data/xlsx/make_object_sheets.py).
inline void writeObjectOnlyBooks(const QStringList &paths)
{
    const TestSupport::ProcessResult made = TestSupport::runDataScript(QStringLiteral("xlsx/make_object_sheets.py"), paths);
    QVERIFY2(made.ok(), qPrintable(made.errors));
}

// One line per sheet of an output (tests/data/xlsx/describe_objects.py): name, state, pictures, notes, the
// references of its charts and its protection's hash.
inline QStringList objectLines(const QString &xlsx)
{
    const TestSupport::ProcessResult read = TestSupport::runDataScript(QStringLiteral("xlsx/describe_objects.py"), {xlsx});
    return read.ok() ? read.output.trimmed().split(QLatin1Char('\n')) : QStringList{read.errors};
}

// The lines of the sheets of one report copied whole, named with `prefix`: every chart reads the copy of its own
// report's 数据.
inline QStringList reportCopyLines(const QString &prefix)
{
    const QString data = QLatin1Char('\'') + prefix + QStringLiteral("数据'!");
    return {prefix + "数据 visible 1 B2,E9 " + data + "$B$2:$B$6," + data + "B1 -",
            prefix + "图 visible 0 - " + data + "$A$2:$A$6," + data + "$B$2:$B$6," + data + "B1 -",
            prefix + "图表 visible 0 - " + data + "$B$2:$B$6 -",
            prefix + "藏 hidden 0 - - -",
            prefix + "密 veryHidden 0 - - -",
            prefix + "保护 visible 0 - - CC1A"};
}

inline QStringList textsOf(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &arguments : spy)
        texts.append(arguments.at(0).toString());
    return texts;
}

// One task of a merge worker, run in the test's thread, with its notices recorded and its output in a folder of
// its own.
template <typename MergeWorker>
struct TaskRun
{
    explicit TaskRun(const QString &fileName = QStringLiteral("合并.xlsx"))
        : target(out.filePath(fileName))
    {
    }
    void run(const BookList &list, NameType nameType) { worker.slotToUnionBook(&list.books, target, nameType); }
    QString errorText() const { return textsOf(errors).join(QLatin1Char('\n')); }
    // The user cancels when the status line reads `message`.
    void cancelAt(const QString &message)
    {
        QObject::connect(&worker, &Worker::workerMessage, &worker, [this, message](const QString &text) {
            if (text == message)
                worker.stop();
        });
    }
    // A cancelled task reports nothing more and leaves no file behind.
    void verifyCancelled(const QString &nextMessage) const
    {
        QVERIFY(errors.isEmpty());
        QVERIFY(finished.isEmpty());
        QVERIFY(!textsOf(messages).contains(nextMessage));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
    }

    QTemporaryDir out;
    QString target;
    MergeWorker worker;
    QSignalSpy errors{&worker, &Worker::workerOnError};
    QSignalSpy finished{&worker, &Worker::workerFinished};
    QSignalSpy logs{&worker, &Worker::workerShowLog};
    QSignalSpy warnings{&worker, &Worker::workerWarning};
    QSignalSpy messages{&worker, &Worker::workerMessage};
    QSignalSpy progress{&worker, &Worker::workerComplete};
};

// Two reports merged whole under file and sheet names (what wholeWorkbooksKeepObjectsAndStates checks in both modes):
// everything they hold comes along, each chart reading its own file's 数据 under the new name, nothing named.
template <typename Task>
void mergeReportsWhole(const QString &first, const QString &second)
{
    const QStringList paths{first, second};
    writeReports(paths);
    BookList list(paths);
    Task task;
    task.run(list, NameType::FileSheetName);
    QVERIFY2(task.errors.isEmpty(), qPrintable(task.errorText()));
    QCOMPARE(textsOf(task.warnings), QStringList());
    TABULON_VERIFY_LINT(task.target);
    QCOMPARE(objectLines(task.target), reportCopyLines("x_a-") + reportCopyLines("x_b-"));
}

// Two xls workbooks (xlwt) merged whole under file and sheet names: the protected sheet keeps its password's hash,
// the hidden and very hidden sheets their states.
template <typename Task>
void mergeGuardedXls(const QString &first, const QString &second)
{
    TABULON_PYTHON(made, QStringLiteral(R"(
import sys, xlwt
for path in sys.argv[1:]:
    book = xlwt.Workbook()
    book.add_sheet("数据").write(0, 0, "data")
    guarded = book.add_sheet("保护")
    guarded.write(0, 0, "locked")
    guarded.protect = True
    guarded.password = "abc"
    for name, state in (("藏", 1), ("密", 2)):
        sheet = book.add_sheet(name)
        sheet.write(0, 0, name)
        sheet.visibility = state
    book.save(path)
)"),
                   {first, second});
    BookList list({first, second});
    Task task;
    task.run(list, NameType::FileSheetName);
    QVERIFY2(task.errors.isEmpty(), qPrintable(task.errorText()));
    TABULON_VERIFY_LINT(task.target);
    QStringList expected;
    for (const QString &prefix : {QStringLiteral("g_a-"), QStringLiteral("g_b-")})
        expected << prefix + "数据 visible 0 - - -" << prefix + "保护 visible 0 - - CC1A"
                 << prefix + "藏 hidden 0 - - -" << prefix + "密 veryHidden 0 - - -";
    QCOMPARE(objectLines(task.target), expected);
}

// A merge page as the factory makes it (tool `index` of the catalogue), which can also hold the task's worker at
// one of its status lines until the user has pressed "取消".
template <class Page>
class HeldPage : public Page
{
public:
    explicit HeldPage(int index)
        : Page(appInfoList.at(index))
    {
    }

    void startWorker(QObject *worker, QThread *thread) override
    {
        auto *task = static_cast<Worker *>(worker);
        if (!holdAt.isEmpty()) {
            QObject::connect(
                task, &Worker::workerMessage, task,
                [this, task](const QString &text) {
                    if (text != holdAt)
                        return;
                    held = true;
                    while (task->running)
                        QThread::msleep(5);
                },
                Qt::DirectConnection);
        }
        Page::startWorker(worker, thread);
    }

    QString holdAt;
    std::atomic<bool> held{false};
};

inline QStringList sheetNamesOf(const QJsonObject &description)
{
    QStringList names;
    for (const QJsonValue &name : description.value(QStringLiteral("sheets")).toArray())
        names.append(name.toString());
    return names;
}

inline QJsonObject sheetOf(const QJsonObject &description, const QString &name)
{
    return description.value(QStringLiteral("sheet")).toObject().value(name).toObject();
}

inline QStringList stringsOf(const QJsonValue &array)
{
    QStringList texts;
    for (const QJsonValue &value : array.toArray())
        texts.append(value.toString());
    return texts;
}

} // namespace MergeFixtures
