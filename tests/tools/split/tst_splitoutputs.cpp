// Every split worker of both modes (the workbook split aside) run on reports as users keep them: a merged title
// over the head row, ids stored as text, a hidden row, formulas with the results a suite stored, a logo, a note and
// a chart; an xls report with charts; an xls report with a picture and notes. Each part of every workbook written
// is digested (its timestamps blanked) and compared with the digests committed in tests/data/split: the outputs stay
// byte for byte what they were. TABULON_SPLIT_DIGESTS=write records the digests of the current workers instead.
// Every split worker also runs over old files of its outputs' names: they stay byte for byte until each output is
// written whole, and for good when the save is refused or the task is cancelled.
#include "tests/support/stagedreplace.h"
#include "tests/support/testsupport.h"
#include "tests/tools/split/SplitFixtures.h"
#include "tools/split/SplitSheetCol.h"
#include "tools/split/SplitSheetField.h"
#include "tools/split/SplitSheetFile.h"
#include "tools/split/SplitSheetMult.h"
#include "tools/split/SplitSheetRow.h"
#include "tools/split/SplitSheetTotal.h"
#include "tools/split/WorkerSplitBookCom.h"
#include "tools/split/WorkerSplitBookXlsx.h"
#include "tools/split/WorkerSplitSheetAreaCom.h"
#include "tools/split/WorkerSplitSheetAreaXlsx.h"

#include <sheetdoc_replace.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// In `dir`, report.xlsx: sheet "表" with "月报" merged over A1:E1, the head row 编号 名称 部门 金额 双倍 (bold), 8
// records (ids "00101".., 部门 甲 甲 乙 乙 甲 甲 乙 乙, 金额 in "0.00", 双倍 "=D<r>*2" with its stored result), row 5
// hidden, column A 14 wide, a logo on G1, a note on B6 and a column chart on G6 over D3:D10; a sheet "Other" of three
// numbers.
const char *ReportScript = R"PY(
import os, re, sys, zipfile, openpyxl
from openpyxl.chart import BarChart, Reference
from openpyxl.comments import Comment
from openpyxl.drawing.image import Image
from openpyxl.styles import Font
from PIL import Image as Picture
d = sys.argv[1]
logo = os.path.join(d, "logo.png")
Picture.new("RGB", (40, 16), (30, 90, 200)).save(logo)
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "表"
ws["A1"] = "月报"
ws.merge_cells("A1:E1")
ws.append(["编号", "名称", "部门", "金额", "双倍"])
for c in range(1, 6):
    ws.cell(2, c).font = Font(bold=True)
for k in range(1, 9):
    r = k + 2
    ws.append(["%05d" % (100 + k), "item%d" % k, "甲" if k in (1, 2, 5, 6) else "乙", k * 12.5, "=D%d*2" % r])
    ws.cell(r, 4).number_format = "0.00"
ws.row_dimensions[5].hidden = True
ws.column_dimensions["A"].width = 14
ws.add_image(Image(logo), "G1")
ws["B6"].comment = Comment("请复核", "审核")
chart = BarChart()
chart.add_data(Reference(ws, min_col=4, min_row=3, max_row=10))
chart.set_categories(Reference(ws, min_col=2, min_row=3, max_row=10))
ws.add_chart(chart, "G6")
other = wb.create_sheet("Other")
for v in (1, 2, 3):
    other.append([v])
plain = os.path.join(d, "plain.xlsx")
wb.save(plain)
# The stored results a suite writes beside each formula.
with zipfile.ZipFile(plain) as zin, zipfile.ZipFile(os.path.join(d, "report.xlsx"), "w", zipfile.ZIP_DEFLATED) as zout:
    for item in zin.infolist():
        data = zin.read(item.filename)
        if item.filename == "xl/worksheets/sheet1.xml":
            text = data.decode("utf-8")
            text = re.sub(r'<c r="E(\d+)"([^>]*)><f>([^<]*)</f><v\s*/>',
                          lambda m: '<c r="E%s"%s><f>%s</f><v>%g</v>' % (m.group(1), m.group(2), m.group(3),
                                                                       (int(m.group(1)) - 2) * 25.0), text)
            text = re.sub(r'<c r="E(\d+)"([^>]*)><f>([^<]*)</f></c>',
                          lambda m: '<c r="E%s"%s><f>%s</f><v>%g</v></c>' % (m.group(1), m.group(2), m.group(3),
                                                                           (int(m.group(1)) - 2) * 25.0), text)
            data = text.encode("utf-8")
        zout.writestr(item, data)
