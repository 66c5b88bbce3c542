// Reading and writing CSV, checked against the cases that lose or invent fields, and against Python's csv module
// on a file large enough to cut quoted fields, separators and multi-byte characters at chunk boundaries.
#include "csvcopy.h"
#include "csvreader.h"
#include "csvsplit.h"
#include "csvtestseam.h"
#include "csvwriter.h"
#include "testsupport.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextCodec>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using Rows = QList<QStringList>;
Q_DECLARE_METATYPE(Rows)

namespace {

QString writeBytes(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Rows rowsOf(const Csv::VariantData &data)
{
    Rows rows;
    for (int i = 0; i < data.rowCount(); ++i)
        rows.append(data.rowValues(i));
    return rows;
}

Rows rowsFromJson(const QString &json)
{
    Rows rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(json.toUtf8()).array()) {
        QStringList fields;
        for (const QJsonValue &field : row.toArray())
            fields.append(field.toString());
        rows.append(fields);
    }
    return rows;
}

QByteArray encode(const char *codec, const QString &text)
{
    return QTextCodec::codecForName(codec)->makeEncoder(QTextCodec::IgnoreHeader)->fromUnicode(text);
}

} // namespace

class TestCsv : public QObject
{
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void readFailuresLeaveDataAlone();
    void matchesPythonOnLargeFile();
    void codecChoice_data();
    void codecChoice();
    void writeQuotesOnlyWhatNeedsIt_data();
    void writeQuotesOnlyWhatNeedsIt();
    void writeRoundTrip_data();
    void writeRoundTrip();
    void multiCharacterSeparatorBoundaries_data();
    void multiCharacterSeparatorBoundaries();
    void byteOrderMarkAndUnencodableText_data();
    void byteOrderMarkAndUnencodableText();
    void appendAndFailures();
    void rewritesLetGoOfTheFilesTheyReplace();
    void dataRows();
    void removingRowRuns();
    void fieldsOfEveryLength_data();
    void fieldsOfEveryLength();
    void badBytesReadAsTheCodecReadsThem();
    void rowsShareBlocksAndOutgrowThem();
    void copyCutAtEveryByte_data();
    void copyCutAtEveryByte();
    void copyToFileKeepsOrRestores();
    void splitMatchesReadingWhole_data();
    void splitMatchesReadingWhole();
    void splitRefusesFileChangedWhileRead();
    void splitFileLargerThanMemory();
};

void TestCsv::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<Rows>("expected");

    const Rows abc{{"a", "b", "c"}, {"1", "2", "3"}};
    QTest::newRow("comma") << QByteArray("a,b,c\r\n1,2,3\r\n") << "UTF-8" << "," << abc;
    QTest::newRow("tab") << QByteArray("a\tb\tc\n1\t2\t3") << "UTF-8" << "\t" << abc;
    QTest::newRow("semicolon") << QByteArray("a;b;c\n1;2;3\n") << "UTF-8" << ";" << abc;
    QTest::newRow("space") << QByteArray("a b c\n1 2 3\n") << "UTF-8" << " " << abc;
    QTest::newRow("bar") << QByteArray("a|b|c\r\n1|2|3") << "UTF-8" << "|" << abc;
    QTest::newRow("two-character separator") << QByteArray("a::b::c\n1::2::3\n") << "UTF-8" << "::" << abc;
    QTest::newRow("quoted separator") << QByteArray("\"a,b\",c\n") << "UTF-8" << "," << Rows{{"a,b", "c"}};
    QTest::newRow("doubled quote") << QByteArray("\"say \"\"hi\"\"\",x\n") << "UTF-8" << ","
                                   << Rows{{"say \"hi\"", "x"}};
    QTest::newRow("quote inside bare field is text") << QByteArray("5\" disk,x\n") << "UTF-8" << ","
                                                     << Rows{{"5\" disk", "x"}};
    QTest::newRow("field spanning lines") << QByteArray("\"line 1\r\nline 2\",b\r\nc,d\r\n") << "UTF-8" << ","
                                          << Rows{{"line 1\r\nline 2", "b"}, {"c", "d"}};
    QTest::newRow("trailing separator") << QByteArray("a,b,\n") << "UTF-8" << "," << Rows{{"a", "b", ""}};
    QTest::newRow("empty line against commas") << QByteArray("a\n\n,,,\nb\n") << "UTF-8" << ","
                                               << Rows{{"a"}, {}, {"", "", "", ""}, {"b"}};
    QTest::newRow("not trimmed") << QByteArray(" a , b \n") << "UTF-8" << "," << Rows{{" a ", " b "}};
    QTest::newRow("empty quoted field") << QByteArray("\"\",x\n") << "UTF-8" << "," << Rows{{"", "x"}};
    QTest::newRow("unterminated quote runs to the end") << QByteArray("\"a,b\nc") << "UTF-8" << ","
                                                        << Rows{{"a,b\nc"}};
    QTest::newRow("empty file") << QByteArray() << "UTF-8" << "," << Rows{};
    QTest::newRow("utf-8 bom overrides GBK") << QByteArray("\xEF\xBB\xBF") + QString("名称,值\n").toUtf8() << "GBK"
                                             << "," << Rows{{"名称", "值"}};
    QTest::newRow("GBK") << encode("GBK", "姓名,金额\r\n张三,100\r\n") << "GBK" << ","
                         << Rows{{"姓名", "金额"}, {"张三", "100"}};
    QTest::newRow("Big5") << encode("Big5", "臺灣,資料\n") << "Big5" << "," << Rows{{"臺灣", "資料"}};
    QTest::newRow("UTF-16LE without bom") << encode("UTF-16LE", "甲,乙\n") << "UTF-16LE" << ","
                                          << Rows{{"甲", "乙"}};
    QTest::newRow("UTF-16BE bom overrides UTF-8") << QByteArray("\xFE\xFF") + encode("UTF-16BE", "甲,乙\n")
                                                  << "UTF-8" << "," << Rows{{"甲", "乙"}};
    QTest::newRow("UTF-16LE bom") << QByteArray("\xFF\xFE") + encode("UTF-16LE", "x\ty\n") << "GBK" << "\t"
                                  << Rows{{"x", "y"}};
}

void TestCsv::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, codec);
    QFETCH(QString, separator);
    QFETCH(Rows, expected);
    QTemporaryDir dir;
    const QString path = writeBytes(dir, "in.csv", bytes);
    Csv::VariantData data;
    QVERIFY(Csv::Reader::readToData(path, data, separator, "\"", QTextCodec::codecForName(codec.toLatin1())));
    QCOMPARE(rowsOf(data), expected);
}

