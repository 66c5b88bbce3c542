// The environment check dialog, driven offscreen as a user would, on machines described by fixed host answers.
#include "app/CheckDialog.h"
#include "dialogs/Prompt.h"
#include "HostProbe.h"
#include "HostQueries.h"
#include "workers/AppFolders.h"
#include "workers/Worker.h"
#include "workers/WorkerCom.h"

#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextTable>
#include <QtTest>

#include <cstring>
#include <sys/utsname.h>

namespace {

// Answers the host queries from two public fields, so a test row chooses the architecture and
// memory without depending on the real machine. File reads give no bytes and no path counts as
// executable.
class FixedHost : public HostQueries
{
public:
    QString machine = QStringLiteral("x86_64");
    qint64 memory = 0; // 0: the memory query fails

    int uname(struct utsname *info) const override
    {
        std::memset(info, 0, sizeof *info);
        // Copies at most one byte less than the field holds; the memset above has already zeroed
        // the rest, so the name always ends in a null byte.
        std::strncpy(info->machine, machine.toLatin1().constData(), sizeof info->machine - 1);
        return 0;
    }
    bool totalMemory(qint64 *bytes) const override
    {
        *bytes = memory;
        // Zero is still written to the output when the query reports failure.
        return memory > 0;
    }
    QByteArray readFile(const QString &) const override { return {}; }
    bool isExecutableFile(const QString &) const override { return false; }
};

// Bytes in one GiB, typed as 64-bit so that products such as 16 * gib (17179869184) do not
// overflow an int.
constexpr qint64 gib = 1073741824;

QString reportText(CheckDialog &dialog)
{
    return dialog.findChild<QTextEdit *>(QStringLiteral("textEdit"))->toPlainText();
}

// Asks at each text block whether a cursor placed there stands in a table, and returns the first
// one found, or null if the report has none. The table belongs to the dialog's document, so it
// must not be used after the dialog is gone.
QTextTable *adviceTable(CheckDialog &dialog)
{
    QTextDocument *document = dialog.findChild<QTextEdit *>(QStringLiteral("textEdit"))->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (QTextTable *table = QTextCursor(block).currentTable())
            return table;
    }
    return nullptr;
}

// Looks only at the first text fragment of the cell's first block, so it tells how the cell's text
// begins, not whether all of it is bold red.
bool isHighlighted(QTextTableCell cell)
{
    const QTextCharFormat format = cell.firstCursorPosition().block().begin().fragment().charFormat();
    return format.fontWeight() == QFont::Bold && format.foreground().color() == QColor(255, 0, 0);
}

// Returns the first radio button under the parent whose text matches exactly, or null. Callers
// narrow the parent to restrict the search to one group.
QRadioButton *radioButton(QWidget &parent, const QString &text)
{
    for (QRadioButton *button : parent.findChildren<QRadioButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// A failed check here returns only from this helper: the test is marked failed, but the calling
// slot carries on.
void click(QAbstractButton *button)
{
    QVERIFY(button != nullptr);
    // Clicks near the left edge at half height. A radio button reacts only over its indicator and
    // text, so the centre of one stretched wide by its layout could miss.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
}

} // namespace

// Each test builds a real CheckDialog on state that init puts back first: the installed host, the
// program folder and the static office, codec and separator settings. Tests that expect or rule
// out message boxes create a Prompt::Script before the dialog and then read the boxes from its
// requests. Rows that need other settings must change them after init and before constructing the
// dialog.
class TestCheckDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void reportDescribesTheMachine_data();
    void reportDescribesTheMachine();
    void officeChoiceShown_data();
    void officeChoiceShown();
    void wpsChoiceExplainsItself();
    void saveWritesTheConfiguration_data();
    void saveWritesTheConfiguration();
    void failedSaveIsReported();
    void systemPanelsSayTheyAreMissing();
    void closeButtonClosesTheDialog();

private:
    // Installed by address, so it has to live as long as it is installed; as a member it outlasts
    // each test.
    FixedHost host;
    QScopedPointer<QTemporaryDir> programFolder;
};

