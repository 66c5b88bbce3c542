// The three CSV tools as a user drives them, offscreen: csv and txt files written by Python's csv module dropped,
// "执行" pressed, the settings dialog set, the folder or file picked, the task run; the outputs compared byte for
// byte and read back by Python's csv module; the workers run directly for cancels.
#include "tools/files/CsvConvert.h"
#include "tools/files/CsvSplit.h"
#include "tools/files/CsvUnion.h"
#include "tools/files/WorkerCsvConvert.h"
#include "tools/files/WorkerCsvSplit.h"
#include "tools/files/WorkerCsvUnion.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "dialogs/CsvSetDialog.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/support/testsupport.h"
#include "widgets/CsvGroupBox.h"
#include "workers/FileAccess.h"
#include "tests/support/stagedreplace.h"

#include <csvtestseam.h>

#include <algorithm>

#include <QCheckBox>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTextCodec>

using PageTest::toolRecord;
using TablePageTest::onNextModal;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Rows written by Python's csv module in `encoding` with `sep`.
void writeCsv(const QString &path, const QList<QStringList> &rows, const QString &encoding = "gbk",
              const QString &sep = ",")
{
    QStringList lines;
    for (const QStringList &row : rows)
        lines << row.join(QChar(0x1f));
    TABULON_PYTHON(made, QStringLiteral(R"(
import sys, csv
path, enc, sep, text = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
rows = [l.split("\x1f") if l else [] for l in text.split("\x1e")] if text else []
with open(path, "w", encoding=enc, newline="") as f:
    csv.writer(f, delimiter=sep).writerows(rows)
)"),
                   {path, encoding, sep, lines.join(QChar(0x1e))});
}

// The rows Python's csv module reads from the file.
QList<QStringList> readCsv(const QString &path, const QString &encoding = "gbk", const QString &sep = ",")
{
    const TestSupport::ProcessResult result = TestSupport::runPython(QStringLiteral(R"(
import sys, csv, json
with open(sys.argv[1], encoding=sys.argv[2], newline="") as f:
    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[3]))))
)"),
                                                                     {path, encoding, sep});
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(result.output.toUtf8()).array()) {
        QStringList fields;
        for (const QJsonValue &field : row.toArray())
            fields << field.toString();
        rows << fields;
    }
    return rows;
}

// Answers the next settings dialog: records what it shows, then sets it and presses "提交".
struct DialogSeen
{
    QString title;
    QString label;
    QString readCodec;
    QString readSeparator;
    bool skipEmpty = false;
    bool headShown = false;
    bool splitShown = false;
};

void answerSettings(DialogSeen *seen, const QString &readCodec, const QString &readSep, const QString &writeCodec,
                    const QString &writeSep, int heads, int split, bool skipEmpty)
{
    onNextModal([=](QWidget *modal) {
        auto *dialog = qobject_cast<CsvSetDialog *>(modal);
        if (seen) {
            seen->title = dialog->windowTitle();
            seen->label = dialog->labelCSV->text();
            seen->readCodec = dialog->groupBoxRead->codecName();
            seen->readSeparator = dialog->groupBoxRead->separator();
            seen->skipEmpty = dialog->checkBoxEmpty->isChecked();
            seen->headShown = !dialog->spinBoxHead->isHidden();
            seen->splitShown = !dialog->spinBoxSplit->isHidden();
        }
        dialog->groupBoxRead->setCodecAndSeparator(readCodec, readSep);
        dialog->groupBoxWrite->setCodecAndSeparator(writeCodec, writeSep);
        dialog->spinBoxHead->setValue(heads);
        dialog->spinBoxSplit->setValue(split);
        dialog->checkBoxEmpty->setChecked(skipEmpty);
        dialog->pushButtonAccept->click();
    });
}

template <typename Page> std::unique_ptr<Page> openPage(int id)
{
    return std::unique_ptr<Page>(static_cast<Page *>(createToolPage(toolRecord(id))));
}

void runPage(ExcelBaseList *page)
{
    page->pushButtonExport->click();
    QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 60000);
}

// The log's lines without their time stamps (lines handed over together carry one stamp, on the first).
QStringList warningsAndLog(ExcelBaseList *page)
{
    static const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d "));
    QStringList lines;
    for (QString line : PageTest::logLines(page->textBrowserLog))
        lines << line.remove(stamp);
    return lines;
}

QList<QStringList> numbered(int from, int count, const QString &tag = "r")
{
    QList<QStringList> rows;
    for (int i = from; i < from + count; ++i)
        rows << QStringList{tag + QString::number(i), QString::number(i * 10)};
    return rows;
}

} // namespace

class TestCsvTools : public QObject
{
    Q_OBJECT

private:
    PageTest::Folders m_in;

private slots:
    void init() { m_in.next(); }
    void cleanup()
    {
        Csv::TestSeam::setBeforeRead({});
        Worker::csvCode = QStringLiteral("GBK");
        Worker::csvSplit = QStringLiteral(",");
    }