os.remove(plain)
)PY";

// Every file under argv[1]: one line per part of a package ("file|part|sha1"), else one for the file; the times a
// writer stamps into docProps/core.xml are blanked first.
const char *DigestScript = R"PY(
import hashlib, os, re, sys, zipfile
root = sys.argv[1]
lines = []
for base, dirs, files in os.walk(root):
    for f in files:
        path = os.path.join(base, f)
        rel = os.path.relpath(path, root)
        if zipfile.is_zipfile(path):
            with zipfile.ZipFile(path) as z:
                for name in z.namelist():
                    data = z.read(name)
                    if name == "docProps/core.xml":
                        data = re.sub(rb"(<dcterms:(created|modified)[^>]*>)[^<]*", rb"\1", data)
                    lines.append("%s|%s|%s" % (rel, name, hashlib.sha1(data).hexdigest()))
        else:
            lines.append("%s||%s" % (rel, hashlib.sha1(open(path, "rb").read()).hexdigest()))
print("\n".join(sorted(lines)))
)PY";

struct Books
{
    explicit Books(const QString &path) { books.append(new WorkBookInfo(path)); }
    ~Books() { qDeleteAll(books); }
    QList<WorkBookInfo *> books;
};

// One task: the worker of a tool and mode run in the test's thread on the listed books, into `folder` (a path in
// it for the tools that ask for a file), after `hook` saw the worker. The errors it reported.
using Hook = std::function<void(Worker &)>;
using Task = std::function<QStringList(const QList<WorkBookInfo *> *, const QString &folder, const Hook &hook)>;

template <typename W, typename... A, typename... B>
Task task(void (W::*slot)(const QList<WorkBookInfo *> *, QString, A...), B... args)
{
    return [=](const QList<WorkBookInfo *> *books, const QString &folder, const Hook &hook) {
        W worker;
        QSignalSpy errors(&worker, &Worker::workerOnError);
        if (hook)
            hook(worker);
        (worker.*slot)(books, folder, args...);
        QStringList texts;
        for (const QList<QVariant> &error : errors)
            texts << error.first().toString();
        return texts;
    };
}

// The total split, which asks for a file: 汇总.xlsx in the folder.
Task totalTask(const SplitInfo &info)
{
    const Task inFolder = task(&WorkerSplitSheetTotalXlsx::slotToSplitSheetTotal, info);
    return [=](const QList<WorkBookInfo *> *books, const QString &folder, const Hook &hook) {
        return inFolder(books, QDir(folder).filePath(QStringLiteral("汇总.xlsx")), hook);
    };
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

SplitInfo pieces(int mode, int head, int tail, int size, int exportMode, bool formula = false)
{
    SplitInfo info;
    info.mode = mode;
    info.headRows = head;
    info.tailRows = tail;
    info.partSize = size;
    info.partCount = size;
    info.exportMode = exportMode;
    info.copyFormula = formula;
    return info;
}

SplitInfo byColumn(int head, int column, int exportMode)
{
    SplitInfo info = pieces(0, head, 0, 1, exportMode);
    info.locateMode = 2;
    info.splitColumns = {column};
    return info;
}

BeginEndInfo areas(int column, const QString &begin, const QString &end, int exportMode)
{
    BeginEndInfo set;
    set.beginIndex = column;
    set.endIndex = column;
    set.beginKeyword = begin;
    set.endKeyword = end;
    set.exportMode = exportMode;
    return set;
}

QString digestFile()
{
    return QDir(TestSupport::testDataDir()).filePath(QStringLiteral("split/outputs.digest"));
}

// The committed digests, by case: "[case]" lines, each followed by its output lines.
QMap<QString, QStringList> readDigests()
{
    QMap<QString, QStringList> cases;
    QFile file(digestFile());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return cases;
    QString current;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            current = line.mid(1, line.size() - 2);
        else
            cases[current].append(line);
    }
    return cases;
}

} // namespace