void TestCheckDialog::init()
{
    host.machine = QStringLiteral("x86_64");
    host.memory = 16 * gib;
    // Only the pointer is handed over, which lets a test change machine and memory afterwards,
    // before it builds the dialog.
    HostQueries::install(&host);
    HostProbe::wmic = QStringLiteral("wmic");
    // This static outlives a dialog, so it is put back to zero to keep one row's memory size out
    // of the next.
    HostProbe::memorySize = 0;
    // Resetting the pointer deletes the previous test's folder with its contents, so each test
    // starts without a configuration file.
    programFolder.reset(new QTemporaryDir);
    QVERIFY(programFolder->isValid());
    // The configuration is then saved below the temporary folder, where the save tests look for
    // config/config.ini.
    setAppRootPath(programFolder->path());
    WorkerCom::defaultOffice.clear();
    Worker::csvCode = QStringLiteral("GBK");
    Worker::csvSplit = QStringLiteral(",");
}

void TestCheckDialog::cleanup()
{
    // Runs after failed tests too, so neither the host pointer nor the temporary path stays set
    // between tests.
    HostQueries::install(nullptr);
    setAppRootPath(QString());
}

void TestCheckDialog::reportDescribesTheMachine_data()
{
    QTest::addColumn<QString>("machine");
    QTest::addColumn<qint64>("memory");
    QTest::addColumn<QString>("bitness");
    QTest::addColumn<QString>("memoryText");
    // Counts from 0 over the four sizes below the header: 0 is 4GB, 1 is 8GB, 2 is 12GB, 3 is
    // 16GB, and -1 means no row is highlighted.
    QTest::addColumn<int>("adviceRow");

    const QString bits64 = QStringLiteral("您的电脑是64位操作系统，可以运行32位和64位版本的Tabulon，建议两个版本都保留。"
                                          "32位日常使用，64位用于处理大数据量表格。");
    const QString bits32 = QStringLiteral("您的电脑是32位操作系统，只能运行32位版本的Tabulon，不适合处理10万行及以上级别数据量。");
    QTest::newRow("64-bit, 16 GiB") << "x86_64" << 16 * gib << bits64 << "16GB" << 3;
    // Memory slightly under a nominal size is advised as that size: 7.6 highlights the 8GB row,
    // 11.5 the 12GB row, 15.87 the 16GB row and 3.72 the 4GB row. 64 stays on the last row, and 2
    // has none. The text shows up to two decimals and drops trailing zeros.
    QTest::newRow("64-bit Arm, 7.6 GB") << "aarch64" << qint64(7.6 * gib) << bits64 << "7.6GB" << 1;
    QTest::newRow("64-bit, 15.87 GB") << "x86_64" << qint64(15.87 * gib) << bits64 << "15.87GB" << 3;
    QTest::newRow("64-bit, 11.5 GB") << "x86_64" << qint64(11.5 * gib) << bits64 << "11.5GB" << 2;
    QTest::newRow("64-bit, 64 GiB") << "x86_64" << 64 * gib << bits64 << "64GB" << 3;
    QTest::newRow("32-bit, 3.72 GB") << "i686" << qint64(3.72 * gib) << bits32 << "3.72GB" << 0;
    QTest::newRow("32-bit, 2 GiB") << "armv7l" << 2 * gib << bits32 << "2GB" << -1;
    QTest::newRow("memory unknown") << "x86_64" << qint64(0) << bits64 << "0GB" << -1;
}

