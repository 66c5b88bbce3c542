// The in-place per-sheet tools on a report as users keep them (a logo beside the table, notes inside and outside
// it, a chart reading another sheet, a chart sheet, hidden, very hidden and protected sheets), in each mode: what
// the tool does not touch stays as it was: pictures, notes, charts and the cells they read (following a renamed
// sheet), sheet states and protection, as describe_objects.py reads them.
#include "tests/tools/sheets/SheetFixtures.h"
#include "tools/cells/InsertCell.h"
#include "tools/cells/RemoveCell.h"
#include "tools/cells/RemoveEmpty.h"
#include "tools/cells/ShowCell.h"
#include "tools/cells/WorkerReplace.h"
#include "tools/files/WorkerPassword.h"
#include "tools/format/WorkerDiffColorCom.h"
#include "tools/format/WorkerDiffColorXlsx.h"
#include "tools/sheets/RemoveSheet.h"
#include "tools/sheets/RenameSheet.h"
#include "tools/sheets/ShowSheet.h"
#include "tools/stats/WorkerAppendSumCom.h"
#include "tools/stats/WorkerAppendSumXlsx.h"

#include <xls.h>
#include <xlsxcellreference.h>

#include <QAxObject>

#include <functional>
#include <memory>

using namespace SheetFixtures;

namespace {

struct Outcome
{
    QStringList errors;
    QStringList warnings;
};

QStringList textsOf(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &signal : spy)
        texts << signal.value(0).toString();
    return texts;
}

// One task of `Task` in the test's thread, `office` the suite of call mode (empty: normal mode).
template <typename Task>
Outcome runTask(const QString &office, const std::function<void(Task &)> &call)
{
    WorkerCom::defaultOffice = office;
    Task worker;
    QSignalSpy errors(&worker, &Worker::workerOnError);
    QSignalSpy warnings(&worker, &Worker::workerWarning);
    call(worker);
    WorkerCom::defaultOffice.clear();
    return {textsOf(errors), textsOf(warnings)};
}

SheetFilterInfo sheetNamed(const QString &name)
{
    SheetFilterInfo filter;
    filter.type = SheetFilterType::SheetName;
    filter.nameLogic = 1;
    filter.keyword = name;
    return filter;
}

RowTeamRange rows(const QString &action, int first, int last)
{
    RowTeamRange range;
    range.action = action;
    range.unit = QStringLiteral("行");
    range.posType = 1;
    range.positions = {RowTeam(first, last)};
    return range;
}

// Per sheet, in tab order: its name, state, pictures, the cells holding notes (or -), the references its charts
// read (or -; their "$" marks left out: a reference moved may be written absolute where it was relative) and its
// protection's password hash (or -). An xlsx as describe_objects.py reads it; an xls as the reader does, its
// charts left out.
QStringList objectsOf(const QString &path)
{
    if (path.endsWith(QLatin1String(".xls"))) {
        const std::unique_ptr<Xls::Workbook> book = Xls::Workbook::open(QFile::encodeName(path).toStdString());
        if (!book)
            return {QStringLiteral("<unreadable>")};
        QStringList lines;
        for (int k = 0; k < book->sheetCount(); ++k) {
            const std::unique_ptr<Xls::Worksheet> sheet = book->worksheet(k);
            if (!sheet || sheet->parse() != Xls::ParseResult::Ok)
                return {QStringLiteral("<unreadable sheet>")};
            const Xls::SheetObjects objects = sheet->objects();
            QStringList notes;
            for (const Xls::Note &note : objects.notes)
                notes << Xlsx::CellReference(note.row + 1, note.column + 1).toString();
            notes.sort();
            const Xls::SheetVisibility visibility = book->sheets()[size_t(k)].visibility;
            lines << QStringLiteral("%1 %2 %3 %4 - %5")
                         .arg(QString::fromStdString(book->sheetName(k)),
                              visibility == Xls::SheetVisibility::Hidden       ? QStringLiteral("hidden")
                                  : visibility == Xls::SheetVisibility::VeryHidden ? QStringLiteral("veryHidden")
                                                                                   : QStringLiteral("visible"))
                         .arg(objects.pictures.size())
                         .arg(notes.isEmpty() ? QStringLiteral("-") : notes.join(QLatin1Char(',')),
                              sheet->protection().sheet
                                  ? QString::number(sheet->protection().passwordHash, 16).toUpper()
                                  : QStringLiteral("-"));
        }
        return lines;
    }
    const TestSupport::ProcessResult read = TestSupport::runDataScript(QStringLiteral("xlsx/describe_objects.py"), {path});
    if (!read.ok())
        return {read.errors};
    QStringList lines = read.output.trimmed().split(QLatin1Char('\n'));
    // Quotes around a sheet name are optional where it needs none.
    lines.replaceInStrings(QStringLiteral("$"), QString());
    lines.replaceInStrings(QStringLiteral("'"), QString());
    return lines;
}

} // namespace