Q_DECLARE_METATYPE(Task)

class TestSplitOutputs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void outputsUnchanged_data();
    void outputsUnchanged();
    void oldOutputsStayUntilWritten_data();
    void oldOutputsStayUntilWritten();
    void cleanupTestCase();

private:
    QTemporaryDir m_inputs;
    QMap<QString, QStringList> m_committed;
    QMap<QString, QStringList> m_written;
    bool m_record = false;
};

void TestSplitOutputs::initTestCase()
{
    QVERIFY(m_inputs.isValid());
    TABULON_PYTHON(made, QString::fromUtf8(ReportScript), {m_inputs.path()});
    QVERIFY(!SplitFixtures::splitChartsBook(m_inputs.path()).isEmpty());
    QVERIFY(!SplitFixtures::placeDataFile(m_inputs.path(), QStringLiteral("xls/lo-objects.xls")).isEmpty());
    m_record = qgetenv("TABULON_SPLIT_DIGESTS") == "write";
    m_committed = readDigests();
}

void TestSplitOutputs::outputsUnchanged_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<Task>("run");

    using FieldX = WorkerSplitSheetFieldXlsx;
    using FieldC = WorkerSplitSheetFieldCom;
    using MultX = WorkerSplitSheetMultXlsx;
    using MultC = WorkerSplitSheetMultCom;
    const NameType name = NameType::CellText;
    const QString report = QStringLiteral("report.xlsx");
    const QString charts = QStringLiteral("split-charts.xls");
    const QString objects = QStringLiteral("lo-objects.xls");

    QTest::newRow("field normal book per key") << report << task(&FieldX::slotToSplitSheetField, byColumn(2, 3, 1), name);
    QTest::newRow("field call book per key") << report << task(&FieldC::slotToSplitSheetField, byColumn(2, 3, 1), name);
    QTest::newRow("field normal sheet per key") << report << task(&FieldX::slotToSplitSheetField, byColumn(2, 3, 2), name);
    QTest::newRow("field call sheet per key") << report << task(&FieldC::slotToSplitSheetField, byColumn(2, 3, 2), name);
    QTest::newRow("field normal xls charts") << charts << task(&FieldX::slotToSplitSheetField, byColumn(1, 3, 1), name);
    QTest::newRow("field call xls charts") << charts << task(&FieldC::slotToSplitSheetField, byColumn(1, 3, 1), name);
    QTest::newRow("field normal xls notes") << objects << task(&FieldX::slotToSplitSheetField, byColumn(1, 3, 2), name);
    QTest::newRow("field call xls notes") << objects << task(&FieldC::slotToSplitSheetField, byColumn(1, 3, 2), name);

    QTest::newRow("mult normal") << report << task(&MultX::slotToSplitSheetMult, byColumn(2, 3, 1), name);
    QTest::newRow("mult call") << report << task(&MultC::slotToSplitSheetMult, byColumn(2, 3, 1), name);
    QTest::newRow("mult normal xls notes") << objects << task(&MultX::slotToSplitSheetMult, byColumn(1, 3, 1), name);
    QTest::newRow("mult call xls notes") << objects << task(&MultC::slotToSplitSheetMult, byColumn(1, 3, 1), name);

    using RowX = WorkerSplitSheetRowXlsx;
    using RowC = WorkerSplitSheetRowCom;
    using FileX = WorkerSplitSheetFileXlsx;
    using FileC = WorkerSplitSheetFileCom;
    using ColX = WorkerSplitSheetColXlsx;
    using ColC = WorkerSplitSheetColCom;
    QTest::newRow("rows normal book per piece") << report << task(&RowX::slotToSplitSheetRow, pieces(1, 2, 0, 3, 1));
    QTest::newRow("rows call book per piece") << report << task(&RowC::slotToSplitSheetRow, pieces(1, 2, 0, 3, 1));
    QTest::newRow("rows normal sheet per piece") << report << task(&RowX::slotToSplitSheetRow, pieces(1, 2, 1, 3, 2));
    QTest::newRow("rows call sheet per piece formulas") << report << task(&RowC::slotToSplitSheetRow, pieces(1, 2, 1, 3, 2, true));
    QTest::newRow("rows normal xls charts") << charts << task(&RowX::slotToSplitSheetRow, pieces(1, 1, 0, 4, 1));
    QTest::newRow("rows call xls notes") << objects << task(&RowC::slotToSplitSheetRow, pieces(1, 1, 0, 4, 2));
    QTest::newRow("parts normal") << report << task(&FileX::slotToSplitSheetFile, pieces(2, 2, 0, 3, 1));
    QTest::newRow("parts call") << report << task(&FileC::slotToSplitSheetFile, pieces(2, 2, 0, 3, 2));
    QTest::newRow("columns normal") << report << task(&ColX::slotToSplitSheetCol, pieces(3, 1, 0, 2, 2));
    QTest::newRow("columns call") << report << task(&ColC::slotToSplitSheetCol, pieces(3, 1, 0, 2, 1));

    using AreaX = WorkerSplitSheetAreaXlsx;
    using AreaC = WorkerSplitSheetAreaCom;
    const auto areaX = static_cast<void (AreaX::*)(const QList<WorkBookInfo *> *, QString, BeginEndInfo)>(
        &AreaX::slotToSplitSheetArea);
    QTest::newRow("areas normal book per area") << report << task(areaX, areas(3, QStringLiteral("甲"), QStringLiteral("乙"), 1));
    QTest::newRow("areas call book per area") << report << task(&AreaC::slotToSplitSheetArea, areas(3, QStringLiteral("甲"), QStringLiteral("乙"), 1), false);
    QTest::newRow("areas normal sheet per area") << report << task(areaX, areas(3, QStringLiteral("甲"), QStringLiteral("乙"), 2));
    QTest::newRow("areas call sheet per area formulas") << report << task(&AreaC::slotToSplitSheetArea, areas(3, QStringLiteral("甲"), QStringLiteral("乙"), 2), true);
    QTest::newRow("areas normal xls notes") << objects << task(areaX, areas(3, QStringLiteral("甲"), QStringLiteral("乙"), 1));
    QTest::newRow("areas call xls notes") << objects << task(&AreaC::slotToSplitSheetArea, areas(3, QStringLiteral("甲"), QStringLiteral("乙"), 1), false);
}