void TestCheckDialog::reportDescribesTheMachine()
{
    QFETCH(QString, machine);
    QFETCH(qint64, memory);
    QFETCH(QString, bitness);
    QFETCH(QString, memoryText);
    QFETCH(int, adviceRow);
    // The report is read straight after construction, without show(), so the host must hold the
    // row's values before the dialog is built.
    host.machine = machine;
    host.memory = memory;

    Prompt::Script prompts;
    CheckDialog dialog(nullptr);
    const QString text = reportText(dialog);
    QVERIFY2(text.startsWith(QStringLiteral("    ") + bitness + QLatin1Char('\n')), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("本机内存大小：") + memoryText + QStringLiteral("。以下配置划分仅作为参考")));
    QCOMPARE(text.count(QStringLiteral("3.调用WPS，任务启动就报错，提示“")), 2);
    QVERIFY(text.contains(QStringLiteral("提示“需安装Office/WPS”，解决办法教程")));
    QVERIFY(text.endsWith(QStringLiteral("一键合并成功即可。")));

    QTextTable *table = adviceTable(dialog);
    QVERIFY(table != nullptr);
    QCOMPARE(table->rows(), 5);
    const QStringList sizes = {"内存大小", "4GB", "8GB", "12GB", "16GB"};
    for (int row = 0; row < table->rows(); ++row) {
        QTextCursor cursor = table->cellAt(row, 0).firstCursorPosition();
        // Selects from the first to the last cursor position of the cell, because a table cell
        // offers no direct access to its text.
        cursor.setPosition(table->cellAt(row, 0).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        QCOMPARE(cursor.selectedText(), sizes.at(row));
        // Both columns of the advised row must be highlighted and no other cell. With adviceRow 3
        // that is table row 4. The row > 0 test is needed for -1, which row - 1 would otherwise
        // match at the header.
        for (int column = 0; column < 2; ++column)
            QCOMPARE(isHighlighted(table->cellAt(row, column)), row > 0 && row - 1 == adviceRow);
    }

    const QTextDocument *document = dialog.findChild<QTextEdit *>(QStringLiteral("textEdit"))->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // Walking the document's blocks also visits those inside table cells, so the fixed line
        // height is required there as well.
        QCOMPARE(block.blockFormat().lineHeight(), 28.0);
        QCOMPARE(block.blockFormat().lineHeightType(), int(QTextBlockFormat::FixedHeight));
    }
    QVERIFY(prompts.requests().isEmpty());
}

void TestCheckDialog::officeChoiceShown_data()
{
    QTest::addColumn<QString>("office");
    QTest::addColumn<bool>("wps");
    // Only an empty setting or the exact text Excel selects the Excel button. The comparison is
    // case-sensitive, so excel and unknown names select WPS.
    QTest::newRow("first start") << "" << false;
    QTest::newRow("Excel") << "Excel" << false;
    QTest::newRow("WPS") << "WPS" << true;
    QTest::newRow("excel in other case") << "excel" << true;
    QTest::newRow("anything else") << "kwps" << true;
}

void TestCheckDialog::officeChoiceShown()
{
    QFETCH(QString, office);
    QFETCH(bool, wps);
    WorkerCom::defaultOffice = office;
    Prompt::Script prompts;
    CheckDialog dialog(nullptr);
    dialog.show();
    QCOMPARE(dialog.findChild<QRadioButton *>(QStringLiteral("radioButtonWPS"))->isChecked(), wps);
    QCOMPARE(dialog.findChild<QRadioButton *>(QStringLiteral("radioButtonExcel"))->isChecked(), !wps);
    QVERIFY(prompts.requests().isEmpty());
}

void TestCheckDialog::wpsChoiceExplainsItself()
{
    Prompt::Script prompts;
    CheckDialog dialog(nullptr);
    dialog.show();
    auto *wps = dialog.findChild<QRadioButton *>(QStringLiteral("radioButtonWPS"));
    auto *excel = dialog.findChild<QRadioButton *>(QStringLiteral("radioButtonExcel"));
    click(wps);
    click(wps); // already chosen: the notice comes again
    click(excel);
    // Three clicks but two boxes: choosing Excel raises no notice.
    QCOMPARE(prompts.requests().size(), 2);
    for (const Prompt::Request &box : prompts.requests()) {
        QCOMPARE(box.title, QStringLiteral("提示"));
        QCOMPARE(box.kind, Prompt::Kind::Information);
        QVERIFY(box.text.startsWith(QStringLiteral("优先调用设置只是针对电脑中既能成功调用Excel，又能成功调用WPS的情况\n"
                                                   "如果您的电脑只安装了WPS")));
    }
    QVERIFY(excel->isChecked());
    QCOMPARE(WorkerCom::defaultOffice, QString()); // nothing changes before saving
}