void TestCsv::readFailuresLeaveDataAlone()
{
    QTemporaryDir dir;
    const QString path = writeBytes(dir, "in.csv", "a,b\n");
    Csv::VariantData data;
    data.addRow(QStringList{"kept"});
    QVERIFY(!Csv::Reader::readToData(dir.filePath("missing.csv"), data));
    QVERIFY(!Csv::Reader::readToData(dir.path(), data)); // a folder
    QVERIFY(!Csv::Reader::readToData(path, data, ",", "\"", QTextCodec::codecForName("no-such-codec")));
    QVERIFY(!Csv::Reader::readToData(path, data, "", "\""));
    QCOMPARE(rowsOf(data), Rows{{"kept"}});
    // A successful read appends.
    QVERIFY(Csv::Reader::readToData(path, data));
    QCOMPARE(rowsOf(data), (Rows{{"kept"}, {"a", "b"}}));
}

void TestCsv::matchesPythonOnLargeFile()
{
    // Python writes ~3 MB of awkward rows (quotes, separators, line breaks and CJK text in fields) in GBK and in
    // UTF-8 with a two-character separator; we must read exactly the rows Python reads back.
    QTemporaryDir dir;
    const QString gbk = dir.filePath("big-gbk.csv");
    const QString utf8 = dir.filePath("big-utf8.csv");
    const QString expected = dir.filePath("expected.json");
    TABULON_PYTHON(made,
                   "import csv, json, random, sys\n"
                   "random.seed(7)\n"
                   "pieces = ['中文', 'a,b', 'x\"y', 'line\\r\\nbreak', '', ' pad ', '::', '12.5', '数据,\"引号\"']\n"
                   "rows = [[''.join(random.choice(pieces) for _ in range(random.randint(0, 4)))\n"
                   "         for _ in range(random.randint(1, 8))] for _ in range(30000)]\n"
                   "with open(sys.argv[1], 'w', newline='', encoding='gbk') as f:\n"
                   "    csv.writer(f).writerows(rows)\n"
                   "with open(sys.argv[2], 'w', newline='', encoding='utf-8') as f:\n"
                   "    for row in rows:\n"
                   "        if row == ['']: f.write('\"\"\\r\\n'); continue\n"
                   "        f.write('::'.join('\"' + c.replace('\"', '\"\"') + '\"' if any(ch in c for ch in ':\"\\r\\n') else c for c in row) + '\\r\\n')\n"
                   "json.dump(rows, open(sys.argv[3], 'w', encoding='utf-8'), ensure_ascii=False)\n",
                   {gbk, utf8, expected});
    const Rows want = rowsFromJson(QString::fromUtf8(readBytes(expected)));
    QCOMPARE(want.size(), 30000);

    Csv::VariantData fromGbk;
    QVERIFY(Csv::Reader::readToData(gbk, fromGbk, ",", "\"", QTextCodec::codecForName("GBK")));
    QCOMPARE(rowsOf(fromGbk), want);
    Csv::VariantData fromUtf8;
    QVERIFY(Csv::Reader::readToData(utf8, fromUtf8, "::", "\"", QTextCodec::codecForName("UTF-8")));
    QCOMPARE(rowsOf(fromUtf8), want);
}

void TestCsv::codecChoice_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("text");  // what the file must read as (one field per line)
    QTest::addColumn<QString>("used");  // the codec the report names
    QTest::addColumn<bool>("mark");
    QTest::addColumn<bool>("fellBack");

    const QString orders = QString::fromUtf8("订单号,金额");
    const QByteArray bothClean = QString::fromUtf8("订单").toUtf8(); // also two clean GBK characters and a third
    const QString bothCleanAsGbk = QTextCodec::codecForName("GBK")->toUnicode(bothClean);
    QTest::newRow("UTF-8 under GBK") << orders.toUtf8() << "GBK" << orders << "UTF-8" << false << true;
    QTest::newRow("GBK under UTF-8") << encode("GBK", orders) << "UTF-8" << orders << "GBK" << false << true;
    QTest::newRow("GBK under GBK") << encode("GBK", orders) << "GBK" << orders << "GBK" << false << false;
    QTest::newRow("UTF-8 under UTF-8") << orders.toUtf8() << "UTF-8" << orders << "UTF-8" << false << false;
    QTest::newRow("clean in the configured codec stays") << bothClean << "GBK" << bothCleanAsGbk << "GBK" << false
                                                         << false;
    QTest::newRow("ASCII under GBK") << QByteArray("a,b") << "GBK" << "a,b" << "GBK" << false << false;
    QTest::newRow("clean in neither stays") << QByteArray("\xC3(,x") << "UTF-8" << QString::fromUtf8("\xEF\xBF\xBD(,x")
                                            << "UTF-8" << false << false;
    QTest::newRow("mark under GBK") << QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("café 😀 €").toUtf8() << "GBK"
                                    << QString::fromUtf8("café 😀 €") << "UTF-8" << true << false;
    QTest::newRow("UTF-8 under Big5") << orders.toUtf8() << "Big5" << orders << "UTF-8" << false << true;
    QTest::newRow("empty file") << QByteArray() << "GBK" << "" << "GBK" << false << false;
    QTest::newRow("noncharacter under UTF-8") << QByteArray("a\xEF\xBF\xBE") << "UTF-8"
                                              << QString::fromUtf8("a\xEF\xBF\xBE") << "UTF-8" << false << false;
    QTest::newRow("GBK under UTF-8, quoted") << encode("GBK", QString::fromUtf8("\"订单\"\"号\"")) << "UTF-8"
                                             << QString::fromUtf8("订单\"号") << "GBK" << false << true;
}

void TestCsv::codecChoice()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, configured);
    QFETCH(QString, text);
    QFETCH(QString, used);
    QFETCH(bool, mark);
    QFETCH(bool, fellBack);
    QTemporaryDir dir;
    // The decision is taken on the whole file: the telling bytes come after a long clean start.
    const QByteArray head = QByteArray("plain,ascii\n").repeated(200000);
    const QString path = writeBytes(dir, "in.csv", bytes.isEmpty() || bytes.startsWith("\xEF\xBB\xBF") ? bytes : head + bytes);
    Csv::ReadReport report;
    report.fellBack = !fellBack;
    const Rows rows = Csv::Reader::readToList(path, "\t", "\"", QTextCodec::codecForName(configured.toLatin1()),
                                              &report);
    const QStringList last = rows.isEmpty() ? QStringList() : rows.last();
    QCOMPARE(last.join(QString()), text);
    QCOMPARE(report.codecName, QTextCodec::codecForName(used.toLatin1())->name());
    QCOMPARE(report.byteOrderMark, mark);
    QCOMPARE(report.fellBack, fellBack);

    // Read into data (where UTF-8 is checked only when a field is not clean in it): the same rows, the same report.
    Csv::ReadReport dataReport;
    dataReport.fellBack = !fellBack;
    Csv::VariantData data;
    QVERIFY(Csv::Reader::readToData(path, data, "\t", "\"", QTextCodec::codecForName(configured.toLatin1()),
                                    &dataReport));
    QCOMPARE(rowsOf(data), rows);
    QCOMPARE(dataReport.codecName, report.codecName);
    QCOMPARE(dataReport.byteOrderMark, mark);
    QCOMPARE(dataReport.fellBack, fellBack);
}

