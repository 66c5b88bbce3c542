// What the split and merge-sheets tasks share about their outputs: where a named output lands and what happens to
// a file already there, the progress rule over counted lines, and the checked save of call mode in both flavours.
#include "workers/TaskOutputs.h"
#include "workers/TaskProgress.h"
#include "workers/FileAccess.h"
#include "workers/WorkerCom.h"

#include <officetestseam.h>

#include "signaltexts.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Creates the folders above the file as well. A QVERIFY in here leaves only this helper: the test
// is marked as failed, but its caller goes on.
void makeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened gives a marker text, so comparisons can tell it from an empty file.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Where the desktop trash keeps its files under the XDG data folder; used to show that nothing was
// moved there.
QString trashed(const QString &name)
{
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files/") + name;
}

} // namespace

// Covers three helpers around the outputs of a task. TaskOutputs hands out paths with claim(),
// learns through recordCreated() and recordRenamed() what was really written, and deletes from
// that record on cancel. reportLineProgress turns counted lines into percent signals. The save
// tests drive WorkerCom against a suite whose next call can be made to fail, and compare the
// return value, the signals and the file on disk.
class TestTaskOutputs : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each data row, also when a check failed halfway. The overrides, the armed
    // failures and the chosen office are shared by the whole process and would otherwise carry
    // over into the next test.
    void cleanup()
    {
        FileAccess::setOverrides({});
        Office::TestSeam::reset();
        WorkerCom::defaultOffice.clear();
    }

    // Named outputs in a folder holding the task's input, an unrelated file and a file the task already wrote.
    void claim_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("expected"); // relative to the export folder; empty: refused
        QTest::addColumn<QString>("error");
        QTest::newRow("free name") << QStringList() << "book-A-1" << "book-A-1.xlsx" << "";
        // "book.xlsx" is an input and "book-1.xlsx" is already on disk, so the first free number
        // is 2.
        QTest::newRow("an input keeps its place") << QStringList() << "book" << "book-2.xlsx" << "";
        QTest::newRow("a file of this task") << QStringList() << "done" << "done-1.xlsx" << "";
        // An unrelated file stays until the output is written whole and takes its place.
        QTest::newRow("an unrelated file stays for now") << QStringList() << "other" << "other.xlsx" << "";
        // The name was handed out at the start of the test and no file was written for it; the
        // claim alone reserves it.
        QTest::newRow("a name claimed before") << QStringList() << "claimed" << "claimed-1.xlsx" << "";
        // The slash becomes a blank, so the output stays directly in the export folder under an
        // odd name.
        QTest::newRow("a part leading up stays inside") << QStringList() << "../x" << ".. x.xlsx" << "";
        // The bar is removed from the file name, while the sub-folder is made as given.
        QTest::newRow("sheet name with bar") << QStringList{"book"} << "a|b-1" << "book/ab-1.xlsx" << "";
        // A folder called ".." is replaced by the default name, so it does not lead upwards.
        QTest::newRow("sub-folder climbing up") << QStringList{".."} << "x" << "工作簿/x.xlsx" << "";
        QTest::newRow("sub-folder through a link out") << QStringList{"out"} << "x" << "" << "导出失败：创建文件夹失败\n";
        // A plain file already has the folder's name, so the folder cannot be made and the claim
        // is refused.
        QTest::newRow("sub-folder where a file is") << QStringList{"plain"} << "x" << "" << "导出失败：创建文件夹失败\n";
    }

    void claim()
    {
        QFETCH(QStringList, folders);
        QFETCH(QString, stem);
        QFETCH(QString, expected);
        QFETCH(QString, error);
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("export"));
        const QString outside = root.filePath(QStringLiteral("outside"));
        // The target of the link "out", placed beside the export folder, so anything written
        // through the link would show up here.
        QDir().mkpath(outside);
        makeFile(folder + "/book.xlsx", "input");
        makeFile(folder + "/book-1.xlsx", "unrelated numbered");
        makeFile(folder + "/done.xlsx", "written by the task");
        makeFile(folder + "/other.xlsx", "unrelated");
        makeFile(folder + "/plain", "a file");
        QVERIFY(QFile::link(outside, folder + "/out"));

        // Only book.xlsx is named as an input; the other files already there are unknown to the
        // task until they are recorded.
        TaskOutputs outputs(folder, {folder + "/book.xlsx"});
        // From here on the file counts as written by the task, so a later claim of "done" must
        // move to a numbered name.
        outputs.recordCreated(folder + "/done.xlsx");
        QString said;
        QCOMPARE(outputs.claim({}, QStringLiteral("claimed"), QStringLiteral(".xlsx"), &said), folder + "/claimed.xlsx");
        const QString path = outputs.claim(folders, stem, QStringLiteral(".xlsx"), &said);
        if (expected.isEmpty()) {
            QVERIFY(path.isEmpty());
            QVERIFY2(said.startsWith(error), qPrintable(said));
            // A refused claim must not leave a folder behind on the far side of the link either.
            QCOMPARE(QDir(outside).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        } else {
            QCOMPARE(path, folder + QLatin1Char('/') + expected);
            // claim() makes the folders above the path, so the caller can write to it at once.
            QVERIFY(QDir(QFileInfo(path).absolutePath()).exists());
            // The returned path is free in all cases but one: "other" gives the path of a file
            // that still exists and is replaced only at the save.
            QVERIFY(!QFileInfo::exists(path) || stem == "other");
        }
        // Inputs and the task's own files are never touched.
        QCOMPARE(contentOf(folder + "/book.xlsx"), QByteArray("input"));
        QCOMPARE(contentOf(folder + "/done.xlsx"), QByteArray("written by the task"));
        QCOMPARE(contentOf(folder + "/book-1.xlsx"), QByteArray("unrelated numbered"));
        QCOMPARE(contentOf(folder + "/other.xlsx"), QByteArray("unrelated"));
        QVERIFY(!QFileInfo::exists(trashed("other.xlsx")));
    }

    // The export folder given through a link, and a link in it to an input: the input keeps its place whichever
    // way its path is written.
    void inputsSeenThroughLinks()
    {
        QTemporaryDir root;
        const QString real = root.filePath(QStringLiteral("real"));
        const QString link = root.filePath(QStringLiteral("link"));
        makeFile(real + "/book.xlsx", "input");
        QVERIFY(QFile::link(real, link));
        QVERIFY(QFile::link(real + "/book.xlsx", real + "/alias.xlsx"));
        // The export folder is given by its link and the input by its real path, so comparing path
        // texts would not notice that they meet.
        TaskOutputs outputs(link, {real + "/book.xlsx"});
        QString said;
        const QString first = outputs.claim({}, QStringLiteral("book"), QStringLiteral(".xlsx"), &said);
        // The result keeps the spelling of the export folder that the caller passed in, not the
        // resolved one.
        QCOMPARE(first, link + "/book-1.xlsx");
        // "alias.xlsx" is a link to the input, so it is treated like the input and the output gets
        // a number.
        QCOMPARE(outputs.claim({}, QStringLiteral("alias"), QStringLiteral(".xlsx"), &said), link + "/alias-1.xlsx");
        makeFile(first, "1");
        outputs.recordCreated(first);
        // Recorded through the link, asked for through the real path: both must be recognised as
        // the same file.
        QVERIFY(outputs.isTaken(real + "/book-1.xlsx"));
        QCOMPARE(contentOf(real + "/book.xlsx"), QByteArray("input"));
    }

    // A cancel deletes what the task recorded (under its last name) and nothing else.
    void cancelRemovesExactlyTheCreated()
    {
        QTemporaryDir folder;
        TaskOutputs outputs(folder.path(), {});
        QString said;
        const QString first = outputs.claim({}, QStringLiteral("a"), QStringLiteral(".xlsx"), &said);
        makeFile(first, "1");
        outputs.recordCreated(first);
        const QString kept = outputs.claim({QStringLiteral("sub")}, QStringLiteral("b"), QStringLiteral(".xlsx"), &said);
        makeFile(kept, "2");
        // Passing false records the file as the task's own but leaves it out of the removal on
        // cancel.
        outputs.recordCreated(kept, false);
        const QString moved = outputs.claim({}, QStringLiteral("c-拆分"), QStringLiteral(".xlsx"), &said);
        makeFile(moved, "3");
        outputs.recordCreated(moved);
        QVERIFY(QFile::rename(moved, folder.filePath("c.xlsx")));
        // The record follows the file to its new name. The cancel then deletes c.xlsx and spares
        // the file created afterwards under the old name.
        outputs.recordRenamed(moved, folder.filePath("c.xlsx"));
        makeFile(folder.filePath("c-拆分.xlsx"), "not the task's");
        makeFile(folder.filePath("user.xlsx"), "user");
        outputs.removeCreated();
        // Lists only the files at the top level; the kept one lies in "sub" and is checked on its
        // own.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
                 (QStringList{"c-拆分.xlsx", "user.xlsx"}));
        QVERIFY(QFileInfo::exists(kept));
    }

    // A cancel takes back the folders the task made once they are empty again: never one that was there before,
    // nor one holding a file the task did not write (or one it keeps).
    void cancelRemovesTheFoldersItMade()
    {
        QTemporaryDir root;
        // 导出 exists before the task starts, while 新 and 按列 below it do not. That difference
        // decides what a cancel may remove.
        QVERIFY(QDir().mkpath(root.filePath("导出/旧")));
        const QString exportFolder = root.filePath("导出/新/按列");
        TaskOutputs outputs(exportFolder, {});
        QString said;
        // The full order for one output: claim the path, which also makes its folders, then write
        // the file, then record it.
        const auto write = [&](const QStringList &folders, const QString &stem, bool removeOnCancel) {
            const QString path = outputs.claim(folders, stem, QStringLiteral(".xlsx"), &said);
            makeFile(path, "x");
            outputs.recordCreated(path, removeOnCancel);
            return path;
        };
        // Two new levels: once the file is gone 一月 is empty, and after that 甲, so both must go.
        write({QStringLiteral("甲"), QStringLiteral("一月")}, QStringLiteral("a"), true);
        write({QStringLiteral("乙")}, QStringLiteral("b"), true);
        // The file is kept on cancel, so its folder is not empty and stays too.
        const QString kept = write({QStringLiteral("丁")}, QStringLiteral("d"), false);
        write({QStringLiteral("丙")}, QStringLiteral("c"), true);
        makeFile(exportFolder + QStringLiteral("/丙/用户.txt"), "user");
        // A folder of that name the user made meanwhile is the user's.
        QVERIFY(QDir().mkpath(exportFolder + QStringLiteral("/戊")));
        // The folder was there before this claim, so the task did not make it; it stays although
        // it is empty after the cancel.
        QString path = outputs.claim({QStringLiteral("戊")}, QStringLiteral("e"), QStringLiteral(".xlsx"), &said);
        makeFile(path, "x");
        outputs.recordCreated(path);
        outputs.removeCreated();
        QCOMPARE(QDir(exportFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 (QStringList{"丁", "丙", "戊"}));
        QVERIFY(QFileInfo::exists(kept));
        QCOMPARE(QDir(exportFolder + QStringLiteral("/丙")).entryList(QDir::Files), QStringList{"用户.txt"});

        // Nothing of the task's left: the export folder it made goes too, up to the folder that was there.
        TaskOutputs again(root.filePath("导出/新/再"), {});
        path = again.claim({QStringLiteral("甲")}, QStringLiteral("a"), QStringLiteral(".xlsx"), &said);
        makeFile(path, "x");
        again.recordCreated(path);
        again.removeCreated();
        QVERIFY(!QFileInfo::exists(root.filePath("导出/新/再")));
        QVERIFY(QFileInfo(root.filePath("导出/旧")).isDir());
    }

    void progressRule_data()
    {
        QTest::addColumn<QList<int>>("steps"); // lines done after each step
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<int>>("sent");
        // 11 of 1000 is 1.1 percent, and fractions are rounded up to 2.
        QTest::newRow("11 of 1000 send 2") << QList<int>{11} << 1000 << QList<int>{2};
        // The steps give 1, 1, 1, 2, 2 and 100 percent after rounding up. Repeated values are not
        // sent again, which leaves 1, 2 and 100.
        QTest::newRow("only a grown whole percent") << QList<int>{5, 9, 10, 19, 20, 1000} << 1000
                                                    << QList<int>{1, 2, 100};
        // Thirds show the rounding: 33.3 becomes 34 and 66.7 becomes 67.
        QTest::newRow("a small task") << QList<int>{1, 2, 3} << 3 << QList<int>{34, 67, 100};
        // A total of zero must send nothing and must not be divided by.
        QTest::newRow("no lines") << QList<int>{0} << 0 << QList<int>{};
    }

    void progressRule()
    {
        QFETCH(QList<int>, steps);
        QFETCH(int, total);
        QFETCH(QList<int>, sent);
        Worker worker;
        QSignalSpy spy(&worker, &Worker::workerComplete);
        for (const int done : steps) {
            // The helper takes the number of finished lines from the worker's own field, so it is
            // set before each call.
            worker.progress = done;
            reportLineProgress(&worker, total);
        }
        QList<int> values;
        for (const QList<QVariant> &arguments : spy)
            values.append(arguments.at(0).toInt());
        QCOMPARE(values, sent);
    }

    // The save counts only when a file was written and, in the Microsoft form, the call said so.
    void checkedSave_data()
    {
        // Both suites go through the same four cases: saved or refused, each with and without an
        // earlier file at the target.
        QTest::addColumn<QString>("flavour");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("earlierFile");
        QTest::addColumn<bool>("saved");
        for (const QString flavour : {"Excel", "WPS"}) {
            QTest::addRow("%s, saved", qPrintable(flavour)) << flavour << false << false << true;
            QTest::addRow("%s, saved over a file", qPrintable(flavour)) << flavour << false << true << true;
            QTest::addRow("%s, refused", qPrintable(flavour)) << flavour << true << false << false;
            QTest::addRow("%s, refused, a file there", qPrintable(flavour)) << flavour << true << true << false;
        }
    }

    void checkedSave()
    {
        QFETCH(QString, flavour);
        QFETCH(bool, refused);
        QFETCH(bool, earlierFile);
        QFETCH(bool, saved);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("输出.xlsx"));
        if (earlierFile)
            makeFile(path, "earlier");
        WorkerCom worker;
        // Set before startExcel(), which is where the suite is chosen; the isWps check afterwards
        // confirms the choice.
        WorkerCom::defaultOffice = flavour;
        QVERIFY(worker.startExcel());
        QCOMPARE(WorkerCom::isWps, flavour == "WPS");
        QSignalSpy errors(&worker, &Worker::workerOnError);
        QAxObject *book = worker.workBooks->querySubObject("Add");
        QVERIFY(book);
        // Armed only now, when the workbook already exists, so that the refusal hits the save
        // under test.
        if (refused)
            Office::TestSeam::failNext(QStringLiteral("SaveAs"));
        QCOMPARE(worker.saveAsXlsx(book, path), saved);
        // The 0 closes the workbook without saving, so closing cannot write a file that the
        // refused save did not.
        book->dynamicCall("Close(Variant)", 0);
        worker.quitExcel();
        if (saved) {
            QVERIFY(errors.isEmpty());
            TABULON_VERIFY_LINT(path);
        } else {
            // Exactly one message is expected, and it ends with the full path of the target.
            QCOMPARE(texts(errors), QStringList{QStringLiteral("保存失败，请检查导出位置是否有同名文件且被占用：\n") + path});
            // A refused save leaves the target alone: an earlier file keeps its bytes, and no file
            // appears where none was.
            QCOMPARE(contentOf(path), earlierFile ? QByteArray("earlier") : QByteArray("<missing>"));
        }
    }

    // What a save left out is told of the file written, or of the user's file a working copy stands for: never
    // under the working copy's own name.
    void saveNotesNameTheFileWritten_data()
    {
        QTest::addColumn<QString>("flavour");
        QTest::addColumn<QString>("shownAs");
        QTest::addColumn<QString>("named");
        for (const QString flavour : {"Excel", "WPS"}) {
            // An empty shownAs means that the note names the file being written.
            QTest::addRow("%s, the file written", qPrintable(flavour)) << flavour << "" << "输出.xls";
            QTest::addRow("%s, the user's file", qPrintable(flavour)) << flavour << "客户.xlsx" << "客户.xlsx";
        }
    }

    void saveNotesNameTheFileWritten()
    {
        QFETCH(QString, flavour);
        QFETCH(QString, shownAs);
        QFETCH(QString, named);
        QTemporaryDir folder;
        // Looks like a working copy. Its name must not turn up in the warning, which the
        // comparison of the whole text at the end makes sure of.
        const QString working = folder.filePath(QStringLiteral(".~客户.k3x9.xlsx"));
        // The single sheet 数据 holds a chart, which this save to xls leaves out, so exactly one
        // note is expected.
        TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl, openpyxl.chart
wb = openpyxl.Workbook(); ws = wb.active; ws.title = "数据"
for r in range(1, 5): ws.append([r])
chart = openpyxl.chart.BarChart(); chart.add_data(openpyxl.chart.Reference(ws, min_col=1, min_row=1, max_row=4))
ws.add_chart(chart, "C2")
wb.save(sys.argv[1])
)"), {working});
        WorkerCom worker;
        WorkerCom::defaultOffice = flavour;
        QVERIFY(worker.startExcel());
        QSignalSpy warnings(&worker, &Worker::workerWarning);
        QAxObject *book = worker.workBooks->querySubObject("Open(Variant)", working);
        QVERIFY(book);
        QVERIFY(worker.saveAsXlsx(book, folder.filePath(QStringLiteral("输出.xls")), 56, shownAs));
        book->dynamicCall("Close(Variant)", 0);
        worker.quitExcel();
        QCOMPARE(texts(warnings), QStringList{QStringLiteral("【%1】【数据】中的图表无法写成xls，已略过").arg(named)});
    }

    // A "SaveAs" the suite refuses and explains is reported with its reason, not as a file in use; the target
    // stays as it was.
    void refusedSaveAsSaysWhy_data()
    {
        QTest::addColumn<QString>("flavour");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        for (const QString flavour : {"Excel", "WPS"}) {
            // The text carries an emoji, which GBK cannot express, so the reason has to name the
            // encoding.
            QTest::addRow("%s, a character GBK lacks to csv", qPrintable(flavour))
                << flavour << "emoji.xlsx" << 6 << "输出.csv" << "GBK";
            // The sheet has 65537 rows, one more than the 65536 an xls sheet can hold.
            QTest::addRow("%s, too many rows for xls", qPrintable(flavour))
                << flavour << "long.xlsx" << 56 << "输出.xls" << "65536";
            // The input's only formula is "=[1]Other!A1", where [1] stands for another workbook.
            QTest::addRow("%s, a formula into another workbook to xls", qPrintable(flavour))
                << flavour << "external.xlsx" << 56 << "输出.xls" << "无法写成xls的公式";
            // The chart sheet is the active one in this file, and a csv can only take cells.
            QTest::addRow("%s, a chart sheet to csv", qPrintable(flavour))
                << flavour << "chart.xlsx" << 62 << "输出.csv" << "图表";
        }
    }

    void refusedSaveAsSaysWhy()
    {
        QFETCH(QString, flavour);
        QFETCH(QString, input);
        QFETCH(int, format);
        QFETCH(QString, target);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        // Writes all four inputs for each data row, although a row opens just one of them. The
        // long sheet uses the write-only mode of openpyxl, which streams its rows instead of
        // keeping them in memory.
        TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl, openpyxl.chart
d = sys.argv[1]
wb = openpyxl.Workbook(); wb.active["A1"] = "ok"; wb.active["B2"] = "smile \U0001F600"; wb.save(d + "/emoji.xlsx")
wb = openpyxl.Workbook(write_only=True); ws = wb.create_sheet("long")
for r in range(65537):
    ws.append([r])
wb.save(d + "/long.xlsx")
wb = openpyxl.Workbook(); ws = wb.active
for r in range(1, 5): ws.append([r])
chart = openpyxl.chart.BarChart(); chart.add_data(openpyxl.chart.Reference(ws, min_col=1, min_row=1, max_row=4))
wb.create_chartsheet("图").add_chart(chart); wb.active = 1; ws.sheet_view.tabSelected = False
wb.save(d + "/chart.xlsx")
wb = openpyxl.Workbook(); wb.active["A1"] = "=[1]Other!A1"; wb.save(d + "/external.xlsx")
)"), {folder.path()});
        const QString path = folder.filePath(target);
        WorkerCom worker;
        WorkerCom::defaultOffice = flavour;
        QVERIFY(worker.startExcel());
        QSignalSpy errors(&worker, &Worker::workerOnError);
        QAxObject *book = worker.workBooks->querySubObject("Open(Variant)", folder.filePath(input));
        QVERIFY(book);
        QVERIFY(!worker.saveAsXlsx(book, path, format));
        book->dynamicCall("Close(Variant)", 0);
        worker.quitExcel();
        const QStringList shown = texts(errors);
        // One failure gives one message; this check also has to pass before first() may be called
        // on the list.
        QCOMPARE(shown.size(), 1);
        // The opening differs from the "file in use" message of checkedSave(): here the path is
        // followed by a line break and then the reason.
        QVERIFY2(shown.first().startsWith(QStringLiteral("保存失败：\n") + path + QLatin1Char('\n'))
                     && shown.first().contains(reason),
                 qPrintable(shown.first()));
        QVERIFY(!QFileInfo::exists(path));
    }

    // "Save()" of a workbook in hand: the same check; the caller words the failure. A refused call that leaves
    // the file as it was is a failure in both forms, whether or not the call answers.
    void checkedSaveInPlace_data()
    {
        QTest::addColumn<QString>("flavour");
        QTest::addColumn<bool>("refused");
        for (const QString flavour : {"Excel", "WPS"}) {
            QTest::addRow("%s, saved", qPrintable(flavour)) << flavour << false;
            QTest::addRow("%s, refused", qPrintable(flavour)) << flavour << true;
        }
    }

    void checkedSaveInPlace()
    {
        QFETCH(QString, flavour);
        QFETCH(bool, refused);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("表.xlsx"));
        WorkerCom worker;
        WorkerCom::defaultOffice = flavour;
        QVERIFY(worker.startExcel());
        QAxObject *book = worker.workBooks->querySubObject("Add");
        QVERIFY(book);
        // The new workbook needs this first save to get a file of its own, which saveInPlace()
        // then rewrites.
        QVERIFY(worker.saveAsXlsx(book, path));
        // Taken before the cell is changed, as the measure for both outcomes: a refusal must leave
        // exactly these bytes, and a save must change them.
        const QByteArray before = contentOf(path);
        QAxObject *sheets = book->querySubObject("Sheets");
        // Each step checks the one before it for null, so a missing object ends in the QVERIFY
        // below and not in a crash.
        QAxObject *sheet = sheets ? sheets->querySubObject("Item(int)", 1) : nullptr;
        QAxObject *cell = sheet ? sheet->querySubObject("Range(const QString &)", "A1") : nullptr;
        QVERIFY(cell);
        // Without a changed cell a successful save could write the same content again, and the
        // comparison of bytes would prove nothing.
        QVERIFY(worker.setValue(cell, 42));
        // Created after the first save, so it sees only what saveInPlace() emits.
        QSignalSpy errors(&worker, &Worker::workerOnError);
        // The name is "Save" and not "SaveAs", because saving in place goes through the other
        // call.
        if (refused)
            Office::TestSeam::failNext(QStringLiteral("Save"));
        // Right after the first save: a rewrite within the file clock's step still counts.
        QCOMPARE(worker.saveInPlace(book, path), !refused);
        book->dynamicCall("Close(Variant)", 0);
        worker.quitExcel();
        // Holds for the refused case too: saveInPlace() reports a failure only by its return value
        // and emits no error signal.
        QVERIFY(errors.isEmpty());
        if (refused) {
            QCOMPARE(contentOf(path), before);
        } else {
            QVERIFY(contentOf(path) != before);
            TABULON_VERIFY_LINT(path);
        }
    }
};

// Starts a full application object, unlike the guiless mains of the neighbouring tests.
QTEST_MAIN(TestTaskOutputs)
#include "tst_taskoutputs.moc"