class TestSheetToolObjects : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_report; // the report, written once
    QString m_xlsReport;
    QStringList m_before, m_xlsBefore;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_report = m_dir.filePath(QStringLiteral("made/report.xlsx"));
        QVERIFY(QDir().mkpath(QFileInfo(m_report).path()));
        QVERIFY(writeReport(m_report));
        m_before = objectsOf(m_report);
        QCOMPARE(m_before.size(), 7); // 数据, 图, 图表, 藏, 密, 保护, 明细
        // The same report as the suite saves it as xls (its charts left out: the xls writer names them).
        m_xlsReport = m_dir.filePath(QStringLiteral("made/report.xls"));
        {
            WorkerCom worker;
            WorkerCom::defaultOffice = QStringLiteral("Excel");
            QVERIFY(worker.startExcel());
            QAxObject *book = worker.workBooks->querySubObject("Open(Variant)", m_report);
            QVERIFY(book);
            book->dynamicCall("SaveAs(const QString &, const QVariant &)", m_xlsReport, 56);
            book->dynamicCall("Close(Variant)", 0);
            WorkerCom::defaultOffice.clear();
        }
        m_xlsBefore = objectsOf(m_xlsReport);
        QCOMPARE(m_xlsBefore, (QStringList{"数据 visible 1 B2,E9 - -", "图 visible 0 - - -", "藏 hidden 0 - - -",
                                           "密 veryHidden 0 - - -", "保护 visible 0 - - CC1A", "明细 visible 0 - - -"}));
    }

    void keepsWhatItDoesNotTouch_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("office"); // empty: normal mode
        QTest::addColumn<QString>("format");
        for (const char *tool : {"批量修改表名", "批量删除工作表", "批量取消隐藏", "批量插入行列", "批量删除行列",
                                 "批量显示行列", "删除空白行列", "批量替换内容", "批量添加合计", "批量设置密码",
                                 "隔行背景色"})
            for (const char *format : {"xlsx", "xls"})
                for (const char *office : {"", "Excel", "WPS"})
                    // Normal mode colours xlsx workbooks only; the xls 明细 has no far cell to remove (an xls
                    // ends at IV65536).
                    if ((qstrcmp(tool, "隔行背景色") || qstrcmp(format, "xls") || *office)
                        && (qstrcmp(tool, "删除空白行列") || qstrcmp(format, "xls")))
                        QTest::addRow("%s %s %s", tool, format, *office ? office : "normal") << tool << office << format;
    }

    void keepsWhatItDoesNotTouch()
    {
        QFETCH(QString, tool);
        QFETCH(QString, office);
        QFETCH(QString, format);
        const QString folder = m_dir.filePath(QStringLiteral("out-%1-%2-%3").arg(tool, format, office));
        QVERIFY(QDir().mkpath(folder));
        const bool xls = format == QLatin1String("xls");
        const QString input = folder + QStringLiteral("/in/report.") + format;
        QVERIFY(QDir().mkpath(QFileInfo(input).path()));
        QVERIFY(QFile::copy(xls ? m_xlsReport : m_report, input));
        const bool normal = office.isEmpty();
        // Call mode, and the tools working through the suite in either mode, write an xls as xls.
        const bool suite = !normal || tool == QStringLiteral("批量插入行列") || tool == QStringLiteral("批量删除行列")
            || tool == QStringLiteral("删除空白行列");
        QString target = folder + QStringLiteral("/report.") + (suite ? format : QStringLiteral("xlsx"));
        const QStringList in{input}, out{target};
        const SheetFilterInfo data = sheetNamed(QStringLiteral("数据"));
        QStringList expected = xls ? m_xlsBefore : m_before;
        Outcome outcome;
        if (tool == QStringLiteral("批量修改表名")) {
            // Every chart reading the renamed sheet reads it under its new name.
            RenameSheetInfo info;
            info.renameType = 2;
            info.sheetFilter = data;
            info.newName = QStringLiteral("资料");
            const auto call = [&](auto &worker) { worker.slotToRenameSheet(in, out, folder, false, info); };
            outcome = normal ? runTask<WorkerRenameSheetXlsx>(office, call) : runTask<WorkerRenameSheetCom>(office, call);
            expected.replaceInStrings(QStringLiteral("数据"), QStringLiteral("资料"));
        } else if (tool == QStringLiteral("批量删除工作表")) {
            const SheetFilterInfo filter = sheetNamed(QStringLiteral("明细"));
            const auto call = [&](auto &worker) { worker.slotToRemoveSheet(in, out, folder, false, filter); };
            outcome = normal ? runTask<WorkerRemoveSheetXlsx>(office, call) : runTask<WorkerRemoveSheetCom>(office, call);
            expected.removeLast();
        } else if (tool == QStringLiteral("批量取消隐藏")) {
            const SheetFilterInfo filter = sheetNamed(QStringLiteral("藏"));
            const auto call = [&](auto &worker) { worker.slotToShowSheet(in, out, folder, false, filter); };
            outcome = normal ? runTask<WorkerShowSheetXlsx>(office, call) : runTask<WorkerShowSheetCom>(office, call);
            expected.replaceInStrings(QStringLiteral("藏 hidden"), QStringLiteral("藏 visible"));
        } else if (tool == QStringLiteral("批量插入行列")) {
            // Two rows above the table: its notes and every chart reading it, on any sheet, move down with it.
            outcome = runTask<WorkerInsertCell>(office, [&](WorkerInsertCell &worker) {
                worker.slotToInsertCell(in, out, folder, false, data, 1, 1, 2, QString(), false);
            });
            expected.replaceInStrings(QStringLiteral("B2,E9"), QStringLiteral("B4,E11"));
            expected.replaceInStrings(QStringLiteral("!B2:B6"), QStringLiteral("!B4:B8"));
            expected.replaceInStrings(QStringLiteral("!A2:A6"), QStringLiteral("!A4:A8"));
            expected.replaceInStrings(QStringLiteral("!B1"), QStringLiteral("!B3"));
        } else if (tool == QStringLiteral("批量删除行列")) {
            // A row of the table: the note beside it moves up, every chart reading the table reads one row less.
            outcome = runTask<WorkerRemoveCell>(office, [&](WorkerRemoveCell &worker) {
                worker.slotToRemoveCell(in, out, folder, false, data, rows(QStringLiteral("删除"), 4, 4));
            });
            expected.replaceInStrings(QStringLiteral("B2,E9"), QStringLiteral("B2,E8"));
            expected.replaceInStrings(QStringLiteral("!B2:B6"), QStringLiteral("!B2:B5"));
            expected.replaceInStrings(QStringLiteral("!A2:A6"), QStringLiteral("!A2:A5"));
        } else if (tool == QStringLiteral("批量显示行列")) {
            const RowTeamRange shown = rows(QStringLiteral("取消隐藏"), 1, 6);
            const auto call = [&](auto &worker) { worker.slotToShowCell(in, out, folder, false, data, shown); };
            outcome = normal ? runTask<WorkerShowCellXlsx>(office, call) : runTask<WorkerShowCellCom>(office, call);
        } else if (tool == QStringLiteral("删除空白行列")) {
            // 明细 ends in a formatted empty cell far off its data.
            outcome = runTask<WorkerRemoveEmptyCom>(office, [&](WorkerRemoveEmptyCom &worker) {
                worker.slotToRemoveEmpty(in, out, folder, false, sheetNamed(QStringLiteral("明细")),
                                         RemoveEmptyInfo{true, true, true, true});
            });
        } else if (tool == QStringLiteral("批量替换内容")) {
            // Every sheet: the chart sheet has no cells to replace.
            const QList<Xlsx::CellRange> ranges{Xlsx::CellRange(1, 1, 20, 8)};
            const QList<QVariantList> pairs{{QStringLiteral("甲"), QStringLiteral("甲甲")}};
            const auto call = [&](auto &worker) {
                worker.slotToReplaceCell(in, out, folder, false, SheetFilterInfo(), ranges, pairs, false);
            };
            outcome = normal ? runTask<WorkerReplaceXlsx>(office, call) : runTask<WorkerReplaceCom>(office, call);
        } else if (tool == QStringLiteral("批量添加合计")) {
            AppendSumInfo info;
            info.firstRow = 2;
            StatInfo sum;
            sum.col = 2;
            sum.type = StatType::Sum;
            info.columnStats = {sum};
            const auto call = [&](auto &worker) { worker.slotToAppendSum(in, out, folder, false, data, info); };
            outcome = normal ? runTask<WorkerAppendSumXlsx>(office, call) : runTask<WorkerAppendSumCom>(office, call);
        } else if (tool == QStringLiteral("隔行背景色")) {
            // In place, on 数据 below its head row.
            target = input;
            const TableStyle style = TableStyle::presets().value(0);
            const auto call = [&](auto &worker) { worker.slotToDiffColor(input, 0, 1, false, {}, style); };
            outcome = normal ? runTask<WorkerDiffColorXlsx>(office, call) : runTask<WorkerDiffColorCom>(office, call);
        } else {
            // In place, with a password to modify.
            target = input;
            PasswordInfo info;
            info.modifyNew = QStringLiteral("Ab3#x");
            outcome = runTask<WorkerPassword>(office, [&](WorkerPassword &worker) { worker.slotToPassword(in, info); });
        }
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(outcome.warnings, QStringList());
        QVERIFY2(QFileInfo::exists(target), qPrintable(outcome.warnings.join('\n')));
        if (target.endsWith(QLatin1String(".xlsx")))
            TABULON_VERIFY_LINT(target);
        QCOMPARE(objectsOf(target), expected);
    }
};

QTEST_MAIN(TestSheetToolObjects)
#include "tst_sheettoolobjects.moc"