void TestCsv::writeQuotesOnlyWhatNeedsIt_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("plain") << "," << "" << QStringList{"a", " b ", "=1+2"} << QByteArray("a, b ,=1+2\r\n");
    QTest::newRow("separator") << "," << "" << QStringList{"a,b", "c"} << QByteArray("\"a,b\",c\r\n");
    QTest::newRow("quote") << "," << "" << QStringList{"5\" disk"} << QByteArray("\"5\"\" disk\"\r\n");
    QTest::newRow("line break") << ";" << "" << QStringList{"x\ny", "z"} << QByteArray("\"x\ny\";z\r\n");
    QTest::newRow("comma is plain under tab") << "\t" << "" << QStringList{"a,b", "c"} << QByteArray("a,b\tc\r\n");
    QTest::newRow("delimiter asked for") << "," << "'" << QStringList{"it's", "b"} << QByteArray("'it''s','b'\r\n");
    QTest::newRow("field running into a two-character separator") << "||" << "" << QStringList{"a|", "b", "|c"}
                                                                   << QByteArray("\"a|\"||b|||c\r\n");
    QTest::newRow("separator inside a field") << ";;" << "" << QStringList{"x;;y", ";z"}
                                              << QByteArray("\"x;;y\";;;z\r\n");
    // Text from U+8000 up is marked through bytes where it may look like a NUL: it is no separator.
    QTest::newRow("NUL separator beside text past U+8000") << QString(QChar(0)) << "" << QStringList{"，", QString("龥") + QChar(0)}
                                                           << QByteArray("\xEF\xBC\x8C\0\"\xE9\xBE\xA5\0\"\r\n", 12);
}

void TestCsv::writeQuotesOnlyWhatNeedsIt()
{
    QFETCH(QString, separator);
    QFETCH(QString, delimiter);
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, written);
    QTemporaryDir dir;
    const QString path = dir.filePath("out.csv");
    Csv::VariantData data;
    data.addRow(fields);
    QVERIFY(Csv::Writer::write(path, data, separator, delimiter));
    QCOMPARE(readBytes(path), written);
}

void TestCsv::writeRoundTrip_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("separator");
    for (const char *codec : {"GBK", "UTF-8", "UTF-16LE", "UTF-16BE", "Big5"}) {
        for (const char *separator : {",", "\t", ";", " ", "|"})
            QTest::addRow("%s %s", codec, separator[0] == '\t' ? "tab" : separator) << codec << separator;
    }
}

void TestCsv::writeRoundTrip()
{
    QFETCH(QString, codec);
    QFETCH(QString, separator);
    const Rows rows{{"名稱", "a,b", "c;d", "e f", "g|h"},
                    {"\"quoted\"", "two\r\nlines", "", " lead", "tail "},
                    {},
                    {""},
                    {"", "", ""}};
    Csv::VariantData data;
    for (const QStringList &row : rows)
        data.addRow(row);
    QTemporaryDir dir;
    const QString path = dir.filePath("round.csv");
    QTextCodec *textCodec = QTextCodec::codecForName(codec.toLatin1());
    QVERIFY(Csv::Writer::write(path, data, separator, "", Csv::Writer::REWRITE, {}, {}, textCodec));
    const QByteArray bytes = readBytes(path);
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF") && !bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF"));
    Csv::VariantData back;
    QVERIFY(Csv::Reader::readToData(path, back, separator, "\"", textCodec));
    QCOMPARE(rowsOf(back), rows);
}

void TestCsv::multiCharacterSeparatorBoundaries_data()
{
    QTest::addColumn<QString>("separator");
    for (const char *separator : {"||", ";;", "::", "ab", "|;|"})
        QTest::newRow(separator) << separator;
}

void TestCsv::multiCharacterSeparatorBoundaries()
{
    // Every field that starts or ends with a piece of the separator, or is made of pieces of it, next to every
    // other: written and read back, the row must come back field for field.
    QFETCH(QString, separator);
    QStringList pieces{"", "x"};
    for (int k = 1; k < separator.size(); ++k) {
        pieces << separator.left(k) << separator.mid(k) << "x" + separator.left(k) << separator.mid(k) + "x";
    }
    pieces << separator << separator + separator.left(1) << separator.right(1) + separator;
    Rows rows;
    for (const QString &first : pieces) {
        for (const QString &second : pieces)
            rows.append(QStringList{first, second, first});
    }
    Csv::VariantData data;
    for (const QStringList &row : rows)
        data.addRow(row);
    QTemporaryDir dir;
    const QString path = dir.filePath("pieces.csv");
    QVERIFY(Csv::Writer::write(path, data, separator, ""));
    Csv::VariantData back;
    QVERIFY(Csv::Reader::readToData(path, back, separator, "\"", QTextCodec::codecForName("UTF-8")));
    QCOMPARE(rowsOf(back), rows);
}

void TestCsv::byteOrderMarkAndUnencodableText_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<bool>("mark");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("start"); // the first bytes written, or empty when the write must fail
    QTest::addColumn<QString>("culprit");  // what the failure names

    const QString mixed = QString::fromUtf8("café 😀 €");
    QTest::newRow("UTF-8 with mark") << "UTF-8" << true << mixed << QByteArray("\xEF\xBB\xBF" "caf") << "";
    QTest::newRow("UTF-8 without mark") << "UTF-8" << false << mixed << QByteArray("caf") << "";
    QTest::newRow("UTF-16LE with mark") << "UTF-16LE" << true << mixed << QByteArray("\xFF\xFE" "c\0a\0", 6) << "";
    QTest::newRow("UTF-16BE with mark") << "UTF-16BE" << true << mixed << QByteArray("\xFE\xFF" "\0c\0a", 6) << "";
    QTest::newRow("GBK has no mark") << "GBK" << true << QString::fromUtf8("名称 €") << encode("GBK", "名称") << "";
    QTest::newRow("emoji in GBK") << "GBK" << false << mixed << QByteArray() << QString::fromUtf8("😀");
    QTest::newRow("emoji in GBK with mark") << "GBK" << true << mixed << QByteArray() << QString::fromUtf8("😀");
    QTest::newRow("Hangul in Big5") << "Big5" << false << QString::fromUtf8("臺한") << QByteArray() << "한";
    QTest::newRow("lone surrogate in UTF-8") << "UTF-8" << false << QString(QChar(0xD800)) << QByteArray() << "";
    QTest::newRow("low surrogate first in UTF-8") << "UTF-8" << false << QString(QChar(0xDE00)) + "中a" << QByteArray()
                                                  << "";
    QTest::newRow("high surrogate before a letter in UTF-8") << "UTF-8" << false << "中" + QString(QChar(0xD83D)) + "a"
                                                             << QByteArray() << "";
}