    // The settings dialog of each page: the configured codec and separator, the boxes each tool shows, the ranges;
    // accepting then cancelling the folder starts nothing and the next dialog shows the accepted record.
    void settingsDialog()
    {
        Worker::csvCode = QStringLiteral("utf-8");
        Worker::csvSplit = QStringLiteral(";");
        auto convert = openPage<CsvConvert>(14);
        QCOMPARE(convert->comboBoxMode->currentText(), QStringLiteral("普通模式"));
        QVERIFY(!convert->comboBoxMode->isEnabled());
        QVERIFY(!convert->checkBoxCover->isHidden());
        QCOMPARE(convert->dropLabel->text(), QStringLiteral("将(csv,txt)文件或文件夹拖入窗口"));
        const QString a = m_in.path + "/a.csv";
        writeCsv(a, {{"x"}});
        PageTest::drop(convert.get(), {a, PageTest::makeFile(m_in.path + "/b.xlsx")});
        QCOMPARE(convert->filePathList, QStringList{a});

        Prompt::Script script; // the folder dialog is cancelled
        DialogSeen seen;
        answerSettings(&seen, "Big5", "|", "UTF-16LE", "\t", 0, 1, false);
        runPage(convert.get());
        QCOMPARE(seen.title, QStringLiteral("设置窗口"));
        QCOMPARE(seen.label, QStringLiteral("CSV转换选项"));
        QCOMPARE(seen.readCodec, QStringLiteral("UTF-8"));
        QCOMPARE(seen.readSeparator, QStringLiteral(";"));
        QVERIFY(seen.skipEmpty);
        QVERIFY(!seen.headShown);
        QVERIFY(!seen.splitShown);
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().first().title, QStringLiteral("请选择一个空文件夹"));
        answerSettings(&seen, "GBK", ",", "GBK", ",", 0, 1, false);
        runPage(convert.get());
        QCOMPARE(seen.readCodec, QStringLiteral("Big5"));
        QCOMPARE(seen.readSeparator, QStringLiteral("|"));
        QVERIFY(!seen.skipEmpty);

        Worker::csvCode = QStringLiteral("ISO-8859-1");
        auto split = openPage<CsvSplit>(12);
        QVERIFY(split->checkBoxCover->isHidden());
        CsvSetDialog splitDialog(split->csvset);
        QCOMPARE(splitDialog.groupBoxRead->codecName(), QStringLiteral("GBK"));
        QCOMPARE(splitDialog.labelCSV->text(), QStringLiteral("CSV拆分选项"));
        splitDialog.spinBoxSplit->setValue(0);
        QCOMPARE(splitDialog.spinBoxSplit->value(), 1);
        splitDialog.spinBoxSplit->setValue(2000000);
        QCOMPARE(splitDialog.spinBoxSplit->value(), 1000000);
        splitDialog.spinBoxHead->setValue(100);
        QCOMPARE(splitDialog.spinBoxHead->value(), 99);

