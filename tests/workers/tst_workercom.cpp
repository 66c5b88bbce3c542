// The call-mode connection and the WorkerCom helpers, run against the built-in office engine on real workbooks
// (made here with the Xlsx library) and checked in the saved files with openpyxl, in both call forms.
#include "workers/WorkerCom.h"

#include "workers/FileAccess.h"
#include "tests/support/stagedreplace.h"

#include <officetestseam.h>
#include <xlsxdocument.h>

#include "signaltexts.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// The whole text, line breaks included, is expected in a single error signal, so it is compared as
// one string.
const QString startFailure = QStringLiteral("启动办公软件失败！本功能需电脑安装Office Excel或WPS\n"
                                            "如果您的电脑已经安装了WPS，请到公众号功能介绍合集中查看倒数第二篇文章\n"
                                            "《调用模式失败处理办法》");

// One use of a helper on a sheet and a range of it, at a row; false when it did not do its work.
using HelperStep = std::function<bool(WorkerCom &, QAxObject *sheet, QAxObject *range, int row)>;

} // namespace

// Lets a test table carry the function as a column and QFETCH read it back. The macro must stand
// at global scope, which is why it follows the unnamed namespace.
Q_DECLARE_METATYPE(HelperStep)

class TestWorkerCom : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests of the run. Both flavours often use the same file name, so a later row
    // overwrites what an earlier one left.
    QTemporaryDir dir;

    QString path(const QString &name) const { return dir.filePath(name); }

    // Starts the suite the flavour names ("Excel" or "WPS") on a worker.
    static bool start(WorkerCom &worker, const QString &flavour)
    {
        // The choice is a static member that startExcel reads, so it has to be set before the
        // start.
        WorkerCom::defaultOffice = flavour;
        // A start that fell back to the other suite also counts as a failure. Without this the
        // rest of a test would check the wrong call form and could still pass.
        return worker.startExcel() && WorkerCom::isWps == (flavour == "WPS");
    }

    // Gives a test its two rows, one for each call form: in the Microsoft form properties are
    // assigned, in the WPS form Set methods are called. Tests take the flavour by name and hand it
    // to start().
    static void addFlavours()
    {
        QTest::addColumn<QString>("flavour");
        QTest::newRow("Microsoft") << "Excel";
        QTest::newRow("WPS") << "WPS";
    }

    // Saves the workbook under `name` (xlsx), closes it and lints the file.
    QString saveAndClose(QAxObject *book, const QString &name)
    {
        const QString file = path(name);
        // Names repeat between the flavours, so a file from the row before is cleared away. SaveAs
        // then meets no existing file, and a save that writes nothing cannot pass with old
        // content.
        QFile::remove(file);
        book->dynamicCall("SaveAs(const QString &, const QVariant &)", file, 51);
        book->dynamicCall("Close(Variant)", 0);
        // The results of the two calls are not read here. Callers lint and open the returned path,
        // which is where a missing or broken file shows up.
        return file;
    }

    // Positions count from 1, as in the office object model. The answer is null when the workbook
    // gives no sheet collection.
    static QAxObject *sheetOf(QAxObject *book, int position)
    {
        QAxObject *sheets = book->querySubObject("Sheets");
        return sheets ? sheets->querySubObject("Item(int)", position) : nullptr;
    }