void TestCsv::byteOrderMarkAndUnencodableText()
{
    QFETCH(QString, codec);
    QFETCH(bool, mark);
    QFETCH(QString, text);
    QFETCH(QByteArray, start);
    QFETCH(QString, culprit);
    QTextCodec *textCodec = QTextCodec::codecForName(codec.toLatin1());
    QTemporaryDir dir;
    const QString path = dir.filePath("out.csv");
    Csv::VariantData data;
    data.addRow(QStringList{text, "1"});
    // Enough rows before the text that it is not in the first piece written.
    for (int i = 0; i < 40000; ++i)
        data.addRow(QStringList{"row", QString::number(i)});
    data.addRow(QStringList{"last", text});

    for (const auto mode : {Csv::Writer::REWRITE, Csv::Writer::APPEND}) {
        writeBytes(dir, "out.csv", "old,file\r\n");
        QString error = "stale";
        const bool written = Csv::Writer::write(path, data, ",", "", mode, {}, {}, textCodec, mark, &error);
        const QByteArray bytes = readBytes(path);
        if (start.isEmpty()) {
            QVERIFY(!written);
            QVERIFY2(error.contains(culprit) && error.contains(textCodec->name()), qPrintable(error));
            QCOMPARE(bytes, QByteArray("old,file\r\n")); // untouched, never a "?"
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.csv"});
            continue;
        }
        QVERIFY2(written, qPrintable(error));
        QVERIFY(error.isEmpty());
        if (mode == Csv::Writer::APPEND) {
            const int markSize = mark && codec != "GBK" ? (codec == "UTF-8" ? 3 : 2) : 0;
            QVERIFY(bytes.startsWith(QByteArray("old,file\r\n") + start.mid(markSize)));
            continue; // a mark belongs at the start of a file only
        }
        QVERIFY2(bytes.startsWith(start), bytes.left(8).toHex().constData());
        Csv::ReadReport report;
        Csv::VariantData back;
        QVERIFY(Csv::Reader::readToData(path, back, ",", "\"", textCodec, &report));
        QCOMPARE(back.rowValues(0), (QStringList{text, "1"}));
        QCOMPARE(back.rowValues(back.rowCount() - 1), (QStringList{"last", text}));
        QCOMPARE(report.byteOrderMark, mark && codec != "GBK");
    }
}

void TestCsv::appendAndFailures()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("log.csv");
    Csv::VariantData first;
    first.addRow(QStringList{"h1", "h2"});
    Csv::VariantData second;
    second.addRow(QList<QVariant>{1, QStringLiteral("x")});
    QVERIFY(Csv::Writer::write(path, first, ",", "", Csv::Writer::APPEND));
    QVERIFY(Csv::Writer::write(path, second, ",", "", Csv::Writer::APPEND, {}, {"end"}));
    QCOMPARE(readBytes(path), QByteArray("h1,h2\r\n1,x\r\nend\r\n"));

    // Rewrite replaces the whole file.
    QVERIFY(Csv::Writer::write(path, second, ",", ""));
    QCOMPARE(readBytes(path), QByteArray("1,x\r\n"));

    // Failures: no folder, an unknown codec, an empty separator; the existing file is untouched.
    QVERIFY(!Csv::Writer::write(dir.filePath("no/such/folder/x.csv"), first));
    QVERIFY(!QFile::exists(dir.filePath("no")));
    QVERIFY(!Csv::Writer::write(path, first, ",", "", Csv::Writer::REWRITE, {}, {},
                                QTextCodec::codecForName("no-such-codec")));
    QVERIFY(!Csv::Writer::write(path, first, "", ""));
    QVERIFY(!Csv::Writer::write(dir.path(), first)); // a folder is no file
    QCOMPARE(readBytes(path), QByteArray("1,x\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"log.csv"}); // no temporary files left
}

// The files a rewrite replaces are let go of after it returns: no handle on a removed file is left in the process
// (which would keep its space taken until the program ends), and a rewrite through a link writes the file it
// leads to and keeps the link.
void TestCsv::rewritesLetGoOfTheFilesTheyReplace()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.csv");
    const QString source = writeBytes(dir, "in.csv", "a,b\r\n");
    Csv::VariantData data;
    for (int i = 0; i < 1000; ++i)
        data.addRow(QStringList{"row", QString::number(i)});
    Csv::CopySettings settings;
    settings.readCodec = QTextCodec::codecForName("UTF-8");
    settings.writeCodec = settings.readCodec;
    for (int i = 0; i < 300; ++i) {
        QVERIFY(i % 2 ? Csv::Writer::write(path, data, ",", "")
                      : Csv::Copier::copy(source, path, Csv::Writer::REWRITE, settings) == Csv::Copier::Copied);
    }
    QCOMPARE(readBytes(path).left(12), QByteArray("row,0\r\nrow,1"));
    QTRY_COMPARE(TestSupport::handlesOnRemoved(dir.path()), 0);

    QVERIFY(QFile::link(path, dir.filePath("link.csv")));
    QVERIFY(Csv::Writer::write(dir.filePath("link.csv"), data, ",", "", Csv::Writer::REWRITE, {}, {"end"}));
    QVERIFY(QFileInfo(dir.filePath("link.csv")).isSymLink());
    QVERIFY(readBytes(path).endsWith("row,999\r\nend\r\n"));
    QTRY_COMPARE(TestSupport::handlesOnRemoved(dir.path()), 0);
}

void TestCsv::dataRows()
{
    Csv::VariantData data;
    QVERIFY(data.isEmpty());
    data.addRow(QStringList{"a", "b"});
    data.addEmptyRow();
    data.addRow(QStringList{"", ""});
    data.addRow(QList<QVariant>{2.5, QVariant()});
    QCOMPARE(data.rowCount(), 4);
    QVERIFY(!data.isEmptyRow(0));
    QVERIFY(data.isEmptyRow(1));
    QVERIFY(data.isEmptyRow(2));
    QVERIFY(data.isEmptyRow(99));
    QCOMPARE(data.value(3, 0), QVariant(QStringLiteral("2.5")));
    QCOMPARE(data.value(3, 1), QVariant(QString()));
    QVERIFY(!data.value(0, 5).isValid());
    QVERIFY(!data.value(-1, 0).isValid());
    QCOMPARE(data.rowVariants(0), (QList<QVariant>{QStringLiteral("a"), QStringLiteral("b")}));
    data.replaceRow(0, QStringList{"head"});
    data.removeRow(1);
    data.removeRow(42);
    QCOMPARE(rowsOf(data), (Rows{{"head"}, {"", ""}, {"2.5", ""}}));
    data.clear();
    QVERIFY(data.isEmpty());
}