void TestSplitOutputs::outputsUnchanged()
{
    QFETCH(QString, input);
    QFETCH(Task, run);
    QTemporaryDir out;
    const Books books(QDir(m_inputs.path()).filePath(input));
    const QStringList errors = run(&books.books, out.path(), {});
    QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0)));
    TABULON_PYTHON(digest, QString::fromUtf8(DigestScript), {out.path()});
    const QStringList lines = digest.output.trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(!lines.isEmpty(), "the task wrote nothing");
    for (const QString &file : SplitFixtures::filesUnder(out.path())) {
        if (file.endsWith(QLatin1String(".xlsx")))
            TABULON_VERIFY_LINT(QDir(out.path()).filePath(file));
    }
    const QString name = QString::fromUtf8(QTest::currentDataTag());
    m_written[name] = lines;
    if (m_record)
        return;
    QVERIFY2(m_committed.contains(name), qPrintable(QStringLiteral("no committed digests for ") + name));
    QCOMPARE(lines, m_committed.value(name));
}

void TestSplitOutputs::oldOutputsStayUntilWritten_data()
{
    QTest::addColumn<Task>("run");
    QTest::addColumn<QString>("outcome"); // done, refused (every finished file refused its place), cancelled
    QTest::addColumn<QString>("cancelAt"); // the log line the task is cancelled at; empty: its first progress step

    const NameType name = NameType::CellText;
    struct Row
    {
        const char *tag;
        Task run;
        QString cancelAt;
    };
    const QList<Row> rows{
        {"field normal book per key", task(&WorkerSplitSheetFieldXlsx::slotToSplitSheetField, byColumn(2, 3, 1), name), "导出(第1组)"},
        {"field call book per key", task(&WorkerSplitSheetFieldCom::slotToSplitSheetField, byColumn(2, 3, 1), name), "导出(第2组)"},
        {"field normal sheet per key", task(&WorkerSplitSheetFieldXlsx::slotToSplitSheetField, byColumn(2, 3, 2), name), "导出(第1组)"},
        {"field call sheet per key", task(&WorkerSplitSheetFieldCom::slotToSplitSheetField, byColumn(2, 3, 2), name), "导出(第2组)"},
        {"mult normal", task(&WorkerSplitSheetMultXlsx::slotToSplitSheetMult, byColumn(2, 3, 1), name), ""},
        {"mult call", task(&WorkerSplitSheetMultCom::slotToSplitSheetMult, byColumn(2, 3, 1), name), "没有"},
        {"rows normal book per piece", task(&WorkerSplitSheetRowXlsx::slotToSplitSheetRow, pieces(1, 2, 0, 3, 1)), "(第1组)表头"},
        {"rows call book per piece", task(&WorkerSplitSheetRowCom::slotToSplitSheetRow, pieces(1, 2, 0, 3, 1)), "第1组表头"},
        {"rows normal sheet per piece", task(&WorkerSplitSheetRowXlsx::slotToSplitSheetRow, pieces(1, 2, 1, 3, 2)), "(第1组)表头"},
        {"rows call sheet per piece", task(&WorkerSplitSheetRowCom::slotToSplitSheetRow, pieces(1, 2, 1, 3, 2, true)), "第1组表头"},
        {"columns normal", task(&WorkerSplitSheetColXlsx::slotToSplitSheetCol, pieces(3, 1, 0, 2, 2)), "(第1组)表头"},
        {"columns call", task(&WorkerSplitSheetColCom::slotToSplitSheetCol, pieces(3, 1, 0, 2, 1)), "第1组表头"},
        {"areas normal book per area", task(static_cast<void (WorkerSplitSheetAreaXlsx::*)(const QList<WorkBookInfo *> *, QString, BeginEndInfo)>(&WorkerSplitSheetAreaXlsx::slotToSplitSheetArea), areas(3, QStringLiteral("甲"), QStringLiteral("乙"), 1)), "导出(第1组)"},
        {"areas call book per area", task(&WorkerSplitSheetAreaCom::slotToSplitSheetArea, areas(3, QStringLiteral("甲"), QStringLiteral("乙"), 1), false), "第1组数据"},
        {"areas normal sheet per area", task(static_cast<void (WorkerSplitSheetAreaXlsx::*)(const QList<WorkBookInfo *> *, QString, BeginEndInfo)>(&WorkerSplitSheetAreaXlsx::slotToSplitSheetArea), areas(3, QStringLiteral("甲"), QStringLiteral("乙"), 2)), "导出(第1组)"},
        {"areas call sheet per area", task(&WorkerSplitSheetAreaCom::slotToSplitSheetArea, areas(3, QStringLiteral("甲"), QStringLiteral("乙"), 2), true), "第1组数据"},
        {"book normal", task(&WorkerSplitBookXlsx::slotToSplitBook, NameType::FileSheetName), "提取"},
        {"book call", task(&WorkerSplitBookCom::slotToSplitBook, NameType::FileSheetName), "提取"},
        {"total normal", totalTask(pieces(1, 2, 0, 3, 1)), ""},
    };
    for (const Row &row : rows) {
        for (const QString outcome : {"done", "refused", "cancelled"})
            QTest::addRow("%s, %s", row.tag, qPrintable(outcome)) << row.run << outcome << row.cancelAt;
    }
}

