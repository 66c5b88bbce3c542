// Rows written straight into a sheet's saved form (RowWriter) against the same table written cell by cell: the
// saved sheet must be the same to the byte but for texts, which the writer puts in the cells (inline) where cell
// writes use the shared strings; read back the same through our reader and openpyxl, and pass the package checker;
// writes the writer cannot take are refused without harm to the rest.
#include "testsupport.h"
#include "xlsxdocument.h"
#include "xlsxpackage.h"
#include "xlsxworksheetrows.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Xlsx;

class TestXlsxRowWriter : public QObject
{
    Q_OBJECT
private slots:
    void sameAsCellWrites_data();
    void sameAsCellWrites();
    void textsAndPlaces_data();
    void textsAndPlaces();
    void refusedWrites();
    void mergesOverWrittenRows();
    void rowsLargerThanHeld();

private:
    QTemporaryDir m_dir;
};

namespace {

constexpr int Columns = 11;

Format boldFormat()
{
    Format f;
    f.setFontBold(true);
    return f;
}

// The value of a table cell (row counted from 0) and whether it goes in as an error value.
QVariant tableValue(int row, int column, bool *error)
{
    *error = false;
    switch (column) {
    case 1:
        return QStringLiteral("00%1").arg(row % 1000); // a text of digits with leading zeros stays a text
    case 2:
        return QStringLiteral("11010119900307%1").arg(1000 + row % 9000); // an 18-digit ID as text
    case 3:
        return row * 1.25 - 7;
    case 4:
        return row % 3 == 0;
    case 5:
        *error = row % 5 == 0;
        return *error ? QStringLiteral("#N/A") : QStringLiteral("#N/A 文字"); // an error, and a text like one
    case 6:
        return QDate(2024, 2, 28).addDays(row % 400);
    case 7:
        return QDateTime(QDate(2023, 12, 31), QTime(13, 45, 30)).addSecs(row * 61);
    case 8:
        return row % 4 == 0 ? QVariant() : QVariant(QStringLiteral("北京 <&> \"%1\"").arg(row % 50));
    case 9:
        return qint64(123456789012345678LL) + row; // beyond what a double holds exactly
    case 10:
        return QTime(8, 0).addSecs(row % 3600);
    default:
        return QString(); // an empty text makes a blank cell
    }
}

// Writes the table either way: a title row (with a height) written cell by cell, then `rows` rows from row 2,
// every seventh row hidden, columns 2 and 9 hidden afterwards, column 10 formatted beforehand so that its cells
// written without a format take the column's; one row after the table written cell by cell.
bool writeTable(Document &doc, int rows, bool streamed)
{
    Worksheet *sheet = doc.currentWorksheet();
    Format columnLook;
    columnLook.setNumberFormat(QStringLiteral("hh:mm"));
    sheet->setColumnFormat(10, 10, columnLook);
    for (int k = 1; k <= Columns; ++k)
        sheet->write(1, k, QStringLiteral("列%1").arg(k), boldFormat());
    sheet->setRowHeight(1, 20);
    Format body;
    body.setFontName(QStringLiteral("宋体"));
    RowWriter writer(sheet);
    for (int r = 0; r < rows; ++r) {
        const int row = r + 2;
        if (streamed && !writer.beginRow(row))
            return false;
        for (int k = 1; k <= Columns; ++k) {
            bool error = false;
            const QVariant value = tableValue(r, k, &error);
            const Format format = k == 10 ? Format() : body;
            bool ok = false;
            if (streamed)
                ok = error ? writer.writeError(k, value.toString(), format) : writer.write(k, value, format);
            else
                ok = error ? sheet->writeError(row, k, value.toString(), format) : sheet->write(row, k, value, format);
            if (!ok)
                return false;
        }
        if (streamed)
            writer.endRow(r % 7 == 3);
        else if (r % 7 == 3)
            sheet->setRowHidden(row, true);
    }
    if (streamed && !writer.finish())
        return false;
    sheet->setColumnHidden(2, true);
    sheet->setColumnHidden(9, true);
    sheet->setColumnWidth(3, 17.5);
    return sheet->write(rows + 3, 2, QStringLiteral("合计")) && sheet->mergeCells(CellRange(rows + 3, 2, rows + 3, 4));
}

QByteArray sheetPart(const QString &path)
{
    PackageReader reader;
    QByteArray xml;
    if (!reader.open(path) || !reader.read(QStringLiteral("xl/worksheets/sheet1.xml"), &xml))
        return QByteArray();
    return xml;
}

// The sheet part with every shared-string cell turned into the inline string the writer makes of it (the entries
// as the shared-string part holds them, escapes and all): cell writes and the writer then differ in nothing else.
QByteArray sheetPartInlined(const QString &path)
{
    PackageReader reader;
    QByteArray xml;
    QByteArray strings;
    if (!reader.open(path) || !reader.read(QStringLiteral("xl/worksheets/sheet1.xml"), &xml)
        || !reader.read(QStringLiteral("xl/sharedStrings.xml"), &strings))
        return QByteArray();
    QList<QByteArray> entries;
    const QRegularExpression entry(QStringLiteral("<si><t(?: xml:space=\"preserve\")?>(.*?)</t></si>"),
                                   QRegularExpression::DotMatchesEverythingOption);
    const QString stringsText = QString::fromUtf8(strings);
    for (auto it = entry.globalMatch(stringsText); it.hasNext();)
        entries.append(it.next().captured(1).toUtf8());
    QByteArray out;
    const QRegularExpression shared(QStringLiteral(" t=\"s\"><v>(\\d+)</v></c>"));
    const QString sheetText = QString::fromUtf8(xml);
    int from = 0;
    for (auto it = shared.globalMatch(sheetText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += sheetText.mid(from, m.capturedStart() - from).toUtf8();
        out += " t=\"inlineStr\"><is><t xml:space=\"preserve\">" + entries.value(m.captured(1).toInt(), "?")
               + "</t></is></c>";
        from = m.capturedEnd();
    }
    return out + sheetText.mid(from).toUtf8();
}

} // namespace

void TestXlsxRowWriter::sameAsCellWrites_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("a few rows") << 12;
    QTest::newRow("rows deflated in many batches") << 30000;
}