        auto merge = openPage<CsvUnion>(3);
        CsvSetDialog mergeDialog(merge->csvset);
        QCOMPARE(mergeDialog.labelCSV->text(), QStringLiteral("CSV合并选项"));
        QVERIFY(mergeDialog.spinBoxSplit->isHidden());
        QVERIFY(!mergeDialog.spinBoxHead->isHidden());
        QCOMPARE(merge->aboutList.first().title, QStringLiteral("文件导入后顺序不对怎么调整？"));
    }

    // GBK with "," to UTF-8 with ";": the expected bytes, a txt keeps its name, a field holding the separator is
    // quoted; empty rows; unreadable and empty files; a file in the input's own folder.
    void convert()
    {
        const QString a = m_in.path + "/a.csv";
        writeCsv(a, {{"姓名", "城市"}, {"张三", "x;y"}, {}, {"李四", "北京"}, {}, {}, {"王五", "上海"}, {"赵六", "x,y"}, {"1", "2"}, {"3", "4"}});
        const QString t = m_in.path + "/t.txt";
        writeCsv(t, {{"一", "二"}});
        const QString empty = m_in.path + "/b.csv";
        writeBytes(empty, "");
        const QString own = m_in.path + "/own.csv";
        writeCsv(own, {{"自己"}});
        const QByteArray ownBefore = bytesOf(own);
        const QString bom = m_in.path + "/bom.csv";
        writeBytes(bom, "\xEF\xBB\xBF");
        const QString d = m_in.path + "/D";
        writeBytes(d + "/t.txt", "user");
        writeBytes(d + "/bom.csv", "user");
        auto page = openPage<CsvConvert>(14);
        PageTest::drop(page.get(), {a, t, empty, bom});
        Prompt::Script script;
        script.answerPath(d);
        answerSettings(nullptr, "GBK", ",", "UTF-8", ";", 0, 1, true);
        runPage(page.get());
        QCOMPARE(bytesOf(d + "/a.csv"), QByteArray("姓名;城市\r\n张三;\"x;y\"\r\n李四;北京\r\n王五;上海\r\n赵六;x,y\r\n1;2\r\n3;4\r\n"));
        QCOMPARE(readCsv(d + "/a.csv", "utf-8", ";").at(1), (QStringList{"张三", "x;y"}));
        QCOMPARE(bytesOf(d + "/t.txt"), QByteArray("一;二\r\n"));
        QCOMPARE(bytesOf(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/t.txt"), QByteArray("user"));
        const QStringList log = warningsAndLog(page.get());
        QVERIFY(log.contains("【a.csv】清除空行：3，剩余行数：7"));
        QVERIFY(log.indexOf("转换完成：a.csv，提取行数：7") > log.indexOf("【a.csv】清除空行：3，剩余行数：7"));
        QVERIFY(log.contains("【b.csv】文件为空，已跳过该文件"));
        // A file with nothing to convert takes nothing away: the user's file of its name stays where it was.
        QVERIFY(log.contains("【bom.csv】文件为空，已跳过该文件"));
        QCOMPARE(bytesOf(d + "/bom.csv"), QByteArray("user"));
        QVERIFY(!QFileInfo::exists(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/bom.csv"));
        // The end names the files passed, each with its reason.
        QCOMPARE(PageTest::promptTexts(script).last(), QStringLiteral("提示|任务完成，导出位置：") + d
                     + QStringLiteral("\n未处理的文件2个：\nb.csv：文件为空\nbom.csv：文件为空"));

        // Into its own folder without overwriting: the first free numbered name, the input and a user's file of the
        // first numbered name untouched.
        page->clearList();
        PageTest::drop(page.get(), {own});
        writeBytes(m_in.path + "/own-1.csv", "user");
        script.answerPath(m_in.path);
        answerSettings(nullptr, "GBK", ",", "GBK", "|", 0, 1, false);
        runPage(page.get());
        QCOMPARE(bytesOf(own), ownBefore);
        QCOMPARE(bytesOf(m_in.path + "/own-2.csv"), QTextCodec::codecForName("GBK")->fromUnicode(QStringLiteral("自己\r\n")));
        QCOMPARE(bytesOf(m_in.path + "/own-1.csv"), QByteArray("user"));

        // Overwriting rewrites the input in place without asking for a folder; the finish names the files
        // rewritten, and the bar ends full though a file was skipped.
        page->clearList();
        PageTest::drop(page.get(), {own, empty});
        page->checkBoxCover->setChecked(true);
        script.clearRequests();
        int lastProgress = -1;
        connect(page->progressBar, &QProgressBar::valueChanged, page.get(),
                [&lastProgress](int value) { lastProgress = value; });
        answerSettings(nullptr, "GBK", ",", "UTF-8", "|", 0, 1, false);
        runPage(page.get());
        QCOMPARE(bytesOf(own), QByteArray("自己\r\n"));
        for (const Prompt::Request &request : script.requests())
            QVERIFY(request.kind != Prompt::Kind::ExistingFolder);
        QCOMPARE(PageTest::promptTexts(script).last(), QStringLiteral("提示|任务完成\n已覆盖原文件1个：\nown.csv\n未处理的文件1个：\nb.csv：文件为空"));
        QCOMPARE(lastProgress, 100);
    }

    // 1 title row and 2500 data rows in parts of 1000; a file of exactly H + S rows goes out whole under its
    // lower-cased name; Sales.CSV split keeps the base name's case.
    void split()
    {
        const QString data = m_in.path + "/data.csv";
        writeCsv(data, QList<QStringList>{{"名称", "值"}} + numbered(1, 2500));
        const QString sales = m_in.path + "/Sales.CSV";
        writeCsv(sales, QList<QStringList>{{"名称", "值"}} + numbered(1, 1000));
        const QString d = m_in.path + "/D";
        QDir().mkpath(d);
        auto page = openPage<CsvSplit>(12);
        PageTest::drop(page.get(), {data, sales});
        Prompt::Script script;
        script.answerPath(d);
        answerSettings(nullptr, "GBK", ",", "GBK", ",", 1, 1000, false);
        runPage(page.get());
        const QStringList log = warningsAndLog(page.get());
        QVERIFY(log.contains("分组个数：3"));
        QVERIFY(log.contains("分组：(第1组)(2行~1001行)(共1000行)"));
        QVERIFY(log.contains("分组：(第2组)(1002行~2001行)(共1000行)"));
        QVERIFY(log.contains("分组：(第3组)(2002行~2501行)(共500行)"));
        QVERIFY(log.contains("导出成功：" + d + "/data-3.csv"));
        QVERIFY(log.contains("【Sales.CSV】总行数：1001，小于等于标题行数+拆分行数：1001，已导出该文件"));
        QCOMPARE(readCsv(d + "/data-1.csv").size(), 1001);
        QCOMPARE(readCsv(d + "/data-2.csv").size(), 1001);
        const QList<QStringList> third = readCsv(d + "/data-3.csv");
        QCOMPARE(third.size(), 501);
        QCOMPARE(third.at(0), (QStringList{"名称", "值"}));
        QCOMPARE(third.at(1), (QStringList{"r2001", "20010"}));
        QCOMPARE(bytesOf(d + "/sales.csv"), bytesOf(sales));

        page->clearList();
        PageTest::drop(page.get(), {sales});
        script.answerPath(d);
        answerSettings(nullptr, "GBK", ",", "GBK", ",", 0, 600, false);
        runPage(page.get());
        QCOMPARE(readCsv(d + "/Sales-1.csv").size(), 600);
        QCOMPARE(readCsv(d + "/Sales-2.csv").size(), 401);

        // A file that cannot be read and an empty one are passed with their reasons; an export folder that cannot be
        // made ends the task with the reason before any part is written.
        CsvSet set;
        set.headRows = 1;
        set.splitRows = 1000;
        const QString empty = m_in.path + "/empty.csv";
        writeBytes(empty, QByteArray());
        const QString blocked = m_in.path + "/blocked";
        writeBytes(blocked, "a file");
        for (const QString &folder : {d, blocked + "/D"}) {
            WorkerCsvSplit worker;
            QStringList warnings;
            QStringList errors;
            bool finished = false;
            QObject::connect(&worker, &Worker::workerWarning, [&](const QString &text) { warnings << text; });
            QObject::connect(&worker, &Worker::workerOnError, [&](const QString &text) { errors << text; });
            QObject::connect(&worker, &Worker::workerFinished, [&](const QString &) { finished = true; });
            worker.slotToCsvSplit({m_in.path + "/gone.csv", empty, data}, folder, set);
            QCOMPARE(warnings.mid(0, 2), (QStringList{"【gone.csv】读取失败，已跳过该文件", "【empty.csv】文件为空，已跳过该文件"}));
            if (folder == d) {
                QVERIFY(errors.isEmpty());
                QVERIFY(finished);
            } else {
                QCOMPARE(errors, QStringList{QStringLiteral("导出失败：创建文件夹失败\n") + folder});
                QVERIFY(!finished);
            }
        }
    }

    // Parts of a file holding separators, quotes, line breaks inside quotes, a quote inside a bare field, text after
    // a closing quote, Chinese text, blank lines and rows of empty fields are those Python's csv module writes from
    // the rows it reads, byte for byte; the empty rows left out are counted as Python counts them.
    void splitMatchesPython_data()
    {
        QTest::addColumn<QString>("readCodec");
        QTest::addColumn<QString>("readSep");
        QTest::addColumn<QString>("writeCodec");
        QTest::addColumn<QString>("writeSep");
        QTest::addColumn<int>("heads");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("skipEmpty");
        QTest::newRow("GBK , to UTF-8 ;, empty rows left out") << "GBK" << "," << "UTF-8" << ";" << 1 << 7 << true;
        QTest::newRow("UTF-8 tab to GBK ,, two title rows") << "UTF-8" << "\t" << "GBK" << "," << 2 << 50 << false;
        QTest::newRow("GBK | read into memory") << "GBK" << "|" << "GBK" << "," << 1 << 40 << true;
        QTest::newRow("no title rows, parts of one row") << "GBK" << "," << "GBK" << "," << 0 << 1 << false;
        QTest::newRow("too short to split") << "GBK" << "," << "UTF-8" << "," << 1 << 1000 << true;
    }

    void splitMatchesPython()
    {
        QFETCH(QString, readCodec);
        QFETCH(QString, readSep);
        QFETCH(QString, writeCodec);
        QFETCH(QString, writeSep);
        QFETCH(int, heads);
        QFETCH(int, size);
        QFETCH(bool, skipEmpty);
        const QString input = m_in.path + "/Data.csv";
        const QString expected = m_in.path + "/E";
        const QString d = m_in.path + "/D";
        QDir().mkpath(expected);
        QDir().mkpath(d);
        TABULON_PYTHON(made, QStringLiteral(R"(
import csv, json, os, random, sys
path, rcodec, rsep, wcodec, wsep, heads, size, skip, out = sys.argv[1:]
heads, size, skip = int(heads), int(size), skip == '1'
random.seed(5)
words = ['北京市朝阳区', 'a,b', 'say "hi"', '', 'line\r\nbreak', '第二行\n说明', 'x;y', '00123', ' pad ', 'tab\there', 'a|b']
with open(path, 'w', encoding=rcodec, newline='') as f:
    w = csv.writer(f, delimiter=rsep)
    w.writerow(['列1', '列2', '列3'])
    for i in range(300):
        w.writerow([] if i % 17 == 3 else [''] * 3 if i % 23 == 4 else [''] if i % 41 == 5
                   else [random.choice(words) + str(i), random.choice(words), str(i)])
    q = chr(34)  # a quote inside a bare field, then text after a closing quote
    f.write('ab' + q + 'c' + rsep + q + 'quoted' + q + 'after' + rsep + 'end\r\n')
with open(path, encoding=rcodec, newline='') as f:
    rows = list(csv.reader(f, delimiter=rsep))
total = len(rows)
if skip:
    rows = [r for r in rows if any(r)]
def write(name, body):
    with open(os.path.join(out, name), 'w', encoding=wcodec, newline='') as f:
        csv.writer(f, delimiter=wsep).writerows(body)
if len(rows) <= heads + size:
    write('data.csv', rows)
else:
    for k, first in enumerate(range(heads, len(rows), size), 1):
        write('Data-%d.csv' % k, rows[:heads] + rows[first:first + size])
print(json.dumps([total, total - len(rows), len(rows)]))
)"),
                       {input, readCodec, readSep, writeCodec, writeSep, QString::number(heads), QString::number(size),
                        skipEmpty ? "1" : "0", expected});
        const QJsonArray counts = QJsonDocument::fromJson(made.output.toUtf8()).array();
        CsvSet set;
        set.readCodec = readCodec;
        set.readSeparator = readSep;
        set.writeCodec = writeCodec;
        set.writeSeparator = writeSep;
        set.headRows = heads;
        set.splitRows = size;
        set.skipEmpty = skipEmpty;
        WorkerCsvSplit worker;
        QStringList logs;
        QStringList warnings;
        QObject::connect(&worker, &Worker::workerShowLog, [&](const QString &text) { logs << text.split('\n'); });
        QObject::connect(&worker, &Worker::workerWarning, [&](const QString &text) { warnings << text; });
        worker.slotToCsvSplit({input}, d, set);
        const QStringList names = QDir(expected).entryList(QDir::Files, QDir::Name);
        QVERIFY(!names.isEmpty());
        QCOMPARE(QDir(d).entryList(QDir::Files, QDir::Name), names);
        for (const QString &name : names)
            QVERIFY2(bytesOf(d + "/" + name) == bytesOf(expected + "/" + name), qPrintable(name));
        QVERIFY(logs.contains(QStringLiteral("【Data.csv】总行数：%1").arg(counts.at(0).toInt())));
        if (skipEmpty)
            QVERIFY(logs.contains(QStringLiteral("【Data.csv】清除空行：%1，剩余行数：%2")
                                      .arg(counts.at(1).toInt()).arg(counts.at(2).toInt())));
        if (names.size() > 1) {
            QVERIFY(warnings.isEmpty());
            QCOMPARE(logs.filter("导出成功：").size(), names.size());
            QCOMPARE(logs.filter("分组：").size(), names.size());
            // Every group line comes before the first part is reported.
            QVERIFY(logs.indexOf(QRegularExpression("^导出成功：.*")) > logs.lastIndexOf(QRegularExpression("^分组：.*")));
        } else {
            QCOMPARE(warnings.size(), 1);
            QVERIFY(warnings.first().endsWith("已导出该文件"));
        }
    }

    // Three files of 1 title row and 10, 20, 30 data rows; title rows 0; an unreadable first file; a file of exactly
    // H rows; the proposed output; an input chosen as the output.
    void merge()
    {
        QStringList inputs;
        for (const int count : {10, 20, 30}) {
            inputs << m_in.path + QStringLiteral("/m%1.csv").arg(count);
            writeCsv(inputs.last(), QList<QStringList>{{"名称", "值"}} + numbered(1, count, QString::number(count)));
        }
        auto page = openPage<CsvUnion>(3);
        PageTest::drop(page.get(), inputs);
        Prompt::Script script;
        const QString output = m_in.path + "/out/all.csv";
        QDir().mkpath(m_in.path + "/out");
        script.answerPath(output);
        answerSettings(nullptr, "GBK", ",", "GBK", ",", 1, 1, false);
        runPage(page.get());
        QCOMPARE(script.requests().first().directory,
                 desktopPath + "/合并CSV-" + QDate::currentDate().toString("yyyyMMdd") + ".csv");
        const QList<QStringList> all = readCsv(output);
        QCOMPARE(all.size(), 61);
        QCOMPARE(all.at(11), (QStringList{"201", "10"}));
        const QStringList log = warningsAndLog(page.get());
        QVERIFY(log.contains("读取完成：文件行数11，读取行数：11，提取行数：11"));
        QVERIFY(log.contains("读取完成：文件行数21，读取行数：21，提取行数：20"));
        QVERIFY(log.contains("读取完成：文件行数31，读取行数：31，提取行数：30"));

        // A file of exactly H rows is skipped; the output chosen among the inputs becomes <name>-1.csv.
        const QString head = m_in.path + "/c.csv";
        writeCsv(head, {{"名称", "值"}});
        page->clearList();
        PageTest::drop(page.get(), {inputs.at(0), head});
        const QByteArray before = bytesOf(inputs.at(0));
        script.answerPath(inputs.at(0));
        answerSettings(nullptr, "GBK", ",", "GBK", ",", 1, 1, false);
        runPage(page.get());
        QCOMPARE(bytesOf(inputs.at(0)), before);
        QCOMPARE(readCsv(m_in.path + "/m10-1.csv").size(), 11);
        QVERIFY(warningsAndLog(page.get()).contains("【c.csv】总行数：1，小于等于标题行数：1，已跳过该文件"));

        // An unreadable and an empty file first: the title row comes from the first file that has one.
        CsvSet set;
        set.headRows = 1;
        WorkerCsvUnion worker;
        QStringList warnings;
        QObject::connect(&worker, &Worker::workerWarning, [&](const QString &line) { warnings << line; });
        const QString second = m_in.path + "/second.csv";
        const QString empty = m_in.path + "/empty.csv";
        writeBytes(empty, QByteArray());
        worker.slotToCsvUnion({m_in.path + "/gone.csv", empty, inputs.at(1), inputs.at(2)}, second, set);
        QCOMPARE(warnings, (QStringList{"【gone.csv】读取失败，已跳过该文件", "【empty.csv】文件为空，已跳过该文件"}));
        const QList<QStringList> rows = readCsv(second);
        QCOMPARE(rows.size(), 51);
        QCOMPARE(rows.first(), (QStringList{"名称", "值"}));
        QCOMPARE(rows.at(1), (QStringList{"201", "10"}));
        QCOMPARE(rows.at(21), (QStringList{"301", "10"}));
    }

    // Files larger than a read block: every row, with quoted fields over lines and Chinese text wherever the block
    // ends fall, comes out as Python's csv module reads the inputs, blank rows left out.
    void filesLargerThanABlock()
    {
        const QString a = m_in.path + "/big1.csv";
        const QString b = m_in.path + "/big2.csv";
        TABULON_PYTHON(made, QStringLiteral(R"(
import csv, random, sys
random.seed(3)
words = ['北京市朝阳区', 'a,b', 'say "hi"', '', 'line\r\nbreak', '第二行\n说明', 'x;y', '00123']
for path in sys.argv[1:]:
    with open(path, 'w', encoding='gbk', newline='') as f:
        w = csv.writer(f)
        w.writerow(['列1', '列2', '列3'])
        for i in range(50000):
            w.writerow([] if i % 97 == 5 else [random.choice(words) + str(i), random.choice(words), str(i)])
)"),
                       {a, b});
        QVERIFY(QFileInfo(a).size() > 1300000); // more than a read block of 1 MB
        const auto filled = [](QList<QStringList> rows) {
            rows.erase(std::remove_if(rows.begin(), rows.end(), [](const QStringList &row) { return row.isEmpty(); }),
                       rows.end());
            return rows;
        };
        const QList<QStringList> first = filled(readCsv(a));
        const QList<QStringList> second = filled(readCsv(b));
        CsvSet set;
        set.headRows = 1;
        set.skipEmpty = true;
        WorkerCsvUnion merge;
        const QString merged = m_in.path + "/merged.csv";
        merge.slotToCsvUnion({a, b}, merged, set);
        QCOMPARE(readCsv(merged), first + second.mid(1));

        set.writeCodec = QStringLiteral("UTF-8");
        set.writeSeparator = QStringLiteral(";");
        WorkerCsvConvert convert;
        convert.slotToCsvConvert({a}, m_in.path + "/D", false, set);
        QCOMPARE(readCsv(m_in.path + "/D/big1.csv", "utf-8", ";"), first);
    }

    // Cancels: converted files and split parts written so far are removed; overwritten inputs stay converted.
    void cancels()
    {
        QStringList inputs;
        for (int i = 1; i <= 5; ++i) {
            inputs << m_in.path + QStringLiteral("/f%1.csv").arg(i);
            writeCsv(inputs.last(), numbered(1, 3));
        }
        const QString d = m_in.path + "/D";
        QDir().mkpath(d);
        CsvSet set;
        set.writeSeparator = QStringLiteral(";");
        {
            WorkerCsvConvert worker;
            QObject::connect(&worker, &Worker::workerShowLog, [&](const QString &line) {
                if (line.startsWith("转换完成：f2.csv"))
                    worker.stop();
            });
            worker.slotToCsvConvert(inputs, d, false, set);
            QVERIFY(QDir(d).entryList(QDir::Files).isEmpty());
        }
        {
            WorkerCsvConvert worker;
            QObject::connect(&worker, &Worker::workerShowLog, [&](const QString &line) {
                if (line.startsWith("转换完成：f2.csv"))
                    worker.stop();
            });
            worker.slotToCsvConvert(inputs, d, true, set);
            QCOMPARE(bytesOf(inputs.at(1)), QByteArray("r1;10\r\nr2;20\r\nr3;30\r\n"));
            QCOMPARE(bytesOf(inputs.at(2)), QByteArray("r1,10\r\nr2,20\r\nr3,30\r\n"));
        }
        {
            set.splitRows = 1;
            WorkerCsvSplit worker;
            QObject::connect(&worker, &Worker::workerShowLog, [&](const QString &line) {
                if (line.contains("f4-2.csv"))
                    worker.stop();
            });
            worker.slotToCsvSplit(inputs.mid(3), d, set);
            QVERIFY(QDir(d).entryList(QDir::Files).isEmpty());
        }
    }

    // The merged file goes beside the output and takes its place once the last input is in: an old file of the
    // output's name stays byte for byte after a cancel or a replace the folder refuses, with no other file left;
    // a finished merge puts it in the recycle bin.
    void mergeKeepsTheOldOutputUntilDone_data()
    {
        QTest::addColumn<QString>("ending");
        for (const char *ending : {"done", "cancel", "replace refused"})
            QTest::newRow(ending) << QString::fromLatin1(ending);
    }

    void mergeKeepsTheOldOutputUntilDone()
    {
        QFETCH(QString, ending);
        QStringList inputs;
        for (int i = 1; i <= 3; ++i) {
            inputs << m_in.path + QStringLiteral("/f%1.csv").arg(i);
            writeCsv(inputs.last(), numbered(1, 3));
        }
        const QString out = m_in.path + "/out";
        QDir().mkpath(out);
        const QString output = out + "/all.csv";
        writeBytes(output, "old,file\r\n");
        StagedReplace staged(ending == QLatin1String("replace refused"));
        const QStringList &trashed = staged.trashed;
        WorkerCsvUnion worker;
        QStringList errors;
        int finished = 0;
        QObject::connect(&worker, &Worker::workerOnError, [&](const QString &line) { errors << line; });
        QObject::connect(&worker, &Worker::workerFinished, [&] { ++finished; });
        QObject::connect(&worker, &Worker::workerShowLog, [&](const QString &line) {
            if (ending == QLatin1String("cancel") && line.contains("f2.csv"))
                worker.stop();
        });
        worker.slotToCsvUnion(inputs, output, CsvSet());
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{"all.csv"});
        if (ending == QLatin1String("done")) {
            QCOMPARE(finished, 1);
            QCOMPARE(readCsv(output).size(), 9);
            QCOMPARE(trashed, QStringList{"all.csv"});
            return;
        }
        QCOMPARE(finished, 0);
        QCOMPARE(errors.size(), ending == QLatin1String("cancel") ? 0 : 1);
        QCOMPARE(bytesOf(output), QByteArray("old,file\r\n"));
        QVERIFY(trashed.isEmpty());
    }

    // A converted file, or a part of a split, takes its name only once written whole: a write the codec refuses, a
    // replace the folder refuses or an old file that will not go to the trash leaves the input rewritten in place,
    // or the old file of the output's name, byte for byte and nothing else beside it; a finished one replaces the
    // input, or puts the old file in the trash only then.
    void outputsReplaceOnlyWhenWritten_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("ending");
        QTest::newRow("in place, done") << "in place" << "done";
        QTest::newRow("in place, text the codec refuses") << "in place" << "codec refused";
        QTest::newRow("in place, replace refused") << "in place" << "replace refused";
        QTest::newRow("convert, done") << "convert" << "done";
        QTest::newRow("convert, text the codec refuses") << "convert" << "codec refused";
        QTest::newRow("convert, replace refused") << "convert" << "replace refused";
        QTest::newRow("convert, old file stays") << "convert" << "trash refused";
        QTest::newRow("split, done") << "split" << "done";
        QTest::newRow("split, replace refused") << "split" << "replace refused";
        QTest::newRow("split, old file stays") << "split" << "trash refused";
    }

    void outputsReplaceOnlyWhenWritten()
    {
        QFETCH(QString, tool);
        QFETCH(QString, ending);
        const QString in = m_in.path + "/in";
        const QString input = in + "/a.csv";
        // Rows past the first block, the one GBK cannot hold last: a refusal comes after rows were written.
        QList<QStringList> rows = QList<QStringList>{{"名称", "值"}} + numbered(1, 3000);
        if (ending == QLatin1String("codec refused"))
            rows << QStringList{"笑😀", "1"};
        QDir().mkpath(in);
        writeCsv(input, rows, "utf-8");
        const QByteArray inputBefore = bytesOf(input);
        const QString d = m_in.path + "/D";
        const QString old = tool == QLatin1String("in place") ? input
                                                               : d + (tool == QLatin1String("split") ? "/a-1.csv" : "/a.csv");
        writeBytes(old, tool == QLatin1String("in place") ? inputBefore : QByteArray("old,file\r\n"));
        const QByteArray oldBefore = bytesOf(old);
        StagedReplace staged(ending == QLatin1String("replace refused"), ending == QLatin1String("trash refused"));
        CsvSet set;
        set.readCodec = QStringLiteral("UTF-8");
        set.headRows = 1;
        set.splitRows = 2000;
        QStringList errors;
        QStringList warnings;
        const auto watch = [&](Worker &worker) {
            QObject::connect(&worker, &Worker::workerOnError, [&](const QString &line) { errors << line; });
            QObject::connect(&worker, &Worker::workerWarning, [&](const QString &line) { warnings << line; });
        };
        if (tool == QLatin1String("split")) {
            WorkerCsvSplit worker;
            watch(worker);
            worker.slotToCsvSplit({input}, d, set);
        } else {
            WorkerCsvConvert worker;
            watch(worker);
            worker.slotToCsvConvert({input}, d, tool == QLatin1String("in place"), set);
        }
        QCOMPARE(bytesOf(input) == inputBefore, tool != QLatin1String("in place") || ending != QLatin1String("done"));
        if (ending == QLatin1String("done")) {
            QVERIFY2(errors.isEmpty() && warnings.isEmpty(), qPrintable((errors + warnings).join("\n")));
            const QList<QStringList> part = tool == QLatin1String("split") ? rows.mid(0, 2001) : rows;
            QCOMPARE(readCsv(old), part);
            QCOMPARE(staged.trashed, tool == QLatin1String("in place") ? QStringList() : QStringList{QFileInfo(old).fileName()});
        } else {
            QCOMPARE(bytesOf(old), oldBefore);
            QCOMPARE(staged.trashed.isEmpty(), ending != QLatin1String("trash refused"));
            if (ending == QLatin1String("trash refused"))
                QCOMPARE(errors, QStringList{"导出失败：导出位置存在同名文件且无法删除：\n" + old});
            else
                QVERIFY2(errors.isEmpty() && warnings.size() == (tool == QLatin1String("split") ? 2 : 1),
                         qPrintable((errors + warnings).join("\n")));
        }
        // No temporary file is left beside the input or the outputs.
        QCOMPARE(QDir(in).entryList(QDir::Files | QDir::Hidden), QStringList{"a.csv"});
        if (tool != QLatin1String("in place")) {
            const QStringList written = QDir(d).entryList(QDir::Files | QDir::Hidden, QDir::Name);
            if (ending == QLatin1String("done") && tool == QLatin1String("split"))
                QCOMPARE(written, (QStringList{"a-1.csv", "a-2.csv"}));
            else if (ending == QLatin1String("replace refused") && tool == QLatin1String("split"))
                QCOMPARE(written, (QStringList{"a-1.csv"})); // every part refused its place
            else
                QCOMPARE(written, QStringList{QFileInfo(old).fileName()});
        }
    }

    // An input another program cuts short while a tool reads it (at the open, or as a copy reads it anew) is passed
    // as unreadable, nothing written for it as if whole, and the task goes on to the next file.
    void inputCutShortWhileRead_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("cutAtRead"); // the read of the file's bytes before which it is cut to half its size
        QTest::newRow("split, at the open") << "split" << 1;
        QTest::newRow("convert, at the open") << "convert" << 1;
        QTest::newRow("convert, as copied") << "convert" << 2;
        QTest::newRow("merge, as copied") << "merge" << 2;
    }

    void inputCutShortWhileRead()
    {
        QFETCH(QString, tool);
        QFETCH(int, cutAtRead);
        const QString cut = m_in.path + "/data.csv";
        writeCsv(cut, QList<QStringList>{{"名称", "值"}} + numbered(1, 3000));
        const QString whole = m_in.path + "/next.csv";
        writeCsv(whole, QList<QStringList>{{"名称", "值"}} + numbered(1, 5));
        int reads = 0;
        Csv::TestSeam::setBeforeRead([&](const QString &path) {
            if (QFileInfo(path).fileName() == "data.csv" && ++reads == cutAtRead)
                QFile::resize(path, QFileInfo(path).size() / 2);
        });
        const QString d = m_in.path + "/D";
        QDir().mkpath(d);
        CsvSet set;
        set.headRows = 1;
        set.splitRows = 1000;
        QStringList warnings;
        QString finished;
        const auto watch = [&](Worker &worker) {
            QObject::connect(&worker, &Worker::workerWarning, [&](const QString &line) { warnings << line; });
            QObject::connect(&worker, &Worker::workerFinished, [&](const QString &text) { finished = text; });
        };
        if (tool == "split") {
            WorkerCsvSplit worker;
            watch(worker);
            worker.slotToCsvSplit({cut, whole}, d, set);
        } else if (tool == "convert") {
            WorkerCsvConvert worker;
            watch(worker);
            worker.slotToCsvConvert({cut, whole}, d, false, set);
        } else {
            WorkerCsvUnion worker;
            watch(worker);
            worker.slotToCsvUnion({cut, whole}, d + "/all.csv", set);
        }
        Csv::TestSeam::setBeforeRead({});
        QVERIFY(reads >= cutAtRead);
        QCOMPARE(warnings.filter("data.csv"), QStringList{"【data.csv】读取失败，已跳过该文件"});
        QVERIFY2(finished.contains("data.csv"), qPrintable(finished));
        // What is written comes from the whole file alone (too short to split, it goes out whole).
        const QString output = tool == "merge" ? "all.csv" : "next.csv";
        const QList<QStringList> rows = QList<QStringList>{{"名称", "值"}} + numbered(1, 5);
        QCOMPARE(QDir(d).entryList(QDir::Files, QDir::Name), QStringList{output});
        QCOMPARE(readCsv(d + "/" + output), rows);
    }

    // A GBK file read with UTF-8 chosen is read as GBK and the log says so; a text GBK cannot hold fails that file
    // with the reason, writes nothing for it, and the next file is converted.
    void codecs()
    {
        const QString u = m_in.path + "/u.csv";
        writeCsv(u, {{"北京", "上海"}}, "gbk");
        const QString e = m_in.path + "/e.csv";
        writeCsv(e, {{"笑😀"}}, "utf-8");
        const QString g = m_in.path + "/g.csv";
        writeCsv(g, {{"广州"}}, "utf-8");
        const QString d = m_in.path + "/D";
        QDir().mkpath(d);
        CsvSet set;
        set.readCodec = QStringLiteral("UTF-8");
        WorkerCsvConvert worker;
        QStringList logs;
        QStringList warnings;
        QObject::connect(&worker, &Worker::workerShowLog, [&](const QString &line) { logs << line; });
        QObject::connect(&worker, &Worker::workerWarning, [&](const QString &line) { warnings << line; });
        worker.slotToCsvConvert({u, e, g}, d, false, set);
        QVERIFY2(logs.contains("【u.csv】不是UTF-8编码，已按GBK编码读取"), qPrintable(logs.join("\n")));
        QCOMPARE(bytesOf(d + "/u.csv"), QTextCodec::codecForName("GBK")->fromUnicode(QStringLiteral("北京,上海\r\n")));
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings.first().startsWith("【e.csv】文件转换导出失败，已跳过该文件"));
        QVERIFY(warnings.first().size() > QStringLiteral("【e.csv】文件转换导出失败，已跳过该文件").size() + 1);
        QVERIFY(!QFileInfo::exists(d + "/e.csv"));
        QVERIFY(logs.contains("转换完成：g.csv，提取行数：1"));
    }
};

QTEST_MAIN(TestCsvTools)
#include "tst_csvtools.moc"
