#pragma once
// Workbooks for the sheet-tool tests, written by openpyxl (xlsx) and xlwt (xls), read back by openpyxl and xlrd;
// and one run of a per-workbook worker in the test's thread with its notices recorded.
#include "tests/support/testsupport.h"
#include "workers/SheetFilterInfo.h"
#include "workers/WorkerCom.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

namespace SheetFixtures {

// One workbook to write: its sheets in order, each name marked "~" for hidden or "!" for very hidden, then "#" for
// a chart sheet (xlsx only; its chart reads the first work sheet), and the 0-based active sheet. Every work sheet
// holds its own name in A1 and 2 x 3 numbers below it.
struct Book
{
    QString path;
    QStringList sheets;
    int active = 0;
};

// Writes the workbooks (".xls" ones through xlwt, which keeps every sheet shown).
inline void writeBooks(const QList<Book> &books)
{
    QStringList args;
    for (const Book &book : books)
        args << book.path << book.sheets.join(QLatin1Char('|')) << QString::number(book.active);
    TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl, xlwt
a = sys.argv[1:]
for i in range(0, len(a), 3):
    path, sheets, active = a[i], a[i + 1].split("|"), int(a[i + 2])
    if path.endswith(".xls"):
        book = xlwt.Workbook()
        for s in sheets:
            sh = book.add_sheet(s.lstrip("~!"))
            sh.write(0, 0, s.lstrip("~!"))
            for r in range(1, 3):
                for c in range(3):
                    sh.write(r, c, r * 10 + c)
        book.save(path)
        continue
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    charts = []
    for s in sheets:
        name = s.lstrip("~!")
        if name.startswith("#"):
            ws = wb.create_chartsheet(name[1:])
            charts.append(ws)
        else:
            ws = wb.create_sheet(name)
            ws["A1"] = name
            for r in range(2, 4):
                for c in range(1, 4):
                    ws.cell(r, c, r * 10 + c)
        if s.startswith("~"):
            ws.sheet_state = "hidden"
        elif s.startswith("!"):
            ws.sheet_state = "veryHidden"
    if charts:
        from openpyxl.chart import BarChart, Reference
        for ws in charts:
            bar = BarChart()
            bar.add_data(Reference(wb.worksheets[0], min_col=2, min_row=2, max_row=3))
            ws.add_chart(bar)
    wb.active = active
    wb.save(path)
)"),
                   args);
}

// Workbooks written once per test run and copied where a test wants them: rows that share an input pay for one
// python start between them.
class BookCache
{
public:
    // Puts a workbook like `book` at book.path.
    bool placeOne(const Book &book)
    {
        const QString key = QFileInfo(book.path).suffix() + QLatin1Char(':') + book.sheets.join(QLatin1Char('|'))
            + QLatin1Char('@') + QString::number(book.active);
        QString made = m_made.value(key);
        if (made.isEmpty()) {
            made = m_folder.filePath(QString::number(m_made.size()) + QLatin1Char('.') + QFileInfo(book.path).suffix());
            writeBooks({{made, book.sheets, book.active}});
            m_made.insert(key, made);
        }
        QFile::remove(book.path);
        return QFile::copy(made, book.path);
    }

    void place(const QList<Book> &books)
    {
        for (const Book &book : books)
            QVERIFY(placeOne(book));
    }

private:
    QTemporaryDir m_folder;
    QHash<QString, QString> m_made;
};

// What a user would see of a workbook: the sheet names with the same marks, the active sheet (xlsx only; -1 for
// xls) and the A1 text of each sheet (a chart sheet's name).
struct Seen
{
    QStringList sheets;
    int active = -1;
    QStringList firstCells;
    QString error;
};

// Sheet states and the active tab come from the workbook part: openpyxl reads no state for a chart sheet, and its
// wb.active can name the wrong tab beside one.
inline Seen readBook(const QString &path)
{
    const TestSupport::ProcessResult read = TestSupport::runPython(QStringLiteral(R"(
import sys, json
path = sys.argv[1]
out = {"sheets": [], "active": -1, "a1": []}
if path.lower().endswith(".xls"):
    import xlrd
    book = xlrd.open_workbook(path)
    for sh in book.sheets():
        out["sheets"].append(["", "~", "!"][sh.visibility] + sh.name)
        out["a1"].append(str(sh.cell_value(0, 0)))
else:
    import openpyxl
    import zipfile, xml.etree.ElementTree as ET
    wb = openpyxl.load_workbook(path)
    with zipfile.ZipFile(path) as z:
        states = {s.get("name"): s.get("state", "visible")
                  for s in ET.fromstring(z.read("xl/workbook.xml")).iter() if s.tag.endswith("}sheet")}
    for ws in wb._sheets:
        chart = ws in wb.chartsheets
        out["sheets"].append({"visible": "", "hidden": "~", "veryHidden": "!"}[states[ws.title]] + ("#" if chart else "") + ws.title)
        out["a1"].append(ws.title if chart else str(ws["A1"].value))
    out["active"] = wb._active_sheet_index
print(json.dumps(out, ensure_ascii=False))
)"),
                                                                   {path});
    Seen seen;
    const QJsonObject object = QJsonDocument::fromJson(read.output.toUtf8()).object();
    if (!read.ok() || object.isEmpty()) {
        seen.error = read.errors;
        return seen;
    }
    for (const QJsonValue &name : object.value(QStringLiteral("sheets")).toArray())
        seen.sheets.append(name.toString());
    for (const QJsonValue &text : object.value(QStringLiteral("a1")).toArray())
        seen.firstCells.append(text.toString());
    seen.active = object.value(QStringLiteral("active")).toInt();
    return seen;
}