void TestXlsxRowWriter::sameAsCellWrites()
{
    QFETCH(int, rows);
    const QString celled = m_dir.filePath(QStringLiteral("celled%1.xlsx").arg(rows));
    const QString streamed = m_dir.filePath(QStringLiteral("streamed%1.xlsx").arg(rows));
    for (const bool stream : {false, true}) {
        Document doc;
        QVERIFY(doc.addSheet(QStringLiteral("表")));
        QVERIFY(writeTable(doc, rows, stream));
        QVERIFY(doc.saveAs(stream ? streamed : celled));
    }
    const QByteArray expected = sheetPartInlined(celled);
    QVERIFY(expected.size() > rows * 100);
    QVERIFY(expected.contains("inlineStr"));
    QCOMPARE(sheetPartInlined(streamed), expected);
    // The streamed rows' texts never reach the shared strings: only the title row's and the total's are there.
    PackageReader package;
    QByteArray strings;
    QVERIFY(package.open(streamed) && package.read(QStringLiteral("xl/sharedStrings.xml"), &strings));
    QCOMPARE(strings.count("<si>"), Columns + 1);
    QVERIFY(QRegularExpression(QStringLiteral("<c r=\"A2\" s=\"\\d+\" t=\"inlineStr\"><is><t xml:space=\"preserve\">000</t></is></c>"))
                .match(QString::fromUtf8(sheetPart(streamed)))
                .hasMatch());
    TABULON_VERIFY_LINT(streamed);

    // Our reader: the kinds the values went in as.
    Document read(streamed);
    QVERIFY(read.isLoadPackage());
    Worksheet *sheet = read.currentWorksheet();
    QCOMPARE(sheet->dimension(), CellRange(1, 1, rows + 3, Columns));
    QCOMPARE(sheet->read(2, 1), QVariant(QStringLiteral("000")));
    QCOMPARE(sheet->read(3, 2).toString(), QStringLiteral("110101199003071001"));
    QCOMPARE(sheet->cellAt(2, 5)->cellType(), Cell::ErrorType);
    QCOMPARE(sheet->cellAt(3, 5)->cellType(), Cell::SharedStringType);
    QCOMPARE(sheet->read(3, 4), QVariant(false));
    QCOMPARE(sheet->read(2, 6).toDate(), QDate(2024, 2, 28));
    QVERIFY(!sheet->read(2, 11).isValid()); // an empty text: a blank cell with its format
    QVERIFY(sheet->isRowHidden(5) && !sheet->isRowHidden(6));
    QVERIFY(sheet->isColumnHidden(2) && sheet->isColumnHidden(9) && !sheet->isColumnHidden(3));
    QCOMPARE(sheet->cellFormat(3, 10).numberFormat(), QStringLiteral("hh:mm"));
    QCOMPARE(sheet->read(rows + 3, 2), QVariant(QStringLiteral("合计")));

    // openpyxl: every cell, its type and number format, the hidden lines and widths equal in both files.
    TABULON_PYTHON(result,
                   QStringLiteral("import sys, openpyxl\n"
                                  "a = openpyxl.load_workbook(sys.argv[1]).active\n"
                                  "b = openpyxl.load_workbook(sys.argv[2]).active\n"
                                  "def cells(ws):\n"
                                  "    return [(c.coordinate, c.value, c.data_type, c.number_format, c.font.b)\n"
                                  "            for row in ws.iter_rows() for c in row]\n"
                                  "def lines(ws):\n"
                                  "    return ([r for r, d in ws.row_dimensions.items() if d.hidden],\n"
                                  "            [(k, d.hidden, d.width) for k, d in sorted(ws.column_dimensions.items())])\n"
                                  "assert cells(a) == cells(b), 'cells differ'\n"
                                  "assert lines(a) == lines(b), 'lines differ'\n"
                                  "print(b['A3'].value, b['A3'].data_type, b['B3'].value, b['E2'].value, b['E2'].data_type,\n"
                                  "      b['D2'].value, b['F2'].number_format, b['I2'].value, lines(b)[0][:2])\n"),
                   {celled, streamed});
    QCOMPARE(result.output.trimmed(),
             QStringLiteral("001 s 110101199003071001 #N/A e True yyyy-mm-dd 123456789012345680 [5, 12]"));
}

