// The batch password tool as a user drives it, offscreen, on the built-in office engine in the Excel and the WPS
// flavour: workbooks made by openpyxl (and an xlsm with a VBA part) and by xlwt dropped, "执行" pressed, the dialog
// filled; the files are then read by python3-msoffcrypto-tool and openpyxl or xlrd, their modify hash recomputed,
// and reopened through the engine. No password used may show up in the log, the prompts or the debug output.
#include "tools/files/PasswordDialog.h"
#include "tools/files/PasswordSetup.h"
#include "tools/files/WorkerPassword.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/support/passwordfixtures.h"
#include "tests/support/testsupport.h"
#include "workers/WorkerCom.h"

#include <QAxObject>
#include <officetestseam.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBrowser>

#include <memory>

using PageTest::toolRecord;
using TablePageTest::onNextModal;

namespace {

// Every password the tests type; none may be seen anywhere.
const QStringList secrets = {"Ab3#x", "Xy9!z", "Md1@q", "Md2@q", "Md9@q", "Zz7(z"};
// Grows from initTestCase() until cleanupTestCase() searches it together with allLogs, so a
// message from any test in between is still there to be found.
QStringList debugOutput;

// Replaces the installed Qt message handler and forwards nothing, so while it is active a qDebug()
// or qWarning() text ends up only in debugOutput. The severity and the source position are dropped
// because the search at the end needs only the text.
void captureMessages(QtMsgType, const QMessageLogContext &, const QString &text)
{
    debugOutput.append(text);
}

// The exit status is left to the caller: a test that forgets to look at ok() or exitCode would
// carry on after a failed script.
TestSupport::ProcessResult runFixtures(const QStringList &args)
{
    return PasswordFixtures::run(QStringLiteral("password_fixtures.py"), args);
}

TestSupport::ProcessResult runXlsFixtures(const QStringList &args)
{
    return PasswordFixtures::run(QStringLiteral("xls_fixtures.py"), args);
}

// What xlrd reads of an xls file (after msoffcrypto when it is encrypted); empty when the password is refused.
QJsonObject describeXls(const QString &file, const QString &password = QString())
{
    return PasswordFixtures::describe(QStringLiteral("xls_fixtures.py"), file, password);
}

// A file that cannot be opened gives a marker instead of an empty array, so a workbook that
// vanished during a run does not compare equal to the bytes read before it.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// What openpyxl reads (after msoffcrypto for an encrypted file); empty when msoffcrypto refuses the password.
QJsonObject describe(const QString &file, const QString &password = QString())
{
    return PasswordFixtures::describe(QStringLiteral("password_fixtures.py"), file, password);
}

// Opens through the engine with "Open" and these passwords; the workbook's FileFormat, or 0 when it did not open.
int engineFormat(const QString &file, const QString &password, const QString &modifyPassword)
{
    // Each call starts its own application object. The collection and the workbook are declared
    // after it and so destroyed before it, which keeps child objects from outliving their parent.
    QAxObject app("Excel.Application");
    std::unique_ptr<QAxObject> books(app.querySubObject("Workbooks"));
    // The arguments are positional: file, no link update, not read-only, format, open password,
    // modify password. Swapping the last two would still compile and would test the wrong
    // password. A refused password leaves book null, which becomes the result 0.
    std::unique_ptr<QAxObject> book(books->querySubObject("Open(Variant,Variant,Variant,Variant,Variant,Variant)",
                                                          file, 0, false, 1, password, modifyPassword));
    // Must be read before "Close". The value 0 cannot be mistaken for one of the formats the tests
    // expect, which are 51, 52 and 56.
    const int format = book ? book->property("FileFormat").toInt() : 0;
    if (book)
        book->dynamicCall("Close(Variant)", 0);
    app.dynamicCall("Quit()");
    return format;
}

// A page whose worker, when it has opened its first workbook, waits until the user has pressed "取消".
class CancellingPasswordSetup : public PasswordSetup
{
public:
    using PasswordSetup::PasswordSetup;
    // Overridden only to hook into the worker's log before it runs; starting it stays with the
    // base class.
    void startWorker(QObject *worker, QThread *thread) override
    {
        // The blocking connection holds the worker inside its log signal until the lambda has
        // returned, so the click is made before the worker goes on from its first "打开：" line. With
        // a plain queued connection the worker could be several files further by then. The signal
        // has to come from a thread other than the page's, because a blocking queued call within
        // one thread deadlocks.
        connect(
            static_cast<Worker *>(worker), &Worker::workerShowLog, this,
            [this](const QString &line) {
                // The same button starts and cancels, so its caption is checked first: a click
                // while it does not read "取消" would not be a cancel.
                if (line.startsWith(QStringLiteral("打开：")) && pushButtonExport->text() == QStringLiteral("取消"))
                    pushButtonExport->click();
            },
            Qt::BlockingQueuedConnection);
        // Called last, since a worker started before the connection exists could log its first
        // workbook unheard.
        PasswordSetup::startWorker(worker, thread);
    }
};

} // namespace