private slots:
    // Runs before each test function and each data row. The staged faults and the two static
    // members belong to the whole process, so without this a row would inherit the suite or the
    // failure of the one before it.
    void init()
    {
        Office::TestSeam::reset();
        WorkerCom::defaultOffice.clear();
        WorkerCom::isWps = false;
    }

    // Which suite answers follows the office choice; "Excel" exactly (case matters) tries Microsoft first.
    void startPicksTheSuiteByTheOfficeChoice_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<bool>("wps");
        QTest::addColumn<QString>("log");
        QTest::newRow("Excel") << "Excel" << QStringList() << false << "启动Office Excel成功";
        // The choice is compared letter for letter, so "excel" does not count as Excel and WPS is
        // tried first.
        QTest::newRow("excel in small letters") << "excel" << QStringList() << true << "启动WPS表格成功";
        QTest::newRow("WPS") << "WPS" << QStringList() << true << "启动WPS表格成功";
        QTest::newRow("empty") << "" << QStringList() << true << "启动WPS表格成功";
        // The choice sets the order of trying, not the only candidate. Here Excel is missing and
        // WPS answers; two rows down both WPS names are missing and Excel answers, although it was
        // not chosen.
        QTest::newRow("Excel absent") << "Excel" << QStringList{"Excel.Application"} << true << "启动WPS表格成功";
        QTest::newRow("only ket") << "WPS" << QStringList{"kwps.Application"} << true << "启动WPS表格成功";
        QTest::newRow("only Excel") << "" << QStringList{"kwps.Application", "ket.Application"} << false
                                    << "启动Office Excel成功";
    }

    // Checks the state after a good start as well as the suite: one log line, no error, both
    // objects present and the run flag still set. The quit then has to clear all three connection
    // members.
    void startPicksTheSuiteByTheOfficeChoice()
    {
        QFETCH(QString, choice);
        QFETCH(QStringList, absent);
        QFETCH(bool, wps);
        QFETCH(QString, log);
        for (const QString &progId : absent)
            Office::TestSeam::setAvailable(progId, false);
        WorkerCom::defaultOffice = choice;
        WorkerCom worker;
        QSignalSpy logs(&worker, &Worker::workerShowLog);
        QSignalSpy errors(&worker, &Worker::workerOnError);
        QVERIFY(worker.startExcel());
        QCOMPARE(WorkerCom::isWps, wps);
        QCOMPARE(texts(logs), QStringList{log});
        QVERIFY(errors.isEmpty());
        QVERIFY(worker.comInitialized && worker.excelApp && worker.workBooks);
        QVERIFY(worker.running);
        // The application object is a child of the worker, so it is deleted with the worker even
        // when nobody calls quitExcel.
        QCOMPARE(worker.excelApp->parent(), &worker);
        // Invisible, silent and not redrawing while the task runs.
        QCOMPARE(worker.excelApp->property("Visible"), QVariant(false));
        QCOMPARE(worker.excelApp->property("DisplayAlerts"), QVariant(false));
        QCOMPARE(worker.excelApp->property("ScreenUpdating"), QVariant(false));
        worker.quitExcel();
        QVERIFY(!worker.comInitialized && !worker.excelApp && !worker.workBooks);
    }

    // The suite is told by its install path: any case of "kingsoft", "WPS" or "king" is WPS; a path naming neither
    // suite is taken as Microsoft Office with a notice in the debug output.
    void detectOfficeByPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("wps");
        QTest::addColumn<bool>("notice");
        QTest::newRow("kingsoft small") << "C:/Program Files/kingsoft/office6" << true << false;
        QTest::newRow("KINGSOFT capitals") << "D:/KINGSOFT/WPS" << true << false;
        QTest::newRow("KingSoft mixed") << "E:/KingSoft" << true << false;
        QTest::newRow("wps") << "/opt/wps-office" << true << false;
        QTest::newRow("microsoft") << "C:/Program Files/Microsoft Office/root/Office16" << false << false;
        QTest::newRow("office only") << "D:/office" << false << false;
        // The path names neither suite, so the result is Microsoft and the notice must appear in
        // the debug output. The other rows expect no such notice.
        QTest::newRow("neither") << "D:/tools/sheets" << false << true;
    }

    void detectOfficeByPath()
    {
        QFETCH(QString, path);
        QFETCH(bool, wps);
        QFETCH(bool, notice);
        Office::TestSeam::setInstallPath(path);
        // Set to the opposite of the expected answer first, so the check passes only if
        // detectOffice has really written the flag.
        WorkerCom::isWps = !wps;
        if (notice)
            QTest::ignoreMessage(QtDebugMsg, "获取办公软件版本失败\n处理办法：\n1、检查电脑上是否有精简版的Office，需要卸载\n"
                                             "2、开始菜单WPS配置工具里重新注册组件\n3、可联系客服远程协助\n"
                                             "4、如您修改了办公软件安装路径，可忽略此提示");
        WorkerCom worker;
        // The same WPS object is used in every row, also where Microsoft is expected. The answer
        // can therefore come only from the staged install path.
        QAxObject app(QStringLiteral("ket.Application"));
        worker.detectOffice(&app);
        QCOMPARE(WorkerCom::isWps, wps);
    }

    // The last two columns tell how much is left behind by a failed start. A failed thread set-up
    // leaves nothing, while the two later failures leave the set-up done and the application
    // object in place, to be released by quitExcel.
    void startFailuresReportAndLeaveTheirState_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("initialized");
        QTest::addColumn<bool>("application");
        QTest::newRow("thread set-up") << "CoInitializeEx" << "初始化多线程环境失败！" << false << false;
        QTest::newRow("no suite") << "all" << startFailure << true << true;
        QTest::newRow("no workbook collection") << "WorkBooks" << "获取工作簿失败" << true << true;
    }

    void startFailuresReportAndLeaveTheirState()
    {
        QFETCH(QString, failure);
        QFETCH(QString, error);
        QFETCH(bool, initialized);
        QFETCH(bool, application);
        // "all" is a word of this test and makes each of the three program names unavailable. The
        // other values name the call that the engine is to fail.
        if (failure == "all") {
            for (const char *progId : {"Excel.Application", "ket.Application", "kwps.Application"})
                Office::TestSeam::setAvailable(progId, false);
        } else {
            Office::TestSeam::failNext(failure);
        }
        WorkerCom worker;
        QSignalSpy errors(&worker, &Worker::workerOnError);
        QSignalSpy logs(&worker, &Worker::workerShowLog);
        QVERIFY(!worker.startExcel());
        QCOMPARE(texts(errors), QStringList{error});
        QVERIFY(logs.isEmpty());
        QCOMPARE(worker.comInitialized, initialized);
        QCOMPARE(worker.excelApp != nullptr, application);
        QVERIFY(!worker.workBooks);
        // A half-open connection refuses a new start until it is released.
        if (initialized) {
            // Takes the staged fault away, so the second refusal comes from the state left by the
            // first start and not from the fault itself.
            Office::TestSeam::reset();
            QVERIFY(!worker.startExcel());
            // The spy still holds the first error, so the last entry is read.
            QCOMPARE(errors.last().at(0).toString(), QString("多线程环境重复初始化！"));
        }
        worker.quitExcel();
        QVERIFY(!worker.comInitialized && !worker.excelApp);
        // After the release a new start works in every row. In the thread set-up row nothing has
        // been reset, so this also shows that a staged failure is used up by one call.
        QVERIFY(worker.startExcel());
    }

    void startTwiceQuitAndStartAgain()
    {
        WorkerCom worker;
        QSignalSpy errors(&worker, &Worker::workerOnError);
        // Nothing started: both releases do nothing.
        worker.quitExcel();
        // Quitting must be harmless when nothing was started, so callers can release both
        // applications without keeping track of which one they opened.
        worker.quitWord();
        QVERIFY(worker.startExcel());
        // Remembered to show that a refused second start leaves the open connection as it was,
        // with the same workbook collection and not a new one.
        QAxObject *firstBooks = worker.workBooks;
        QVERIFY(!worker.startExcel());
        QCOMPARE(texts(errors), QStringList{"多线程环境重复初始化！"});
        QCOMPARE(worker.workBooks, firstBooks);
        // One workbook is added so that the later count of 0 proves that the second session is a
        // new one and not the first one still open.
        QVERIFY(worker.workBooks->querySubObject("Add"));
        worker.quitExcel();
        worker.quitExcel();
        QVERIFY(worker.startExcel());
        QCOMPARE(worker.workBooks->property("Count").toInt(), 0);
        // Still the one error from the refused start: neither the repeated quit nor the new start
        // has added another.
        QCOMPARE(errors.size(), 1);
    }

    // A cancel made before the suite answered is not undone by the start.
    void startKeepsACancel()
    {
        WorkerCom worker;
        // The start succeeds all the same, so its true result does not mean that the task may go
        // on. A task has to look at the run flag as well.
        worker.stop();
        QVERIFY(worker.startExcel());
        QVERIFY(!worker.running);
    }

    void startWord_data()
    {
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("started");
        // One column serves both outcomes: it is compared with the log when the start works and
        // with the errors when it fails.
        QTest::addColumn<QString>("message");
        QTest::newRow("Word") << QStringList() << "" << true << "启动Office Word成功";
        QTest::newRow("WPS Writer") << QStringList{"Word.Application"} << "" << true << "启动WPS文档成功";
        QTest::newRow("neither") << QStringList{"Word.Application", "kwps.Application"} << "" << false
                                 << "启动办公软件失败！本功能需电脑安装Office Word或WPS";
        // Word itself answers here, but its document collection does not. This is the Word
        // counterpart of the missing workbook collection.
        QTest::newRow("no documents") << QStringList() << "Documents" << false << "获取所有文档失败";
    }

    void startWord()
    {
        QFETCH(QStringList, absent);
        QFETCH(QString, failure);
        QFETCH(bool, started);
        QFETCH(QString, message);
        for (const QString &progId : absent)
            Office::TestSeam::setAvailable(progId, false);
        if (!failure.isEmpty())
            Office::TestSeam::failNext(failure);
        WorkerCom worker;
        QSignalSpy logs(&worker, &Worker::workerShowLog);
        QSignalSpy errors(&worker, &Worker::workerOnError);
        QCOMPARE(worker.startWord(), started);
        QCOMPARE(texts(started ? logs : errors), QStringList{message});
        // The application object is there even after a failed start, so quitWord is needed in
        // every row.
        QVERIFY(worker.wordApp);
        QCOMPARE(worker.documents != nullptr, started);
        // Unlike startExcel, starting Word does not set the thread flag, so that flag says nothing
        // about an open Word connection.
        QVERIFY(!worker.comInitialized);
        worker.quitWord();
        QVERIFY(!worker.wordApp && !worker.documents);
    }

    // Sheet counts, names, the active sheet and a sheet appended at the end, in both call forms.
    void sheets_data() { addFlavours(); }

    void sheets()
    {
        QFETCH(QString, flavour);
        Xlsx::Document document;
        for (const char *name : {"S1", "S2", "S3", "S4"})
            document.addSheet(name);
        // Two kinds of hiding are used, and both count as hidden: four sheets give two visible and
        // two hidden ones.
        document.sheet("S2")->setSheetState(Xlsx::AbstractSheet::SS_Hidden);
        document.sheet("S3")->setSheetState(Xlsx::AbstractSheet::SS_VeryHidden);
        // The active sheet's index counts hidden sheets too. S4 is only the second visible sheet,
        // yet its index is 4.
        document.selectSheet("S4");
        const QString file = path("sheets.xlsx");
        QVERIFY(document.saveAs(file));

        WorkerCom worker;
        QVERIFY(start(worker, flavour));
        QAxObject *book = worker.workBooks->querySubObject("Open(Variant)", file);
        QVERIFY(book);
        QAxObject *sheets = book->querySubObject("Sheets");
        QCOMPARE(worker.activeSheetIndex(book), 4);
        QCOMPARE(worker.visibleSheetCount(sheets), 2);
        QCOMPARE(worker.hiddenSheetCount(sheets), 2);
        QCOMPARE(worker.getSheetNames(sheets), QStringList({"S1", "S2", "S3", "S4"}));
        worker.appendSheet(sheets);
        // The name of the new sheet is chosen by the engine, so the test checks the four old names
        // and takes the fifth as it comes. The saved file must then hold the same five in the same
        // order.
        const QStringList names = worker.getSheetNames(sheets);
        QCOMPARE(names.size(), 5);
        QCOMPARE(names.mid(0, 4), QStringList({"S1", "S2", "S3", "S4"}));
        const QString saved = saveAndClose(book, "sheets-out.xlsx");
        TABULON_VERIFY_LINT(saved);
        TABULON_PYTHON(result, "import sys, openpyxl\nprint(openpyxl.load_workbook(sys.argv[1]).sheetnames)\n", {saved});
        QCOMPARE(result.output.trimmed(), QStringLiteral("['S1', 'S2', 'S3', 'S4', '%1']").arg(names.last()));

        // A sheet the suite does not give ends the names with the error.
        QAxObject *again = worker.workBooks->querySubObject("Open(Variant)", file);
        QSignalSpy errors(&worker, &Worker::workerOnError);
        // The second argument is the number of calls let through before the failure. The first
        // sheet is read, the second fails, and the names found so far are returned together with
        // an error.
        Office::TestSeam::failNext("Item", 1);
        QCOMPARE(worker.getSheetNames(again->querySubObject("Sheets")), QStringList{"S1"});
        QCOMPARE(texts(errors), QStringList{"打开工作表失败"});
    }

    // A workbook that cannot be written where asked (its folder is a file) fails the save with the system's reason
    // after the path, and nothing is written.
    void saveRefusalSaysWhy_data() { addFlavours(); }

    void saveRefusalSaysWhy()
    {
        QFETCH(QString, flavour);
        WorkerCom worker;
        QVERIFY(start(worker, flavour));
        // A plain file stands where the folder should be. Unlike a folder without write
        // permission, this stops the save for root as well.
        QFile blocker(path("不是文件夹"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString target = path("不是文件夹/结果.xlsx");
        QSignalSpy errors(&worker, &Worker::workerOnError);
        QVERIFY(!worker.saveAsXlsx(worker.workBooks->querySubObject("Add"), target));
        QCOMPARE(errors.size(), 1);
        // The message has three lines: a heading, the path in the system's own notation and the
        // reason. The wording of the reason depends on the system, so it only has to be there.
        const QStringList lines = errors.at(0).at(0).toString().split('\n');
        QCOMPARE(lines.mid(0, 2), (QStringList{"保存失败：", QDir::toNativeSeparators(target)}));
        QVERIFY2(lines.size() == 3 && !lines.at(2).isEmpty(), qPrintable(lines.join('|')));
        worker.quitExcel();
    }

    // "SaveAs" over an old file writes beside it first: a refused save or replace leaves the old file byte for
    // byte and no other file; a finished one puts the new file in its place and the old one in the recycle bin
    // (one that will not go fails the save, the old file kept).
    void saveAsReplacesOnlyWhenWhole_data()
    {
        QTest::addColumn<QString>("flavour");
        QTest::addColumn<QString>("refused"); // "", "SaveAs", "replace", "trash"
        // Two flavours with four outcomes each give eight rows. The empty outcome is the save that
        // goes through, and its rows are labelled "done".
        for (const char *flavour : {"Excel", "WPS"}) {
            for (const char *refused : {"", "SaveAs", "replace", "trash"})
                QTest::addRow("%s, %s", flavour, *refused ? refused : "done") << flavour << refused;
        }
    }

    void saveAsReplacesOnlyWhenWhole()
    {
        QFETCH(QString, flavour);
        QFETCH(QString, refused);
        // A folder of its own, so that the listing below can demand exactly one file and any
        // leftover shows.
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("结果.xlsx"));
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the old file");
        }
        // The first flag stages a failure when the new file is put in place, the second a trash
        // that refuses the old one. The refused SaveAs is staged in the engine instead, just
        // before the save.
        StagedReplace staged(refused == QLatin1String("replace"), refused == QLatin1String("trash"));
        WorkerCom worker;
        QVERIFY(start(worker, flavour));
        QAxObject *book = worker.workBooks->querySubObject("Add");
        QAxObject *cell = book->querySubObject("Sheets")->querySubObject("Item(int)", 1)->querySubObject(
            "Range(const QString &)", QStringLiteral("A1"));
        cell->setProperty("Value", QStringLiteral("新"));
        if (refused == QLatin1String("SaveAs"))
            Office::TestSeam::failNext(refused);
        QSignalSpy errors(&worker, &Worker::workerOnError);
        const bool saved = worker.saveAsXlsx(book, target);
        book->dynamicCall("Close(Variant)", 0);
        worker.quitExcel();
        // Checked before the result, because it holds for all outcomes: one file, under the target
        // name. Hidden files are listed too, so a working file whose name begins with a dot would
        // be found.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("结果.xlsx")});
        QCOMPARE(saved, refused.isEmpty());
        if (!saved) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("the old file"));
            QCOMPARE(errors.size(), 1);
            // Only this refusal has its full text checked; for the other two a single error is
            // enough.
            if (refused == QLatin1String("trash"))
                QCOMPARE(texts(errors), QStringList{"导出失败：导出位置存在同名文件且无法删除：\n" + target});
            return;
        }
        QCOMPARE(errors.size(), 0);
        // The old file went to the recycle bin once and under its own name, which shows that it
        // was not simply overwritten.
        QCOMPARE(staged.trashed, QStringList{QStringLiteral("结果.xlsx")});
        TABULON_VERIFY_LINT(target);
        TABULON_PYTHON(read, "import sys, openpyxl\nprint(openpyxl.load_workbook(sys.argv[1]).active['A1'].value)\n",
                       {target});
        QCOMPARE(read.output.trimmed(), QStringLiteral("新"));
    }

    // The data range: the used range bounded by the last value or formula, whatever formats lie beyond; nothing
    // for a sheet holding only formats.
    void dataRange_data()
    {
        QTest::addColumn<QString>("far");
        QTest::addColumn<bool>("data");
        // Column XFD and row 1048576 are the last ones of an xlsx sheet. A single format there
        // stretches the used range to its limit, so walking back cell by cell would be hopeless.
        QTest::newRow("far corner") << "XFD1048576" << true;
        QTest::newRow("far column") << "XFD1" << true;
        QTest::newRow("far row") << "A1048576" << true;
        QTest::newRow("only a format") << "XFD1048576" << false;
    }

    void dataRange()
    {
        QFETCH(QString, far);
        QFETCH(bool, data);
        Xlsx::Document document;
        document.addSheet("S");
        // The two bounds come from different cells: the formula in B21 gives the last row, 21, and
        // the number in C20 the last column, 3. A search that looked only at plain values would
        // stop at row 20.
        if (data) {
            document.write(1, 1, QStringLiteral("编号"));
            document.write(20, 3, 7.0);
            document.currentWorksheet()->writeFormula(21, 2, Xlsx::CellFormula("C20*2"), Xlsx::Format(), 14.0);
        }
        Xlsx::Format filled;
        filled.setPatternBackgroundColor(QColor("#ffff00"));
        const Xlsx::CellReference at(far);
        document.currentWorksheet()->writeBlank(at.row(), at.column(), filled);
        const QString file = path("far.xlsx");
        QVERIFY(document.saveAs(file));
        WorkerCom worker;
        QVERIFY(start(worker, "Excel"));
        QAxObject *sheet = sheetOf(worker.workBooks->querySubObject("Open(Variant)", file), 1);
        // Starts at -1, which no result can be, so an answer of 0 is known to have been written by
        // the call.
        int rows = -1, columns = -1;
        worker.getDataRange(sheet, rows, columns);
        QCOMPARE(rows, data ? 21 : 0);
        QCOMPARE(columns, data ? 3 : 0);
        worker.quitExcel();
    }

    // The raw columns expect the used range as the suite reports it, the last two expect it with
    // the blank tail cut off. The data and used sizes say how the sheet is built, and "offset"
    // asks for two lone values in B3 and D7 instead.
    void usedRange_data()
    {
        QTest::addColumn<QString>("flavour");
        QTest::addColumn<int>("dataRows");
        QTest::addColumn<int>("dataColumns");
        QTest::addColumn<int>("usedRows");
        QTest::addColumn<int>("usedColumns");
        QTest::addColumn<bool>("offset");
        QTest::addColumn<int>("rawRows");
        QTest::addColumn<int>("rawColumns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("logs");
        for (const QString flavour : {"Excel", "WPS"}) {
            const QByteArray tag = flavour.toLatin1() + " ";
            // The results are last positions and not sizes: B3:D7 is five rows by three columns
            // but gives 7 and 4.
            QTest::newRow(tag + "B3:D7") << flavour << 0 << 0 << 0 << 0 << true << 7 << 4 << 7 << 4 << QStringList();
            // A sheet whose only cell is a formatted, blank A1 reports 0 and 0, the same as a
            // sheet with no cells at all.
            QTest::newRow(tag + "empty A1") << flavour << 0 << 0 << 1 << 1 << false << 0 << 0 << 0 << 0
                                            << QStringList();
            QTest::newRow(tag + "no cells") << flavour << 0 << 0 << 0 << 0 << false << 0 << 0 << 0 << 0
                                            << QStringList();
            QTest::newRow(tag + "2000 blank rows") << flavour << 500 << 3 << 2500 << 3 << false << 2500 << 3 << 500
                                                   << 3 << QStringList();
            QTest::newRow(tag + "blank columns") << flavour << 20 << 3 << 20 << 40 << false << 20 << 40 << 20 << 3
                                                 << QStringList();
            // The last value bounds the search at once: no slow scan of the blank rows to announce.
            QTest::newRow(tag + "30000 blank rows") << flavour << 5000 << 2 << 35000 << 2 << false << 35000 << 2
                                                    << 5000 << 2 << QStringList();
            // With nothing but formats in 40 rows and 5 columns the trimming stops at 1 and 1 and
            // does not go down to 0. An answer of 1 by 1 can therefore also mean a sheet without
            // data.
            QTest::newRow(tag + "all blank") << flavour << 0 << 0 << 40 << 5 << false << 40 << 5 << 1 << 1
                                             << QStringList();
        }
    }

    // Used rows and columns: absolute last positions, an empty A1 as an empty sheet, and blank tails cut off.
    void usedRange()
    {
        QFETCH(QString, flavour);
        QFETCH(int, dataRows);
        QFETCH(int, dataColumns);
        QFETCH(int, usedRows);
        QFETCH(int, usedColumns);
        QFETCH(bool, offset);
        QFETCH(int, rawRows);
        QFETCH(int, rawColumns);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QStringList, logs);
        Xlsx::Document document;
        document.addSheet("S");
        // Blanks are written only in the last used row and the last used column, which is enough
        // to stretch the range. With 500 data rows out of 2500 and three columns, C501 to C2500
        // and the rest of row 2500 carry the fill, and the other cells are absent.
        Xlsx::Format filled;
        filled.setPatternBackgroundColor(QColor("#ffff00"));
        if (offset) {
            document.write(3, 2, 1.0);
            document.write(7, 4, 2.0);
        }
        // Formatted blank cells make the used range larger than the data.
        for (int r = 1; r <= usedRows; ++r)
            for (int c = 1; c <= usedColumns; ++c)
                if (r <= dataRows && c <= dataColumns)
                    document.write(r, c, r * 100 + c);
                else if (r == usedRows || c == usedColumns)
                    document.currentWorksheet()->writeBlank(r, c, filled);
        const QString file = path("used.xlsx");
        QVERIFY(document.saveAs(file));

        WorkerCom worker;
        QVERIFY(start(worker, flavour));
        QAxObject *sheet = sheetOf(worker.workBooks->querySubObject("Open(Variant)", file), 1);
        int lastRow = -1, lastColumn = -1;
        worker.getUsedRange(sheet, lastRow, lastColumn, false);
        QCOMPARE(lastRow, rawRows);
        QCOMPARE(lastColumn, rawColumns);
        // Made after the untrimmed call, so it records only what the trimming call logs.
        QSignalSpy logSpy(&worker, &Worker::workerShowLog);
        // The variables still hold the raw result of the first call, so this call has to set them
        // afresh and not build on what they contain.
        worker.getUsedRange(sheet, lastRow, lastColumn, true);
        QCOMPARE(lastRow, rows);
        QCOMPARE(lastColumn, columns);
        QCOMPARE(texts(logSpy), logs);
    }

    // A range over the full height is asked for as columns and one over the full width as rows;
    // anything else goes by its corners. The whole sheet is both and is taken as columns. Row and
    // column are the top left cell of the result.
    void getRangeAddressesWholeLines_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("whole sheet") << "A1:XFD1048576" << "Worksheet.Columns(A:XFD)" << 1 << 1;
        QTest::newRow("columns") << "C1:E1048576" << "Worksheet.Columns(C:E)" << 1 << 3;
        QTest::newRow("rows") << "A2:XFD5" << "Worksheet.Rows(2:5)" << 2 << 1;
        QTest::newRow("block") << "B2:C3" << "Worksheet.Range(B2:C3)" << 2 << 2;
    }

    void getRangeAddressesWholeLines()
    {
        QFETCH(QString, range);
        QFETCH(QString, call);
        QFETCH(int, row);
        QFETCH(int, column);
        WorkerCom worker;
        QVERIFY(worker.startExcel());
        QAxObject *sheet = sheetOf(worker.workBooks->querySubObject("Add"), 1);
        // Started after the sheet has been fetched, so the trace holds getRange's calls alone.
        // Exactly one call is allowed.
        Office::TestSeam::startTrace();
        QAxObject *object = worker.getRange(sheet, Xlsx::CellRange(range));
        QCOMPARE(Office::TestSeam::takeTrace(), QStringList{call});
        QVERIFY(object);
        QCOMPARE(object->property("Row").toInt(), row);
        QCOMPARE(object->property("Column").toInt(), column);
        // getRange leaves the object to its caller, who deletes it when done.
        delete object;
    }

    // Values and texts: text keeps its text format, numbers leave the format alone, formulas kept or replaced by
    // their results, merged cells read as their area's top-left value.
    void values_data() { addFlavours(); }

    void values()
    {
        QFETCH(QString, flavour);
        Xlsx::Document document;
        document.addSheet("S");
        document.write(1, 2, 2.0);
        document.write(1, 3, 3.0);
        // Only the top left cell of B2:C3 is given the text. The other three cells are empty in
        // the file, so reading it from them depends on the merged area being looked up.
        document.write(2, 2, QStringLiteral("合并"));
        document.mergeCells(Xlsx::CellRange("B2:C3"));
        document.write(5, 1, QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        const QString file = path("values.xlsx");
        QVERIFY(document.saveAs(file));

        WorkerCom worker;
        QVERIFY(start(worker, flavour));
        QAxObject *book = worker.workBooks->querySubObject("Open(Variant)", file);
        QAxObject *sheet = sheetOf(book, 1);
        auto cell = [&](const char *address) { return sheet->querySubObject("Range(const QString &)", address); };
        Office::TestSeam::startTrace();
        // For text the format must be written before the value. In the other order the cell would
        // turn "001" into the number 1 and the leading zeros would be lost. The number written
        // next brings no format write with it.
        QVERIFY(worker.setValue(cell("A1"), QStringLiteral("001")));
        QVERIFY(worker.setValue(cell("A2"), 1));
        // The two call forms differ in the trace: WPS gets a Set method with the value as
        // argument, Microsoft Office a property assignment.
        const QString valueWrite = flavour == "WPS" ? "Range.SetValue(%1)" : "Range.Value=%1";
        const QString formatWrite = flavour == "WPS" ? "Range.SetNumberFormat(@)" : "Range.NumberFormat=@";
        QCOMPARE(Office::TestSeam::takeTrace(),
                 QStringList({"Worksheet.Range(A1)", formatWrite, valueWrite.arg("001"), "Worksheet.Range(A2)",
                              valueWrite.arg(1)}));
        // With false the cell keeps the result, 2 + 3 = 5, and with true the formula itself stays.
        // The saved file shows both: D1 reads 5 and E1 reads =B1*C1.
        QVERIFY(worker.setFormula(cell("D1"), "=B1+C1", false));
        QVERIFY(worker.setFormula(cell("E1"), "=B1*C1", true));
        QCOMPARE(worker.getText(cell("D1")), QString("5"));
        QCOMPARE(worker.getText(cell("A5")), QString("2024-03-05"));
        for (const char *address : {"B2", "C2", "B3", "C3"})
            QCOMPARE(worker.readBeforeSpan(cell(address)), QVariant(QStringLiteral("合并")));
        // C1 lies outside any merged area and gives its own value, so the lookup does no harm to
        // ordinary cells.
        QCOMPARE(worker.readBeforeSpan(cell("C1")), QVariant(3.0));
        const QString saved = saveAndClose(book, "values-out.xlsx");
        TABULON_VERIFY_LINT(saved);
        TABULON_PYTHON(result,
                       "import sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                       "print(repr(ws['A1'].value), ws['A1'].number_format, repr(ws['A2'].value),"
                       " ws['A2'].number_format, repr(ws['D1'].value), ws['E1'].value)\n",
                       {saved});
        QCOMPARE(result.output.trimmed(), QString("'001' @ 1 General 5 =B1*C1"));
    }

    // A formula counts as written only when it took: a refused one (WPS answers every write as done) and, when the
    // value is wanted, one whose value cannot be read (it stays in the cell) are failures.
    void formulaWritesReportWhatTook_data()
    {
        QTest::addColumn<QString>("flavour");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<bool>("keepFormula");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("stored"); // D1 as openpyxl reads it
        // "keep" says whether the formula stays in the cell, "written" what setFormula should
        // answer. The loosely spelled row has odd spaces and small letters and still counts as
        // taken. The unknown function is fine as long as the formula is kept; when its value is
        // wanted the answer is false, though the formula stays in the cell.
        const struct
        {
            const char *name, *formula;
            bool keep, written;
            const char *stored;
        } rows[] = {
            {"sum kept", "=B1+C1", true, true, "=B1+C1"},
            {"sum as value", "=B1+C1", false, true, "5"},
            {"spelled loosely", "=round( B1*1.25 , 2)", true, true, "=round( B1*1.25 , 2)"},
            {"off the sheet", "=E0*2", true, false, "old"},
            {"malformed", "=B1+(", true, false, "old"},
            {"unknown function kept", "=NOSUCHFUNCTION(B1:C1)", true, true, "=NOSUCHFUNCTION(B1:C1)"},
            {"unknown function as value", "=NOSUCHFUNCTION(B1:C1)", false, false, "=NOSUCHFUNCTION(B1:C1)"},
        };
        for (const char *flavour : {"Excel", "WPS"})
            for (const auto &row : rows)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(flavour, row.name)))
                    << flavour << row.formula << row.keep << row.written << row.stored;
    }

    void formulaWritesReportWhatTook()
    {
        QFETCH(QString, flavour);
        QFETCH(QString, formula);
        QFETCH(bool, keepFormula);
        QFETCH(bool, written);
        QFETCH(QString, stored);
        Xlsx::Document document;
        document.addSheet("S");
        document.write(1, 2, 2.0);
        document.write(1, 3, 3.0);
        // The target cell starts with a text, so a refused formula can be told from an accepted
        // one: "old" is still there after the save.
        document.write(1, 4, QStringLiteral("old"));
        const QString file = path("formula-take.xlsx");
        QVERIFY(document.saveAs(file));
        WorkerCom worker;
        QVERIFY(start(worker, flavour));
        QAxObject *book = worker.workBooks->querySubObject("Open(Variant)", file);
        QAxObject *cell = sheetOf(book, 1)->querySubObject("Range(const QString &)", "D1");
        QCOMPARE(worker.setFormula(cell, formula, keepFormula), written);
        const QString saved = saveAndClose(book, "formula-take-out.xlsx");
        TABULON_VERIFY_LINT(saved);
        // openpyxl gives the formula text unless told to read values, so a kept formula prints
        // with its equals sign and a converted one prints as a number.
        TABULON_PYTHON(result, "import sys, openpyxl\nprint(openpyxl.load_workbook(sys.argv[1]).active['D1'].value)\n",
                       {saved});
        QCOMPARE(result.output.trimmed(), stored);
    }

    // Fonts, fills and borders: the writes in their order, bold from the weight, chains stopping at a failure, and
    // every write counted as done in the WPS form.
    void formats_data() { addFlavours(); }

    void formats()
    {
        QFETCH(QString, flavour);
        const bool wps = flavour == "WPS";
        WorkerCom worker;
        QVERIFY(start(worker, flavour));
        QAxObject *book = worker.workBooks->querySubObject("Add");
        QAxObject *sheet = sheetOf(book, 1);
        auto range = [&](const char *address) { return sheet->querySubObject("Range(const QString &)", address); };
        QFont demiBold("Arial");
        // The two weights lie on either side of the limit for bold: 63 is saved as bold in A1, 57
        // is not in A2.
        demiBold.setWeight(63);
        QFont medium("宋体");
        medium.setWeight(57);
        QVERIFY(worker.setFont(range("A1"), demiBold, QColor("#ff0000")));
        QVERIFY(worker.setFont(range("A2"), medium, QColor("#0000ff")));
        QVERIFY(worker.setFontItalic(range("A2"), true));
        QVERIFY(worker.setFontSize(range("A2"), 14.5));
        QVERIFY(worker.setInteriorColor(range("B1"), QColor("#00ff00")));
        QVERIFY(worker.setFontName(range("G1:G2"), "Courier New"));
        QVERIFY(worker.setFontBold(range("G1:G2"), true));
        // Only the colour of G2 is changed after name and bold were set for both cells. The saved
        // file must still show G2 with the same font name and bold, so writing one property leaves
        // the others alone.
        QVERIFY(worker.setFontColor(range("G2"), QColor("#123456")));
        Office::TestSeam::startTrace();
        QVERIFY(worker.setBorders(range("B2:C3")));
        QStringList items;
        // The trace also holds the style writes of each border, so only the lines that fetch a
        // border are kept. The order of the six is part of the expectation.
        for (const QString &line : Office::TestSeam::takeTrace())
            if (line.startsWith("Borders.Item"))
                items.append(line);
        QCOMPARE(items, QStringList({"Borders.Item(8)", "Borders.Item(9)", "Borders.Item(7)", "Borders.Item(10)",
                                     "Borders.Item(12)", "Borders.Item(11)"}));

        // A failed write ends the chain: false in the Microsoft form, true in the WPS form.
        const QString lineStyle = wps ? "SetLineStyle" : "LineStyle";
        // Two style writes go through and the third fails. In the Microsoft form the chain ends
        // there, so three borders were fetched and the answer is false. In the WPS form the
        // failure is not noticed: all six are fetched and the answer is true.
        Office::TestSeam::failNext(lineStyle, 2);
        Office::TestSeam::startTrace();
        QCOMPARE(worker.setBorders(range("E5")), wps);
        const int itemCount = int(Office::TestSeam::takeTrace().filter("Borders.Item").size());
        QCOMPARE(itemCount, wps ? 6 : 3);
        // Bold is the second of the three font writes. The Microsoft form stops after it and
        // leaves the colour unwritten, which makes two calls; the WPS form goes on and makes
        // three.
        Office::TestSeam::failNext(wps ? "SetBold" : "Bold");
        Office::TestSeam::startTrace();
        QCOMPARE(worker.setFont(range("F1"), demiBold, Qt::red), wps);
        QCOMPARE(Office::TestSeam::takeTrace().filter("Font.").size(), wps ? 3 : 2);
        // Here the fill object itself cannot be fetched, so there is nothing to write to. That is
        // a failure in both forms, unlike a refused write.
        Office::TestSeam::failNext("Interior");
        QVERIFY(!worker.setInteriorColor(range("F2"), Qt::red));

        const QString saved = saveAndClose(book, "formats-out.xlsx");
        TABULON_VERIFY_LINT(saved);
        // Colours are cut to their last six digits so that the alpha part plays no role. For the
        // fill the foreground colour is read first and the background colour only when the
        // foreground is unset.
        TABULON_PYTHON(result,
                       "import sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                       "a1, a2, b1 = ws['A1'].font, ws['A2'].font, ws['B1'].fill\n"
                       "print(a1.name, a1.b, a1.color.rgb[-6:], a2.name, a2.b, a2.i, a2.sz, a2.color.rgb[-6:])\n"
                       "print(b1.fill_type, b1.fgColor.rgb[-6:] if b1.fgColor.rgb != '00000000' else b1.bgColor.rgb[-6:])\n"
                       "g1, g2 = ws['G1'].font, ws['G2'].font\n"
                       "print(g1.name, g1.b, g2.name, g2.b, g2.color.rgb[-6:])\n"
                       "for a in ('B2', 'C2', 'B3', 'C3'):\n"
                       "    b = ws[a].border\n"
                       "    print(a, b.left.style, b.right.style, b.top.style, b.bottom.style, b.top.color.rgb[-6:])\n",
                       {saved});
        QCOMPARE(result.output.trimmed().split('\n'),
                 QStringList({"Arial True FF0000 宋体 False True 14.5 0000FF", "solid 00FF00",
                              "Courier New True Courier New True 123456",
                              "B2 thin thin thin thin 000000", "C2 thin thin thin thin 000000",
                              "B3 thin thin thin thin 000000", "C3 thin thin thin thin 000000"}));
    }

    void sizes_data() { addFlavours(); }

    void sizes()
    {
        QFETCH(QString, flavour);
        WorkerCom worker;
        QVERIFY(start(worker, flavour));
        QAxObject *book = worker.workBooks->querySubObject("Add");
        QAxObject *sheet = sheetOf(book, 1);
        // The list is laid out from the given line onwards: rows 5, 6 and 7 here and columns B and
        // C below. The getters take the first and the last line, both included.
        worker.setRowHeights(sheet, 5, {12.5, 20, 30});
        worker.setColumnWidths(sheet, 2, {5, 25});
        QCOMPARE(worker.getRowHeights(sheet, 5, 7), QVector<double>({12.5, 20, 30}));
        QCOMPARE(worker.getColumnWidths(sheet, 2, 3), QVector<double>({5, 25}));
        Office::TestSeam::startTrace();
        // A last line before the first gives an empty list. The empty trace shows that this is
        // decided without a single call to the suite.
        QVERIFY(worker.getColumnWidths(sheet, 3, 2).isEmpty());
        QVERIFY(worker.getRowHeights(sheet, 3, 2).isEmpty());
        QVERIFY(Office::TestSeam::takeTrace().isEmpty());
        QVERIFY(worker.setRowHeight(sheet, 1, 40));
        QCOMPARE(worker.getRowHeight(sheet, 1), 40.0);
        sheet->querySubObject("Cells(int, int)", 1, 1)->setProperty("Value", 1);
        const QString saved = saveAndClose(book, "sizes-out.xlsx");
        TABULON_VERIFY_LINT(saved);
        TABULON_PYTHON(result,
                       "import sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                       "print([ws.row_dimensions[r].height for r in (1, 5, 6, 7)],"
                       " [ws.column_dimensions[c].width for c in 'BC'])\n",
                       {saved});
        QCOMPARE(result.output.trimmed(), QString("[40.0, 12.5, 20.0, 30.0] [5.0, 25.0]"));
    }

    // The helpers let go of every object they ask the sheet or a range for: a walk over many rows leaves the sheet
    // and the range with the children they had, and the sizes and formats are written all the same.
    void helpersLeaveNoObjectsBehind_data()
    {
        QTest::addColumn<QString>("flavour");
        QTest::addColumn<HelperStep>("step");
        // Each step answers false when a write fails or a size read back differs, so a helper that
        // avoided leftovers by doing nothing would not pass.
        const QList<QPair<const char *, HelperStep>> steps{
            {"row heights", [](WorkerCom &w, QAxObject *sheet, QAxObject *, int row) {
                 return w.setRowHeight(sheet, row, 20) && w.getRowHeight(sheet, row) == 20;
             }},
            {"column widths", [](WorkerCom &w, QAxObject *sheet, QAxObject *, int row) {
                 // Keeps the column between 1 and 50 however far the rows run: row 49 gives 50 and
                 // row 50 gives 1 again.
                 const int column = row % 50 + 1;
                 return w.setColumnWidth(sheet, column, 12) && w.getColumnWidth(sheet, column) == 12;
             }},
            {"size runs", [](WorkerCom &w, QAxObject *sheet, QAxObject *, int row) {
                 w.setRowHeights(sheet, row, {15, 16});
                 return w.getRowHeights(sheet, row, row + 1) == QVector<double>({15, 16});
             }},
            {"borders", [](WorkerCom &w, QAxObject *, QAxObject *range, int) { return w.setBorders(range); }},
            {"fonts and fill", [](WorkerCom &w, QAxObject *, QAxObject *range, int row) {
                 return w.setFontBold(range, row % 2) && w.setFontSize(range, 11)
                     && w.setInteriorColor(range, QColor("#ffff00"));
             }},
        };
        for (const char *flavour : {"Excel", "WPS"})
            for (const auto &step : steps)
                QTest::newRow(QByteArray(flavour).append(' ').append(step.first).constData()) << flavour << step.second;
    }

    void helpersLeaveNoObjectsBehind()
    {
        QFETCH(QString, flavour);
        QFETCH(HelperStep, step);
        WorkerCom worker;
        QVERIFY(start(worker, flavour));
        QAxObject *sheet = sheetOf(worker.workBooks->querySubObject("Add"), 1);
        QAxObject *range = sheet->querySubObject("Range(const QString &)", "A1:C3");
        QVERIFY(range);
        // Counted after the range was fetched, so the range belongs to the starting number. From
        // here on the count must not grow.
        const int sheetChildren = sheet->findChildren<QAxObject *>().size();
        // With so many rounds even one object kept per call would leave thousands behind, and the
        // row is passed as the message to show where a step failed.
        for (int row = 1; row <= 3000; ++row)
            QVERIFY2(step(worker, sheet, range, row), qPrintable(QString::number(row)));
        QCOMPARE(sheet->findChildren<QAxObject *>().size(), sheetChildren);
        QCOMPARE(range->findChildren<QAxObject *>().size(), 0);
    }

    // Cutting a long blank tail off the used range walks blocks and lines; none of them stays with the sheet.
    void blankTailTrimLeavesNoObjects_data() { addFlavours(); }

    void blankTailTrimLeavesNoObjects()
    {
        QFETCH(QString, flavour);
        Xlsx::Document document;
        document.addSheet("S");
        Xlsx::Format filled;
        filled.setPatternBackgroundColor(QColor("#ffff00"));
        for (int r = 1; r <= 40; ++r)
            document.write(r, 1, r);
        // One formatted cell far from the data stretches the used range to 9000 rows and 30
        // columns, while the values fill only A1:A40.
        document.currentWorksheet()->writeBlank(9000, 30, filled);
        const QString file = path("tail-" + flavour + ".xlsx");
        QVERIFY(document.saveAs(file));
        WorkerCom worker;
        QVERIFY(start(worker, flavour));
        QAxObject *sheet = sheetOf(worker.workBooks->querySubObject("Open(Variant)", file), 1);
        int rows = 0, columns = 0;
        worker.getUsedRange(sheet, rows, columns, false);
        QCOMPARE(rows, 9000);
        const int children = sheet->findChildren<QAxObject *>().size();
        // The last argument chooses the direction, 1 for rows and 2 for columns. The step shrinks
        // from 1000 to 10 to 1: large blocks get over the long blank part quickly, and single
        // lines settle the exact end at row 40. Each call goes on from the numbers the one before
        // it left.
        worker.trimBlankTail(sheet, rows, columns, 1000, 1);
        worker.trimBlankTail(sheet, rows, columns, 10, 1);
        worker.trimBlankTail(sheet, rows, columns, 1, 1);
        // Thirty columns need no step of 1000, so the walk begins at 10 and ends at column 1.
        for (int step : {10, 1})
            worker.trimBlankTail(sheet, rows, columns, step, 2);
        QCOMPARE(rows, 40);
        QCOMPARE(columns, 1);
        QCOMPARE(sheet->findChildren<QAxObject *>().size(), children);
    }

    // A copy without formulas turns formulas into the values they have in the source and keeps every value's
    // kind: texts that read as numbers stay texts, errors stay errors, dates stay dates, and lines hidden in the
    // source stay hidden when sizes are copied.
    void copiesKeepWhatTheSourceHeld_data() { addFlavours(); }

    void copiesKeepWhatTheSourceHeld()
    {
        QFETCH(QString, flavour);
        const QString file = path("kinds-" + flavour + ".xlsx");
        // openpyxl writes formulas without their results, so the engine has to work them out
        // itself. Row 5 joins two texts to 00123, row 7 divides by zero and row 10 doubles the 21
        // in column C to 42. Row 3 and column B are hidden.
        TABULON_PYTHON(made,
                       "import sys, datetime, openpyxl\n"
                       "wb = openpyxl.Workbook(); ws = wb.active\n"
                       "for v in ('00123', '110101199003077777', '1e5', ' 12', '=\"00\"&\"123\"', '#N/A', '=1/0',"
                       " True, datetime.datetime(2024, 3, 1), '=C1*2'):\n"
                       "    ws.append([v, 'x', 21])\n"
                       "ws['A9'].number_format = 'yyyy-mm-dd'\n"
                       "ws.row_dimensions[3].hidden = True\n"
                       "ws.column_dimensions['B'].hidden = True\n"
                       "wb.save(sys.argv[1])\n",
                       {file});
        WorkerCom worker;
        QVERIFY(start(worker, flavour));
        QAxObject *source = sheetOf(worker.workBooks->querySubObject("Open(Variant)", file), 1);
        QAxObject *target = worker.workBooks->querySubObject("Add");
        QAxObject *targetSheet = sheetOf(target, 1);
        auto range = [](QAxObject *sheet, const char *address) {
            return sheet->querySubObject("Range(const QString &)", address);
        };
        // Column C is not copied, so a formula left in row 10 could not reach its 21 in the new
        // sheet. The expected 42 shows that the value was taken from the source.
        QVERIFY(worker.copyRange(range(source, "A1:B10"), range(targetSheet, "A1"), false));
        QVERIFY(worker.copyRangeWithSize(range(source, "A1:B10"), range(targetSheet, "E1"), false, true, true));
        QAxObject *teamBook = worker.workBooks->querySubObject("Add");
        QVERIFY(worker.copyRowTeam(source, sheetOf(teamBook, 1), Xlsx::CellRange("A1:B10"),
                                   Xlsx::CellRange("A1:B10"), false, true, true, 1, "数据", "行"));
        const QString saved = saveAndClose(target, "kinds-out-" + flavour + ".xlsx");
        const QString team = saveAndClose(teamBook, "kinds-team-" + flavour + ".xlsx");
        TABULON_VERIFY_LINT(QStringList({saved, team}));
        // Reads three copies in turn: columns A and E of the first file, then column A of the
        // second. For each it prints the ten values with their types, then whether row 3 and the
        // column to the right are hidden. Row 4 and the column itself follow as a check that
        // nothing else was hidden.
        const QString reader = "import sys, openpyxl\n"
                               "for f, col in ((sys.argv[1], 'A'), (sys.argv[1], 'E'), (sys.argv[2], 'A')):\n"
                               "    ws = openpyxl.load_workbook(f).active\n"
                               "    hidden = chr(ord(col) + 1)\n"
                               "    print([(ws[col + str(r)].value, ws[col + str(r)].data_type) for r in range(1, 11)],"
                               " ws.row_dimensions[3].hidden, ws.column_dimensions[hidden].hidden,"
                               " ws.row_dimensions[4].hidden, ws.column_dimensions[col].hidden)\n";
        TABULON_PYTHON(result, reader, {saved, team});
        // The same list is expected of all three copies. The type letters matter as much as the
        // values: 's' keeps 00123 and 1e5 as texts and 'e' keeps an error from becoming a plain
        // text.
        const QString kinds = "[('00123', 's'), ('110101199003077777', 's'), ('1e5', 's'), (' 12', 's'), "
                              "('00123', 's'), ('#N/A', 'e'), ('#DIV/0!', 'e'), (True, 'b'), "
                              "(datetime.datetime(2024, 3, 1, 0, 0), 'd'), (42, 'n')]";
        // A range copy carries no sizes: only the copies with sizes hide what the source hid (row 3 of the first
        // output is hidden by the copy with sizes onto E1 of the same sheet).
        QCOMPARE(result.output.trimmed().split('\n'),
                 QStringList({kinds + " True False False False", kinds + " True True False False",
                              kinds + " True True False False"}));
    }

    // Merging, listing merged areas, and copies with and without formulas and sizes, between two workbooks.
    void mergesAndCopies_data() { addFlavours(); }

    void mergesAndCopies()
    {
        QFETCH(QString, flavour);
        Xlsx::Document document;
        document.addSheet("Source");
        Xlsx::Format italic;
        italic.setFontItalic(true);
        for (int r = 1; r <= 20; ++r)
            for (int c = 1; c <= 6; ++c)
                document.write(r, c, r * 10 + c);
        // Replaces the number written to F1 by the loop. Its result follows from the pattern row *
        // 10 + column: 11 + 12 = 23.
        document.writeFormula(1, 6, Xlsx::CellFormula("A1+B1"), italic, 23);
        document.setRowHeight(1, 10);
        document.setRowHeight(2, 20);
        document.setRowHeight(3, 30);
        document.setColumnWidth(1, 15);
        document.mergeCells(Xlsx::CellRange("B2:C3"));
        document.mergeCells(Xlsx::CellRange("E5:E9"));
        const QString file = path("merges.xlsx");
        QVERIFY(document.saveAs(file));

        WorkerCom worker;
        QVERIFY(start(worker, flavour));
        QAxObject *source = sheetOf(worker.workBooks->querySubObject("Open(Variant)", file), 1);
        QAxObject *target = worker.workBooks->querySubObject("Add");
        QAxObject *targetSheet = sheetOf(target, 1);

        // An empty range stands for the whole sheet. With A4:F20 only the area inside those rows
        // is listed, and B2:C3 is left out.
        QCOMPARE(worker.getMergedRanges(source, Xlsx::CellRange()),
                 QList<Xlsx::CellRange>({Xlsx::CellRange("B2:C3"), Xlsx::CellRange("E5:E9")}));
        QCOMPARE(worker.getMergedRanges(source, Xlsx::CellRange("A4:F20")),
                 QList<Xlsx::CellRange>({Xlsx::CellRange("E5:E9")}));
        // Merging one cell with itself is refused with a warning, and the printed numbers show
        // that all four bounds were 2.
        QTest::ignoreMessage(QtWarningMsg,
                             "mergeCells :: CellRange is inValid. firstRow=2 firstCol=2 lastRow=2 lastCol=2");
        QVERIFY(!worker.mergeCells(targetSheet, 2, 2, 2, 2));
        QVERIFY(worker.mergeCells(targetSheet, Xlsx::CellRange("A30:B30")));

        auto range = [](QAxObject *sheet, const char *address) {
            return sheet->querySubObject("Range(const QString &)", address);
        };
        // Without formulas the destination holds values; the formats come along.
        QVERIFY(worker.copyRange(range(source, "F1"), range(targetSheet, "H1"), false));
        // The formula is copied from F1 to I1, three columns to the right, so its references move
        // along: A1+B1 becomes D1+E1.
        QVERIFY(worker.copyRange(range(source, "F1"), range(targetSheet, "I1"), true));
        // Ten rows down, the merged B2:C3 becomes B12:C13. The heights 10, 20 and 30 go to rows 11
        // to 13, and column A gets its width of 15.
        QVERIFY(worker.copyRangeWithSize(range(source, "A1:C3"), range(targetSheet, "A11"), true, true, true));

        // Groups of a split: heights paired row by row while both blocks last.
        QAxObject *second = sheetOf(worker.workBooks->querySubObject("Add"), 1);
        QSignalSpy logs(&worker, &Worker::workerShowLog);
        QSignalSpy warnings(&worker, &Worker::workerWarning);
        // The source block has five rows and the target three, so only three heights are paired:
        // 10, 20 and 30 land in rows 2 to 4. Row 5 keeps the default of 15.
        QVERIFY(worker.copyRowTeam(source, second, Xlsx::CellRange("A1:F5"), Xlsx::CellRange("A2:F4"), true, false,
                                   true, 1, "数据", "行"));
        QCOMPARE(texts(logs), QStringList{"第1组数据(A1:F5)写入(A2:F4)"});
        QCOMPARE(worker.getRowHeights(second, 2, 5), QVector<double>({10, 20, 30, 15}));
        // A missing sheet or an empty range is refused with a false answer and a warning, not with
        // the error signal that other failures use.
        QVERIFY(!worker.copyRowTeam(nullptr, second, Xlsx::CellRange("A1"), Xlsx::CellRange("A1"), true, false,
                                    false, 2, "表头", "行"));
        QVERIFY(!worker.copyRowTeam(source, second, Xlsx::CellRange(), Xlsx::CellRange("A1"), true, false, false, 2,
                                    "表头", "行"));
        // The unit passed in decides how the warning counts. With columns, A1:B3 to C4:D6 is
        // reported as columns 1 to 2 written to columns 3 to 4.
        Office::TestSeam::failNext("Copy");
        QVERIFY(!worker.copyRowTeam(source, second, Xlsx::CellRange("A1:B3"), Xlsx::CellRange("C4:D6"), true,
                                    false, false, 3, "尾部", "列"));
        QCOMPARE(texts(warnings), QStringList({"pWorkSheet is nullptr", "range1 = ，range2 = A1",
                                               "拷贝(第3组)尾部(1列~2列)写入(3列~4列)失败"}));

        const QString saved = saveAndClose(target, "merges-out.xlsx");
        TABULON_VERIFY_LINT(saved);
        TABULON_PYTHON(result,
                       "import sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                       "print(ws['H1'].value, ws['H1'].font.i, ws['I1'].value, ws['A11'].value, ws['B12'].value)\n"
                       "print([ws.row_dimensions[r].height for r in (11, 12, 13)], ws.column_dimensions['A'].width)\n"
                       "print(sorted(str(r) for r in ws.merged_cells.ranges))\n",
                       {saved});
        QCOMPARE(result.output.trimmed().split('\n'),
                 QStringList({"23 True =D1+E1 11 22", "[10.0, 20.0, 30.0] 15.0", "['A30:B30', 'B12:C13']"}));
    }

    void headLists_data() { addFlavours(); }

    void headLists()
    {
        QFETCH(QString, flavour);
        Xlsx::Document document;
        document.addSheet("S");
        // Row 1: A, A, B; row 2: x, x, y; a merged title over C1:D1.
        document.write(1, 1, "A");
        document.write(1, 2, "A");
        document.write(1, 3, "B");
        // The text stands in C1, and D1 is empty in the file. The head lists still have to report
        // B for both columns.
        document.mergeCells(Xlsx::CellRange("C1:D1"));
        document.write(2, 1, "x");
        document.write(2, 2, "x");
        document.write(2, 3, "y");
        document.write(3, 1, "x");
        document.write(3, 2, "x");
        const QString file = path("heads.xlsx");
        QVERIFY(document.saveAs(file));
        WorkerCom worker;
        QVERIFY(start(worker, flavour));
        QAxObject *sheet = sheetOf(worker.workBooks->querySubObject("Open(Variant)", file), 1);
        // Each entry ends with a running number for its text, so equal heads can be told apart:
        // the first A gets 1, the second 2. The merged title counts twice, once for each column it
        // covers.
        QCOMPARE(worker.getHorHeadList(sheet, 1, 1, 1, 4),
                 QList<QStringList>({{"A", "1"}, {"A", "2"}, {"B", "1"}, {"B", "2"}}));
        // With a list of columns the result follows the order of that list, so column 3 comes
        // before column 1, and no running number is added.
        QCOMPARE(worker.getHorHeadList(sheet, 1, 2, QVector<int>{3, 1}), QList<QStringList>({{"B", "y"}, {"A", "x"}}));
        // Rows 2 to 1 hold nothing, but the column asked for still gets its entry, an empty one.
        // When the columns themselves run backwards, as in the next call, the whole list is empty.
        QCOMPARE(worker.getHorHeadList(sheet, 2, 1, QVector<int>{1}), QList<QStringList>({{}}));
        QVERIFY(worker.getHorHeadList(sheet, 1, 2, 3, 2).isEmpty());
        // Rows 2 and 3 both read x, x, so the running number at the end is all that tells them
        // apart. In the last call B appears twice because D1 answers with the text of its merged
        // area.
        QCOMPARE(worker.getVerHeadList(sheet, 2, 2, 0, 1, 0),
                 QList<QStringList>({{"x", "x", "1"}, {"x", "x", "2"}}));
        QCOMPARE(worker.getVerHeadList(sheet, 3, 1, 1, 3, 4), QList<QStringList>({{"B", "B", ""}}));
    }
};

// The built-in engine needs no window, so the tests run without a display.
QTEST_GUILESS_MAIN(TestWorkerCom)
#include "tst_workercom.moc"
