// The cell and format tools on a 2,000-row table sheet that also carries one formatted empty cell far from its
// data (XFD1048576, XFD1 or A1048576): in normal mode and in call mode (inserting lines, clearing formulas and
// merges in call mode only) each gives the result it gives on the same sheet without that cell, and the far cell
// keeps its fill and border where it was. The process runs with its address space capped, so a walk of the
// formatted rectangle fails the test instead of taking the machine.
#include "tools/cells/HideCell.h"
#include "tools/cells/InsertCell.h"
#include "tools/cells/RemoveEmpty.h"
#include "tools/cells/WorkerReplace.h"
#include "tools/cells/WorkerTransTableCom.h"
#include "tools/cells/WorkerTransTableXlsx.h"
#include "tools/format/FontColorInfo.h"
#include "tools/format/FormulaClear.h"
#include "tools/format/SpanCancel.h"
#include "tools/format/TableStyle.h"
#include "tools/format/WorkerDiffColorCom.h"
#include "tools/format/WorkerDiffColorXlsx.h"
#include "tools/format/WorkerFontColor.h"

#include "tests/support/farcellbook.h"
#include "tests/tools/sheets/SheetFixtures.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

const QStringList FarCells{QStringLiteral("XFD1048576"), QStringLiteral("XFD1"), QStringLiteral("A1048576")};

struct Outcome
{
    QStringList errors, warnings, finished, logs;
    QString output; // the workbook the tool wrote
};

template <typename Task>
Outcome collect(Task &worker, const std::function<void(Task &)> &call)
{
    QSignalSpy errors(&worker, &Worker::workerOnError);
    QSignalSpy warnings(&worker, &Worker::workerWarning);
    QSignalSpy finished(&worker, &Worker::workerFinished);
    QSignalSpy logs(&worker, &Worker::workerShowLog);
    call(worker);
    return {SheetFixtures::textsOf(errors), SheetFixtures::textsOf(warnings), SheetFixtures::textsOf(finished),
            SheetFixtures::textsOf(logs), QString()};
}