void TestCheckDialog::saveWritesTheConfiguration_data()
{
    QTest::addColumn<QStringList>("before"); // office, codec, separator in the running program
    QTest::addColumn<QStringList>("clicks"); // office button, codec button, separator button ("" = none)
    QTest::addColumn<QStringList>("saved");

    QTest::newRow("WPS, UTF-8, tab") << QStringList{"", "GBK", ","} << QStringList{"WPS", "UTF-8", "制表符"}
                                     << QStringList{"WPS", "UTF-8", "\t"};
    QTest::newRow("Excel, Big5, bar") << QStringList{"WPS", "GBK", ","} << QStringList{"Excel", "Big5", "竖线"}
                                      << QStringList{"Excel", "Big5", "|"};
    QTest::newRow("WPS, UTF-16LE, space") << QStringList{"Excel", "GBK", ";"}
                                          << QStringList{"WPS", "UTF-16LE", "空格"}
                                          << QStringList{"WPS", "UTF-16LE", " "};
    // With no office set and no office button clicked, the Excel button shown by default is what
    // gets saved, so the empty setting turns into Excel.
    QTest::newRow("UTF-16BE, semicolon") << QStringList{"", "GBK", ","} << QStringList{"", "UTF-16BE", "分号"}
                                         << QStringList{"Excel", "UTF-16BE", ";"};
    QTest::newRow("back to GBK and comma") << QStringList{"WPS", "Big5", "|"} << QStringList{"", "GBK", "逗号"}
                                           << QStringList{"WPS", "GBK", ","};
    // Nothing is clicked, yet the saved codec differs from the one before: utf-8 selects the UTF-8
    // button, and the button's spelling is written.
    QTest::newRow("unchanged, shown values are written") << QStringList{"", "utf-8", ";"} << QStringList{"", "", ""}
                                                         << QStringList{"Excel", "UTF-8", ";"};
}