// Empty rows and runs of rows go in one move; a copy taken before keeps its rows, and rows added afterwards to
// either side do not show in the other.
void TestCsv::removingRowRuns()
{
    Csv::VariantData data;
    data.addEmptyRow();
    data.addRow(QStringList{"a", "1"});
    data.addRow(QStringList{"", ""});
    data.addRow(QStringList{"b", ""});
    data.addRow(QStringList{""});
    data.addRow(QStringList{"", "c"});
    data.addEmptyRow();
    const Csv::VariantData before = data;
    QCOMPARE(data.removeEmptyRows(), 4);
    QCOMPARE(rowsOf(data), (Rows{{"a", "1"}, {"b", ""}, {"", "c"}}));
    QCOMPARE(data.removeEmptyRows(), 0);
    QCOMPARE(before.rowCount(), 7);
    QCOMPARE(rowsOf(before).at(5), (QStringList{"", "c"}));

    Csv::VariantData part = before;
    part.removeRows(5, 99);  // clipped at the end
    part.removeRows(1, 2);
    part.removeRows(-3, 0);  // nothing
    part.removeRows(9, 1);   // past the end: nothing
    QCOMPARE(rowsOf(part), (Rows{{}, {"b", ""}, {""}}));
    part.removeRows(-1, 2);  // clipped at the start: the first row goes
    QCOMPARE(rowsOf(part), (Rows{{"b", ""}, {""}}));
    part.addRow(QStringList{"new"});
    data.addRow(QStringList{"other"});
    QCOMPARE(rowsOf(part), (Rows{{"b", ""}, {""}, {"new"}}));
    QCOMPARE(rowsOf(data), (Rows{{"a", "1"}, {"b", ""}, {"", "c"}, {"other"}}));
    QCOMPARE(before.rowCount(), 7);
}

void TestCsv::fieldsOfEveryLength_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("separator");
    QTest::newRow("UTF-8 comma") << "UTF-8" << ",";
    QTest::newRow("GBK comma") << "GBK" << ",";
    QTest::newRow("UTF-8 two characters") << "UTF-8" << "||";
    QTest::newRow("GBK tab") << "GBK" << "\t";
}

void TestCsv::fieldsOfEveryLength()
{
    // Runs of plain text are copied and decoded in blocks of 8 and 16, and a row's characters are marked in words of
    // 64: fields of every length up to past 32 and then longer than two words, with a Chinese character, a quote, a
    // separator, a line break, a ";" (the separator of one copy) or (in UTF-8) a surrogate pair at every place, must
    // be written exactly as the codec encodes them, read back as they were and copied as the writer writes them.
    QFETCH(QString, codec);
    QFETCH(QString, separator);
    QTextCodec *textCodec = QTextCodec::codecForName(codec.toLatin1());
    // Besides, characters whose low byte is a quote (丢, U+4E22) or a comma (Ь, U+042C, two bytes in UTF-8), and
    // characters from U+8000 up (龥, the full-width comma), which the marking packs into other bytes.
    QStringList inserts{"", "中", "\"", separator, "\r\n", "é", ";", "丢", "Ь", "龥", "，"};
    if (codec == "UTF-8")
        inserts << QString::fromUtf8("😀");
    Rows rows;
    QString expected;
    for (int length = 0; length <= 150; length += length < 40 ? 1 : 11) {
        QStringList row;
        for (const QString &insert : inserts) {
            for (int at = 0; at <= length; at += qMax(1, length / 5)) {
                const QString field = QString(length, QLatin1Char('a' + length % 26)).insert(at, insert);
                row << field;
            }
        }
        rows << row;
        QStringList written;
        for (const QString &field : row) {
            const bool quote = field.contains('"') || field.contains('\r') || field.contains(separator)
                               || (separator.size() > 1 && (field + separator).indexOf(separator) != field.size());
            written << (quote ? '"' + QString(field).replace("\"", "\"\"") + '"' : field);
        }
        expected += written.join(separator) + "\r\n";
    }
    Csv::VariantData data;
    for (const QStringList &row : rows)
        data.addRow(row);
    QTemporaryDir dir;
    const QString path = dir.filePath("lengths.csv");
    QVERIFY(Csv::Writer::write(path, data, separator, "", Csv::Writer::REWRITE, {}, {}, textCodec));
    QCOMPARE(readBytes(path), encode(codec.toLatin1(), expected));
    Csv::VariantData back;
    QVERIFY(Csv::Reader::readToData(path, back, separator, "\"", textCodec));
    QCOMPARE(rowsOf(back), rows);
    QCOMPARE(Csv::Reader::readToList(path, separator, "\"", textCodec), rows);

    // The streamed copy turns the file's bytes straight into each codec and separator: byte for byte what the
    // writer makes of the rows.
    for (const char *to : {"UTF-8", "GBK"}) {
        for (const QString &toSeparator : {QStringLiteral(","), QStringLiteral(";"), separator}) {
            Csv::CopySettings settings;
            settings.readCodec = textCodec;
            settings.readSeparator = separator;
            settings.writeCodec = QTextCodec::codecForName(to);
            settings.writeSeparator = toSeparator;
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            const QString want = dir.filePath("want.csv");
            // Text GBK cannot hold (the surrogate pair) is refused by both.
            const bool writes = Csv::Writer::write(want, data, toSeparator, "", Csv::Writer::REWRITE, {}, {},
                                                   settings.writeCodec);
            QCOMPARE(writes, codec != "UTF-8" || QByteArray(to) != "GBK");
            QCOMPARE(Csv::Copier::copy(path, out, settings) == Csv::Copier::Copied, writes);
            if (writes)
                QVERIFY2(out.data() == readBytes(want), qPrintable(QStringLiteral("%1 %2").arg(to, toSeparator)));
        }
    }
}

void TestCsv::badBytesReadAsTheCodecReadsThem()
{
    // Bytes that are no clean character give what the codec makes of them, wherever they sit in a field; a U+FEFF
    // inside the file is a character like any other.
    const QByteArray bad = "\xFF";
    QList<QByteArray> fields{"\xEF\xBB\xBF" "lead mark", "noncharacter \xEF\xBF\xBE", "cut \xE4\xB8"};
    for (int at : {0, 7, 8, 15, 16, 17, 33})
        fields << QByteArray(40, 'x').insert(at, bad);
    const QByteArray file = "head,x\n" + fields.join(",") + "\n";
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    QStringList expected;
    for (const QByteArray &field : fields) {
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        expected << utf8->toUnicode(field.constData(), field.size(), &state);
    }
    QVERIFY(expected.first().startsWith(QChar(0xFEFF)));
    QTemporaryDir dir;
    const QString path = writeBytes(dir, "bad.csv", file);
    Csv::ReadReport report;
    Csv::VariantData data;
    QVERIFY(Csv::Reader::readToData(path, data, ",", "\"", utf8, &report));
    QCOMPARE(report.codecName, QByteArray("UTF-8"));
    QCOMPARE(data.rowValues(1), expected);
    QCOMPARE(Csv::Reader::readToList(path, ",", "\"", utf8).value(1), expected);
}