// Runs `tool` in `mode` ("normal" or a suite) over the workbook `input`, its output in `folder`.
Outcome runTool(const QString &tool, const QString &mode, const QString &input, const QString &folder)
{
    const bool callMode = mode != QLatin1String("normal");
    WorkerCom::defaultOffice = callMode ? mode : QString();
    const QString target = SheetFixtures::exportPathFor(folder, input, callMode);
    const QStringList inputs{input};
    const QStringList targets{target};
    Outcome outcome;
    if (tool == QLatin1String("fonts")) {
        FontColorInfo info;
        info.ranges = {Xlsx::CellRange(1, 1, Xlsx::MaxRows, Xlsx::MaxColumns)};
        info.setFontColor = true;
        info.fontColor = QColor(Qt::red);
        info.setFontStyle = true;
        info.bold = true;
        const auto call = [&](auto &w) { w.slotToFontColor(inputs, targets, folder, false, info); };
        if (callMode) {
            WorkerFontColorCom worker;
            outcome = collect<WorkerFontColorCom>(worker, call);
        } else {
            WorkerFontColorXlsx worker;
            outcome = collect<WorkerFontColorXlsx>(worker, call);
        }
    } else if (tool == QLatin1String("row colours")) {
        // The tool colours its input in place: a copy of it is the output.
        QFile::remove(target);
        QFile::copy(input, target);
        const auto call = [&](auto &w) { w.slotToDiffColor(target, 0, 1, false, {}, TableStyle()); };
        if (callMode) {
            WorkerDiffColorCom worker;
            outcome = collect<WorkerDiffColorCom>(worker, call);
        } else {
            WorkerDiffColorXlsx worker;
            outcome = collect<WorkerDiffColorXlsx>(worker, call);
        }
    } else if (tool == QLatin1String("replace")) {
        const QList<QVariantList> pairs{{QStringLiteral("技术部"), QStringLiteral("研发部")}};
        const QList<Xlsx::CellRange> ranges{Xlsx::CellRange(1, 1, Xlsx::MaxRows, Xlsx::MaxColumns)};
        const auto call = [&](auto &w) {
            w.slotToReplaceCell(inputs, targets, folder, false, SheetFilterInfo(), ranges, pairs, false);
        };
        if (callMode) {
            WorkerReplaceCom worker;
            outcome = collect<WorkerReplaceCom>(worker, call);
        } else {
            WorkerReplaceXlsx worker;
            outcome = collect<WorkerReplaceXlsx>(worker, call);
        }
    } else if (tool == QLatin1String("hide")) {
        RowTeamRange set;
        set.action = QStringLiteral("隐藏");
        set.unit = QStringLiteral("行");
        set.posType = 1;
        set.positions = {RowTeam(3, 4), RowTeam(10, 10)};
        const auto call = [&](auto &w) { w.slotToHideCell(inputs, targets, folder, false, SheetFilterInfo(), set); };
        if (callMode) {
            WorkerHideCellCom worker;
            outcome = collect<WorkerHideCellCom>(worker, call);
        } else {
            WorkerHideCellXlsx worker;
            outcome = collect<WorkerHideCellXlsx>(worker, call);
        }
    } else if (tool == QLatin1String("transpose")) {
        const auto call = [&](auto &w) { w.slotToTransTable(inputs, folder, SheetFilterInfo()); };
        if (callMode) {
            WorkerTransTableCom worker;
            outcome = collect<WorkerTransTableCom>(worker, call);
        } else {
            WorkerTransTableXlsx worker;
            outcome = collect<WorkerTransTableXlsx>(worker, call);
        }
    } else if (tool.startsWith(QLatin1String("insert "))) {
        // Two lines inside the data, filled with a text: the far cell lies outside the lines that move.
        const int type = tool.endsWith(QLatin1String("rows")) ? 1 : 2;
        WorkerInsertCell worker;
        outcome = collect<WorkerInsertCell>(worker, [&](WorkerInsertCell &w) {
            w.slotToInsertCell(inputs, targets, folder, false, SheetFilterInfo(), type, 3, 2, QStringLiteral("新增"),
                               false);
        });
    } else if (tool == QLatin1String("clear formulas")) {
        const QList<Xlsx::CellRange> ranges{Xlsx::CellRange(1, 1, Xlsx::MaxRows, Xlsx::MaxColumns)};
        WorkerFormulaClearCom worker;
        outcome = collect<WorkerFormulaClearCom>(worker, [&](WorkerFormulaClearCom &w) {
            w.slotToFormulaClear(inputs, targets, folder, false, SheetFilterInfo(), ranges);
        });
    } else if (tool == QLatin1String("cancel merges")) {
        WorkerSpanCancelCom worker;
        outcome = collect<WorkerSpanCancelCom>(worker, [&](WorkerSpanCancelCom &w) {
            w.slotToSpanCancel(inputs, targets, folder, false, true);
        });
    } else if (tool == QLatin1String("remove empty")) {
        const RemoveEmptyInfo info{false, false, true, true};
        WorkerRemoveEmptyCom worker;
        outcome = collect<WorkerRemoveEmptyCom>(worker, [&](WorkerRemoveEmptyCom &w) {
            w.slotToRemoveEmpty(inputs, targets, folder, false, SheetFilterInfo(), info);
        });
    }
    outcome.output = target;
    return outcome;
}

// Compares the sheet "数据" of two outputs: every cell of `clean` is in `far` with the same value, font, fill,
// border and number format, the hidden rows and columns are the same, and `far` holds one more cell, at `address`,
// with its yellow fill and thin border.
const char *compareScript = R"(
import sys, openpyxl
clean_path, far_path, address = sys.argv[1:4]
def sheet(path):
    return openpyxl.load_workbook(path)["数据"]
def look(cell):
    fill = cell.fill.fgColor.rgb if cell.fill.fill_type == "solid" else None
    return (cell.value, cell.data_type, cell.number_format, cell.font.b, str(cell.font.color.rgb) if cell.font.color else None,
            str(fill), cell.border.left.style, cell.hyperlink.target if cell.hyperlink else None)
def hidden(ws):
    return (sorted(r for r, d in ws.row_dimensions.items() if d.hidden),
            sorted(c for c, d in ws.column_dimensions.items() if d.hidden))
clean, far = sheet(clean_path), sheet(far_path)
problems = []
clean_cells = {c.coordinate: c for c in clean._cells.values()}
far_cells = {c.coordinate: c for c in far._cells.values()}
for ref, cell in clean_cells.items():
    if ref not in far_cells:
        problems.append("missing " + ref)
    elif look(cell) != look(far_cells[ref]):
        problems.append("%s: %r != %r" % (ref, look(cell), look(far_cells[ref])))
extra = sorted(set(far_cells) - set(clean_cells))
if extra != [address]:
    problems.append("extra cells %r" % extra[:10])