void TestXlsxRowWriter::textsAndPlaces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    QTest::newRow("markup characters") << QStringLiteral("<a href=\"x\">&amp; 'q'</a>") << 1 << 1;
    QTest::newRow("tab and line breaks") << QStringLiteral("a\tb\nc\n") << 9 << 26;
    QTest::newRow("two, three and four bytes") << (QStringLiteral("é ©€ 北京 ") + emoji + QStringLiteral(" z")) << 10 << 27;
    // Long texts are escaped a stretch at a time: a character pair and an entity across the stretches' border.
    QTest::newRow("pair across a stretch") << (QString(65535, QLatin1Char('x')) + emoji + QStringLiteral("&<y"))
                                            << 123456 << 702;
    QTest::newRow("entities across a stretch") << QString(70000, QLatin1Char('&')) << 999999 << 703;
    QTest::newRow("last row, last column") << QStringLiteral("末") << 1048576 << 16384;
    QTest::newRow("digits with leading zeros") << QStringLiteral("00123") << 2 << 1;
    QTest::newRow("leading and trailing spaces") << QStringLiteral("  两头有空格 \t") << 2 << 2;
    QTest::newRow("only spaces") << QStringLiteral("   ") << 2 << 3;
    QTest::newRow("carriage returns") << QStringLiteral("a\r\nb\rc") << 3 << 1;
    QTest::newRow("controls XML cannot hold") << (QStringLiteral("x") + QChar(1) + QChar(0x1B) + QChar(0xFFFE)
                                                  + QStringLiteral("y"))
                                               << 4 << 1;
    QTest::newRow("an escape written as text") << QStringLiteral("_x0041_ and _x005F_") << 5 << 1;
    QTest::newRow("a number and an error as text") << QStringLiteral("1E5 #N/A nan") << 6 << 1;
}

void TestXlsxRowWriter::textsAndPlaces()
{
    QFETCH(QString, text);
    QFETCH(int, row);
    QFETCH(int, column);
    const QString path = m_dir.filePath(QStringLiteral("texts.xlsx"));
    QFile::remove(path);
    {
        Document doc;
        QVERIFY(doc.addSheet(QStringLiteral("表")));
        RowWriter writer(doc.currentWorksheet());
        QVERIFY(writer.beginRow(row));
        QVERIFY(writer.write(column, text));
        QVERIFY(writer.finish());
        QVERIFY(doc.saveAs(path));
    }
    TABULON_VERIFY_LINT(path);
    // openpyxl: the cell's place and its text, unchanged once the _xHHHH_ escapes are read as the format defines
    // them (openpyxl leaves them as they are written).
    TABULON_PYTHON(result,
                   QStringLiteral("import sys, json, re, openpyxl\n"
                                  "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                  "def text(v):\n"
                                  "    return re.sub('_x([0-9A-Fa-f]{4})_', lambda m: chr(int(m.group(1), 16)), v)\n"
                                  "cells = [(c.row, c.column, text(c.value), c.data_type) for r in ws.iter_rows(\n"
                                  "         min_row=ws.min_row, min_col=ws.min_column) for c in r if c.value is not None]\n"
                                  "print(json.dumps(cells))\n"),
                   {path});
    const QJsonArray cells = QJsonDocument::fromJson(result.output.toUtf8()).array();
    QCOMPARE(cells.size(), 1);
    const QJsonArray cell = cells.at(0).toArray();
    QCOMPARE(cell.at(0).toInt(), row);
    QCOMPARE(cell.at(1).toInt(), column);
    QCOMPARE(cell.at(2).toString(), text);
    QCOMPARE(cell.at(3).toString(), QStringLiteral("s"));
    Document read(path);
    QCOMPARE(read.currentWorksheet()->read(row, column).toString(), text);
}