// The task runs once into an empty folder; each file it wrote is then replaced by an old file of that name, and
// the task runs again. Done: each output took its old file's place only once written whole (the old file was still
// there when the output came to take its place) and the old file is in the trash. Refused or cancelled: every old
// file byte for byte. Never a file left under another name.
void TestSplitOutputs::oldOutputsStayUntilWritten()
{
    QFETCH(Task, run);
    QFETCH(QString, outcome);
    QFETCH(QString, cancelAt);
    QTemporaryDir out;
    const Books books(QDir(m_inputs.path()).filePath(QStringLiteral("report.xlsx")));
    QStringList errors = run(&books.books, out.path(), {});
    QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0)));
    const QStringList files = SplitFixtures::filesUnder(out.path());
    QVERIFY(!files.isEmpty());
    QMap<QString, QByteArray> old;
    for (const QString &file : files) {
        old[file] = "old " + file.toUtf8();
        QFile written(QDir(out.path()).filePath(file));
        QVERIFY(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
        written.write(old[file]);
    }
    const auto oldFilesInPlace = [&] {
        for (const QString &file : files) {
            if (contentOf(QDir(out.path()).filePath(file)) != old[file])
                return false;
        }
        return true;
    };

    StagedReplace staged(false);
    // Each output, about to take its path's place, still finds the old file there; refused, it does not take it.
    QStringList takenTooEarly;
    FileReplace::TestSeam::setRefusal([&](const QString &target) {
        const QString file = QDir(out.path()).relativeFilePath(target);
        if (old.contains(file) && contentOf(target) != old[file])
            takenTooEarly << file;
        return outcome == QLatin1String("refused") ? QStringLiteral("写入被拒绝") : QString();
    });
    bool cancelled = false;
    const Hook hook = [&](Worker &worker) {
        if (outcome != QLatin1String("cancelled"))
            return;
        const auto cancel = [&] {
            if (cancelled)
                return;
            cancelled = true;
            QVERIFY2(oldFilesInPlace(), "an old file went before the output was written");
            worker.running = false;
        };
        QObject::connect(&worker, &Worker::workerShowLog, [&, cancel](const QString &line) {
            if (!cancelAt.isEmpty() && line.contains(cancelAt))
                cancel();
        });
        QObject::connect(&worker, &Worker::workerComplete, [&, cancel] {
            if (cancelAt.isEmpty())
                cancel();
        });
    };
    errors = run(&books.books, out.path(), hook);
    FileReplace::TestSeam::setRefusal({});
    QCOMPARE(takenTooEarly, QStringList());
    QCOMPARE(SplitFixtures::filesUnder(out.path()), files);
    if (outcome == QLatin1String("done")) {
        QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0)));
        QStringList trashed = staged.trashed;
        QStringList names;
        for (const QString &file : files) {
            names << QFileInfo(file).fileName();
            QVERIFY2(contentOf(QDir(out.path()).filePath(file)) != old[file], qPrintable(file));
            if (file.endsWith(QLatin1String(".xlsx")))
                TABULON_VERIFY_LINT(QDir(out.path()).filePath(file));
        }
        trashed.sort();
        names.sort();
        QCOMPARE(trashed, names);
        return;
    }
    if (outcome == QLatin1String("refused"))
        QVERIFY(!errors.isEmpty());
    else
        QVERIFY(cancelled);
    QVERIFY(oldFilesInPlace());
    QCOMPARE(staged.trashed, QStringList());
}

void TestSplitOutputs::cleanupTestCase()
{
    if (!m_record)
        return;
    QDir().mkpath(QFileInfo(digestFile()).path());
    QFile file(digestFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    for (auto entry = m_written.cbegin(); entry != m_written.cend(); ++entry)
        file.write((QLatin1Char('[') + entry.key() + QStringLiteral("]\n") + entry.value().join(QLatin1Char('\n'))
                    + QLatin1Char('\n'))
                       .toUtf8());
}

QTEST_MAIN(TestSplitOutputs)
#include "tst_splitoutputs.moc"