if address in far_cells:
    cell = far_cells[address]
    if cell.value is not None or cell.fill.fill_type != "solid" or cell.fill.fgColor.rgb[-6:] != "FFFF00" \
            or cell.border.left.style != "thin":
        problems.append("far cell %r" % (look(cell),))
if hidden(clean) != hidden(far):
    problems.append("hidden %r != %r" % (hidden(clean), hidden(far)))
if problems:
    print("\n".join(problems[:20]), file=sys.stderr)
    sys.exit(1)
)";

} // namespace

class TestFarCellTools : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    int m_count = 0;

    QString fixture(const QString &far) const { return m_root.filePath(QStringLiteral("fixtures/%1/表.xlsx").arg(far)); }
    // A fresh folder holding a copy of the fixture, and a fresh export folder.
    QString copyOf(const QString &far, QString &outFolder)
    {
        ++m_count;
        const QString in = m_root.filePath(QStringLiteral("in%1").arg(m_count));
        outFolder = m_root.filePath(QStringLiteral("out%1").arg(m_count));
        QDir().mkpath(in);
        QDir().mkpath(outFolder);
        const QString path = in + QStringLiteral("/表.xlsx");
        QFile::copy(fixture(far), path);
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        for (const QString &far : FarCells + QStringList{QStringLiteral("none")}) {
            QDir().mkpath(QFileInfo(fixture(far)).path());
            QVERIFY(FarCellBook::write(fixture(far), far));
        }
        FarCellBook::limitMemory();
    }

    void cleanup() { WorkerCom::defaultOffice.clear(); }

    void sameAsWithoutTheFarCell_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("far");
        const QStringList tools{QStringLiteral("fonts"), QStringLiteral("row colours"), QStringLiteral("replace"),
                                QStringLiteral("hide"), QStringLiteral("transpose"), QStringLiteral("remove empty")};
        for (const QString &tool : tools) {
            for (const QString &mode : {QStringLiteral("normal"), QStringLiteral("Excel")}) {
                if (tool == QLatin1String("remove empty") && mode == QLatin1String("normal"))
                    continue; // the tool has only call mode
                for (const QString &far : FarCells)
                    QTest::addRow("%s %s %s", qPrintable(tool), qPrintable(mode), qPrintable(far)) << tool << mode << far;
            }
        }
        // Call-mode tools only; the inserted lines move the far cells beyond them, so each takes the far cells the
        // lines leave where they are.
        const QList<QPair<QString, QStringList>> callOnly{
            {QStringLiteral("insert rows"), {QStringLiteral("XFD1")}},
            {QStringLiteral("insert columns"), {QStringLiteral("A1048576")}},
            {QStringLiteral("clear formulas"), FarCells},
            {QStringLiteral("cancel merges"), FarCells}};
        for (const auto &[tool, fars] : callOnly) {
            for (const QString &far : fars)
                QTest::addRow("%s Excel %s", qPrintable(tool), qPrintable(far)) << tool << QStringLiteral("Excel") << far;
        }
    }

    void sameAsWithoutTheFarCell()
    {
        QFETCH(QString, tool);
        QFETCH(QString, mode);
        QFETCH(QString, far);
        QString cleanOut, farOut;
        const QString cleanIn = copyOf(QStringLiteral("none"), cleanOut);
        const QString farIn = copyOf(far, farOut);
        const Outcome clean = runTool(tool, mode, cleanIn, cleanOut);
        const Outcome stray = runTool(tool, mode, farIn, farOut);
        if (tool == QLatin1String("remove empty")) {
            // The table has no empty line: the far cell must not make the tool find any, or walk to it.
            QVERIFY2(clean.errors.join('\n').contains(QStringLiteral("无需处理")), qPrintable(clean.errors.join('\n')));
            QCOMPARE(stray.errors, clean.errors);
            QVERIFY(!QFile::exists(stray.output));
            return;
        }
        QVERIFY2(clean.errors.isEmpty(), qPrintable(clean.errors.join('\n')));
        QVERIFY2(stray.errors.isEmpty(), qPrintable(stray.errors.join('\n')));
        QCOMPARE(stray.warnings, clean.warnings);
        QCOMPARE(stray.finished.size(), 1);
        QVERIFY(QFile::exists(stray.output));
        TABULON_VERIFY_LINT(stray.output);
        const QString farOutput = stray.output;
        TABULON_PYTHON(compared, QString::fromUtf8(compareScript), {clean.output, farOutput, far});
    }
};

QTEST_MAIN(TestFarCellTools) // the office engine measures texts to fit columns: it needs the fonts of a GUI application
#include "tst_farcelltools.moc"
