// The remove empty rows and columns tool: its worker under both suites' call forms, with the rows and columns
// left read back by openpyxl, the deletions made (office trace) and the log; a cancel in the middle of a task; and
// its page and dialog as a user drives them offscreen.
#include "tools/cells/RemoveEmpty.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/tools/sheets/SheetFixtures.h"
#include "widgets/SheetFilterWidget.h"

#include <officetestseam.h>
#include <xls.h>

#include <QAxObject>
#include <QDir>

#include <QCheckBox>
#include <QJsonArray>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

using TablePageTest::onNextModal;

namespace {

const QStringList Suites{QStringLiteral("Excel"), QStringLiteral("WPS")};

// One sheet "Sheet1": "r<row>c<column>" in A1 to the last value row and column, except the empty rows and columns
// given; blank cells with a fill down to the last formatted row and right to the last formatted column; an
// optional formula showing "" in F90. Arguments: path, JSON {"rows", "cols", "formatRows", "formatCols",
// "emptyRows", "emptyCols", "formula"}.
QString fixtureScript()
{
    return QStringLiteral(R"PY(
import sys, json, openpyxl
from openpyxl.styles import PatternFill
path, spec = sys.argv[1], json.loads(sys.argv[2])
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sheet1"
fill = PatternFill("solid", fgColor="FFFF00")
for r in range(1, spec["rows"] + 1):
    if r in spec["emptyRows"]:
        continue
    for c in range(1, spec["cols"] + 1):
        if c not in spec["emptyCols"]:
            ws.cell(r, c, "r%dc%d" % (r, c))
if spec["formatRows"] > spec["rows"]:
    ws.cell(spec["formatRows"], 1).fill = fill
if spec["formatCols"] > spec["cols"]:
    ws.cell(1, spec["formatCols"]).fill = fill
if spec["formula"]:
    ws["F90"] = '=""'
wb.save(path)
)PY");
}

struct Shape
{
    int rows = 80;
    int cols = 6;
    int formatRows = 100;
    int formatCols = 6;
    QList<int> emptyRows;
    QList<int> emptyCols;
    bool formula = false;
};

void writeBook(const QString &path, const Shape &shape)
{
    const auto numbers = [](const QList<int> &list) {
        QJsonArray array;
        for (const int n : list)
            array.append(n);
        return array;
    };
    const QJsonObject spec{{"rows", shape.rows},           {"cols", shape.cols},
                           {"formatRows", shape.formatRows}, {"formatCols", shape.formatCols},
                           {"emptyRows", numbers(shape.emptyRows)}, {"emptyCols", numbers(shape.emptyCols)},
                           {"formula", shape.formula}};
    TABULON_PYTHON(made, fixtureScript(),
                   {path, QString::fromUtf8(QJsonDocument(spec).toJson(QJsonDocument::Compact))});
}

// What is left: the sheet's size as openpyxl sees it, the first column's texts and F90's formula.
QString readBook(const QString &path)
{
    const TestSupport::ProcessResult read = TestSupport::runPython(QStringLiteral(R"PY(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
a = [ws.cell(r, 1).value for r in range(1, ws.max_row + 1)]
gaps = [str(r) for r in range(1, min(ws.max_row, 80) + 1) if ws.cell(r, 1).value is None]
print("rows=%d cols=%d blankA=%s F90=%s" % (ws.max_row, ws.max_column, ",".join(gaps), ws["F90"].value))
)PY"),
                                                                   {path});
    return read.ok() ? read.output.trimmed() : read.errors;
}

struct Outcome
{
    QStringList errors;
    QStringList warnings;
    QStringList finished;
    QStringList logs;
    QStringList deleted; // "Rows(81:100)" blocks, "Rows(10)" lines, "Columns(3)" columns, "Union(6:7,3)", in order
    QString firstScanned; // the first line the middle passes read (as far as the data reaches)
    QStringList targets;
};

Outcome runWorker(const QString &suite, const QString &folder, const QStringList &inputs, const RemoveEmptyInfo &info,
                  const QString &stopAfterLog = QString(), int stopOccurrence = 1)
{
    WorkerCom::defaultOffice = suite;
    WorkerRemoveEmptyCom worker;
    QSignalSpy errors(&worker, &Worker::workerOnError);
    QSignalSpy warnings(&worker, &Worker::workerWarning);
    QSignalSpy finished(&worker, &Worker::workerFinished);
    QSignalSpy logs(&worker, &Worker::workerShowLog);
    int seen = 0;
    if (!stopAfterLog.isEmpty()) {
        QObject::connect(&worker, &Worker::workerShowLog, &worker, [&](const QString &text) {
            if (text == stopAfterLog && ++seen == stopOccurrence)
                worker.stop();
        });
    }
    Outcome outcome;
    for (const QString &input : inputs) {
        const QFileInfo info(input);
        const bool keep = info.suffix() == QLatin1String("xls") || info.suffix() == QLatin1String("xlsm");
        outcome.targets.append(folder + QLatin1Char('/') +
                               (keep ? info.fileName() : info.completeBaseName() + QStringLiteral(".xlsx")));
    }
    Office::TestSeam::startTrace();
    worker.slotToRemoveEmpty(inputs, outcome.targets, folder, false, SheetFilterInfo(), info);
    QString fetched;
    QStringList lines; // the rows or columns fetched since the last scan or deletion, for a union of them
    bool joined = false;
    for (const QString &call : Office::TestSeam::takeTrace()) {
        if (call.startsWith(QLatin1String("Worksheet.Rows(")) || call.startsWith(QLatin1String("Worksheet.Columns("))) {
            fetched = call.mid(10);
            lines.append(fetched.section(QLatin1Char('('), 1).chopped(1));
            if (outcome.firstScanned.isEmpty() && !fetched.contains(QLatin1Char(':')))
                outcome.firstScanned = fetched;
        } else if (call.startsWith(QLatin1String("Worksheet.Range("))) {
            fetched = call.mid(10);
            lines.clear();
            static const QRegularExpression block(QStringLiteral("^Range\\([A-Z]+\\d+:[A-Z]+\\d+\\)$"));
            if (outcome.firstScanned.isEmpty() && block.match(fetched).hasMatch())
                outcome.firstScanned = fetched;
        } else if (call.contains(QLatin1String(".Union("))) {
            joined = true;
        } else if (call == QLatin1String("Range.Delete()")) {
            outcome.deleted.append(joined ? QStringLiteral("Union(%1)").arg(lines.join(QLatin1Char(','))) : fetched);
            lines.clear();
            joined = false;
        }
    }
    outcome.errors = SheetFixtures::textsOf(errors);
    outcome.warnings = SheetFixtures::textsOf(warnings);
    outcome.finished = SheetFixtures::textsOf(finished);
    outcome.logs = SheetFixtures::textsOf(logs);
    return outcome;
}

// Writes `from` again as `to` through the office engine (56: xls, 51: xlsx); false when it could not.
bool saveThroughEngine(const QString &from, const QString &to, int format)
{
    QAxObject app(QStringLiteral("Excel.Application"));
    QAxObject *opened = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", from);
    if (!opened)
        return false;
    opened->dynamicCall("SaveAs(const QString&, int)", QDir::toNativeSeparators(to), format);
    opened->dynamicCall("Close(Variant)", 0);
    return QFile::exists(to);
}

// The case's workbook from the xlsx `xlsx`: itself, or for a file name ending in .xls, that file in the same folder
// as the engine writes it (the xlsx removed). Empty when the engine could not write it.
QString caseBook(const QString &xlsx, const QString &file)
{
    if (!file.endsWith(QLatin1String(".xls")))
        return xlsx;
    const QString book = QFileInfo(xlsx).dir().filePath(file);
    if (!saveThroughEngine(xlsx, book, 56))
        return QString();
    QFile::remove(xlsx);
    return book;
}

// The written workbook in the form openpyxl reads: an xlsx one itself, once the package checker passed it; an xls
// one read back through the engine as xlsx beside it. Empty, with the reason in `problem`, when neither went.
QString readableBook(const QString &saved, QString &problem)
{
    if (!saved.endsWith(QLatin1String(".xls"))) {
        problem = TestSupport::lintXlsx(saved);
        return problem.isEmpty() ? saved : QString();
    }
    const QString back = QFileInfo(saved).dir().filePath(QStringLiteral("back.xlsx"));
    if (saveThroughEngine(saved, back, 51))
        return back;
    problem = QStringLiteral("the engine did not read back ") + saved;
    return QString();
}

const AppInfo &toolRecord(int id)
{
    for (const AppInfo &info : appInfoList) {
        if (info.id == id)
            return info;
    }
    qFatal("no tool %d", id);
    return appInfoList.first();
}

} // namespace