inline QByteArray digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

// Runs a Python file of tests/data/xls as a script, so it imports its neighbours (make_kept.py writes kept.xls,
// the workbook holding what the office engine's model does not, into the folder given).
inline TestSupport::ProcessResult runXlsScript(const QString &name, const QStringList &args)
{
    return TestSupport::runPython(QStringLiteral("import runpy, sys\nsys.argv = sys.argv[1:]\n"
                                                 "runpy.run_path(sys.argv[0], run_name='__main__')\n"),
                                  QStringList{TestSupport::testDataDir() + "/xls/" + name} + args);
}

// What xls_kept.py prints of an xls file, one line a record or stream the office engine does not own (with
// "--anchors" before the file: the anchors, notes and ranges that follow inserted and deleted lines).
inline QStringList xlsKeptRecords(const QStringList &args)
{
    const TestSupport::ProcessResult dump = runXlsScript(QStringLiteral("xls_kept.py"), args);
    return dump.ok() ? dump.output.trimmed().split(QLatin1Char('\n')) : QStringList{dump.errors};
}

// A report workbook at `path` (tests/data/xlsx/make_report.py, "--awkward"): 数据 with a logo, notes inside and
// beside the table and a chart, 图 whose chart reads 数据, chart sheet 图表, hidden, very hidden and protected sheets,
// a 1904 date system and 明细 with text IDs and a formula without a stored result.
inline bool writeReport(const QString &path)
{
    return TestSupport::runDataScript(QStringLiteral("xlsx/make_report.py"), {QStringLiteral("--awkward"), path}).ok();
}

// One line per sheet of an xlsx output (tests/data/xlsx/describe_objects.py): name, state, pictures, the cells
// holding notes, the references its charts read and its protection's hash.
inline QStringList objectLines(const QString &xlsx)
{
    const TestSupport::ProcessResult read = TestSupport::runDataScript(QStringLiteral("xlsx/describe_objects.py"), {xlsx});
    return read.ok() ? read.output.trimmed().split(QLatin1Char('\n')) : QStringList{read.errors};
}

inline QStringList textsOf(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &arguments : spy)
        texts.append(arguments.at(0).toString());
    return texts;
}

inline QList<int> numbersOf(const QSignalSpy &spy)
{
    QList<int> numbers;
    for (const QList<QVariant> &arguments : spy)
        numbers.append(arguments.at(0).toInt());
    return numbers;
}

inline SheetFilterInfo byName(const QString &keyword, int nameLogic = 1)
{
    SheetFilterInfo filter;
    filter.type = SheetFilterType::SheetName;
    filter.keyword = keyword;
    filter.nameLogic = nameLogic;
    return filter;
}

inline SheetFilterInfo byNumbers(const QVector<int> &numbers)
{
    SheetFilterInfo filter;
    filter.type = SheetFilterType::SheetNumber;
    filter.sheetNumbers = numbers;
    return filter;
}

inline SheetFilterInfo ofType(SheetFilterType type)
{
    SheetFilterInfo filter;
    filter.type = type;
    return filter;
}

// A fresh input folder and export folder per test function (call next() in init()).
struct TaskFolders
{
    void next()
    {
        ++count;
        in = root.filePath(QStringLiteral("in%1").arg(count));
        out = root.filePath(QStringLiteral("out%1").arg(count));
        QDir().mkpath(in);
        QDir().mkpath(out);
    }

    QTemporaryDir root;
    int count = 0;
    QString in;
    QString out;
};

// The export path the page gives an input: the base name with ".xlsx", except that call mode keeps an xls
// input's own name.
inline QString exportPathFor(const QString &folder, const QString &input, bool callMode)
{
    const QFileInfo info(input);
    if (info.suffix().compare(QLatin1String("xlsm"), Qt::CaseInsensitive) == 0
        || (callMode && info.suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0))
        return folder + QLatin1Char('/') + info.fileName();
    return folder + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".xlsx");
}

// One task of a per-workbook worker, run in the test's thread, its notices recorded, its outputs in the given
// export folder (or over the inputs).
template <typename Task>
struct Run
{
    using Slot = void (Task::*)(QStringList, QStringList, QString, bool, SheetFilterInfo);

    explicit Run(const QString &folder)
        : exportFolder(folder)
    {
    }

    void run(Slot slot, const QStringList &inputs, const SheetFilterInfo &filter, bool callMode, bool cover = false)
    {
        targets.clear();
        for (const QString &input : inputs)
            targets.append(cover ? QDir::toNativeSeparators(input) : exportPathFor(exportFolder, input, callMode));
        (worker.*slot)(inputs, targets, cover ? QString() : exportFolder, cover, filter);
    }

    // The user cancels once this log line has been written.
    void cancelAfterLog(const QString &line)
    {
        QObject::connect(&worker, &Worker::workerShowLog, &worker, [this, line](const QString &text) {
            if (text == line)
                worker.stop();
        });
    }

    QStringList filesLeft() const { return QDir(exportFolder).entryList(QDir::Files | QDir::Hidden); }

    QString exportFolder;
    QStringList targets;
    Task worker;
    QSignalSpy errors{&worker, &Worker::workerOnError};
    QSignalSpy warnings{&worker, &Worker::workerWarning};
    QSignalSpy finished{&worker, &Worker::workerFinished};
    QSignalSpy logs{&worker, &Worker::workerShowLog};
    QSignalSpy messages{&worker, &Worker::workerMessage};
    QSignalSpy progress{&worker, &Worker::workerComplete};
};

} // namespace SheetFixtures