void TestCsv::rowsShareBlocksAndOutgrowThem()
{
    // A row larger than a block of text, rows added to a copy and to its original after the copy, rows moved from
    // one set to another: every row keeps its own text.
    const QString huge(3 << 20, QLatin1Char('h'));
    Csv::VariantData original;
    original.addRow(QStringList{"a", huge});
    original.addRow(QStringList{"b"});
    Csv::VariantData copy = original;
    copy.addRow(QStringList{"copy"});
    original.addRow(QStringList{"original", huge.left(10)});
    copy.replaceRow(0, QStringList{"replaced"});
    QCOMPARE(rowsOf(original), (Rows{{"a", huge}, {"b"}, {"original", huge.left(10)}}));
    QCOMPARE(rowsOf(copy), (Rows{{"replaced"}, {"b"}, {"copy"}}));
    QCOMPARE(original.field(0, 1).size(), huge.size());

    Csv::VariantData moved;
    moved.addRow(QStringList{"first"});
    moved.append(std::move(copy));
    moved.insertRow(1, QStringList{"inserted", ""});
    moved.addRow(QStringList{"after"});
    QCOMPARE(rowsOf(moved), (Rows{{"first"}, {"inserted", ""}, {"replaced"}, {"b"}, {"copy"}, {"after"}}));
    QVERIFY(copy.isEmpty());
}

// The streamed copy against reading the whole file and writing it: the file is read in blocks of 32 bytes behind a
// first row of 0 to 29 bytes, so a block ends at every byte of the rows after it (inside a quoted field running
// over lines, between the two bytes of a GBK character, between a CR and its LF, inside a doubled quote or a
// two-character separator). The output and the counts must be those of the whole read in every case.
void TestCsv::copyCutAtEveryByte_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("readCodec");
    QTest::addColumn<QString>("readSeparator");
    QTest::addColumn<QString>("writeCodec");
    QTest::addColumn<QString>("writeSeparator");
    QTest::addColumn<bool>("skipEmpty");
    QTest::addColumn<int>("skipRows");

    const QString awkward = QString::fromUtf8("姓名,\"备注\"\r\n张三,\"第一行\r\n第二行,还有\"\r\n\r\n,,,\r\n"
                                              "\"说\"\"好\"\"\",x\r\n\"ab\"c,\"\"\r\n\"\"\r\n中文;分号,末行\r\n\"没有结束\r\n的引号");
    QTest::newRow("GBK to UTF-8 \";\", empty rows out") << encode("GBK", awkward) << "GBK" << "," << "UTF-8" << ";"
                                                       << true << 0;
    QTest::newRow("GBK to GBK, leading rows out") << encode("GBK", awkward) << "GBK" << "," << "GBK" << ","
                                                  << false << 2;
    QTest::newRow("both: empty rows, then leading rows out") << encode("GBK", awkward) << "GBK" << "," << "GBK"
                                                             << "\t" << true << 3;
    QTest::newRow("UTF-8 with a mark, two-character separator")
        << QByteArray("\xEF\xBB\xBF") + QString(awkward).replace(",", "::").toUtf8() << "GBK" << "::" << "UTF-8"
        << "," << false << 0;
    QTest::newRow("LF and CR line ends") << QByteArray("a,b\nc,\"d\re\"\rf\n\n\r\"g\"\"\"\n") << "UTF-8" << ","
                                         << "UTF-8" << "," << true << 0;
    QTest::newRow("bad bytes as the codec reads them") << QByteArray("ok,\x81\xFF\x80,\xFE\r\n") << "GBK" << ","
                                                       << "UTF-8" << "," << false << 0;
    QTest::newRow("GBK one-byte character among two-byte ones")
        << QByteArray("\x80") + encode("GBK", "价格,张三") + QByteArray("\x80\r\n\x80,\x80\x80") + encode("GBK", "中\r\n")
        << "GBK" << "," << "UTF-8" << ";" << false << 0;
    QTest::newRow("separator the byte parser cannot take") << encode("GBK", "甲|乙\r\n\"丙|\"|丁\r\n") << "GBK" << "|"
                                                          << "UTF-8" << "," << false << 0;
    QTest::newRow("UTF-16 by its mark") << QByteArray("\xFF\xFE") + encode("UTF-16LE", "甲,乙\r\n\r\n丙,\"丁\n\"\r\n")
                                        << "GBK" << "," << "GBK" << "," << true << 0;
}

void TestCsv::copyCutAtEveryByte()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readCodec);
    QFETCH(QString, readSeparator);
    QFETCH(QString, writeCodec);
    QFETCH(QString, writeSeparator);
    QFETCH(bool, skipEmpty);
    QFETCH(int, skipRows);
    QTemporaryDir dir;
    Csv::CopySettings settings;
    settings.readCodec = QTextCodec::codecForName(readCodec.toLatin1());
    settings.readSeparator = readSeparator;
    settings.writeCodec = QTextCodec::codecForName(writeCodec.toLatin1());
    settings.writeSeparator = writeSeparator;
    settings.skipEmptyRows = skipEmpty;
    settings.skipRows = skipRows;
    settings.blockBytes = 32;
    // A mark stays in front of the first row.
    const int mark = bytes.startsWith("\xEF\xBB\xBF") ? 3 : bytes.startsWith("\xFF\xFE") ? 2 : 0;
    const bool wide = mark == 2;
    for (int pad = 0; pad < 30; ++pad) {
        const QByteArray first = wide ? encode("UTF-16LE", QString(pad / 2, 'p') + "\r\n")
                                      : QByteArray(pad, 'p') + (pad % 2 ? "\n" : "\r\n");
        const QString input = writeBytes(dir, "in.csv", bytes.left(mark) + first + bytes.mid(mark));

        // What reading the whole file, leaving the rows out and writing the rest gives.
        Csv::VariantData data;
        Csv::ReadReport readReport;
        QVERIFY(Csv::Reader::readToData(input, data, readSeparator, "\"", settings.readCodec, &readReport));
        const int rows = data.rowCount();
        const int empty = skipEmpty ? data.removeEmptyRows() : 0;
        data.removeRows(0, skipRows);
        const QString expected = dir.filePath("expected.csv");
        QVERIFY(Csv::Writer::write(expected, data, writeSeparator, "", Csv::Writer::REWRITE, {}, {},
                                   settings.writeCodec));

        QBuffer out;
        out.open(QIODevice::WriteOnly);
        Csv::CopyReport report;
        QString error;
        QCOMPARE(Csv::Copier::copy(input, out, settings, &report, &error), Csv::Copier::Copied);
        QVERIFY2(out.data() == readBytes(expected), qPrintable(QStringLiteral("first row of %1 bytes").arg(pad)));
        QCOMPARE(report.rows, qint64(rows));
        QCOMPARE(report.emptyRows, qint64(empty));
        QCOMPARE(report.written, qint64(data.rowCount()));
        QCOMPARE(report.read.codecName, readReport.codecName);
        QCOMPARE(report.read.byteOrderMark, readReport.byteOrderMark);
    }
}