// The fixtures are built once in initTestCase(); each test function, and each data row of it, then
// works on copies made by prepared() and drives the page through run(). QTest pairs a slot with
// its rows by name, so change() takes its rows from change_data().
class TestPasswordSetup : public QObject
{
    Q_OBJECT

private:
    // Its path is where copy() puts the working files; init() moves it on before every test.
    PageTest::Folders m_in;
    // Kept as full paths, so they still point at the fixtures after m_in has moved on. Tests read
    // these files and copy them but do not change them, because later tests compare against their
    // cells.
    QString plainFixture, xlsmFixture, xlsFixture;
    // Filled by run() only; a test that presses "执行" in another way has to add its lines itself if
    // they are to be searched for passwords.
    QStringList allLogs;

    // Goes through the factory, as the application would, and hands ownership to the caller. The
    // static cast is unchecked: the record looked up here must be the one for which the factory
    // builds a PasswordSetup.
    std::unique_ptr<PasswordSetup> openPage()
    {
        return std::unique_ptr<PasswordSetup>(static_cast<PasswordSetup *>(createToolPage(toolRecord(45))));
    }

    // The name may contain a folder, as in "1/a.xlsx", which is created first. QFile::copy() does
    // not overwrite, so using a name twice in one test gives an empty string, as does any other
    // failed copy.
    QString copy(const QString &fixture, const QString &name)
    {
        const QString target = m_in.path + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(target).absolutePath());
        return QFile::copy(fixture, target) ? target : QString();
    }

    // The engine saves a copy of the plain fixture with these passwords (the state "before").
    QString prepared(const QString &name, const QString &openPassword, const QString &modifyPassword,
                     bool macro = false)
    {
        // The macro flag is looked at before the suffix. An .xlsm name therefore needs the flag,
        // or it would receive the content of the plain xlsx.
        const QString target =
            copy(macro ? xlsmFixture : name.endsWith(QLatin1String(".xls")) ? xlsFixture : plainFixture, name);
        // Without passwords the engine is not involved and the file stays a byte copy of the
        // fixture. A failed copy also leaves here, as an empty string, which callers detect with
        // files.contains(QString()).
        if (openPassword.isEmpty() && modifyPassword.isEmpty())
            return target;
        QAxObject app("Excel.Application");
        std::unique_ptr<QAxObject> books(app.querySubObject("Workbooks"));
        std::unique_ptr<QAxObject> book(books->querySubObject("Open(Variant)", target));
        if (!book)
            return QString();
        // Handing the workbook's own format back to "SaveAs" keeps an xlsm an xlsm and an xls an
        // xls when it is saved under its own name.
        const QVariant format = book->property("FileFormat");
        const bool saved = book->dynamicCall("SaveAs(Variant,Variant,Variant,Variant)", target, format, openPassword,
                                             modifyPassword)
                               .toBool();
        book->dynamicCall("Close(Variant)", 0);
        app.dynamicCall("Quit()");
        return saved ? target : QString();
    }

    // Drops the files, presses "执行", fills the dialog, waits for the end; the page's log lines without stamps.
    QStringList run(PasswordSetup *page, const QStringList &files, const PasswordInfo &info)
    {
        // One page serves several runs in a row, so files of the previous run have to go first.
        page->clearList();
        // The page may take fewer files than were dropped. The check that follows then returns a
        // single line that no expected log matches, so the test stops at its comparison and not in
        // a long wait.
        PageTest::drop(page, files);
        if (page->filePathList.size() != files.size())
            return {QStringLiteral("not dropped")};
        // Set up before the click that brings up the dialog. The passwords are captured by value
        // because the function runs later, and both entries of a new password get the same text so
        // that the dialog's repeat check passes.
        onNextModal([info](QWidget *modal) {
            auto *dialog = qobject_cast<PasswordDialog *>(modal);
            QVERIFY(dialog);
            dialog->lineEditOpenOld->setText(info.openOld);
            dialog->lineEditOpenNew->setText(info.openNew);
            dialog->lineEditOpenAgain->setText(info.openNew);
            dialog->lineEditEditOld->setText(info.modifyOld);
            dialog->lineEditEditNew->setText(info.modifyNew);
            dialog->lineEditEditAgain->setText(info.modifyNew);
            dialog->pushButtonAccept->click();
        });
        page->pushButtonExport->click();
        // On failure the QTRY macro executes a bare return, which does not compile in a function
        // returning a list, hence the lambda without a result. A timeout is thus recorded as a
        // failure, but run() itself continues and still returns the log so far. The end of the
        // task is recognised by the caption going back to "执行".
        [&] { QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 120000); }();
        QStringList lines;
        // The first nine characters of a log line are its stamp; they change from run to run and
        // would defeat exact comparisons.
        for (const QString &line : PageTest::logLines(page->textBrowserLog))
            lines << line.mid(9);
        allLogs << lines;
        return lines;
    }

    // The order is old before new and open before modify. PasswordInfo is filled by position, so
    // its fields must stay in that same order. Latin-1 is enough as the passwords given here are
    // plain ASCII.
    static PasswordInfo passwords(const char *openOld, const char *openNew, const char *modifyOld,
                                  const char *modifyNew)
    {
        return {QString::fromLatin1(openOld), QString::fromLatin1(openNew), QString::fromLatin1(modifyOld),
                QString::fromLatin1(modifyNew)};
    }

