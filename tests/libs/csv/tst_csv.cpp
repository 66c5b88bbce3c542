// Reading and writing CSV, checked against the cases that lose or invent fields, and against Python's csv module
// on a file large enough to cut quoted fields, separators and multi-byte characters at chunk boundaries.
#include "csvreader.h"
#include "csvwriter.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextCodec>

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
    void writeQuotesOnlyWhatNeedsIt_data();
    void writeQuotesOnlyWhatNeedsIt();
    void writeRoundTrip_data();
    void writeRoundTrip();
    void appendAndFailures();
    void dataRows();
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

QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