void TestXlsxRowWriter::refusedWrites()
{
    const QString path = m_dir.filePath(QStringLiteral("refused.xlsx"));
    {
        Document doc;
        QVERIFY(doc.addSheet(QStringLiteral("表")));
        Worksheet *sheet = doc.currentWorksheet();
        QVERIFY(sheet->write(3, 1, QStringLiteral("上")));
        RowWriter writer(sheet);
        QVERIFY(!writer.write(1, 1)); // no row begun
        QVERIFY(!writer.beginRow(3)); // not below the sheet's rows
        QVERIFY(writer.beginRow(5));
        QVERIFY(writer.write(2, QStringLiteral("a")));
        QVERIFY(!writer.write(2, QStringLiteral("again"))); // not right of the cell before
        QVERIFY(!writer.write(1, QStringLiteral("left")));
        QVERIFY(!writer.writeError(3, QStringLiteral("#N/A?"))); // no error value
        QVERIFY(writer.write(3, 7));
        RowWriter second(sheet);
        QVERIFY(!second.beginRow(9)); // one writer at a time
        QVERIFY(!writer.beginRow(5)); // not below the rows written
        QVERIFY(writer.beginRow(7));
        QVERIFY(writer.write(1, true));
        QVERIFY(writer.finish());
        // Another writer continues below them.
        RowWriter third(sheet);
        QVERIFY(!third.beginRow(7));
        QVERIFY(third.beginRow(9));
        QVERIFY(third.write(1, 2.5));
        QVERIFY(third.finish());
        QVERIFY(!sheet->write(6, 1, QStringLiteral("among them"))); // inside the rows written
        QVERIFY(!sheet->write(8, 1, QStringLiteral("among them")));
        QVERIFY(sheet->write(12, 1, QStringLiteral("below")));
        // Rows written cell by cell below them: the run cannot go on after those.
        {
            RowWriter fourth(sheet);
            QVERIFY(!fourth.beginRow(14));
            QVERIFY(!doc.saveAs(path)); // not while a writer is open
        }
        QVERIFY(doc.saveAs(path));
    }
    Document read(path);
    Worksheet *sheet = read.currentWorksheet();
    QCOMPARE(sheet->storedCells().size(), 6);
    const QList<QPair<CellReference, QVariant>> expected{
        {CellReference(3, 1), QStringLiteral("上")}, {CellReference(5, 2), QStringLiteral("a")},
        {CellReference(5, 3), 7.0},                  {CellReference(7, 1), true},
        {CellReference(9, 1), 2.5},                  {CellReference(12, 1), QStringLiteral("below")}};
    for (const auto &cell : expected)
        QCOMPARE(sheet->read(cell.first), cell.second);
    TABULON_VERIFY_LINT(path);

    // A text no XML can hold fails the save, as it does written cell by cell; the file is not written.
    const QString broken = m_dir.filePath(QStringLiteral("broken.xlsx"));
    Document doc;
    QVERIFY(doc.addSheet(QStringLiteral("表")));
    RowWriter writer(doc.currentWorksheet());
    QVERIFY(writer.beginRow(1));
    QVERIFY(writer.write(1, QString(QChar(0xD800))));
    writer.finish();
    QVERIFY(!doc.saveAs(broken));
    QVERIFY(!QFileInfo::exists(broken));
}