void TestCheckDialog::saveWritesTheConfiguration()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, saved);
    WorkerCom::defaultOffice = before.at(0);
    Worker::csvCode = before.at(1);
    Worker::csvSplit = before.at(2);

    Prompt::Script prompts;
    {
        CheckDialog dialog(nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *csvBox = dialog.findChild<QGroupBox *>(QStringLiteral("groupBoxCSV"));
        if (!clicks.at(0).isEmpty())
            click(radioButton(dialog, clicks.at(0)));
        // Codec and separator buttons are searched for inside the CSV group box only, while the
        // office button above is looked up in the whole dialog. An empty entry leaves the shown
        // choice alone.
        for (int i = 1; i < 3; ++i) {
            if (!clicks.at(i).isEmpty())
                click(radioButton(*csvBox, clicks.at(i)));
        }
        prompts.clearRequests(); // the WPS notice
        click(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonSave")));
        QCOMPARE(prompts.requests().size(), 1);
        QCOMPARE(prompts.requests().at(0).title, QStringLiteral("提示"));
        QCOMPARE(prompts.requests().at(0).text, QStringLiteral("保存成功"));
        QCOMPARE(prompts.requests().at(0).kind, Prompt::Kind::Information);
        // Saving reports success but leaves the dialog open.
        QVERIFY(dialog.isVisible());
    }

    // The running program follows the saved choice at once.
    QCOMPARE(QStringList({WorkerCom::defaultOffice, Worker::csvCode, Worker::csvSplit}), saved);

    const QString path = programFolder->path() + QStringLiteral("/config/config.ini");
    QVERIFY(QFile::exists(path));
    {
        QSettings file(path, QSettings::IniFormat);
        // The codec has to be set before the first value is read, or the file would be decoded
        // with the default one.
        file.setIniCodec("UTF-8");
        // A tab or a single space must come back from the INI text exactly as saved, neither
        // trimmed nor altered.
        QCOMPARE(QStringList({file.value(QStringLiteral("com/default")).toString(),
                              file.value(QStringLiteral("csv/code")).toString(),
                              file.value(QStringLiteral("csv/split")).toString()}),
                 saved);
    }

    // The next start reads the file, and the dialog shows what was saved.
    WorkerCom::defaultOffice = QStringLiteral("other");
    // Wiped so that the values seen below can only come from the file through readConfig.
    Worker::csvCode.clear();
    Worker::csvSplit.clear();
    QVERIFY(WorkerCom::readConfig());
    CheckDialog reopened(nullptr);
    QCOMPARE(reopened.findChild<QRadioButton *>(QStringLiteral("radioButtonWPS"))->isChecked(),
             saved.at(0) == QLatin1String("WPS"));
    auto *csvBox = reopened.findChild<QGroupBox *>(QStringLiteral("groupBoxCSV"));
    const QStringList separatorNames = {"逗号", "制表符", "分号", "空格", "竖线"};
    // Both lists must keep the same order, since the position of the saved character picks the
    // button name: a tab is at index 1 and gives 制表符. A character not listed would give index -1,
    // which at() does not accept.
    const QString separatorName = separatorNames.at(QStringList({",", "\t", ";", " ", "|"}).indexOf(saved.at(2)));
    QVERIFY(radioButton(*csvBox, saved.at(1))->isChecked());
    QVERIFY(radioButton(*csvBox, separatorName)->isChecked());
}

void TestCheckDialog::failedSaveIsReported()
{
    // A file where the configuration folder belongs: the folder cannot be made.
    QFile blocker(programFolder->path() + QStringLiteral("/config"));
    // Opening for writing creates the empty file, which stays on disk after close.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    Prompt::Script prompts;
    CheckDialog dialog(nullptr);
    dialog.show();
    click(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonSave")));
    QCOMPARE(prompts.requests().size(), 1);
    QCOMPARE(prompts.requests().at(0).title, QStringLiteral("提示"));
    QCOMPARE(prompts.requests().at(0).text, QStringLiteral("保存配置文件失败"));
    QCOMPARE(prompts.requests().at(0).kind, Prompt::Kind::Warning);
}

void TestCheckDialog::systemPanelsSayTheyAreMissing()
{
    Prompt::Script prompts;
    CheckDialog dialog(nullptr);
    dialog.show();
    click(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonSoft")));
    QCOMPARE(prompts.requests().size(), 1);
    click(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonActive")));
    QCOMPARE(prompts.requests().size(), 2);
    // The size checks after each click show that every button raised exactly one box, so index 0
    // belongs to the first button and index 1 to the second.
    QVERIFY(prompts.requests().at(0).text.startsWith(QStringLiteral("打开程序列表失败：Linux 没有“程序和功能”面板")));
    QVERIFY(prompts.requests().at(1).text.contains(QStringLiteral("Linux 操作系统无需激活")));
    for (const Prompt::Request &box : prompts.requests())
        QCOMPARE(box.title, QStringLiteral("提示"));
    QVERIFY(dialog.isVisible());
}

void TestCheckDialog::closeButtonClosesTheDialog()
{
    CheckDialog dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("环境检查"));
    // Masking leaves just the help, minimise and maximise bits; comparing with empty flags
    // requires all of them to be off.
    QCOMPARE(dialog.windowFlags() & (Qt::WindowContextHelpButtonHint | Qt::WindowMinMaxButtonsHint),
             Qt::WindowFlags());
    dialog.show();
    QVERIFY(dialog.isVisible());
    click(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonClose")));
    // The dialog is a stack object and still exists after closing, so its visibility can be asked.
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(TestCheckDialog)
#include "tst_checkdialog.moc"