Q_DECLARE_METATYPE(Shape)

class TestRemoveEmpty : public QObject
{
    Q_OBJECT

private:
    SheetFixtures::TaskFolders m_folders;

    QString input(const QString &name) const { return m_folders.in + QLatin1Char('/') + name; }

private slots:
    void init() { m_folders.next(); }

    void cleanup()
    {
        Office::TestSeam::reset();
        WorkerCom::defaultOffice.clear();
    }

    // An xls with a logo, notes below an empty middle row and right of an empty middle column, and a note on a cell
    // of that column (written as xls by the engine's own writer, whose drawing differs from the suites'): the lines
    // go, the note on the column with it, each other note moves with its cell, the logo stays.
    void notesMoveWithTheirCells_data()
    {
        QTest::addColumn<QString>("suite");
        for (const QString &suite : {QStringLiteral("Excel"), QStringLiteral("WPS")})
            QTest::newRow(qPrintable(suite)) << suite;
    }

    void notesMoveWithTheirCells()
    {
        QFETCH(QString, suite);
        const QString xlsx = input(QStringLiteral("n.xlsx"));
        const QString book = input(QStringLiteral("n.xls"));
        TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl
from openpyxl.comments import Comment
from openpyxl.drawing.image import Image
from PIL import Image as PilImage
wb = openpyxl.Workbook()
ws = wb.active
for r in (1, 2, 4, 5):
    for c in (1, 3, 4):
        ws.cell(r, c, r * 10 + c)
ws["C5"].comment = Comment("下移", "审核")
ws["D1"].comment = Comment("左移", "审核")
ws["B2"].comment = Comment("随列删除", "审核")
PilImage.new("RGB", (8, 8), (200, 30, 30)).save(sys.argv[1] + ".png")
logo = Image(sys.argv[1] + ".png")
ws.add_image(logo, "F1")
wb.save(sys.argv[1])
)"),
                       {xlsx});
        QVERIFY(saveThroughEngine(xlsx, book, 56));
        const Outcome outcome = runWorker(suite, m_folders.out, {book}, RemoveEmptyInfo{false, false, true, true});
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.warnings, QStringList());
        QVERIFY2(outcome.logs.contains(QStringLiteral("【Sheet】B2的批注随空白行列删除")),
                 qPrintable(outcome.logs.join(QLatin1Char('|'))));
        TABULON_PYTHON(read, "import sys, xlrd\ns = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                             "print(sorted((xlrd.cellname(r, c), n.text) for (r, c), n in s.cell_note_map.items()))\n",
                       {outcome.targets.first()});
        QCOMPARE(read.output.trimmed(), QStringLiteral("[('B4', '下移'), ('C1', '左移')]"));
        const std::unique_ptr<Xls::Workbook> written = Xls::Workbook::open(QFile::encodeName(outcome.targets.first()).toStdString());
        const std::unique_ptr<Xls::Worksheet> sheet = written ? written->worksheet(0) : nullptr;
        QVERIFY(sheet && sheet->parse() == Xls::ParseResult::Ok);
        QCOMPARE(int(sheet->objects().pictures.size()), 1);
    }

    // Notes on every kind of line deleted (a bottom row, a right column, a middle row, a middle column, a cell on
    // a middle row and a middle column both) are named once each, by their cells as they were, in the order their
    // lines went; the notes on kept lines are not named and move with their cells.
    void notesDeletedWithTheirLinesAreNamed_data()
    {
        QTest::addColumn<QString>("suite");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("named");
        for (const QString &suite : Suites) {
            QTest::addRow("%s xlsx", qPrintable(suite))
                << suite << "d.xlsx" << "【数据】E9、F2、A3、B3、B5的批注随空白行列删除";
            // An xls keeps the formatted blanks A10 and G1 as cells: the lines up to them are middle lines there.
            QTest::addRow("%s xls", qPrintable(suite))
                << suite << "d.xls" << "【数据】A3、B3、E9、F2、B5的批注随空白行列删除";
        }
    }

    void notesDeletedWithTheirLinesAreNamed()
    {
        QFETCH(QString, suite);
        QFETCH(QString, file);
        QFETCH(QString, named);
        const QString xlsx = input(QStringLiteral("d.xlsx"));
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, openpyxl
from openpyxl.comments import Comment
from openpyxl.styles import PatternFill
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "数据"
for r in (1, 2, 4, 5, 6):
    for c in (1, 3, 4):
        ws.cell(r, c, r * 10 + c)
fill = PatternFill("solid", fgColor="FFFF00")
ws["A10"].fill = fill
ws["G1"].fill = fill
for cell in ("E9", "F2", "A3", "B3", "B5", "D1", "C6"):
    ws[cell].comment = Comment(cell, "审核")
wb.save(sys.argv[1])
)PY"),
                       {xlsx});
        const QString book = caseBook(xlsx, file);
        QVERIFY(!book.isEmpty());
        const Outcome outcome = runWorker(suite, m_folders.out, {book}, {true, true, true, true});
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.warnings, QStringList());
        QCOMPARE(outcome.finished.size(), 1);
        QStringList notes;
        for (const QString &line : outcome.logs) {
            if (line.contains(QStringLiteral("批注")))
                notes.append(line);
        }
        QCOMPARE(notes, QStringList{named});
        QString problem;
        const QString saved = readableBook(outcome.targets.first(), problem);
        QVERIFY2(!saved.isEmpty(), qPrintable(problem));
        TABULON_PYTHON(read, "import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n"
                             "print(sorted((c.coordinate, c.comment.text) for row in ws.iter_rows() for c in row if c.comment))\n",
                       {saved});
        QCOMPARE(read.output.trimmed(), QStringLiteral("[('B5', 'C6'), ('C1', 'D1')]"));
    }

    void removesEmptyLines_data()
    {
        QTest::addColumn<QString>("suite");
        QTest::addColumn<QString>("file");
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<RemoveEmptyInfo>("info");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QString>("firstScanned");
        QTest::addColumn<QString>("validLine"); // "" when none is logged
        QTest::addColumn<QString>("left");

        const RemoveEmptyInfo defaults{true, true, false, false};
        const RemoveEmptyInfo middleRows{false, false, true, false};
        const RemoveEmptyInfo bottomAndMiddleRows{true, false, true, false};
        const RemoveEmptyInfo middleCols{false, false, false, true};
        const RemoveEmptyInfo none{false, false, false, false};
        Shape tall;
        Shape tallGap = tall;
        tallGap.emptyRows = {10};
        Shape wide = tall;
        wide.formatRows = 80;
        wide.formatCols = 26;
        Shape exact = tallGap;
        exact.formatRows = 80;
        Shape formula = tall;
        formula.formula = true;
        Shape runOfRows = exact;
        runOfRows.emptyRows = {10, 11, 12};
        Shape runOfColumns = tall;
        runOfColumns.formatRows = 80;
        runOfColumns.emptyCols = {2, 3};
        Shape scatteredRows = exact;
        scatteredRows.emptyRows = {3, 10, 11, 40};
        Shape scatteredColumns = runOfColumns;
        scatteredColumns.emptyCols = {1, 3, 4};
        const QString valid = QStringLiteral("【Sheet1】有效区域：总行数：80，总列数：6");

        for (const QString &suite : Suites) {
            const auto row = [&suite](const char *name, const char *file = "a.xlsx") -> QTestData & {
                return QTest::addRow("%s: %s", qPrintable(suite), name) << suite << QString::fromLatin1(file);
            };
            row("defaults") << tall << defaults << QStringList{"Rows(81:100)"} << "" << valid
                            << "rows=80 cols=6 blankA= F90=None";
            // Blank rows below the data are no middle rows: the formatted ones stay.
            row("middle rows only") << tallGap << middleRows << QStringList{"Rows(10)"}
                                    << "Range(A80:F80)" << valid << "rows=99 cols=6 blankA=80 F90=None";
            row("bottom and middle rows") << tallGap << bottomAndMiddleRows
                                          << QStringList{"Rows(81:100)", "Rows(10)"} << "Range(A80:F80)" << valid
                                          << "rows=79 cols=6 blankA= F90=None";
            row("middle columns only") << wide << middleCols << QStringList() << "Range(F1:F80)"
                                       << valid << "rows=80 cols=26 blankA= F90=None";
            row("used range equal to the valid area") << exact << middleRows << QStringList{"Rows(10)"} << "Range(A80:F80)"
                                                      << valid << "rows=79 cols=6 blankA= F90=None";
            row("a formula showing nothing") << formula << defaults << QStringList{"Rows(91:100)"} << ""
                                             << QStringLiteral("【Sheet1】有效区域：总行数：90，总列数：6")
                                             << "rows=90 cols=6 blankA= F90==\"\"";
            row("a run of empty rows in one call") << runOfRows << middleRows << QStringList{"Rows(10:12)"}
                                                   << "Range(A80:F80)" << valid << "rows=77 cols=6 blankA= F90=None";
            row("a run of empty columns in one call") << runOfColumns << middleCols << QStringList{"Columns(B:C)"}
                                                      << "Range(F1:F80)" << valid << "rows=80 cols=4 blankA= F90=None";
            row("scattered empty rows in one call") << scatteredRows << middleRows
                                                    << QStringList{"Union(40,10:11,3)"} << "Range(A80:F80)" << valid
                                                    << "rows=76 cols=6 blankA= F90=None";
            row("scattered empty columns in one call") << scatteredColumns << middleCols
                                                       << QStringList{"Union(C:D,1)"} << "Range(F1:F80)" << valid
                                                       << "rows=80 cols=3 blankA= F90=None";
            row("all options cleared") << tall << none << QStringList() << "" << valid
                                       << "rows=100 cols=6 blankA= F90=None";
            row("xlsm read from its file", "m.xlsm") << tall << defaults << QStringList{"Rows(81:100)"} << ""
                                                        << valid << "rows=80 cols=6 blankA= F90=None";
            row("an xls file", "x.xls") << exact << middleRows << QStringList{"Rows(10)"} << "Range(A80:F80)" << valid
                                        << "";
        }
    }

    void removesEmptyLines()
    {
        QFETCH(QString, suite);
        QFETCH(QString, file);
        QFETCH(Shape, shape);
        QFETCH(RemoveEmptyInfo, info);
        QFETCH(QStringList, deleted);
        QFETCH(QString, firstScanned);
        QFETCH(QString, validLine);
        QFETCH(QString, left);

        QString book = input(file);
        if (file.endsWith(QLatin1String(".xls"))) {
            // The xls input is the xlsx fixture written as xls by the office engine.
            const QString xlsx = input(QStringLiteral("x.xlsx"));
            writeBook(xlsx, shape);
            QVERIFY(saveThroughEngine(xlsx, book, 56));
            QFile::remove(xlsx);
        } else {
            writeBook(book, shape);
        }
        const Outcome outcome = runWorker(suite, m_folders.out, {book}, info);
        QCOMPARE(outcome.deleted, deleted);
        QCOMPARE(outcome.firstScanned, firstScanned);
        QVERIFY2(outcome.logs.contains(validLine), qPrintable(outcome.logs.join(QLatin1Char('|'))));
        if (deleted.isEmpty()) {
            // Nothing deleted: the workbook is passed unwritten, and a batch of it alone did nothing.
            const QString name = QFileInfo(book).fileName();
            QCOMPARE(outcome.errors,
                     QStringList{"没有处理任何文件\n未处理的文件1个：\n" + name + "：选中的工作表都没有可处理的内容（【Sheet1】无需处理）"});
            QCOMPARE(outcome.finished, QStringList());
            QVERIFY(!QFileInfo::exists(m_folders.out + QLatin1Char('/') + name));
            return;
        }
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.warnings, QStringList());
        QCOMPARE(outcome.finished.size(), 1);
        QCOMPARE(outcome.targets.first(), m_folders.out + QLatin1Char('/') + QFileInfo(book).fileName());
        if (file.endsWith(QLatin1String(".xls")))
            return;
        TABULON_VERIFY_LINT(outcome.targets.first());
        QCOMPARE(readBook(outcome.targets.first()), left);
    }

    // 500 scattered empty rows of a sheet whose workbook holds 20,000 formulas: every formula follows every
    // deletion, on its own sheet and on another one, and the task ends (its time is logged). The rows go in as
    // one call of their union, the last rows first.
    void manyFormulasFollowScatteredRows()
    {
        const QString book = input(QStringLiteral("f.xlsx"));
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sheet1"
kept = [r for r in range(1, 1502) if r % 3 != 0]
for r in kept:
    ws.cell(r, 1, "v%d" % r)
    ws.cell(r, 2, "=A%d" % r)
other = wb.create_sheet("F")
for i, r in enumerate(kept[:1000], 1):
    for c in range(1, 20):
        other.cell(i, c, "=Sheet1!$A$%d&Sheet1!B%d" % (r, r))
wb.save(sys.argv[1])
)PY"),
                       {book});
        QElapsedTimer clock;
        clock.start();
        const Outcome outcome = runWorker(QStringLiteral("Excel"), m_folders.out, {book},
                                          RemoveEmptyInfo{false, false, true, false});
        qInfo("500 scattered rows among 20,000 formulas: %lld ms", clock.elapsed());
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.finished.size(), 1);
        QStringList rows;
        for (int row = 1500; row >= 3; row -= 3)
            rows.append(QString::number(row));
        QCOMPARE(outcome.deleted, QStringList{QStringLiteral("Union(%1)").arg(rows.join(QLatin1Char(',')))});
        TABULON_VERIFY_LINT(outcome.targets.first());
        TABULON_PYTHON(read, QStringLiteral(R"PY(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws, other = wb["Sheet1"], wb["F"]
assert ws.max_row == 1001, ws.max_row
for i in (1, 2, 3, 500, 999, 1000):
    assert ws.cell(i, 1).value == "v%d" % (i + (i - 1) // 2), (i, ws.cell(i, 1).value)
    assert ws.cell(i, 2).value == "=A%d" % i, (i, ws.cell(i, 2).value)
    assert other.cell(i, 19).value == "=Sheet1!$A$%d&Sheet1!B%d" % (i, i), (i, other.cell(i, 19).value)
)PY"),
                       {outcome.targets.first()});
    }

    // Empty lines that formulas point at (a cell, a block wholly inside an empty column, a blank row below the
    // data; from the sheet itself and from another one) stay, and the log says so; the other empty lines go and
    // every formula follows them, none becoming #REF!.
    void linesFormulasPointAtStay_data()
    {
        QTest::addColumn<QString>("suite");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("kept");
        const QString column = QStringLiteral("【Sheet1】第C列有公式引用，保留不删除");
        for (const QString &suite : Suites) {
            QTest::addRow("%s xlsx", qPrintable(suite))
                << suite << "r.xlsx"
                << QStringList{"【Sheet1】第30行有公式引用，保留不删除", "【Sheet1】第12行有公式引用，保留不删除", column};
            // An xls keeps the formatted blank A40 as a cell: row 30 is a middle row there.
            QTest::addRow("%s xls", qPrintable(suite))
                << suite << "r.xls" << QStringList{"【Sheet1】第12, 30行有公式引用，保留不删除", column};
        }
    }

    void linesFormulasPointAtStay()
    {
        QFETCH(QString, suite);
        QFETCH(QString, file);
        QFETCH(QStringList, kept);
        const QString xlsx = input(QStringLiteral("r.xlsx"));
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, openpyxl
from openpyxl.styles import PatternFill
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sheet1"
for r in range(1, 21):
    if r in (5, 12):
        continue
    for c in (1, 2, 4):
        ws.cell(r, c, "r%dc%d" % (r, c))
ws["E1"] = "=A12"
ws["E2"] = "=A30+1"
ws["A40"].fill = PatternFill("solid", fgColor="FFFF00")
other = wb.create_sheet("汇总")
other["A1"] = "=300+Sheet1!B12"
other["A2"] = "=SUM(Sheet1!C1:C3)"
wb.save(sys.argv[1])
)PY"),
                       {xlsx});
        const QString book = caseBook(xlsx, file);
        QVERIFY(!book.isEmpty());
        const Outcome outcome = runWorker(suite, m_folders.out, {book}, {true, true, true, true});
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.finished.size(), 1);
        for (const QString &line : kept)
            QVERIFY2(outcome.logs.contains(line), qPrintable(outcome.logs.join(QLatin1Char('|'))));
        QString problem;
        const QString saved = readableBook(outcome.targets.first(), problem);
        QVERIFY2(!saved.isEmpty(), qPrintable(problem));
        TABULON_PYTHON(read, QStringLiteral(R"PY(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws, other = wb["Sheet1"], wb["汇总"]
for sheet in wb.worksheets:
    for row in sheet.iter_rows():
        for cell in row:
            assert "#REF!" not in str(cell.value), (sheet.title, cell.coordinate, cell.value)
assert ws["E1"].value == "=A11", ws["E1"].value
assert ws["E2"].value == "=A20+1", ws["E2"].value
assert other["A1"].value == "=300+Sheet1!B11", other["A1"].value
assert other["A2"].value == "=SUM(Sheet1!C1:C3)", other["A2"].value
assert ws["A5"].value == "r6c1" and ws["D1"].value == "r1c4" and ws["C1"].value is None, (ws["A5"].value, ws["D1"].value)
assert ws["A11"].value is None and ws["A12"].value == "r13c1", (ws["A11"].value, ws["A12"].value)
)PY"),
                       {saved});
    }

    // An xls holding a picture, a note, a hyperlink, a validation and a conditional format loses an empty row
    // above the picture in call mode: the task ends as done, the anchors and ranges follow the row taken out and
    // every other record the engine does not own comes out as it was.
    void xlsObjectsFollowRemovedRows_data()
    {
        QTest::addColumn<QString>("suite");
        for (const QString &suite : Suites)
            QTest::newRow(qPrintable(suite)) << suite;
    }

    void xlsObjectsFollowRemovedRows()
    {
        QFETCH(QString, suite);
        const TestSupport::ProcessResult made =
            SheetFixtures::runXlsScript(QStringLiteral("make_kept.py"), {m_folders.in});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        const QString book = input(QStringLiteral("gapped.xls"));
        const QStringList records = SheetFixtures::xlsKeptRecords({book});
        const Outcome outcome = runWorker(suite, m_folders.out, {book}, {false, false, true, false});
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.finished.size(), 1);
        QCOMPARE(outcome.deleted, QStringList{"Rows(3)"});
        const QString saved = outcome.targets.first();
        QCOMPARE(SheetFixtures::xlsKeptRecords({QStringLiteral("--anchors"), saved}),
                 QStringList({"sheet Data anchor rows 4-7 columns 2-4", "sheet Data anchor rows 1-3 columns 3-5",
                              "sheet Data note row 1 column 1",
                              "sheet Data format rows 0-2 columns 0-0 bounds rows 0-2 columns 0-0",
                              "sheet Data hyperlink rows 1-1 columns 1-1",
                              "sheet Data validation rows 0-2 columns 0-0"}));
        const QRegularExpression ranges(QStringLiteral("^sheet Data (00ec|01b0|01b8|01be|001c) "));
        QStringList unmoved = records;
        unmoved.erase(std::remove_if(unmoved.begin(), unmoved.end(),
                                     [&ranges](const QString &line) { return ranges.match(line).hasMatch(); }),
                      unmoved.end());
        QStringList after = SheetFixtures::xlsKeptRecords({saved});
        after.erase(std::remove_if(after.begin(), after.end(),
                                   [&ranges](const QString &line) { return ranges.match(line).hasMatch(); }),
                    after.end());
        QCOMPARE(after, unmoved);
    }

    // The log of one sheet with the defaults, and the two sheets that need nothing.
    void logsPerSheet()
    {
        const QString book = input(QStringLiteral("a.xlsx"));
        writeBook(book, Shape());
        const Outcome outcome = runWorker(QStringLiteral("Excel"), m_folders.out, {book}, {true, true, false, false});
        QCOMPARE(outcome.logs.mid(outcome.logs.indexOf(QStringLiteral("【Sheet1】总行数：100，总列数：6")), 5),
                 (QStringList{"【Sheet1】总行数：100，总列数：6", "开始检测底部空行和右侧空列",
                              "【Sheet1】有效区域：总行数：80，总列数：6", "删除底部空行", "完成：【Sheet1】\n"}));

        m_folders.next();
        const QString one = input(QStringLiteral("one.xlsx"));
        Shape single;
        single.rows = 1;
        single.cols = 1;
        single.formatRows = 1;
        single.formatCols = 1;
        writeBook(one, single);
        const QString blank = input(QStringLiteral("blank.xlsx"));
        Shape nothing;
        nothing.rows = 0;
        nothing.cols = 0;
        nothing.formatRows = 0;
        nothing.formatCols = 0;
        writeBook(blank, nothing);
        const Outcome needless = runWorker(QStringLiteral("WPS"), m_folders.out, {one, blank}, {true, true, true, true});
        QVERIFY(needless.logs.contains(QStringLiteral("【Sheet1】无需处理\n")));
        // A workbook with nothing to delete and one of a blank sheet alone are both passed, named with their
        // reasons; nothing was done, and the batch says so.
        QCOMPARE(needless.warnings, (QStringList{"【one.xlsx】选中的工作表都没有可处理的内容（【Sheet1】无需处理），跳过该文件",
                                                 "跳过空白的工作表【Sheet1】\n",
                                                 "【blank.xlsx】选中的工作表都没有可处理的内容（空白的工作表【Sheet1】），跳过该文件"}));
        QCOMPARE(needless.deleted, QStringList());
        QCOMPARE(needless.finished, QStringList());
        QCOMPARE(needless.errors, QStringList{"没有处理任何文件\n未处理的文件2个：\n"
                                              "one.xlsx：选中的工作表都没有可处理的内容（【Sheet1】无需处理）\n"
                                              "blank.xlsx：选中的工作表都没有可处理的内容（空白的工作表【Sheet1】）"});
        QCOMPARE(QDir(m_folders.out).entryList(QDir::Files), QStringList());
    }

    // A cancel during the middle pass of the second of three files ends that sheet, saves and closes the
    // workbook, then removes the copies; no finish.
    void cancelInTheMiddlePass()
    {
        Shape shape;
        shape.emptyRows = {10};
        QStringList books;
        for (const char *name : {"a.xlsx", "b.xlsx", "c.xlsx"}) {
            books.append(input(QString::fromLatin1(name)));
            writeBook(books.last(), shape);
        }
        const Outcome outcome = runWorker(QStringLiteral("Excel"), m_folders.out, books, {true, true, true, false},
                                          QStringLiteral("检测并删除中间空行"), 2);
        QCOMPARE(outcome.finished, QStringList());
        const int second = outcome.logs.lastIndexOf(QStringLiteral("检测并删除中间空行"));
        QVERIFY2(outcome.logs.mid(second + 1, 2) == (QStringList{"完成：【Sheet1】\n", "关闭：b.xlsx\n"}),
                 qPrintable(outcome.logs.join(QLatin1Char('|'))));
        QVERIFY(!outcome.logs.contains(QStringLiteral("打开：c.xlsx")));
        QCOMPARE(QDir(m_folders.out).entryList(QDir::Files), QStringList());
    }

    // The page: call mode fixed, no help button; the dialog's first choices, a run with others, and those offered
    // again with the sheet choice back on all sheets.
    void pageAndDialog()
    {
        WorkerCom::defaultOffice = QStringLiteral("WPS");
        std::unique_ptr<QWidget> made(createToolPage(toolRecord(35)));
        auto *page = qobject_cast<RemoveEmpty *>(made.get());
        QVERIFY(page);
        QCOMPARE(page->windowTitle(), QStringLiteral("批量删除空行"));
        QCOMPARE(page->comboBoxMode->currentText(), QStringLiteral("调用模式"));
        QVERIFY(!page->comboBoxMode->isEnabled());
        QVERIFY(page->pushButtonAbout->isHidden());
        QCOMPARE(page->suffixList, (QStringList{"xlsx", "xls", "xlsm"}));

        const QString book = input(QStringLiteral("a.xlsx"));
        Shape shape;
        shape.emptyRows = {10};
        writeBook(book, shape);
        PageTest::drop(page, {book});
        Prompt::Script script;
        const auto boxes = [](QWidget *modal) {
            QString state;
            for (const char *name : {"checkBoxBottomRow", "checkBoxRightCol", "checkBoxMiddleRow", "checkBoxMiddleCol"})
                state += modal->findChild<QCheckBox *>(QLatin1String(name))->isChecked() ? '1' : '0';
            return state;
        };
        const auto sheetChoice = [](QWidget *modal) {
            for (QRadioButton *button : modal->findChild<SheetFilterWidget *>()->findChildren<QRadioButton *>()) {
                if (button->isChecked())
                    return button->text();
            }
            return QString();
        };
        QString title, first, firstSheets;
        onNextModal([&](QWidget *modal) {
            title = modal->windowTitle();
            first = boxes(modal);
            firstSheets = sheetChoice(modal);
            modal->findChild<QCheckBox *>(QStringLiteral("checkBoxRightCol"))->setChecked(false);
            modal->findChild<QCheckBox *>(QStringLiteral("checkBoxMiddleRow"))->setChecked(true);
            script.answerPath(m_folders.out);
            modal->findChild<QPushButton *>(QStringLiteral("pushButtonAccept"))->click();
        });
        page->pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 60000);
        QCOMPARE(title, QStringLiteral("选项设置"));
        QCOMPARE(first, QStringLiteral("1100"));
        QCOMPARE(firstSheets, QStringLiteral("所有工作表"));
        QCOMPARE(PageTest::promptTexts(script).last(), QStringLiteral("提示|任务完成，导出位置：") + m_folders.out);
        QCOMPARE(readBook(m_folders.out + "/a.xlsx"), QStringLiteral("rows=79 cols=6 blankA= F90=None"));

        QString again, againSheets;
        onNextModal([&](QWidget *modal) {
            again = boxes(modal);
            againSheets = sheetChoice(modal);
            modal->close();
        });
        page->pushButtonExport->click();
        QCOMPARE(again, QStringLiteral("1010"));
        QCOMPARE(againSheets, QStringLiteral("所有工作表"));
    }
};

QTEST_MAIN(TestRemoveEmpty)
#include "tst_removeempty.moc"