// The copy into a file writes as the writer does; a copy turned down, a text the codec cannot hold or a file that
// cannot be read leaves the target as it was, whether it was being rewritten or appended to.
void TestCsv::copyToFileKeepsOrRestores()
{
    QTemporaryDir dir;
    const QString gbk = writeBytes(dir, "gbk.csv", encode("GBK", "名称,值\r\n\r\n甲,\"1,5\"\n"));
    const QString smile = writeBytes(dir, "smile.csv", QString::fromUtf8("a\r\n😀\r\n").toUtf8());
    const QString target = dir.filePath("out.csv");
    Csv::CopySettings settings;
    settings.readCodec = QTextCodec::codecForName("GBK");
    settings.writeCodec = QTextCodec::codecForName("GBK");
    settings.skipEmptyRows = true;
    const QByteArray converted = encode("GBK", "名称,值\r\n甲,\"1,5\"\r\n");

    Csv::CopyReport report;
    QCOMPARE(Csv::Copier::copy(gbk, target, Csv::Writer::REWRITE, settings, &report), Csv::Copier::Copied);
    QCOMPARE(readBytes(target), converted);
    QCOMPARE(report.written, qint64(2));
    settings.skipRows = 1;
    QCOMPARE(Csv::Copier::copy(gbk, target, Csv::Writer::APPEND, settings, &report), Csv::Copier::Copied);
    const QByteArray appended = converted + encode("GBK", "甲,\"1,5\"\r\n");
    QCOMPARE(readBytes(target), appended);

    const auto never = [](const Csv::CopyReport &) { return false; };
    Csv::CopySettings fromUtf8 = settings;
    fromUtf8.readCodec = QTextCodec::codecForName("UTF-8");
    QString error;
    for (const Csv::Writer::WriteMode mode : {Csv::Writer::REWRITE, Csv::Writer::APPEND}) {
        QCOMPARE(Csv::Copier::copy(gbk, target, mode, settings, &report, &error, never), Csv::Copier::Declined);
        QCOMPARE(report.rows, qint64(3)); // the report is whole when the copy is turned down
        QCOMPARE(Csv::Copier::copy(smile, target, mode, fromUtf8, &report, &error), Csv::Copier::WriteFailed);
        QVERIFY2(error.contains("U+1F600"), qPrintable(error));
        QCOMPARE(Csv::Copier::copy(dir.filePath("missing.csv"), target, mode, settings), Csv::Copier::ReadFailed);
        QCOMPARE(readBytes(target), appended);
    }
    // An append to a file that was not there and is turned down or fails leaves no file.
    const QString fresh = dir.filePath("fresh.csv");
    QCOMPARE(Csv::Copier::copy(gbk, fresh, Csv::Writer::APPEND, settings, &report, &error, never),
             Csv::Copier::Declined);
    QCOMPARE(Csv::Copier::copy(smile, fresh, Csv::Writer::APPEND, fromUtf8, &report, &error),
             Csv::Copier::WriteFailed);
    QCOMPARE(Csv::Copier::copy(gbk, fresh, Csv::Writer::APPEND, settings, &report, &error,
                               [](const Csv::CopyReport &) { return true; }),
             Csv::Copier::Copied);
    QVERIFY(QFile::remove(fresh));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"gbk.csv", "out.csv", "smile.csv"}));
}

void TestCsv::splitMatchesReadingWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("readCodec");
    QTest::addColumn<QString>("readSeparator");
    QTest::addColumn<QString>("writeCodec");
    QTest::addColumn<bool>("skipEmpty");
    QTest::addColumn<bool>("streamed");

    const QString awkward = QString::fromUtf8("姓名,\"备注\"\r\n张三,\"第一行\r\n第二行,还有\"\r\n\r\n,,,\r\n"
                                              "\"说\"\"好\"\"\",x\r\n\"ab\"c,\"\"\r\n\"\"\r\n中文;分号,末行\r\n\"\",\"\"\r\n"
                                              "5\" disk,\"\"x\r\n\"\"\"\",\r\n,\"\"\r\n\"没有结束\r\n的引号");
    QTest::newRow("GBK to UTF-8, empty rows out") << encode("GBK", awkward) << "GBK" << "," << "UTF-8" << true << true;
    QTest::newRow("GBK to GBK, empty rows kept") << encode("GBK", awkward) << "GBK" << "," << "GBK" << false << true;
    QTest::newRow("UTF-8 with a mark, tab") << QByteArray("\xEF\xBB\xBF") + QString(awkward).replace(",", "\t").toUtf8()
                                            << "UTF-8" << "\t" << "GBK" << true << true;
    QTest::newRow("LF and CR line ends, a separator and a quote last")
        << QByteArray("a,b\nc,\"d\re\"\rf\n\n\r\"g\"\"\"\n,\r\"\"\r\nh,") << "UTF-8" << "," << "UTF-8" << true << true;
    QTest::newRow("ends in an open quote") << QByteArray("a\r\n,\r\n\"") << "UTF-8" << "," << "UTF-8" << true << true;
    QTest::newRow("bad bytes as the codec reads them") << QByteArray("ok,\x81\xFF\x80,\xFE\r\n,\r\nx\r\n") << "GBK" << ","
                                                       << "UTF-8" << false << true;
    QTest::newRow("separator the byte parser cannot take") << encode("GBK", "甲|乙\r\n\"丙|\"|丁\r\n") << "GBK" << "|"
                                                          << "UTF-8" << false << false;
    QTest::newRow("two-character separator") << QByteArray("a::b\r\nc::d\r\n") << "UTF-8" << "::" << "UTF-8" << false
                                             << false;
    QTest::newRow("UTF-16 by its mark") << QByteArray("\xFF\xFE") + encode("UTF-16LE", "甲,乙\r\n丙,丁\r\n") << "GBK"
                                        << "," << "GBK" << true << false;
}