private slots:
    void initTestCase()
    {
        // Installed before the first script runs, so output from building the fixtures is
        // collected too.
        qInstallMessageHandler(captureMessages);
        m_in.next();
        plainFixture = m_in.path + "/plain.xlsx";
        xlsmFixture = m_in.path + "/macro.xlsm";
        QVERIFY(runFixtures({"plain", plainFixture}).ok());
        // Given the path of the plain workbook, so that one has to exist already; change() relies
        // on both having the same cells.
        QVERIFY(runFixtures({"xlsm", plainFixture, xlsmFixture}).ok());
        xlsFixture = m_in.path + "/plain.xls";
        QVERIFY(runXlsFixtures({"plain", xlsFixture}).ok());
    }

    // Runs before every data row as well, so the rows "Excel" and "WPS" can use the same file
    // names although copy() refuses to overwrite.
    void init() { m_in.next(); }

    void cleanup()
    {
        // QTest calls cleanup() after a failed test too. A check that returns early could
        // otherwise leave a pending "SaveAs" failure, or the WPS flavour, to the next test, since
        // both are shared by the whole process.
        Office::TestSeam::reset();
        WorkerCom::defaultOffice.clear();
    }

    // No password typed in any test reached the log, a prompt or the debug output.
    void cleanupTestCase()
    {
        // Handing back to the default handler first lets messages from here on be printed again.
        qInstallMessageHandler(nullptr);
        const QString seen = allLogs.join('\n') + '\n' + debugOutput.join('\n');
        // The failure text is fixed on purpose: naming the password that was found would print it.
        for (const QString &secret : secrets)
            QVERIFY2(!seen.contains(secret), qPrintable(QStringLiteral("a password was shown")));
    }

    void dialog_data()
    {
        // Four fields are the normal case; dialog() also accepts a fifth and a sixth.
        QTest::addColumn<QStringList>("fields"); // open old, open new, modify old, modify new
        QTest::addColumn<QString>("answer");     // "" nothing, "accepted", or the message shown
        const QString same = QStringLiteral("新旧密码完全相同");
        const QString tooLong = QStringLiteral("密码长度最多不能超过15位");
        QTest::newRow("all empty") << QStringList{"", "", "", ""} << "";
        QTest::newRow("equal open pair") << QStringList{"Ab3#x", "Ab3#x", "", ""} << same;
        // An equal pair is refused only if nothing else changes: here the modify password goes
        // from Md1@q to Md2@q, so the equal open pair is let through.
        QTest::newRow("equal open pair, modify changes") << QStringList{"Ab3#x", "Ab3#x", "Md1@q", "Md2@q"}
                                                         << "accepted";
        // Each entry has 16 characters, one over the limit, yet the answer is the one about equal
        // passwords: that check comes before the length check.
        QTest::newRow("equal overlong pairs") << QStringList{"a234567890123456", "a234567890123456",
                                                             "b234567890123456", "b234567890123456"}
                                              << same;
        // Fifteen characters and a trailing space make 16. Trimming the input before counting
        // would let this row pass as 15.
        QTest::newRow("16 with a space") << QStringList{"", "a23456789012345 ", "", ""} << tooLong;
        // Exactly at the limit, the counterpart of the row before.
        QTest::newRow("15 permitted") << QStringList{"", "aZ9!@#$%^&*()+-", "", ""} << "accepted";
        // Two fields break the rule, the old open and the new modify password; only the first in
        // the dialog's order is reported.
        QTest::newRow("order of the character rule")
            << QStringList{"~", "", "", "a b"} << QStringLiteral("旧打开密码填写错误，只能填写数字、字母、常见英文符号");
        QTest::newRow("new open refused") << QStringList{"", "a|b", "", ""}
                                          << QStringLiteral("新打开密码填写错误，只能填写数字、字母、常见英文符号");
        QTest::newRow("old modify refused") << QStringList{"", "", "a`b", ""}
                                            << QStringLiteral("旧修改密码填写错误，只能填写数字、字母、常见英文符号");
        // These are 15 characters, already the maximum, so the remaining symbols need the next
        // row.
        QTest::newRow("symbols only") << QStringList{"", "", "", "_=[]{};:,.'\"<>/"} << "accepted";
        QTest::newRow("more symbols") << QStringList{"", "", "", "\\?!"} << "accepted";
        // Full-width letters and digits count as letters and digits in Unicode. A check built on
        // QChar::isLetterOrNumber() would accept them, so this row and the next hold the rule to
        // ASCII.
        QTest::newRow("full-width letter") << QStringList{"", "", "", "ａbc"}
                                           << QStringLiteral("新修改密码填写错误，只能填写数字、字母、常见英文符号");
        QTest::newRow("full-width digit") << QStringList{"", "１", "", ""}
                                          << QStringLiteral("新打开密码填写错误，只能填写数字、字母、常见英文符号");
        // The fifth and sixth fields are the second entries of the new passwords (else the same as the first).
        QTest::newRow("open typed differently") << QStringList{"", "Ab3#x", "", "", "Ab3#c"}
                                                << QStringLiteral("两次填写的新打开密码不一致，请重新填写");
        // The fifth field repeats the empty new open password, so that pair agrees and only the
        // modify pair differs.
        QTest::newRow("modify second entry missing") << QStringList{"", "", "", "Md1@q", "", ""}
                                                     << QStringLiteral("两次填写的新修改密码不一致，请重新填写");
    }

    void dialog()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, answer);
        Prompt::Script script;
        PasswordDialog dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("密码设置"));
        for (QLineEdit *edit : {dialog.lineEditOpenOld, dialog.lineEditOpenNew, dialog.lineEditOpenAgain,
                                dialog.lineEditEditOld, dialog.lineEditEditNew, dialog.lineEditEditAgain})
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
        // The spy sees the signal that carries the passwords; it must fire once on acceptance and
        // not at all after a refusal or a plain close.
        QSignalSpy spy(&dialog, &PasswordDialog::signalOnDialogAccept);
        dialog.show();
        dialog.lineEditOpenOld->setText(fields.at(0));
        dialog.lineEditOpenNew->setText(fields.at(1));
        // Falls back to the first entry when a row has no fifth field, so rows not about
        // repetition need not spell it out.
        dialog.lineEditOpenAgain->setText(fields.value(4, fields.at(1)));
        dialog.lineEditEditOld->setText(fields.at(2));
        dialog.lineEditEditNew->setText(fields.at(3));
        dialog.lineEditEditAgain->setText(fields.value(5, fields.at(3)));
        dialog.pushButtonAccept->click();
        if (answer == QLatin1String("accepted")) {
            QCOMPARE(spy.size(), 1);
            const auto info = spy.first().first().value<PasswordInfo>();
            // Cut to four because the signal carries no second entries.
            QCOMPARE((QStringList{info.openOld, info.openNew, info.modifyOld, info.modifyNew}), fields.mid(0, 4));
            QVERIFY(script.requests().isEmpty());
            QVERIFY(!dialog.isVisible());
            return;
        }
        QCOMPARE(spy.size(), 0);
        QVERIFY(dialog.isVisible());
        QCOMPARE(PageTest::promptTexts(script), answer.isEmpty() ? QStringList() : QStringList{"提示|" + answer});
        QCOMPARE(dialog.lineEditOpenOld->text(), fields.at(0)); // the input stays for correcting
        dialog.close();
        QCOMPARE(spy.size(), 0);
    }

    void page()
    {
        auto page = openPage();
        // The page is never shown, so isVisible() would be false for every widget on it;
        // isHidden() tells whether this one was hidden explicitly.
        QVERIFY(page->checkBoxCover->isHidden());
        QCOMPARE(page->comboBoxMode->currentText(), QStringLiteral("调用模式"));
        QVERIFY(!page->comboBoxMode->isEnabled());
        // The comparison covers the order as well as the set of suffixes.
        QCOMPARE(page->suffixList, (QStringList{"xlsm", "xlsx", "xls"}));
    }

    void change_data()
    {
        QTest::addColumn<QString>("office");
        QTest::newRow("Excel") << "Excel";
        QTest::newRow("WPS") << "WPS";
    }

    // The table of changes on a batch of three (two xlsx, one xlsm), in each flavour.
    void change()
    {
        QFETCH(QString, office);
        // Static, so it has to be set before the run and is cleared again in cleanup().
        WorkerCom::defaultOffice = office;
        const QJsonObject plainCells = describe(plainFixture);
        // Must not be empty, or the later comparison could pass with the macro part lost on both
        // sides.
        const QString vba = describe(xlsmFixture).value("vba").toString();
        QVERIFY(!vba.isEmpty());
        auto page = openPage();
        Prompt::Script script;
        // Each row reads: state of the files, what is typed, state expected afterwards. An old
        // password with an empty new one removes it, as in the third row; an equal pair keeps it,
        // as in the last, where Ab3#x stays while Md1@q becomes Md2@q. The seventh row does two
        // things in one save: the open password goes and a modify password comes.
        const struct {
            const char *before[2]; // open, modify
            PasswordInfo info;
            const char *after[2];
        } rows[] = {
            {{"", ""}, passwords("", "Ab3#x", "", ""), {"Ab3#x", ""}},
            {{"Ab3#x", ""}, passwords("Ab3#x", "Xy9!z", "", ""), {"Xy9!z", ""}},
            {{"Ab3#x", ""}, passwords("Ab3#x", "", "", ""), {"", ""}},
            {{"", ""}, passwords("", "", "", "Md1@q"), {"", "Md1@q"}},
            {{"", "Md1@q"}, passwords("", "", "Md1@q", "Md2@q"), {"", "Md2@q"}},
            {{"", "Md1@q"}, passwords("", "", "Md1@q", ""), {"", ""}},
            {{"Ab3#x", ""}, passwords("Ab3#x", "", "", "Md9@q"), {"", "Md9@q"}},
            {{"Ab3#x", "Md1@q"}, passwords("Ab3#x", "Ab3#x", "Md1@q", "Md2@q"), {"Ab3#x", "Md2@q"}},
        };
        // Gives each row its own folder, "1/a.xlsx", "2/a.xlsx" and so on, as the names repeat and
        // copies do not overwrite.
        int round = 0;
        for (const auto &row : rows) {
            ++round;
            const QString before[2] = {QString::fromLatin1(row.before[0]), QString::fromLatin1(row.before[1])};
            const QString after[2] = {QString::fromLatin1(row.after[0]), QString::fromLatin1(row.after[1])};
            const QStringList files = {
                prepared(QStringLiteral("%1/a.xlsx").arg(round), before[0], before[1]),
                prepared(QStringLiteral("%1/b.xlsm").arg(round), before[0], before[1], true),
                prepared(QStringLiteral("%1/c 表.xlsx").arg(round), before[0], before[1]),
            };
            QVERIFY(!files.contains(QString()));
            // Script and page live through all rows, so the prompts of earlier rounds must go
            // before the exact comparison.
            script.clearRequests();
            const QStringList log = run(page.get(), files, row.info);
            QVERIFY(log.value(0).startsWith(QStringLiteral("启动"))); // the suite started
            // Strict order: the files are handled one after another, each closed before the next
            // is opened, and the summary lists them as they were dropped.
            QCOMPARE(log.mid(1), (QStringList{"打开：a.xlsx", "关闭：a.xlsx", "打开：b.xlsm", "关闭：b.xlsm", "打开：c 表.xlsx",
                                       "关闭：c 表.xlsx", "任务完成", "已覆盖原文件3个：", "a.xlsx", "b.xlsm",
                                       "c 表.xlsx"}));
            QCOMPARE(PageTest::promptTexts(script),
                     QStringList{"提示|任务完成\n已覆盖原文件3个：\na.xlsx\nb.xlsm\nc 表.xlsx"});
            for (const QString &file : files) {
                const QString what = QStringLiteral("round %1, %2").arg(round).arg(QFileInfo(file).fileName());
                // An empty object means the expected open password was refused, which is why that
                // is checked before any single value.
                const QJsonObject seen = describe(file, after[0]);
                QVERIFY2(!seen.isEmpty(), qPrintable(what));
                QCOMPARE(seen.value("encrypted").toBool(), !after[0].isEmpty());
                QCOMPARE(seen.value("cells"), plainCells.value("cells"));
                // Opening with the right password alone does not prove that the password matters;
                // one character more must be refused.
                if (!after[0].isEmpty())
                    QVERIFY2(describe(file, after[0] + "x").isEmpty(), qPrintable(what));
                // Without a modify password the value may be absent; toObject() then gives an
                // empty object and the contains() below is false.
                const QJsonObject sharing = seen.value("fileSharing").toObject();
                QCOMPARE(sharing.contains("hashValue"), !after[1].isEmpty());
                const bool macro = file.endsWith(QLatin1String(".xlsm"));
                if (macro) {
                    QCOMPARE(seen.value("vba").toString(), vba);
                    QVERIFY(seen.value("type").toString().contains("macroEnabled"));
                }
                // The hash script receives the file and the modify password only, no open
                // password, so it is run just on files that end up unencrypted.
                if (!after[1].isEmpty() && after[0].isEmpty()) {
                    QCOMPARE(runFixtures({"modifyhash", file, after[1]}).exitCode, 0);
                    TABULON_VERIFY_LINT(file);
                }
                // Reopened through the engine with the new passwords, in its own format.
                QCOMPARE(engineFormat(file, after[0], after[1]), macro ? 52 : 51);
            }
        }
    }

    // Two xlsx and two xls workbooks get both passwords, each in its own format, then lose them again: plain
    // files that openpyxl and xlrd read as before.
    void xlsAndXlsx()
    {
        QFETCH(QString, office);
        WorkerCom::defaultOffice = office;
        const QJsonObject plainCells = describe(plainFixture);
        const QJsonObject plainXls = describeXls(xlsFixture);
        // Guards the baseline: two empty cell lists would compare equal later on.
        QCOMPARE(plainXls.value("cells").toObject().size(), 3);
        // The script computes the value an xls should store for this modify password,
        // independently of the engine that writes it.
        const TestSupport::ProcessResult hash = runXlsFixtures({"hash", "Md1@q"});
        QVERIFY(hash.ok());
        const QStringList files = {prepared("a.xlsx", "", ""), prepared("b.xls", "", ""), prepared("c.xlsx", "", ""),
                                   prepared("d 表.xls", "", "")};
        QVERIFY(!files.contains(QString()));
        auto page = openPage();
        Prompt::Script script;
        QStringList log = run(page.get(), files, passwords("", "Ab3#x", "", "Md1@q"));
        // The list of overwritten files closes the log, so its last line being the last file shows
        // that the task ran to the end.
        QCOMPARE(log.last(), QStringLiteral("d 表.xls"));
        for (const QString &file : files) {
            const bool xls = file.endsWith(QLatin1String(".xls"));
            const QJsonObject seen = xls ? describeXls(file, "Ab3#x") : describe(file, "Ab3#x");
            QVERIFY2(seen.value("encrypted").toBool(), qPrintable(file));
            QCOMPARE(seen.value("cells"), (xls ? plainXls : plainCells).value("cells"));
            QVERIFY(xls ? describeXls(file, "Ab3#y").isEmpty() : describe(file, "Ab3#y").isEmpty());
            // The two readers report differently: for an xls fileSharing is the stored number, for
            // an xlsx an object with the hash.
            if (xls)
                QCOMPARE(seen.value("fileSharing").toInt(), hash.output.trimmed().toInt());
            else
                QVERIFY(seen.value("fileSharing").toObject().contains("hashValue"));
            QCOMPARE(engineFormat(file, "Ab3#x", "Md1@q"), xls ? 56 : 51);
            // The open password is right and only the modify password is wrong, so the 0 comes
            // from the modify password alone.
            QCOMPARE(engineFormat(file, "Ab3#x", "Md2@q"), 0);
        }
        // Both old passwords are supplied with empty new ones, which takes both protections off in
        // one run.
        log = run(page.get(), files, passwords("Ab3#x", "", "Md1@q", ""));
        QCOMPARE(log.last(), QStringLiteral("d 表.xls"));
        for (const QString &file : files) {
            const bool xls = file.endsWith(QLatin1String(".xls"));
            const QJsonObject seen = xls ? describeXls(file) : describe(file);
            QVERIFY2(!seen.value("encrypted").toBool(), qPrintable(file));
            QCOMPARE(seen.value("cells"), (xls ? plainXls : plainCells).value("cells"));
            // Absence differs as well: null for an xls, an empty object for an xlsx.
            if (xls)
                QVERIFY(seen.value("fileSharing").isNull());
            else
                QVERIFY(seen.value("fileSharing").toObject().isEmpty());
            QCOMPARE(engineFormat(file, "", ""), xls ? 56 : 51);
        }
    }

    // Needed because QTest looks for rows under exactly this name; the rows are those of
    // change_data().
    void xlsAndXlsx_data() { change_data(); }

    // Progress per file, and a record whose open pair is equal keeps that password (the dialog refuses only when
    // both pairs are equal, so the worker is called as the page would).
    void workerKeepsAnEqualPair()
    {
        const QStringList files = {prepared("a.xlsx", "Ab3#x", ""), prepared("b.xlsx", "Ab3#x", ""),
                                   prepared("c.xlsx", "Ab3#x", "")};
        WorkerPassword worker;
        QSignalSpy progress(&worker, &Worker::workerComplete);
        QSignalSpy finished(&worker, &Worker::workerFinished);
        // Called directly in the test's thread, so it returns when all files are done and the
        // spies are complete without an event loop.
        worker.slotToPassword(files, passwords("Ab3#x", "Ab3#x", "", ""));
        QCOMPARE(progress.size(), 3);
        // Whole percentages rounded down: 100/3 gives 33, 200/3 gives 66, and the last file
        // reaches 100.
        QCOMPARE((QList<int>{progress.at(0).first().toInt(), progress.at(1).first().toInt(),
                             progress.at(2).first().toInt()}),
                 (QList<int>{33, 66, 100}));
        QCOMPARE(finished.size(), 1);
        for (const QString &file : files)
            QCOMPARE(describe(file, "Ab3#x").value("encrypted").toBool(), true);

        // An empty list: nothing to do, and the task finishes.
        WorkerPassword idle;
        QSignalSpy idleFinished(&idle, &Worker::workerFinished);
        idle.slotToPassword({}, passwords("", "Ab3#x", "", ""));
        QCOMPARE(idleFinished.size(), 1);
        QCOMPARE(idleFinished.first().first().toString(), QStringLiteral("任务完成"));
    }

    // A wrong current password on the second of three: the first changed, the third untouched.
    void wrongPasswordStopsTheTask()
    {
        // Only the second file has a different open password from the one typed later, so the
        // error falls in the middle and there is a file on each side of it.
        const QStringList files = {prepared("a.xlsx", "Ab3#x", ""), prepared("b.xlsx", "Zz7(z", ""),
                                   prepared("c.xlsx", "Ab3#x", "")};
        // Read after prepared() has saved, as the engine's own save changes the bytes; the
        // comparison is with the state just before the run.
        const QByteArray second = bytesOf(files.at(1));
        const QByteArray third = bytesOf(files.at(2));
        auto page = openPage();
        Prompt::Script script;
        const QStringList log = run(page.get(), files, passwords("Ab3#x", "Xy9!z", "", ""));
        QVERIFY(!describe(files.at(0), "Xy9!z").isEmpty());
        QCOMPARE(bytesOf(files.at(1)), second);
        QCOMPARE(bytesOf(files.at(2)), third);
        // The one message has to account for all three files: the failed one with its reason, the
        // finished one and the one not reached.
        QCOMPARE(PageTest::promptTexts(script).last(),
                 QStringLiteral("提示|打开工作簿失败：\nb.xlsx\n文件有密码保护\n\n已完成1个（已覆盖原文件）：a.xlsx\n"
                                "未处理1个：c.xlsx\n出错的文件和未处理的文件保持原样"));
        QVERIFY(!log.contains(QStringLiteral("任务完成")));
    }

    // Refused before the dialog: an empty list, two files of one name in different folders.
    void refusedBeforeTheDialog()
    {
        auto page = openPage();
        Prompt::Script script;
        bool dialogShown = false;
        // An unexpected modal dialog would block inside click() and hang the test. The timer keeps
        // firing in the dialog's own event loop, so this can note the dialog and close it.
        const auto guard = [&dialogShown] {
            if (auto *dialog = qobject_cast<PasswordDialog *>(QApplication::activeModalWidget())) {
                dialogShown = true;
                dialog->close();
            }
        };
        QTimer timer;
        connect(&timer, &QTimer::timeout, guard);
        timer.start(20);
        page->pushButtonExport->click();
        QCOMPARE(script.requests().size(), 1);
        // Both files are accepted into the list although they share the name a.xlsx; the refusal
        // comes only when the button is pressed.
        PageTest::drop(page.get(), {prepared("one/a.xlsx", "", ""), prepared("two/a.xlsx", "", "")});
        QCOMPARE(page->filePathList.size(), 2);
        page->pushButtonExport->click();
        // The requests add up over the test, so two means exactly one more prompt for the second
        // click.
        QCOMPARE(script.requests().size(), 2);
        QVERIFY(!dialogShown);
        QCOMPARE(page->pushButtonExport->text(), QStringLiteral("执行"));
    }

    // Cancelled at the first workbook: it is finished, the others stay as they were, no finish message.
    void cancelAfterTheFirst()
    {
        const QStringList files = {prepared("a.xlsx", "", ""), prepared("b.xlsx", "", ""), prepared("c.xlsx", "", "")};
        const QByteArray second = bytesOf(files.at(1));
        const QByteArray third = bytesOf(files.at(2));
        // Built directly, since the factory would return a page without the cancelling hook.
        CancellingPasswordSetup page(toolRecord(45));
        Prompt::Script script;
        const QStringList log = run(&page, files, passwords("", "Ab3#x", "", ""));
        // The cancel arrives while this file is being worked on, and it must still be saved
        // completely with its new password.
        QCOMPARE(describe(files.at(0), "Ab3#x").value("encrypted").toBool(), true);
        QCOMPARE(bytesOf(files.at(1)), second);
        QCOMPARE(bytesOf(files.at(2)), third);
        QVERIFY(!log.contains(QStringLiteral("任务完成")));
        QVERIFY(!PageTest::promptTexts(script).contains(QStringLiteral("提示|任务完成")));
    }

    // A save that fails is reported with the suite's reason and leaves the file as it was: the suite refusing
    // "SaveAs" of an xlsx and of an xls given a new open password, and a workbook with a modify password opened
    // read-only because its old modify password was left empty.
    void failedSaveIsReported_data()
    {
        QTest::addColumn<QString>("office");
        QTest::newRow("Excel") << "Excel";
        QTest::newRow("WPS") << "WPS";
    }

    void failedSaveIsReported()
    {
        QFETCH(QString, office);
        WorkerCom::defaultOffice = office;
        const QString xlsx = prepared("a.xlsx", "", "");
        const QString xls = m_in.path + "/old.xls";
        // A separate one-cell workbook straight from xlwt, independent of the shared xls fixture.
        QVERIFY(TestSupport::runPython("import sys, xlwt\nb = xlwt.Workbook()\nb.add_sheet('S').write(0, 0, 'x')\n"
                                       "b.save(sys.argv[1])\n",
                                       {xls})
                    .ok());
        auto page = openPage();
        Prompt::Script script;
        for (const QString &file : {xlsx, xls}) {
            const QByteArray before = bytesOf(file);
            // Armed anew for each file and just before the run, so that the page's save is the one
            // to fail. The file was prepared without passwords, which needs no "SaveAs" that could
            // use up the failure.
            Office::TestSeam::failNext(QStringLiteral("SaveAs"));
            script.clearRequests();
            const QStringList log = run(page.get(), {file}, passwords("", "Ab3#x", "", ""));
            QCOMPARE(PageTest::promptTexts(script),
                     QStringList{"提示|保存失败：\n" + QFileInfo(file).fileName()});
            QCOMPARE(bytesOf(file), before);
            QVERIFY(!log.contains(QStringLiteral("任务完成")));
            // Has to happen before guarded.xlsx is made below, because prepared() itself calls
            // "SaveAs" when a password is given.
            Office::TestSeam::reset();
        }
        const QString guarded = prepared("guarded.xlsx", "", "m1");
        const QByteArray before = bytesOf(guarded);
        script.clearRequests();
        // The old modify password is left empty while the file has one, so it opens read-only. The
        // failure is a real one this time, not an injected one, and its reason must appear in the
        // prompt.
        run(page.get(), {guarded}, passwords("", "Ab3#x", "", ""));
        QCOMPARE(PageTest::promptTexts(script),
                 QStringList{"提示|保存失败：\nguarded.xlsx\n"
                             "工作簿有修改权限密码，未提供该密码时只能以只读方式打开，不能保存到原文件"});
        QCOMPARE(bytesOf(guarded), before);
    }
};

// Supplies main() with the application object that the widgets need. The moc file follows because
// a Q_OBJECT class defined in a source file needs its generated code compiled in the same unit.
QTEST_MAIN(TestPasswordSetup)
#include "tst_passwordsetup.moc"