// Merges over the rows written keep no cell of their own there (a large table merged in its groups would otherwise
// hold a stored cell per covered cell, never saved); merges elsewhere blank what they cover as before.
void TestXlsxRowWriter::mergesOverWrittenRows()
{
    const QString path = m_dir.filePath(QStringLiteral("merged.xlsx"));
    {
        Document doc;
        QVERIFY(doc.addSheet(QStringLiteral("表")));
        Worksheet *sheet = doc.currentWorksheet();
        RowWriter writer(sheet);
        for (int row = 1; row <= 4; ++row) {
            QVERIFY(writer.beginRow(row));
            QVERIFY(writer.write(1, QStringLiteral("组%1").arg(row)));
            QVERIFY(writer.write(2, row * 10));
        }
        QVERIFY(writer.finish());
        QVERIFY(sheet->write(6, 1, QStringLiteral("下")));
        QVERIFY(sheet->write(7, 1, QStringLiteral("盖住")));
        QVERIFY(sheet->mergeCells(CellRange(2, 1, 4, 2)));
        QVERIFY(sheet->mergeCells(CellRange(6, 1, 7, 1)));
        QCOMPARE(sheet->mergedCells().size(), 2);
        QCOMPARE(sheet->storedCells(), (QList<CellReference>{CellReference(6, 1), CellReference(7, 1)}));
        QVERIFY(!sheet->read(7, 1).isValid());
        QVERIFY(doc.saveAs(path));
    }
    TABULON_VERIFY_LINT(path);
    TABULON_PYTHON(result,
                   QStringLiteral("import sys, openpyxl\n"
                                  "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                  "print(sorted(str(r) for r in ws.merged_cells.ranges), ws['A1'].value, ws['A2'].value,\n"
                                  "      ws['B4'].value, ws['A6'].value, ws['A7'].value)\n"),
                   {path});
    QCOMPARE(result.output.trimmed(), QStringLiteral("['A2:B4', 'A6:A7'] 组1 组2 None 下 None"));
}

// Texts that hardly deflate: a text of `length` characters, different for every seed.
QString noisyText(quint32 seed, int length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    QString text(length, Qt::Uninitialized);
    quint32 state = seed * 2654435761u + 1;
    for (int i = 0; i < length; ++i) {
        state = state * 1664525u + 1013904223u;
        text[i] = QLatin1Char(alphabet[state >> 26]);
    }
    return text;
}

// Rows whose deflated form is larger than the few blocks held in memory go to a temporary file as they come and
// are read back when the part is saved: every row arrives, in order, in a package other programs read; a copy of
// the workbook made before the save (which reads the spilled rows back) saves the same rows.
void TestXlsxRowWriter::rowsLargerThanHeld()
{
    constexpr int Rows = 40000;
    constexpr int Length = 200; // 8 MB of text, about 6 MB deflated
    const QString path = m_dir.filePath(QStringLiteral("large.xlsx"));
    const QString copied = m_dir.filePath(QStringLiteral("large-copy.xlsx"));
    {
        Document doc;
        QVERIFY(doc.addSheet(QStringLiteral("表")));
        QVERIFY(doc.currentWorksheet()->write(1, 1, QStringLiteral("标题")));
        {
            RowWriter writer(doc.currentWorksheet());
            for (int r = 0; r < Rows; ++r) {
                QVERIFY(writer.beginRow(r + 2));
                QVERIFY(writer.write(1, noisyText(quint32(r), Length)));
                QVERIFY(writer.write(2, r));
            }
            QVERIFY(writer.finish());
        }
        QVERIFY(doc.currentWorksheet()->write(Rows + 2, 1, QStringLiteral("合计")));
        Document copy(copied, doc);
        QVERIFY(doc.saveAs(path));
        QVERIFY(copy.save());
    }
    QVERIFY(QFileInfo(path).size() > 5 * 1024 * 1024);
    for (const QString &file : {path, copied}) {
        Document read(file);
        Worksheet *sheet = read.currentWorksheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->dimension(), CellRange(1, 1, Rows + 2, 2));
        for (const int r : {0, 1, 12345, Rows / 2, Rows - 1}) {
            QCOMPARE(sheet->read(r + 2, 1).toString(), noisyText(quint32(r), Length));
            QCOMPARE(sheet->read(r + 2, 2).toInt(), r);
        }
        QCOMPARE(sheet->read(Rows + 2, 1), QVariant(QStringLiteral("合计")));
    }
    TABULON_VERIFY_LINT(path);
    TABULON_PYTHON(result,
                   QStringLiteral("import sys, openpyxl\n"
                                  "ws = openpyxl.load_workbook(sys.argv[1], read_only=True).active\n"
                                  "rows = list(ws.iter_rows(min_row=2, values_only=True))\n"
                                  "assert [r[1] for r in rows[:-1]] == list(range(len(rows) - 1)), 'numbers out of order'\n"
                                  "print(len(rows), len(set(r[0] for r in rows)), rows[-1][0])\n"),
                   {path});
    QCOMPARE(result.output.trimmed(), QStringLiteral("%1 %1 合计").arg(Rows + 1));
}

QTEST_GUILESS_MAIN(TestXlsxRowWriter)
#include "tst_xlsxrowwriter.moc"