// Every part of a split, for any number of title rows and rows a part, holds what reading the whole file (empty
// rows left out when asked) and writing the title rows and the part's rows gives; the counts are the reader's.
void TestCsv::splitMatchesReadingWhole()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readCodec);
    QFETCH(QString, readSeparator);
    QFETCH(QString, writeCodec);
    QFETCH(bool, skipEmpty);
    QFETCH(bool, streamed);
    QTemporaryDir dir;
    const QString input = writeBytes(dir, "in.csv", bytes);
    Csv::CopySettings settings;
    settings.readCodec = QTextCodec::codecForName(readCodec.toLatin1());
    settings.readSeparator = readSeparator;
    settings.writeCodec = QTextCodec::codecForName(writeCodec.toLatin1());
    settings.writeSeparator = QStringLiteral(",");
    settings.skipEmptyRows = skipEmpty;
    settings.blockBytes = 16; // rows longer than a block too
    Csv::VariantData data;
    QVERIFY(Csv::Reader::readToData(input, data, readSeparator, "\"", settings.readCodec));
    const qint64 all = data.rowCount();
    const qint64 empty = skipEmpty ? data.removeEmptyRows() : 0;
    const int rows = data.rowCount();
    const QString expected = dir.filePath("expected.csv");
    const QString part = dir.filePath("part.csv");
    for (int titles = 0; titles <= 2; ++titles) {
        for (int size = 1; size <= 4; ++size) {
            const QString at = QStringLiteral("%1 title rows, parts of %2").arg(titles).arg(size);
            Csv::Splitter splitter(settings, titles, size);
            const Csv::Splitter::Opened opened = splitter.open(input);
            QCOMPARE(opened, streamed ? Csv::Splitter::Ready : Csv::Splitter::NotStreamed);
            if (!streamed)
                return;
            QCOMPARE(splitter.report().rows, all);
            QCOMPARE(splitter.report().emptyRows, empty);
            QCOMPARE(splitter.rows(), qint64(rows));
            QCOMPARE(splitter.parts(), rows > titles ? (rows - titles + size - 1) / size : 0);
            for (int k = 0; k < splitter.parts(); ++k) {
                const int first = titles + k * size;
                QVERIFY(Csv::Writer::writeRows(expected, data, {{0, titles - 1}, {first, qMin(first + size, rows) - 1}},
                                               ",", settings.writeCodec));
                QCOMPARE(splitter.writePart(k, part), Csv::Copier::Copied);
                QVERIFY2(readBytes(part) == readBytes(expected), qPrintable(at + QStringLiteral(", part %1").arg(k)));
            }
            QVERIFY(Csv::Writer::writeRows(expected, data, {{0, rows - 1}}, ",", settings.writeCodec));
            QCOMPARE(splitter.writeAll(part), Csv::Copier::Copied);
            QVERIFY2(readBytes(part) == readBytes(expected), qPrintable(at));
        }
    }
}

// The splitter reads the file again for each part: a file another program cut short after the rows were counted,
// or while they were, is refused, and no part is left half written.
void TestCsv::splitRefusesFileChangedWhileRead()
{
    QTemporaryDir dir;
    QByteArray bytes = "名称,数量\r\n";
    for (int i = 0; i < 200; ++i)
        bytes += QStringLiteral("商品%1,%1\r\n").arg(i).toUtf8();
    const QString input = writeBytes(dir, "in.csv", bytes);
    Csv::CopySettings settings;
    settings.blockBytes = 64;
    int reads = 0;
    int cutAt = 0;
    Csv::TestSeam::setBeforeRead([&](const QString &path) {
        if (++reads == cutAt)
            QFile::resize(path, bytes.size() / 2);
    });
    // The reads: the open's look at the head, the count of the rows, then one for each part written.
    for (cutAt = 2; cutAt <= 3; ++cutAt) {
        writeBytes(dir, "in.csv", bytes);
        reads = 0;
        Csv::Splitter splitter(settings, 1, 50);
        const QString part = dir.filePath(QStringLiteral("part-%1.csv").arg(cutAt));
        if (cutAt == 2) {
            QCOMPARE(splitter.open(input), Csv::Splitter::Unreadable);
            QCOMPARE(splitter.parts(), 0);
            continue;
        }
        QCOMPARE(splitter.open(input), Csv::Splitter::Ready);
        QCOMPARE(splitter.parts(), 4);
        QString error;
        QCOMPARE(splitter.writePart(3, part, &error), Csv::Copier::ReadFailed);
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(part));
    }
    Csv::TestSeam::setBeforeRead({});
}

// A file larger than the memory the process may have is split all the same: nothing holds the whole file. The
// split runs in a child process whose address space is capped a little above what it has.
void TestCsv::splitFileLargerThanMemory()
{
    QTemporaryDir dir;
    const QString input = dir.filePath("big.csv");
    constexpr int rows = 1800000; // about 99 MB
    {
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray chunk;
        for (int i = 0; i < rows; ++i) {
            chunk += "110101199003071234,商品" + QByteArray::number(i) + ",00123,1234.50,备注\r\n";
            if (chunk.size() > (1 << 20)) {
                QVERIFY(file.write(chunk) == chunk.size());
                chunk.clear();
            }
        }
        QVERIFY(file.write(chunk) == chunk.size());
    }
    QVERIFY(QFileInfo(input).size() > 90 << 20);
    const auto addressSpace = [] {
        QFile status("/proc/self/status");
        if (!status.open(QIODevice::ReadOnly))
            return qint64(0);
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:"))
                return line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
        return qint64(0);
    };
    const qint64 now = addressSpace();
    QVERIFY(now > 0);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        const rlimit cap{rlim_t(now + (40 << 20)), rlim_t(now + (40 << 20))};
        if (setrlimit(RLIMIT_AS, &cap) != 0)
            _exit(3);
        Csv::Splitter splitter(Csv::CopySettings(), 1, rows / 3);
        if (splitter.open(input) != Csv::Splitter::Ready || splitter.parts() != 3)
            _exit(4);
        for (int k = 0; k < splitter.parts(); ++k)
            if (splitter.writePart(k, dir.filePath(QStringLiteral("part-%1.csv").arg(k))) != Csv::Copier::Copied)
                _exit(5);
        _exit(0);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status), "the split ended abnormally");
    QCOMPARE(WEXITSTATUS(status), 0);
    qint64 written = 0;
    for (int k = 0; k < 3; ++k)
        written += QFileInfo(dir.filePath(QStringLiteral("part-%1.csv").arg(k))).size();
    // Every row once, and the title row twice more.
    const qint64 title = QByteArray("110101199003071234,商品0,00123,1234.50,备注\r\n").size();
    QCOMPARE(written, QFileInfo(input).size() + 2 * title);
}

QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
