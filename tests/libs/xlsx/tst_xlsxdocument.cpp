// Cells, formats, sheets and saving of our xlsx library, checked against openpyxl and the lint tool.
#include "testsupport.h"
#include "cellkindsfixture.h"
#include "xlsxdocument.h"
#include "xlsxhyperlinks.h"
#include "xlsxlines.h"
#include "xlsxsaveerror.h"
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <cstring>

using namespace Xlsx;

// A double as text with every digit, for comparisons QCOMPARE would make fuzzy.
static QString exactly(double value)
{
    // Seventeen significant digits tell any two different doubles apart, so equal texts here mean
    // equal values.
    return QString::number(value, 'g', 17);
}

// Most tests follow one path: openpyxl or a Document makes a workbook in the temporary folder, our
// library reads or changes it and saves it, and the lint tool and openpyxl judge the saved file.
// TABULON_PYTHON runs a script with the given arguments and leaves the outcome in a variable of
// the name given first. Tests with a `_data` slot run once for each of its rows.
class TestXlsxDocument : public QObject
{
    Q_OBJECT
private slots:
    void dateCodes_data();
    void dateCodes();
    void serialDates_data();
    void serialDates();
    void datesTheSystemHolds_data();
    void datesTheSystemHolds();
    void datesWrittenBack();
    void cellRanges_data();
    void cellRanges();
    void sheetNames_data();
    void sheetNames();
    void sheetOperations();
    void sheetLookupsFollowChanges();
    void hiddenColumnRuns_data();
    void hiddenColumnRuns();
    void writeSemantics();
    void formatsRoundTrip();
    void featuresSurviveEdit();
    void copiesStandApart();
    void badInput_data();
    void badInput();
    void mergesAndSizes();
    void formulas();
    void nonFiniteNumbersRefused_data();
    void nonFiniteNumbersRefused();
    void formatChangeKeepsTheValue();
    void formatChangeKeepsFormulaAndFill();
    void wholeNumbers_data();
    void wholeNumbers();
    void resetFormat();
    void formulaResults_data();
    void formulaResults();
    void cellCopiesKeepKindAndDate();
    void literalEscapesSurviveSaving();
    void textsXmlCannotHoldFailTheSave();
    void storedCells_data();
    void storedCells();
    void readRowsEdited_data();
    void readRowsEdited();
    void storedNumberTexts();
    void dropCellsUpTo_data();
    void dropCellsUpTo();
    void defaultSizes_data();
    void defaultSizes();
    void images();
    void hostilePackages_data();
    void hostilePackages();
    void themeColours();
    void hyperlinksReplaced();

private:
    // One folder serves the whole run and goes with the test object. Data rows that use the same
    // file name write over the file of the row before.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
};

// The codes are chosen so that looking for date letters alone would go wrong: several number codes
// hold a "d", a "y" or an "s" that stands for no date part.
void TestXlsxDocument::dateCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("isDate");
    QTest::newRow("general") << "General" << false;
    QTest::newRow("decimal") << "0.00" << false;
    QTest::newRow("iso date") << "yyyy-mm-dd" << true;
    QTest::newRow("time") << "h:mm:ss" << true;
    // Brackets cannot simply be skipped: [h] counts elapsed hours and makes a time, while [Red]
    // further down holds a "d" and makes none.
    QTest::newRow("elapsed hours") << "[h]:mm" << true;
    // The "d", "y" and "s" stand in quotes and are literal text, which leaves 0.00, a plain
    // number.
    QTest::newRow("quoted letters") << "0.00\" days\"" << false;
    // A backslash makes the next character literal, so this "d" is a printed letter and not a day.
    QTest::newRow("escaped d") << "0\\d" << false;
    QTest::newRow("colour bracket") << "[Red]0.00" << false;
    // The bracket only states a locale; the letters after it decide, with the quoted characters
    // between them passed over.
    QTest::newRow("locale bracket then date") << "[$-804]yyyy\"年\"m\"月\"d\"日\"" << true;
    QTest::newRow("text") << "@" << false;
}

void TestXlsxDocument::dateCodes()
{
    QFETCH(QString, code);
    QFETCH(bool, isDate);
    // The answer comes from the format's code alone, with no workbook or cell involved.
    Format f;
    f.setNumberFormat(code);
    QCOMPARE(f.isDateTimeFormat(), isDate);
}

// Each row gives a stored serial, the date-time it must read as, and the serial that date-time
// gets when it is written to a cell that never held the first one. The last two columns differ
// from a plain round trip where a date-time cannot carry all the serial said.
void TestXlsxDocument::serialDates_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QDateTime>("expected");
    QTest::addColumn<double>("valueSerial"); // the serial of the value read, written to a new cell
    // 8:30 is 8.5 of 24 hours, about 0.354167 of a day.
    const double eightThirty = 8.5 / 24;
    // A serial below 1 has no day part. It reads as that time on 1900-01-01, in this and in the
    // 1904 system, and a date-time of that form turns back into the bare fraction.
    QTest::newRow("time of day") << eightThirty << false << QDateTime(QDate(1900, 1, 1), QTime(8, 30)) << eightThirty;
    QTest::newRow("time of day, 1904") << eightThirty << true << QDateTime(QDate(1900, 1, 1), QTime(8, 30))
                                       << eightThirty;
    // Serial 0 reads as the day before the first (the suites show "1900-01-00"), apart from 1900-01-01 (serial 1).
    QTest::newRow("serial 0") << 0.0 << false << QDateTime(QDate(1899, 12, 31), QTime(0, 0)) << 0.0;
    // Midnight of 1900-01-01 gives serial 1 here, while 8:30 on the same date gives only its
    // fraction: the conversion back has to treat the two differently.
    QTest::newRow("serial 1") << 1.0 << false << QDateTime(QDate(1900, 1, 1), QTime(0, 0)) << 1.0;
    // In the 1904 system serial 0 reads as midnight on 1900-01-01, a date before that system's
    // first day, so it can stand for the time 0:00 and goes back to 0.
    QTest::newRow("midnight, 1904") << 0.0 << true << QDateTime(QDate(1900, 1, 1), QTime(0, 0)) << 0.0;
    // 45352 is 2024-03-01 in the 1900 system; the fraction adds the 8:30.
    QTest::newRow("date and time") << 45352 + eightThirty << false << QDateTime(QDate(2024, 3, 1), QTime(8, 30))
                                   << 45352 + eightThirty;
    // The same moment as the row above: the two systems lie 1462 days apart, and 45352 - 1462 =
    // 43890.
    QTest::newRow("date and time, 1904") << 43890 + eightThirty << true
                                         << QDateTime(QDate(2024, 3, 1), QTime(8, 30)) << 43890 + eightThirty;
    // A hair under 8:30, as arithmetic in a sheet can leave it. It must read as 8:30 exactly and
    // not as 8:29:59.999, and a new cell gets the serial computed from 8:30.
    QTest::newRow("an ulp off") << 45352.354166666657 << false << QDateTime(QDate(2024, 3, 1), QTime(8, 30))
                                << 45352 + eightThirty;
    // 0.123456 of a day is 10666.5984 seconds, or 2:57:46.5984; the date-time keeps 598
    // milliseconds and loses the rest. The new serial is therefore 45047 days plus 10666598
    // milliseconds, divided by the 86400000 milliseconds of a day.
    QTest::newRow("below a millisecond") << 45047.123456 << false
                                         << QDateTime(QDate(2023, 5, 1), QTime(2, 57, 46, 598))
                                         << 3892071466598.0 / 86400000; // a date-time holds whole milliseconds
    // The 1900 system counts a 29 February 1900 that never was as serial 60, so 59 is 28 February
    // and 61, in the next row, is 1 March. Counting days from one fixed date would put one of the
    // two rows a day off.
    QTest::newRow("before leap quirk") << 59.0 << false << QDateTime(QDate(1900, 2, 28), QTime(0, 0)) << 59.0;
    QTest::newRow("after leap quirk") << 61.0 << false << QDateTime(QDate(1900, 3, 1), QTime(0, 0)) << 61.0;
    // Serial 1 is the second day of the 1904 system, which counts from 0 where the 1900 system
    // counts from 1.
    QTest::newRow("1904 system") << 1.0 << true << QDateTime(QDate(1904, 1, 2), QTime(0, 0)) << 1.0;
    // The highest whole serial the date systems' calendar reaches in the 1900 system, the last day
    // with a four-digit year.
    QTest::newRow("last day") << 2958465.0 << false << QDateTime(QDate(9999, 12, 31), QTime(0, 0)) << 2958465.0;
    // The serial lies about nine microseconds before midnight. Rounding to milliseconds has to
    // carry into the day, giving 2 May at 0:00 and not 1 May at 24:00 or at 0:00.
    QTest::newRow("millisecond rounding") << 45047.0 + 0.9999999999 << false
                                          << QDateTime(QDate(2023, 5, 2), QTime(0, 0)) << 45048.0;
    // 1900-01-01 with a time in the 1900 system reads like a time of day: only the cell it came from can tell
    // them apart.
    QTest::newRow("first day") << 1.5 << false << QDateTime(QDate(1900, 1, 1), QTime(12, 0)) << 0.5;
}

void TestXlsxDocument::serialDates()
{
    QFETCH(double, serial);
    QFETCH(bool, date1904);
    QFETCH(QDateTime, expected);
    QFETCH(double, valueSerial);
    Document doc;
    doc.addSheet(QStringLiteral("S"));
    // Set before the first conversion, since the same serial means another date in the other
    // system.
    doc.workbook()->setDate1904(date1904);
    Format f;
    // The serial goes in as a plain number; it is this format that makes read() return a
    // date-time.
    f.setNumberFormat(QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    QVERIFY(doc.write(1, 1, serial, f));
    QCOMPARE(doc.read(1, 1).toDateTime(), expected);
    // The workbook's own conversion must agree with what reading the cell gives, without a cell or
    // a format to help it.
    QCOMPARE(doc.workbook()->dateTimeFromSerial(serial), expected);
    // Written back in place, the value keeps its serial to the last bit; elsewhere it gets the value's own.
    QVERIFY(doc.write(1, 1, doc.read(1, 1)));
    QVERIFY(doc.write(1, 2, doc.read(1, 1)));
    // value() gives the stored serial where read() gives the converted date-time. Comparing all
    // digits shows a loss in the last bits that QCOMPARE on doubles lets pass, such as in the row
    // an ulp off.
    QCOMPARE(exactly(doc.cellAt(1, 1)->value().toDouble()), exactly(serial));
    QCOMPARE(exactly(doc.cellAt(1, 2)->value().toDouble()), exactly(valueSerial));
    // The second cell was written without a format, so the date-time itself must have brought a
    // date format along.
    QVERIFY(doc.cellAt(1, 2)->isDateTime());
    bool ok = false;
    // The direct conversion gives the serial a new cell gets, not the one of the cell the value
    // was read from: it knows nothing of that cell.
    QCOMPARE(exactly(doc.workbook()->serialFromDateTime(expected, &ok)), exactly(valueSerial));
    QVERIFY(ok);
}

// Times, dates and date-times go in as QVariant because the kind matters as well as the moment:
// the same day can be accepted as one kind and refused as another.
void TestXlsxDocument::datesTheSystemHolds_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QVariant>("stored"); // the serial, or invalid when the write is refused
    const double eightThirty = 8.5 / 24;
    // These rows hold for both date systems; the suffix keeps the tags of the two passes apart.
    for (bool date1904 : {false, true}) {
        const char *system = date1904 ? ", 1904" : "";
        QTest::addRow("time%s", system) << QVariant(QTime(8, 30)) << date1904 << QVariant(eightThirty);
        // This is the form in which a time of day is read, so it must go back to the bare fraction
        // even in the 1904 system, where the date itself could not be stored.
        QTest::addRow("time of day read%s", system)
            << QVariant(QDateTime(QDate(1900, 1, 1), QTime(8, 30))) << date1904 << QVariant(eightThirty);
        // A bare date before the first day is refused. The date-time for midnight of this same day
        // is another matter in the 1900 system: it is what serial 0 reads as, and serialDates
        // writes it back.
        QTest::addRow("before 1900%s", system) << QVariant(QDate(1899, 12, 31)) << date1904 << QVariant();
        QTest::addRow("date-time before 1900%s", system)
            << QVariant(QDateTime(QDate(1899, 12, 31), QTime(12, 0))) << date1904 << QVariant();
        // One day past 9999-12-31, the last day either system can show.
        QTest::addRow("after 9999%s", system) << QVariant(QDate(10000, 1, 1)) << date1904 << QVariant();
    }
    QTest::newRow("first day") << QVariant(QDate(1900, 1, 1)) << false << QVariant(1.0);
    // Without a time this is meant as a date, four years before the 1904 system begins, and is
    // refused; the same day with a time of 8:30 is accepted above as a time of day.
    QTest::newRow("first day, 1904") << QVariant(QDate(1900, 1, 1)) << true << QVariant();
    QTest::newRow("before 1904, 1904") << QVariant(QDate(1903, 12, 31)) << true << QVariant();
    // Day 0 of the 1904 system plus a quarter of a day. The serial is right, though a serial below
    // 1 reads back as a time on 1900-01-01.
    QTest::newRow("1904 epoch, 1904") << QVariant(QDateTime(QDate(1904, 1, 1), QTime(6, 0))) << true
                                      << QVariant(0.25);
}

void TestXlsxDocument::datesTheSystemHolds()
{
    QFETCH(QVariant, value);
    QFETCH(bool, date1904);
    QFETCH(QVariant, stored);
    Document doc;
    doc.addSheet(QStringLiteral("S"));
    doc.workbook()->setDate1904(date1904);
    Worksheet *sheet = doc.currentWorksheet();
    // A formula with a known result stands in the cell first: a refused write has to leave both,
    // and an accepted one has to remove the formula.
    QVERIFY(sheet->writeFormula(1, 1, CellFormula(QStringLiteral("B1")), Format(), 7.0));
    bool ok = false;
    // Three ways in must agree on what the system holds: the conversion with its `ok` flag, a
    // plain write, and a date as a formula's result.
    const double serial = doc.workbook()->serialFromDateTime(value, &ok);
    QCOMPARE(ok, stored.isValid());
    QCOMPARE(sheet->write(1, 1, value), stored.isValid());
    QCOMPARE(sheet->writeFormula(2, 1, CellFormula(QStringLiteral("B2")), Format(), value), stored.isValid());
    if (stored.isValid()) {
        QCOMPARE(exactly(serial), exactly(stored.toDouble()));
        QCOMPARE(sheet->cellAt(1, 1)->value(), stored);
        QVERIFY(sheet->cellAt(1, 1)->isDateTime());
        // A value written over a formula replaces it; a cell left with both would change again at
        // the next calculation.
        QVERIFY(!sheet->cellAt(1, 1)->hasFormula());
        QCOMPARE(sheet->cellAt(2, 1)->value(), stored);
    } else { // refused: the cell keeps what it had
        QCOMPARE(sheet->cellAt(1, 1)->value(), QVariant(7.0));
        QCOMPARE(sheet->cellAt(1, 1)->formula().formulaText(), QStringLiteral("B1"));
        // A refused result must not leave a formula without one behind: no cell is made at all.
        QVERIFY(!sheet->hasCell(2, 1));
    }
}

void TestXlsxDocument::datesWrittenBack()
{
    // Times, dates and date-times of an openpyxl workbook in each date system, read and written back in place.
    for (const bool date1904 : {false, true}) {
        // Each date system gets files of its own, named by its first year.
        const QString source = path(QStringLiteral("dates-%1.xlsx").arg(date1904 ? 1904 : 1900));
        // openpyxl turns the dates into serials when it saves, after the epoch is set, so both
        // files show the same dates from different numbers.
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, datetime, openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904
wb = openpyxl.Workbook(); ws = wb.active
if sys.argv[2] == "1": wb.epoch = CALENDAR_MAC_1904
ws["A1"] = datetime.time(8, 30)
ws["A2"] = datetime.datetime(2024, 3, 1, 8, 30)
ws["A3"] = datetime.date(1999, 12, 31)
ws["A4"] = datetime.time(23, 59, 59)
wb.save(sys.argv[1])
)PY"), {source, date1904 ? QStringLiteral("1") : QStringLiteral("0")});
        Document doc(source);
        QVERIFY(doc.isLoadPackage());
        QCOMPARE(doc.workbook()->isDate1904(), date1904);
        // The serials are taken before each cell is written over, because afterwards the stored
        // number is the one under test.
        QVector<double> serials;
        for (int row = 1; row <= 4; ++row) {
            serials.append(doc.cellAt(row, 1)->value().toDouble());
            QVERIFY(doc.write(row, 1, doc.read(row, 1)));
        }
        // Makes sure that the two times arrived as bare fractions; with a day part in them the
        // test would not cover times of day.
        QVERIFY(serials.at(0) < 1 && serials.at(3) < 1);
        const QString file = path(QStringLiteral("dates-out-%1.xlsx").arg(date1904 ? 1904 : 1900));
        QVERIFY(doc.saveAs(file));
        TABULON_VERIFY_LINT(file);
        Document reread(file);
        for (int row = 1; row <= 4; ++row)
            QCOMPARE(exactly(reread.cellAt(row, 1)->value().toDouble()), exactly(serials.at(row - 1)));
        // openpyxl has the last word on what the cells mean: a fraction comes back as a time, a
        // whole day as a date-time at midnight, which is why A3 prints with 00:00:00.
        TABULON_PYTHON(result, QStringLiteral("import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                              "print([str(c.value) for c in ws['A']])"),
                       {file});
        QCOMPARE(result.output.trimmed(), QStringLiteral("['08:30:00', '2024-03-01 08:30:00', "
                                                         "'1999-12-31 00:00:00', '23:59:59']"));
    }
}

// `written` is the text the parsed range gives back, and an empty one marks a text that must not
// parse.
void TestXlsxDocument::cellRanges_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<CellRange>("range");
    QTest::addColumn<QString>("written");
    QTest::newRow("block") << "A1:B10" << CellRange(1, 1, 10, 2) << "A1:B10";
    // Dollar signs are accepted and dropped: the range keeps positions only.
    QTest::newRow("absolute") << "$C$3:$D$4" << CellRange(3, 3, 4, 4) << "C3:D4";
    // Columns alone mean all rows, and the text written back spells the rows out.
    QTest::newRow("columns") << "A:B" << CellRange(1, 1, MaxRows, 2) << "A1:B1048576";
    // Rows alone mean all columns, up to XFD.
    QTest::newRow("rows") << "1:5" << CellRange(1, 1, 5, MaxColumns) << "A1:XFD5";
    // The last cell of a sheet. A range of one cell is written without a colon.
    QTest::newRow("one cell") << "XFD1048576" << CellRange(MaxRows, MaxColumns, MaxRows, MaxColumns) << "XFD1048576";
    // XFE is column 16385, one past the last.
    QTest::newRow("beyond columns") << "XFE1" << CellRange() << "";
    QTest::newRow("not a range") << "hello" << CellRange() << "";
}

void TestXlsxDocument::cellRanges()
{
    QFETCH(QString, text);
    QFETCH(CellRange, range);
    QFETCH(QString, written);
    const CellRange parsed(text);
    QCOMPARE(parsed, range);
    // An invalid range has an empty text and a valid one never does, so the expected text also
    // says which of the two is due.
    QCOMPARE(parsed.isValid(), !written.isEmpty());
    QCOMPARE(parsed.toString(), written);
}

void TestXlsxDocument::sheetNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "Data" << true;
    // Differs from the sheet already there, "Sheet1", in case only; names are compared without
    // regard to it.
    QTest::newRow("same ignoring case") << "sheet1" << false;
    // 31 characters is the longest sheet name Excel accepts; the next row is one over.
    QTest::newRow("31 characters") << QString(31, QLatin1Char('x')) << true;
    QTest::newRow("32 characters") << QString(32, QLatin1Char('x')) << false;
    // Excel allows none of these seven characters in a sheet name, mostly because references and
    // paths use them.
    for (const char *bad : {"a/b", "a\\b", "a?b", "a*b", "a[b", "a]b", "a:b"})
        QTest::newRow(bad) << QString::fromLatin1(bad) << false;
    QTest::newRow("chinese") << "数据" << true;
}

void TestXlsxDocument::sheetNames()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    // Two documents, so that adding and renaming are held to the same rule by the same row and
    // neither sees the other's sheet of that name.
    Document added, renamed;
    QVERIFY(added.addSheet(QStringLiteral("Sheet1")));
    QCOMPARE(added.addSheet(name), accepted);
    QVERIFY(renamed.addSheet(QStringLiteral("Sheet1")));
    QVERIFY(renamed.addSheet(QStringLiteral("Other")));
    QCOMPARE(renamed.renameSheet(QStringLiteral("Other"), name), accepted);
}

void TestXlsxDocument::sheetOperations()
{
    Document doc;
    // A new document starts without a sheet, so a test has to add one before it writes.
    QVERIFY(doc.sheetNames().isEmpty());
    for (const char *name : {"A", "B", "C", "D"})
        QVERIFY(doc.addSheet(QString::fromLatin1(name)));
    QCOMPARE(doc.currentSheet()->sheetName(), QStringLiteral("D")); // added sheets become current and active
    QVERIFY(doc.selectSheet(QStringLiteral("B")));
    // Selecting by name moves both the current sheet of the document and the active sheet of the
    // workbook.
    QCOMPARE(doc.workbook()->activeSheetIndex(), 1);
    // Renaming to the same name and moving to the same place return false: nothing was changed.
    QVERIFY(!doc.renameSheet(QStringLiteral("B"), QStringLiteral("B"))); // the same name
    QVERIFY(!doc.moveSheet(QStringLiteral("B"), 1)); // its own place
    QVERIFY(doc.moveSheet(QStringLiteral("B"), 99)); // past the end appends
    QCOMPARE(doc.sheetNames(), QStringList({"A", "C", "D", "B"}));
    QCOMPARE(doc.workbook()->activeSheetIndex(), 3); // the active sheet moved with its sheet
    QVERIFY(doc.deleteSheet(QStringLiteral("B")));
    // The deleted sheet was the active one and stood last, at index 3. The active place falls back
    // to the new last sheet, D.
    QCOMPARE(doc.currentSheet()->sheetName(), QStringLiteral("D"));
    // An index past the end is refused and leaves the active sheet as it was.
    QVERIFY(!doc.workbook()->setActiveSheet(7));
    QCOMPARE(doc.currentSheet()->sheetName(), QStringLiteral("D"));
    QVERIFY(doc.deleteSheet(QStringLiteral("A")));
    QVERIFY(doc.deleteSheet(QStringLiteral("C")));
    QVERIFY(!doc.deleteSheet(QStringLiteral("D"))); // the last sheet stays

    // States, and an active sheet that is hidden on save gives way to the next visible one.
    Document states;
    // The order matters for the check below: the two sheets after the first visible one are both
    // out of sight, each in its own way.
    for (const char *name : {"Vis", "Hid", "Very", "Last"})
        states.addSheet(QString::fromLatin1(name));
    states.sheet(QStringLiteral("Hid"))->setHidden(true);
    states.sheet(QStringLiteral("Very"))->setSheetState(AbstractSheet::SS_VeryHidden);
    QVERIFY(!states.sheet(QStringLiteral("Very"))->isVisible());
    // A very hidden sheet is neither visible nor hidden here, so !isVisible() does not mean
    // isHidden().
    QVERIFY(!states.sheet(QStringLiteral("Very"))->isHidden());
    // A hidden sheet can be selected in memory; only the saved file has to open on a visible one.
    states.selectSheet(QStringLiteral("Hid"));
    const QString file = path(QStringLiteral("states.xlsx"));
    QVERIFY(states.saveAs(file));
    TABULON_VERIFY_LINT(file);
    TABULON_PYTHON(result, QStringLiteral("import openpyxl,sys\nwb=openpyxl.load_workbook(sys.argv[1])\n"
                                          "print(wb.active.title, [ws.sheet_state for ws in wb.worksheets])"),
                   {file});
    // From "Hid" the search goes on past "Very", which is not visible either, to "Last". It does
    // not go back to "Vis".
    QCOMPARE(result.output.trimmed(), QStringLiteral("Last ['visible', 'hidden', 'veryHidden', 'visible']"));
    Document reread(file);
    QCOMPARE(reread.currentSheet()->sheetName(), QStringLiteral("Last"));
}

// The workbook finds sheets by name and position through indexes it keeps while sheets are added: after every kind
// of change they must answer as the list of names does.
void TestXlsxDocument::sheetLookupsFollowChanges()
{
    // Asks each index in turn for every name: position by name, sheet by name against sheet by
    // position, the name as taken in another case, and a name that is not there. QFAIL inside a
    // lambda leaves only the lambda; the test counts as failed but goes on to the next step.
    const auto agree = [](const Document &doc, const char *step) {
        const Workbook &book = *doc.workbook();
        const QStringList names = doc.sheetNames();
        for (int i = 0; i < names.size(); ++i) {
            const QString &name = names.at(i);
            if (book.sheetIndex(name) != i || book.sheet(name) != book.sheet(i) || !book.isSheetNameTaken(name.toUpper())
                || book.sheet(name.toUpper() + QStringLiteral("x")))
                QFAIL(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(step), name)));
        }
        // The active position has to follow its sheet when others are inserted, moved or removed
        // before it.
        if (book.activeSheetIndex() != names.indexOf(doc.currentSheet()->sheetName()))
            QFAIL(step);
    };
    Document doc;
    for (const char *name : {"A", "b", "C", "数据"})
        QVERIFY(doc.addSheet(QString::fromUtf8(name)));
    agree(doc, "added");
    QVERIFY(!doc.addSheet(QStringLiteral("B"))); // taken ignoring case
    QVERIFY(doc.sheet(QStringLiteral("B")) == nullptr); // found by its exact name only
    // Inserting at the front shifts all the other positions, so an index by name that only grows
    // at the end would now be off by one for each sheet.
    QVERIFY(doc.insertSheet(0, QStringLiteral("First")));
    agree(doc, "inserted before the others");
    QVERIFY(doc.renameSheet(QStringLiteral("C"), QStringLiteral("Later")));
    QVERIFY(!doc.workbook()->isSheetNameTaken(QStringLiteral("c"))); // the old name is free again
    // The freed name is used again in another case, which fails if the rename left the old entry
    // behind.
    QVERIFY(doc.addSheet(QStringLiteral("c")));
    agree(doc, "renamed");
    // Deleting from the middle moves the sheets after it down by one and has to free the name.
    QVERIFY(doc.deleteSheet(QStringLiteral("b")));
    QVERIFY(!doc.workbook()->isSheetNameTaken(QStringLiteral("B")));
    agree(doc, "deleted");
    QVERIFY(doc.moveSheet(QStringLiteral("c"), 0));
    agree(doc, "moved");
    // Adding comes once more at the end because the indexes must be whole again after the changes,
    // not just answer for the sheets they knew before.
    QVERIFY(doc.addSheet(QStringLiteral("End")));
    agree(doc, "added after the changes");
    // Step by step: "First" goes before A, C becomes "Later", "c" is appended, "b" goes, "c" moves
    // to the front and "End" is appended.
    QCOMPARE(doc.sheetNames(), QStringList({"c", "First", "A", "Later", "数据", "End"}));

    const QString file = path(QStringLiteral("lookups.xlsx"));
    QVERIFY(doc.saveAs(file));
    Document reread(file);
    agree(reread, "read back");
    QVERIFY(reread.selectSheet(QStringLiteral("Later")));
    // The sheets of a file read are indexed too: "Later" stands fourth.
    QCOMPARE(reread.workbook()->activeSheetIndex(), 3);
}

void TestXlsxDocument::hiddenColumnRuns_data()
{
    // hidden: "first-last" spans hidden in this order (widths set on B and E as well, making spans of their own);
    // the window asked; the runs visited.
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("runs");
    QTest::newRow("none") << QStringList() << 1 << MaxColumns << "";
    // Three spans, the middle one with a width of its own, touch at 4-5 and 5-6. A caller must see
    // one run, however the columns are stored.
    QTest::newRow("spans side by side make one run") << QStringList{"3-4", "5-5", "6-9"} << 1 << MaxColumns << "3-9";
    // Column 5 has a set width but is shown, so it parts the two runs.
    QTest::newRow("a shown width between") << QStringList{"3-4", "6-7"} << 1 << MaxColumns << "3-4 6-7";
    // The window 5 to 15 cuts the first run at its start and the second at its end.
    QTest::newRow("clipped to the window") << QStringList{"3-9", "12-20"} << 5 << 15 << "5-9 12-15";
    QTest::newRow("to the last column") << QStringList{"4-4", "10-16384"} << 3 << MaxColumns << "4-4 10-16384";
    // The window starts one past the last column and so is empty: nothing is visited although
    // every column is hidden.
    QTest::newRow("an empty window") << QStringList{"1-16384"} << MaxColumns + 1 << MaxColumns << "";
}

void TestXlsxDocument::hiddenColumnRuns()
{
    QFETCH(QStringList, hidden);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, runs);
    Document doc;
    doc.addSheet(QStringLiteral("S"));
    Worksheet *sheet = doc.currentWorksheet();
    // The widths come first, so that hiding has to join or split spans that already exist.
    sheet->setColumnWidth(2, 20);
    sheet->setColumnWidth(5, 20);
    for (const QString &span : hidden)
        QVERIFY(sheet->setColumnHidden(span.section('-', 0, 0).toInt(), span.section('-', 1, 1).toInt(), true));
    QStringList visited;
    // The runs arrive as first and last column, both inclusive; the text compared below also fixes
    // their order from left to right.
    sheet->visitHiddenColumns(from, to, [&visited](int first, int last) {
        visited << QStringLiteral("%1-%2").arg(first).arg(last);
    });
    QCOMPARE(visited.join(' '), runs);
    // The same columns as asking one by one (within the window, up to column 40).
    for (int column = from; column <= qMin(to, 40); ++column) {
        // The runs are held against isColumnHidden(), the other way to ask. Columns outside every
        // run have to be shown, so a run too short is found as well as one too long.
        const bool inRun = std::any_of(visited.cbegin(), visited.cend(), [column](const QString &run) {
            return column >= run.section('-', 0, 0).toInt() && column <= run.section('-', 1, 1).toInt();
        });
        QCOMPARE(inRun, sheet->isColumnHidden(column));
    }
}

void TestXlsxDocument::writeSemantics()
{
    Document doc;
    doc.addSheet(QStringLiteral("S"));
    Format bold;
    bold.setFontBold(true);
    QVERIFY(doc.write(1, 1, QStringLiteral("=SUM(A2:A3)"))); // text, never a formula
    // An address stays plain text: the script checks that no hyperlink was made of it.
    QVERIFY(doc.write(1, 2, QStringLiteral("https://example.com")));
    QVERIFY(doc.write(2, 1, 42, bold));
    QVERIFY(doc.write(2, 1, 43)); // an invalid format keeps the cell's format
    // An empty value with a format still makes a cell, which has the format but reads as invalid.
    QVERIFY(doc.write(3, 1, QVariant(), bold)); // a blank cell with a format
    // No format is given, so the cell must get a date format of its own or it would show as a
    // number.
    QVERIFY(doc.write(4, 1, QDate(2024, 2, 29)));
    QVERIFY(doc.write(5, 1, true));
    // Rows and columns count from 1 to MaxRows and MaxColumns; one past either end, or row 0, is
    // refused.
    QVERIFY(!doc.write(MaxRows + 1, 1, 1));
    QVERIFY(!doc.write(1, MaxColumns + 1, 1));
    QVERIFY(!doc.write(0, 1, 1));
    QVERIFY(!doc.cellAt(1, 1)->hasFormula());
    QVERIFY(doc.cellAt(2, 1)->format().fontBold());
    QVERIFY(doc.cellAt(3, 1)->format().fontBold());
    QVERIFY(!doc.read(3, 1).isValid());
    QVERIFY(doc.cellAt(4, 1)->isDateTime());
    QCOMPARE(doc.read(4, 1).toDateTime().date(), QDate(2024, 2, 29));
    // The refused write past the last row must not have moved the end: A5 holds the last value.
    QCOMPARE(doc.lastValidRow(), 5);
    const QString file = path(QStringLiteral("write.xlsx"));
    QVERIFY(doc.saveAs(file));
    TABULON_VERIFY_LINT(file);
    TABULON_PYTHON(result,
                   QStringLiteral("import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                  "print(repr(ws['A1'].value), ws['A1'].data_type, ws['B1'].hyperlink is None,"
                                  " ws['A2'].value, ws['A2'].font.b, ws['A3'].value, ws['A3'].font.b,"
                                  " ws['A4'].value.date(), ws['A4'].is_date, ws['A5'].value)"),
                   {file});
    // A1 is a text ("s") although it begins with an equals sign, A2 has the second number with the
    // first one's bold, and A3 is None yet bold.
    QCOMPARE(result.output.trimmed(),
             QStringLiteral("'=SUM(A2:A3)' s True 43 True None True 2024-02-29 True True"));
}

void TestXlsxDocument::formatsRoundTrip()
{
    Document doc;
    doc.addSheet(QStringLiteral("F"));
    Format f;
    f.setFontName(QStringLiteral("宋体"));
    f.setFontSize(10.5);
    f.setFontItalic(true);
    f.setFontUnderline(Format::FontUnderlineDouble);
    f.setFontColor(QColor(Qt::red));
    // This is the colour a filled cell shows. In the file a solid fill keeps it as the pattern's
    // foreground, which is where the script below looks for it; no pattern was set, so setting the
    // colour has to make the fill solid.
    f.setPatternBackgroundColor(QColor(Qt::yellow));
    f.setBorderStyle(Format::BorderThin);
    f.setHorizontalAlignment(Format::AlignHCenter);
    f.setVerticalAlignment(Format::AlignVCenter);
    f.setTextWrap(true);
    f.setNumberFormat(QStringLiteral("0.000"));
    // The format is given three times over and must still end up as one style record.
    for (int row = 1; row <= 3; ++row)
        QVERIFY(doc.write(row, 1, row * 1.5, f));
    Format cjk;
    cjk.setNumberFormatIndex(31); // a CJK built-in date without a code
    QVERIFY(doc.write(4, 1, 45000, cjk));
    const QString file = path(QStringLiteral("formats.xlsx"));
    QVERIFY(doc.saveAs(file));
    TABULON_VERIFY_LINT(file);
    // The font name is not Latin and the size is not whole, so encoding and number writing are
    // checked along with the format itself.
    TABULON_PYTHON(result,
                   QStringLiteral("import openpyxl,sys\nwb=openpyxl.load_workbook(sys.argv[1]);ws=wb.active\n"
                                  "c=ws['A2']\nprint(c.font.name, c.font.sz, c.font.i, c.font.u, c.font.color.rgb,"
                                  " c.fill.fill_type, c.fill.fgColor.rgb, c.border.left.style, c.alignment.horizontal,"
                                  " c.alignment.vertical, c.alignment.wrap_text, c.number_format,"
                                  " len(wb._cell_styles), ws['A4']._style.numFmtId)"),
                   {file});
    // Three equal formats share one style record (plus the default and the date one).
    QCOMPARE(result.output.trimmed(),
             QStringLiteral("宋体 10.5 True double FFFF0000 solid FFFFFF00 thin center center True 0.000 3 31"));
    Document reread(file);
    // Read back through our own library as well: the colour has to return as the background
    // although the file holds it as the foreground.
    const Format back = reread.cellAt(2, 1)->format();
    QCOMPARE(back.patternBackgroundColor(), QColor(Qt::yellow));
    QCOMPARE(back.fontSize(), 10.5);
    // The format has an index and no code, so it must be known as a date by its number.
    QVERIFY(reread.cellAt(4, 1)->isDateTime());
}

void TestXlsxDocument::featuresSurviveEdit()
{
    // A workbook made by openpyxl with many things we keep without modelling.
    const QString source = path(QStringLiteral("features.xlsx"));
    // The sheet gets a validation, a conditional format, a comment, a link, frozen panes, a filter
    // and page settings; the workbook gets hidden sheets and a defined name.
    TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, openpyxl
from openpyxl.worksheet.datavalidation import DataValidation
from openpyxl.formatting.rule import CellIsRule
from openpyxl.comments import Comment
from openpyxl.styles import PatternFill
from openpyxl.workbook.defined_name import DefinedName
wb = openpyxl.Workbook(); ws = wb.active; ws.title = "Main"
for r in range(1, 6):
    ws.append([r, "t%d" % r, r * 2.5])
dv = DataValidation(type="list", formula1='"a,b,c"'); ws.add_data_validation(dv); dv.add("B1:B5")
ws.conditional_formatting.add("C1:C5", CellIsRule(operator="greaterThan", formula=["5"], fill=PatternFill("solid", fgColor="FF0000")))
ws["A1"].comment = Comment("note", "me")
ws["B2"].hyperlink = "https://example.com/x"
ws.freeze_panes = "B2"
ws.auto_filter.ref = "A1:C5"
ws.page_setup.orientation = "landscape"
h = wb.create_sheet("Hidden"); h.sheet_state = "hidden"; h["A1"] = "h"
v = wb.create_sheet("Very"); v.sheet_state = "veryHidden"
wb.defined_names.append(DefinedName("Total", attr_text="Main!$C$1:$C$5"))
wb.active = 0
wb.save(sys.argv[1])
)PY"), {source});
    Document doc(source);
    QVERIFY(doc.isLoadPackage());
    // One changed cell is enough to have the sheet written anew. C3 held 7.5 before, so 99.5 shows
    // that the edit itself arrived.
    QVERIFY(doc.write(3, 3, 99.5));
    const QString file = path(QStringLiteral("features-out.xlsx"));
    QVERIFY(doc.saveAs(file));
    TABULON_VERIFY_LINT(file);
    TABULON_PYTHON(result, QStringLiteral(R"PY(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1]); ws = wb["Main"]
print(ws["C3"].value, ws["B3"].value, [s.sheet_state for s in wb.worksheets], wb.active.title,
      len(ws.data_validations.dataValidation), len(list(ws.conditional_formatting)), ws["A1"].comment.text,
      ws["B2"].hyperlink.target, ws.freeze_panes, ws.auto_filter.ref, ws.page_setup.orientation,
      [d.attr_text for d in wb.defined_names.definedName if d.name == "Total"][0])
)PY"), {file});
    // B3 beside the edited cell still reads "t3", and after it come the kept features in the order
    // in which the script asks for them.
    QCOMPARE(result.output.trimmed(),
             QStringLiteral("99.5 t3 ['visible', 'hidden', 'veryHidden'] Main 1 1 note https://example.com/x B2 "
                            "A1:C5 landscape Main!$C$1:$C$5"));
}

void TestXlsxDocument::copiesStandApart()
{
    // A template with kept parts (comment, validation, chart sheet, core properties), hidden sheets, a defined
    // name, merges, shared and inline strings and the 1904 date system, loaded once and copied.
    const QString source = path(QStringLiteral("copied.xlsx"));
    TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, datetime, openpyxl
from openpyxl.chart import BarChart, Reference
from openpyxl.comments import Comment
from openpyxl.worksheet.datavalidation import DataValidation
from openpyxl.workbook.defined_name import DefinedName
wb = openpyxl.Workbook(); wb.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
ws = wb.active; ws.title = "Main"
ws.append(["00123", "123456789012345678", True, datetime.date(2024, 2, 29)])
for r in range(2, 6):
    ws.append(["t%d" % r, r * 2.5, "=B%d*2" % r, None])
ws.merge_cells("A7:B7"); ws["A7"] = "merged"
ws["A1"].comment = Comment("note", "me")
dv = DataValidation(type="list", formula1='"a,b"'); ws.add_data_validation(dv); dv.add("D2:D5")
ws.column_dimensions["B"].width = 30
chart = BarChart(); chart.add_data(Reference(ws, min_col=2, min_row=2, max_row=5))
cs = wb.create_chartsheet("Chart"); cs.add_chart(chart)
h = wb.create_sheet("Hidden"); h.sheet_state = "hidden"; h["A1"] = "h"
wb.defined_names.append(DefinedName("Total", attr_text="Main!$B$2:$B$5"))
wb.properties.creator = "template author"
wb.active = 0
wb.save(sys.argv[1])
)PY"), {source});
    // Loaded once, then used as the source of three copies; it is saved itself only at the end,
    // when all the others have been changed.
    Document original(source);
    QVERIFY2(original.isLoadPackage(), qPrintable(original.loadError()));
    const QString untouched = path(QStringLiteral("copied-untouched.xlsx"));
    const QString changed = path(QStringLiteral("copied-changed.xlsx"));
    const QString other = path(QStringLiteral("copied-other.xlsx"));
    const QString again = path(QStringLiteral("copied-again.xlsx"));
    // `first` is never edited and stands for what a copy is by itself, while `second` takes all
    // the changes.
    Document first(untouched, original);
    Document second(changed, original);
    // The copy has its own path, the one save() writes to later, and counts as loaded although no
    // file was read for it.
    QCOMPARE(first.path(), untouched);
    QVERIFY(first.isLoadPackage());
    QCOMPARE(first.sheetNames(), original.sheetNames());
    QCOMPARE(first.read(1, 1).toString(), QStringLiteral("00123"));

    // The second copy changes everything a fill or a tool may: cells with a new format and new strings, sheets
    // renamed, removed and added, merges, sizes.
    Format marked;
    marked.setFontBold(true);
    marked.setPatternBackgroundColor(QColor(Qt::red));
    // New text and a new format each add to tables the workbook's cells refer to by number. If the
    // copies shared those tables, the others would change as well.
    QVERIFY(second.write(2, 1, QStringLiteral("only in the second copy"), marked));
    QVERIFY(second.write(3, 2, 777.0));
    QVERIFY(second.unmergeCells(CellRange(QStringLiteral("A7:B7"))));
    QVERIFY(second.setColumnWidth(2, 5));
    // The defined name refers to this sheet, so renaming has to rewrite it: the expected line for
    // this copy shows Renamed!$B$2:$B$5.
    QVERIFY(second.renameSheet(QStringLiteral("Main"), QStringLiteral("Renamed")));
    QVERIFY(second.deleteSheet(QStringLiteral("Hidden")));
    QVERIFY(second.addSheet(QStringLiteral("Added")));
    // The sheet just added is the current one, so this goes to "Added"; A1 of "Renamed" keeps
    // "00123".
    QVERIFY(second.write(1, 1, QStringLiteral("added text")));
    QVERIFY(second.save());
    TABULON_VERIFY_LINT(changed);

    // A format taken from the second copy's new record means the same in the first, whose records differ.
    QVERIFY(second.selectSheet(QStringLiteral("Renamed")));
    const Format taken = second.cellAt(2, 1)->format();
    // Made from the template only now, after the second copy was edited and saved, so changes that
    // leaked back would show up here.
    Document third(other, original);
    Format slanted;
    slanted.setFontItalic(true);
    QVERIFY(third.write(5, 1, QStringLiteral("slanted"), slanted)); // takes the record number the second copy used
    // The format has to be carried over by what it says. Going by its record number would give
    // this cell the italic of the row below, and the expected line shows A4 bold, red and not
    // italic.
    QVERIFY(third.write(4, 1, QStringLiteral("formatted from the second copy"), taken));
    QVERIFY(third.save());
    TABULON_VERIFY_LINT(other);

    // Neither the template nor the first copy saw any of it: both save the same package, part for part, as the
    // template does saved straight after loading, and so does a copy of the copy.
    QVERIFY(first.save());
    TABULON_VERIFY_LINT(untouched);
    // The reference package: read from the file anew and saved with nothing done to it.
    Document reloaded(source);
    QVERIFY(reloaded.saveAs(again));
    Document copyOfCopy(path(QStringLiteral("copied-of-copy.xlsx")), first);
    QVERIFY(copyOfCopy.save());
    // Compares names and contents of all parts, without regard to their order. The assertion keeps
    // two nearly empty packages from passing as equal.
    TABULON_PYTHON(parts, QStringLiteral(R"PY(
import sys, zipfile, hashlib
def parts(path):
    z = zipfile.ZipFile(path)
    return sorted((n, hashlib.sha1(z.read(n)).hexdigest()) for n in z.namelist())
reference = parts(sys.argv[1])
assert len(reference) > 10, reference
for other in sys.argv[2:]:
    print(parts(other) == reference)
)PY"), {again, untouched, path(QStringLiteral("copied-of-copy.xlsx"))});
    QCOMPARE(parts.output.trimmed(), QStringLiteral("True\nTrue"));
    // The template is saved last of all, after every copy was made, edited and saved.
    QVERIFY(original.saveAs(path(QStringLiteral("copied-template.xlsx"))));
    TABULON_PYTHON(templateParts, QStringLiteral(R"PY(
import sys, zipfile
a, b = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2])
print(sorted(a.namelist()) == sorted(b.namelist()) and all(a.read(n) == b.read(n) for n in a.namelist()))
)PY"), {again, path(QStringLiteral("copied-template.xlsx"))});
    QCOMPARE(templateParts.output.trimmed(), QStringLiteral("True"));

    // One line for each file, showing the sheets, the date system, some values and formats,
    // merges, a width, the defined name and the author.
    TABULON_PYTHON(read, QStringLiteral(R"PY(
import sys, openpyxl
for path in sys.argv[1:]:
    wb = openpyxl.load_workbook(path)
    ws = wb.worksheets[0]
    a2 = ws["A2"]
    a4 = ws["A4"]
    print(wb.sheetnames, wb.epoch.year, ws["A1"].value, ws["B1"].value, ws["D1"].value.date(), a2.value,
          a2.font.b, a2.fill.fgColor.rgb, ws["B3"].value, ws["C3"].value, a4.value, a4.font.b, a4.font.i,
          a4.fill.fgColor.rgb,
          [str(m) for m in ws.merged_cells.ranges], ws.column_dimensions["B"].width,
          [d.attr_text for d in wb.defined_names.values()] if hasattr(wb.defined_names, "values")
          else [d.attr_text for d in wb.defined_names.definedName], wb.properties.creator)
)PY"), {untouched, changed, other});
    const QStringList lines = read.output.trimmed().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    // The untouched copy: A2 is still "t2" without a fill, the merge and the width of 30 are
    // there.
    QCOMPARE(lines.at(0), QStringLiteral("['Main', 'Chart', 'Hidden'] 1904 00123 123456789012345678 2024-02-29 t2 "
                                         "False 00000000 7.5 =B3*2 t4 False False 00000000 ['A7:B7'] 30.0 ['Main!$B$2:$B$5'] "
                                         "template author"));
    // The changed copy: "Hidden" is gone and "Added" stands last, A2 and B3 are new, no merge is
    // left and column B is 5 wide. The formula in C3 stays.
    QCOMPARE(lines.at(1), QStringLiteral("['Renamed', 'Chart', 'Added'] 1904 00123 123456789012345678 2024-02-29 "
                                         "only in the second copy True FFFF0000 777 =B3*2 t4 False False 00000000 [] 5.0 "
                                         "['Renamed!$B$2:$B$5'] template author"));
    // The third copy has A2 and B3 of the template and only A4 in the taken format, bold and red.
    QCOMPARE(lines.at(2), QStringLiteral("['Main', 'Chart', 'Hidden'] 1904 00123 123456789012345678 2024-02-29 t2 "
                                         "False 00000000 7.5 =B3*2 formatted from the second copy True False FFFF0000 "
                                         "['A7:B7'] 30.0 "
                                         "['Main!$B$2:$B$5'] template author"));
}

// Each content fails at another depth: no archive at all, another container format, nothing, and
// an archive that breaks off after its signature.
void TestXlsxDocument::badInput_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("text") << QByteArray("just some text");
    // The signature of the older compound file format, which old binary workbooks begin with; the
    // zero bytes give the file some length.
    QTest::newRow("ole2 header") << QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, '\0');
    QTest::newRow("empty") << QByteArray();
    // The length is given because the signature ends in bytes that do not print; what follows it
    // is no valid zip entry, so a check of the first bytes alone would let it through.
    QTest::newRow("zip signature only") << QByteArray("PK\x03\x04", 4) + QByteArray(40, 'x');
}

void TestXlsxDocument::badInput()
{
    QFETCH(QByteArray, content);
    const QString file = path(QStringLiteral("bad.xlsx"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    // Closed before the library opens it, as the bytes may still be in the buffer until then.
    f.close();
    Document doc(file);
    QVERIFY(!doc.isLoadPackage());
    // A failed load leaves an empty document with a reason. Callers have to ask isLoadPackage(),
    // since the constructor itself reports nothing.
    QVERIFY(doc.sheetNames().isEmpty());
    QVERIFY(!doc.loadError().isEmpty());
}

void TestXlsxDocument::mergesAndSizes()
{
    Document doc;
    doc.addSheet(QStringLiteral("M"));
    doc.write(2, 2, QStringLiteral("top"));
    // C3 lies inside the range merged next, so its value has to go while the one in the top left
    // cell, B2, stays.
    doc.write(3, 3, QStringLiteral("gone"));
    Format f;
    f.setFontBold(true);
    // The format goes to the cells of the range, the blanked ones too, as C3 shows below.
    QVERIFY(doc.mergeCells(CellRange("B2:D4"), f));
    QVERIFY(!doc.mergeCells(CellRange("C3:E5"))); // overlaps
    // Merging the same range again succeeds without adding an entry; a second one in the list
    // would damage the file. It also leaves the format given before.
    QVERIFY(doc.mergeCells(CellRange("B2:D4"))); // exact duplicate: ignored
    QVERIFY(!doc.mergeCells(CellRange("F6:F6"))); // one cell
    QVERIFY(doc.mergeCells(CellRange("F1:G1")));
    QCOMPARE(doc.mergedCells(), QList<CellRange>({CellRange("B2:D4"), CellRange("F1:G1")}));
    QCOMPARE(doc.read(2, 2).toString(), QStringLiteral("top"));
    QVERIFY(!doc.read(3, 3).isValid());
    QVERIFY(doc.cellAt(3, 3)->format().fontBold());
    // Only the exact range of a merge undoes it; a part of it is refused.
    QVERIFY(!doc.unmergeCells(CellRange("B2:C3")));
    QVERIFY(doc.unmergeCells(CellRange("F1:G1")));
    // Four columns share one width here, and hiding the third next has to split them without
    // losing the width of either side.
    QVERIFY(doc.setColumnWidth(2, 5, 20));
    QVERIFY(doc.setColumnHidden(3, 3, true));
    QVERIFY(doc.setRowHeight(2, 30));
    QVERIFY(doc.setRowHidden(4, 5, true));
    // Column 4 lies past the hidden one and must still have its share of the range's width.
    QCOMPARE(doc.columnWidth(4), 20.0);
    QVERIFY(doc.isColumnHidden(3));
    QVERIFY(!doc.isColumnHidden(4));
    QCOMPARE(doc.lastValidRow(), 2); // cells with only a format do not count
    QCOMPARE(doc.lastValidCol(), 2);
    const QString file = path(QStringLiteral("merges.xlsx"));
    QVERIFY(doc.saveAs(file));
    TABULON_VERIFY_LINT(file);
    TABULON_PYTHON(result, QStringLiteral(R"PY(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
cd = ws.column_dimensions
print([str(r) for r in ws.merged_cells.ranges], ws["B2"].value, ws["B2"].font.b,
      [(k, cd[k].width, cd[k].hidden) for k in sorted(cd)], ws.row_dimensions[2].height,
      ws.row_dimensions[4].hidden, ws.row_dimensions[5].hidden)
)PY"), {file});
    // openpyxl lists a span of equal columns under its first letter, so D stands for D and E. C is
    // listed apart for being hidden and keeps its 20.
    QCOMPARE(result.output.trimmed(),
             QStringLiteral("['B2:D4'] top True [('B', 20.0, False), ('C', 20.0, True), ('D', 20.0, False)] "
                            "30.0 True True"));
}

void TestXlsxDocument::nonFiniteNumbersRefused_data()
{
    // Says whether the number goes in as a value or as the cached result of a formula, two ways by
    // which it could reach the file.
    QTest::addColumn<bool>("asResult");
    QTest::addColumn<double>("number");
    QTest::newRow("nan") << false << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinity") << false << std::numeric_limits<double>::infinity();
    QTest::newRow("minus infinity as a formula's result") << true << -std::numeric_limits<double>::infinity();
}

// No spreadsheet program reads nan or inf: the save is refused, saying which cell, and the file there stays.
void TestXlsxDocument::nonFiniteNumbersRefused()
{
    QFETCH(bool, asResult);
    QFETCH(double, number);
    const QString target = path(QStringLiteral("nonfinite.xlsx"));
    // The row before ended with a successful save to this path; its file would make the check that
    // nothing was written fail.
    QFile::remove(target);
    Document doc;
    doc.addSheet(QStringLiteral("Data"));
    doc.write(1, 1, 1.0);
    if (asResult)
        doc.writeFormula(3, 2, CellFormula("A1/0"), Format(), number);
    else
        doc.write(3, 2, number);
    QVERIFY(!doc.saveAs(target));
    QVERIFY(!QFileInfo::exists(target));
    // The message names the sheet and the cell: row 3, column 2 is B3.
    QVERIFY2(saveError(doc).contains(QLatin1String("Data!B3")), qPrintable(saveError(doc)));
    QByteArray package;
    // Saving to memory has to refuse the same content as saving to a file.
    QVERIFY(!doc.saveToData(&package));
    // Overwriting the one cell is enough to make the same document savable again, and the
    // successful save clears the error kept from the failed one.
    doc.write(3, 2, 2.0);
    QVERIFY(doc.saveAs(target));
    QVERIFY(saveError(doc).isEmpty());
    TABULON_VERIFY_LINT(target);
}

void TestXlsxDocument::formulas()
{
    Document doc;
    doc.addSheet(QStringLiteral("F"));
    doc.write(1, 1, 2);
    doc.write(2, 1, 3);
    // The equals sign is dropped: formulas are kept without it, and the script sees it again
    // because openpyxl adds its own.
    QVERIFY(doc.writeFormula(3, 1, CellFormula(QStringLiteral("=SUM(A1:A2)")), Format(), 5));
    QCOMPARE(doc.cellAt(3, 1)->formula().formulaText(), QStringLiteral("SUM(A1:A2)"));
    QCOMPARE(doc.read(3, 1).toDouble(), 5.0);
    // A shared group whose anchor is overwritten: the others keep their values and lose the formula.
    CellFormula anchor(QStringLiteral("A1*2"), CellRange("B1:B3"), CellFormula::SharedType);
    anchor.setSharedIndex(0);
    // A member of a shared group has no text of its own, only the group's index; its formula
    // follows from the anchor's.
    CellFormula member(QString(), CellFormula::SharedType);
    member.setSharedIndex(0);
    QVERIFY(doc.writeFormula(1, 2, anchor, Format(), 4));
    QVERIFY(doc.writeFormula(2, 2, member, Format(), 6));
    // The anchor goes, and with it the only text of the group. B2 could no longer work out its
    // formula, so it becomes the plain value 6 it had as a result.
    QVERIFY(doc.write(1, 2, 100));
    QVERIFY(!doc.cellAt(2, 2)->hasFormula());
    QCOMPARE(doc.read(2, 2).toDouble(), 6.0);
    // An array formula partly overwritten loses its array.
    QVERIFY(doc.writeFormula(1, 3, CellFormula(QStringLiteral("A1:A2*2"), CellRange("C1:C2"), CellFormula::ArrayType)));
    // C2 is not the cell with the array formula but lies in its range. Writing there has to take
    // the formula out of C1 too, since an array cannot be changed in part.
    QVERIFY(doc.write(2, 3, 7));
    QVERIFY(!doc.cellAt(1, 3)->hasFormula());
    const QString file = path(QStringLiteral("formulas.xlsx"));
    QVERIFY(doc.saveAs(file));
    TABULON_VERIFY_LINT(file);
    TABULON_PYTHON(result, QStringLiteral("import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                          "print(ws['A3'].value, ws['B1'].value, ws['B2'].value)"),
                   {file});
    // A3 shows that an ordinary formula in the same sheet is not touched by any of this; B2 is a
    // number with no formula left.
    QCOMPARE(result.output.trimmed(), QStringLiteral("=SUM(A1:A2) 100 6"));
}

void TestXlsxDocument::formatChangeKeepsTheValue()
{
    // Cells of every kind a format change could turn into another: rich text, an error, a formula with a text
    // result, a number, and a position without a cell.
    const QString source = path(QStringLiteral("kinds.xlsx"));
    TABULON_PYTHON(made, cellKindsScript(), {source});
    Document doc(source);
    QVERIFY(doc.isLoadPackage());
    Worksheet *sheet = doc.currentWorksheet();
    // These three checks make sure that the file read holds the kinds the test is about before any
    // format is changed.
    QVERIFY(sheet->cellAt(1, 1)->isRichString());
    QCOMPARE(sheet->cellAt(2, 1)->cellType(), Cell::ErrorType);
    QCOMPARE(sheet->cellAt(3, 1)->value(), QVariant(QStringLiteral("ab")));
    Format bold;
    bold.setFontBold(true);
    // Rows 1 to 4 hold the kinds; row 5 has no cell, and formatting it must make a blank one.
    for (int row = 1; row <= 5; ++row) {
        const Cell *before = sheet->cellAt(row, 1);
        // A copy taken before the change, because the pointer says nothing reliable about the old
        // state afterwards. An absent cell is stood in for by an empty one, so the comparisons
        // below serve row 5 as well.
        const Cell kept = before ? *before : Cell();
        QVERIFY(sheet->setCellFormat(row, 1, bold));
        const Cell *after = sheet->cellAt(row, 1);
        QVERIFY(after);
        QVERIFY(after->format().fontBold());
        QCOMPARE(after->cellType(), kept.cellType());
        QCOMPARE(after->value(), kept.value());
        QCOMPARE(after->isRichString(), kept.isRichString());
        QCOMPARE(after->formula(), kept.formula());
    }
    // A format that sets nothing is refused, and so is a row outside the sheet.
    QVERIFY(!sheet->setCellFormat(1, 1, Format()));
    QVERIFY(!sheet->setCellFormat(0, 1, bold));
    const QString file = path(QStringLiteral("kinds-out.xlsx"));
    QVERIFY(doc.saveAs(file));
    TABULON_VERIFY_LINT(file);
    // data_only has openpyxl give the cached result, "ab", in place of the formula. The appended
    // lines check the runs of the rich text, which openpyxl flattens to "rich".
    TABULON_PYTHON(result, QStringLiteral(R"PY(
import sys, zipfile, openpyxl
ws = openpyxl.load_workbook(sys.argv[1], data_only=True).active
print([(c.value, c.data_type, c.font.b) for c in ws["A"][:5]])
)PY") + richA1Check(), {file});
    QCOMPARE(result.output.trimmed(),
             QStringLiteral("[('rich', 's', True), ('#N/A', 'e', True), ('ab', 's', True), (7, 'n', True), "
                            "(None, 'n', True)]\nTrue"));
}

void TestXlsxDocument::formatChangeKeepsFormulaAndFill()
{
    // openpyxl writes formulas without a cached result; a patterned fill has two colours.
    const QString source = path(QStringLiteral("pattern.xlsx"));
    TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, openpyxl
from openpyxl.styles import PatternFill
wb = openpyxl.Workbook(); ws = wb.active
ws["A1"] = "=B1*2"; ws["B1"] = 3
ws["B1"].fill = PatternFill("darkGrid", fgColor="FF0000", bgColor="0000FF")
ws["B2"] = "x"; ws["B2"].fill = PatternFill("darkGrid", fgColor="FF0000", bgColor="0000FF")
wb.save(sys.argv[1])
)PY"), {source});
    Document doc(source);
    Worksheet *sheet = doc.currentWorksheet();
    QVERIFY(sheet->cellAt(1, 1)->hasFormula());
    // The cell must stay without a result; writing it back through its value could turn "not
    // calculated" into an empty text or a zero.
    QVERIFY(!sheet->cellAt(1, 1)->value().isValid());
    for (const QString &at : {QStringLiteral("A1"), QStringLiteral("B1")}) {
        const CellReference ref(at);
        // The usual way to change one property: take the cell's whole format, set the property,
        // put the whole back. Whatever gets lost on the way is lost from the file.
        Format f = sheet->cellFormat(ref.row(), ref.column());
        f.setFontBold(true);
        QVERIFY(sheet->setCellFormat(ref.row(), ref.column(), f));
    }
    Format green = sheet->cellFormat(2, 2);
    QCOMPARE(green.fillPattern(), Format::PatternDarkGrid);
    // Only one of the two colours changes; the pattern and the other colour have to stay.
    green.setPatternForegroundColor(QColor(0, 128, 0));
    QVERIFY(sheet->setCellFormat(2, 2, green));
    QVERIFY(!sheet->cellAt(1, 1)->value().isValid());
    QCOMPARE(sheet->cellAt(1, 1)->formula().formulaText(), QStringLiteral("B1*2"));
    const QString file = path(QStringLiteral("pattern-out.xlsx"));
    QVERIFY(doc.saveAs(file));
    TABULON_VERIFY_LINT(file);
    TABULON_PYTHON(result, QStringLiteral(R"PY(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for c in (ws["A1"], ws["B1"], ws["B2"]):
    print(c.value, c.font.b, c.fill.patternType, c.fill.fgColor.rgb[-6:], c.fill.bgColor.rgb[-6:])
)PY"), {file});
    // A1 has no fill and is still a formula. B1 keeps both colours under its new bold, and B2 has
    // the new 008000 over the old 0000FF.
    QCOMPARE(result.output.trimmed(), QStringLiteral("=B1*2 True None 000000 000000\n"
                                                     "3 True darkGrid FF0000 0000FF\n"
                                                     "x False darkGrid 008000 0000FF"));
}

// openpyxl takes a number written as digits alone for an int and one with a point or an exponent
// for a float, so the type it names tells how the number was written in the file.
void TestXlsxDocument::wholeNumbers_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("seen"); // by openpyxl
    // Written as 1e+07 this would come back as a float; it has to be spelled out.
    QTest::newRow("ten million") << 1e7 << "10000000 int";
    QTest::newRow("negative") << -2500000.0 << "-2500000 int";
    // Fifteen digits, as many as a spreadsheet keeps of a number.
    QTest::newRow("largest plain") << 999999999999999.0 << "999999999999999 int";
    QTest::newRow("fraction") << 0.1 << "0.1 float";
    QTest::newRow("large fraction") << 123456789.25 << "123456789.25 float";
    // Past the plain range the exponent is used, and openpyxl reports a float.
    QTest::newRow("beyond plain digits") << 1e20 << "1e+20 float";
}

void TestXlsxDocument::wholeNumbers()
{
    QFETCH(double, number);
    QFETCH(QString, seen);
    const QString file = path(QStringLiteral("number.xlsx"));
    Document doc;
    doc.addSheet();
    QVERIFY(doc.write(1, 1, number));
    QVERIFY(doc.saveAs(file));
    // Read back by our own library the number is the same double, whichever way it was spelled.
    QCOMPARE(Document(file).read(1, 1), QVariant(number));
    TABULON_PYTHON(result, QStringLiteral("import openpyxl,sys\nv=openpyxl.load_workbook(sys.argv[1]).active['A1']"
                                          ".value\nprint(v, type(v).__name__)"),
                   {file});
    QCOMPARE(result.output.trimmed(), seen);
}

void TestXlsxDocument::resetFormat()
{
    Document doc;
    QVERIFY(doc.addSheet());
    Worksheet *sheet = doc.currentWorksheet();
    Format bold;
    bold.setFontBold(true);
    bold.setNumberFormat(QStringLiteral("0.00"));
    QVERIFY(sheet->write(1, 1, 5, bold));
    // A formula with a cached result is formatted too, since a reset must touch neither of them.
    QVERIFY(sheet->writeFormula(2, 1, CellFormula(QStringLiteral("A1*2")), bold, 10));
    QVERIFY(sheet->resetCellFormat(1, 1));
    QVERIFY(sheet->resetCellFormat(2, 1));
    QVERIFY(sheet->resetCellFormat(3, 1)); // nothing there: nothing to do
    QVERIFY(!sheet->hasCell(3, 1));
    // Column 0 is outside the sheet and fails, unlike the empty position above, which counts as
    // done.
    QVERIFY(!sheet->resetCellFormat(1, 0));
    QVERIFY(!sheet->cellFormat(1, 1).fontBold());
    QCOMPARE(sheet->read(1, 1), QVariant(5.0));
    QCOMPARE(sheet->cellAt(2, 1)->formula().formulaText(), QStringLiteral("A1*2"));
    const QString file = path(QStringLiteral("reset.xlsx"));
    QVERIFY(doc.saveAs(file));
    TABULON_VERIFY_LINT(file);
    TABULON_PYTHON(result, QStringLiteral("import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                          "print([(c.value, c.font.b, c.number_format) for c in ws['A'][:2]])"),
                   {file});
    // The number format goes back to General together with the font, and the formula is still a
    // formula.
    QCOMPARE(result.output.trimmed(), QStringLiteral("[(5, False, 'General'), ('=A1*2', False, 'General')]"));
}

// The kind of a cached result follows from the value handed in. It has to be written to the file
// such that our library and openpyxl both find the same kind again.
void TestXlsxDocument::formulaResults_data()
{
    QTest::addColumn<QVariant>("cached");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("seen"); // by openpyxl: the cached value and its kind
    QTest::newRow("number") << QVariant(2.5) << int(Cell::NumberType) << "2.5 n";
    QTest::newRow("boolean") << QVariant(true) << int(Cell::BooleanType) << "True b";
    // The angle brackets and the ampersand need escaping in XML, and the other characters check
    // the encoding.
    QTest::newRow("text") << QVariant(QStringLiteral("总计 <a&b>")) << int(Cell::StringType) << "总计 <a&b> s";
    // Only the exact error names are errors; this text has one character more than #N/A and stays
    // a text.
    QTest::newRow("text that only starts like an error") << QVariant(QStringLiteral("#N/A!")) << int(Cell::StringType)
                                                         << "#N/A! s";
    // Handed in as a string like the texts above, and recognised as an error by its spelling.
    QTest::newRow("error") << QVariant(QStringLiteral("#DIV/0!")) << int(Cell::ErrorType) << "#DIV/0! e";
    // No result at all: the cell has its formula and an empty type, not a zero or an empty text.
    QTest::newRow("none") << QVariant() << int(Cell::EmptyType) << "None n";
    // The last character takes two UTF-16 units, which must be written as one character.
    QTest::newRow("text beyond the BMP") << QVariant(QStringLiteral("总计😀")) << int(Cell::StringType) << "总计😀 s";
    QTest::newRow("text with a line break") << QVariant(QStringLiteral("a\nb")) << int(Cell::StringType) << "a\nb s";
}

void TestXlsxDocument::formulaResults()
{
    QFETCH(QVariant, cached);
    QFETCH(int, type);
    QFETCH(QString, seen);
    // Each row gets a file of its own, named after its tag with the spaces replaced.
    const QString file = path(QStringLiteral("result-%1.xlsx").arg(QTest::currentDataTag()).replace(' ', '-'));
    // Rows of plain numbers around the formula's row: the rows are written in order whatever their texts hold.
    {
        Document doc;
        QVERIFY(doc.addSheet());
        QVERIFY(doc.write(1, 1, 1.0));
        QVERIFY(doc.currentWorksheet()->writeFormula(2, 1, CellFormula(QStringLiteral("B1")), Format(), cached));
        QVERIFY(doc.write(3, 1, 3.0));
        QVERIFY(doc.saveAs(file));
    }
    TABULON_VERIFY_LINT(file);
    Document reread(file);
    // The neighbours are read as well because a result written badly can spoil the rows after it.
    QCOMPARE(reread.read(1, 1), QVariant(1.0));
    QCOMPARE(reread.read(3, 1), QVariant(3.0));
    const Cell *cell = reread.cellAt(2, 1);
    QVERIFY(cell);
    QCOMPARE(int(cell->cellType()), type);
    QCOMPARE(cell->value(), cached);
    QCOMPARE(cell->formula().formulaText(), QStringLiteral("B1"));
    // With data_only the script sees the cached result and its kind, where the formula would hide
    // them.
    TABULON_PYTHON(result, QStringLiteral("import openpyxl,sys\nc=openpyxl.load_workbook(sys.argv[1], "
                                          "data_only=True).active['A2']\nprint(c.value, c.data_type)"),
                   {file});
    QCOMPARE(result.output.trimmed(), seen);
}

// A cell copied into another workbook reads there as it read in its own: texts that look like numbers stay texts,
// errors stay errors of their kind, and dates show the same date whichever date system either workbook uses.
void TestXlsxDocument::cellCopiesKeepKindAndDate()
{
    // Most of these values can change kind on the way: texts with leading zeros, a leading space,
    // an exponent or too many digits for a number, two errors and a boolean. The dates get their
    // formats by hand.
    const QString script = QStringLiteral(R"PY(
import sys, datetime, openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904
for path, epoch in ((sys.argv[1], None), (sys.argv[2], CALENDAR_MAC_1904)):
    wb = openpyxl.Workbook(); ws = wb.active
    if epoch: wb.epoch = epoch
    for value in ("00123", "110101199003077777", "1e5", " 12", "#N/A", "#DIV/0!", True, 1.5):
        ws.append([value])
    ws.append([datetime.datetime(2024, 3, 1)]); ws["A9"].number_format = "yyyy-mm-dd"
    ws.append([datetime.time(12, 0)]); ws["A10"].number_format = "hh:mm"
    ws["A11"] = '="00"&"123"'
    wb.save(path)
)PY");
    const QString from1900 = path(QStringLiteral("copy-from-1900.xlsx"));
    const QString from1904 = path(QStringLiteral("copy-from-1904.xlsx"));
    TABULON_PYTHON(made, script, {from1900, from1904});
    // openpyxl writes no cached result for the formula: give it one.
    for (const QString &file : {from1900, from1904}) {
        Document doc(file);
        // Done through our library and saved over the source, so that the copies below find a
        // result to take.
        QVERIFY(doc.currentWorksheet()->writeFormula(11, 1, CellFormula(QStringLiteral("\"00\"&\"123\"")), Format(),
                                                     QVariant(QStringLiteral("00123"))));
        QVERIFY(doc.save());
    }
    // Prints the first ten rows with their kinds. Row 11 is checked in the loop instead.
    const QString reader = QStringLiteral(
        "import sys, openpyxl\n"
        "for f in sys.argv[1:]:\n"
        "    ws = openpyxl.load_workbook(f).active\n"
        "    print([(repr(ws.cell(r, 1).value), ws.cell(r, 1).data_type) for r in range(1, 11)])\n");
    // One expected line is enough: both sources were given the same dates, so they read the same
    // although their serials differ.
    TABULON_PYTHON(expected, reader, {from1900});
    QStringList copies;
    for (const QString &file : {from1900, from1904}) {
        for (bool targetDate1904 : {false, true}) {
            Document source(file);
            Document target;
            QVERIFY(target.addSheet());
            // Set before the cells arrive, because a date has to be converted to the target's
            // system as it is written.
            target.workbook()->setDate1904(targetDate1904);
            for (int row = 1; row <= 11; ++row) {
                // Copied out of the source before it is handed to the other document.
                const Cell cell = *source.cellAt(row, 1);
                QVERIFY(target.currentWorksheet()->writeCopy(row, 1, cell, cell.format()));
            }
            copies.append(path(QStringLiteral("copy-%1-%2.xlsx").arg(copies.size())));
            QVERIFY(target.saveAs(copies.last()));
            // What is copied of a formula is its result: the text "00123" with its zeros, and no
            // formula.
            QCOMPARE(target.cellAt(11, 1)->value(), QVariant(QStringLiteral("00123")));
            QVERIFY(!target.cellAt(11, 1)->hasFormula());
        }
    }
    TABULON_VERIFY_LINT(copies);
    TABULON_PYTHON(seen, reader, copies);
    const QString line = expected.output.trimmed();
    // Guards the comparison below: if the source held "#N/A" as a text, copies with the same text
    // would pass without an error having been tested.
    QVERIFY(line.contains(QStringLiteral("(\"'#N/A'\", 'e')")));
    // Four copies, two sources times two target systems, and all read like the source.
    QCOMPARE(seen.output.trimmed().split('\n'), QStringList({line, line, line, line}));
}

// A text holding "_x000a_" literally (stored escaped as "_x005F_x000a_") reads and saves as that text, never as a
// line break, in a shared string, an inline string and a formula's text result.
void TestXlsxDocument::literalEscapesSurviveSaving()
{
    const QString file = path(QStringLiteral("escapes.xlsx"));
    // The script edits the sheet's XML by hand to have the three ways of storing a text side by
    // side: A1 points to a shared string, A3 is an inline string, and B3 is a formula with a text
    // result.
    TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, zipfile, openpyxl
wb = openpyxl.Workbook(); ws = wb.active
ws["A1"] = "a_x000a_b"; ws["A2"] = "plain"
wb.save(sys.argv[1])
parts = {}
with zipfile.ZipFile(sys.argv[1]) as z:
    for n in z.namelist(): parts[n] = z.read(n)
sheet = parts["xl/worksheets/sheet1.xml"]
sheet = sheet.replace(b"</sheetData>", b'<row r="3"><c r="A3" t="inlineStr"><is><t>c_x005F_x000a_d</t></is></c>'
    b'<c r="B3" t="str"><f>"e"</f><v>e_x005F_x000a_f</v></c></row></sheetData>')
sheet = sheet.replace(b'<c r="A1" t="inlineStr"><is><t>a_x000a_b</t></is></c>', b'<c r="A1" t="s"><v>0</v></c>')
parts["xl/worksheets/sheet1.xml"] = sheet
)PY") + sharedStringsPartScript(QStringLiteral("<si><t>a_x005F_x000a_b</t></si>")),
                   {file});
    const QString reader = QStringLiteral("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                          "print(repr([ws['A1'].value, ws['A4'].value]))\n");
    TABULON_PYTHON(before, reader, {file});
    // Shows that the hand-made file means to openpyxl what it should, and that A4 is still empty,
    // before our library touches it.
    QCOMPARE(before.output.trimmed(), QStringLiteral("['a_x000a_b', None]"));
    {
        Document doc(file);
        QCOMPARE(doc.read(1, 1), QVariant(QStringLiteral("a_x000a_b")));
        QCOMPARE(doc.read(3, 1), QVariant(QStringLiteral("c_x000a_d")));
        QCOMPARE(doc.read(3, 2), QVariant(QStringLiteral("e_x000a_f")));
        // A text of this form that never came from a file: saving has to add the escape by itself.
        QVERIFY(doc.write(4, 1, QStringLiteral("g_x000a_h")));
        // Saved over its own source, so the reads below see the result of one full round: each
        // escape undone once and put back once.
        QVERIFY(doc.save());
    }
    TABULON_VERIFY_LINT(file);
    Document again(file);
    QCOMPARE(again.read(1, 1), QVariant(QStringLiteral("a_x000a_b")));
    QCOMPARE(again.read(3, 1), QVariant(QStringLiteral("c_x000a_d")));
    QCOMPARE(again.read(3, 2), QVariant(QStringLiteral("e_x000a_f")));
    QCOMPARE(again.read(4, 1), QVariant(QStringLiteral("g_x000a_h")));
    TABULON_PYTHON(after, reader, {file});
    QCOMPARE(after.output.trimmed(), QStringLiteral("['a_x000a_b', 'g_x000a_h']"));
}

// A formula holding a character XML cannot carry makes no file; a tab and a line break are carried.
void TestXlsxDocument::textsXmlCannotHoldFailTheSave()
{
    // The refused text comes first. The accepted one then writes the file that is read below.
    for (const auto &[text, saved] : {std::pair<const char *, bool>{"\"a\x01b\"", false}, {"\"a\tb\nc\"", true}}) {
        Document doc;
        QVERIFY(doc.addSheet());
        QVERIFY(doc.write(1, 1, 1.0));
        QVERIFY(doc.currentWorksheet()->writeFormula(2, 1, CellFormula(QString::fromLatin1(text))));
        QCOMPARE(doc.saveAs(path(QStringLiteral("controls.xlsx"))), saved);
    }
    Document reread(path(QStringLiteral("controls.xlsx")));
    // Both characters must return as they were; attribute-like treatment of white space would have
    // made them blanks.
    QCOMPARE(reread.cellAt(2, 1)->formula().formulaText(), QStringLiteral("\"a\tb\nc\""));
    // A cell text with a lone surrogate (no character at all) makes no file and no damaged string table.
    Document lone;
    QVERIFY(lone.addSheet());
    // 0xD800 is the first half of a pair and has no second half after it, so it cannot be written
    // as UTF-8.
    QVERIFY(lone.write(1, 1, QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")));
    QVERIFY(!lone.saveAs(path(QStringLiteral("lone.xlsx"))));
    // The refusal leaves no file behind, not even a partial one.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("lone.xlsx"))));
}

void TestXlsxDocument::storedCells_data()
{
    QTest::addColumn<QString>("range"); // empty: the whole sheet
    QTest::addColumn<QStringList>("cells");
    // The cells come row by row and from left to right within a row, not in the order in which
    // they were written.
    QTest::newRow("whole sheet") << QString() << QStringList{"A1", "C1", "B3", "D5", "E100"};
    // A1 is left out although its row is in the range: the columns bound the answer as well as the
    // rows.
    QTest::newRow("inner block") << "B1:D5" << QStringList{"C1", "B3", "D5"};
    QTest::newRow("one stored cell") << "E100" << QStringList{"E100"};
    // The range lies between two rows with cells and is empty itself.
    QTest::newRow("rows between") << "A6:Z99" << QStringList();
    QTest::newRow("columns beside") << "F1:Z200" << QStringList();
    QTest::newRow("below everything") << "A101:A200" << QStringList();
}

void TestXlsxDocument::storedCells()
{
    QFETCH(QString, range);
    QFETCH(QStringList, cells);
    Document doc;
    QVERIFY(doc.addSheet());
    Worksheet *sheet = doc.currentWorksheet();
    Format bold;
    bold.setFontBold(true);
    // The last cell is written first, so an answer in the order of writing would show.
    sheet->write(100, 5, 1);
    sheet->write(1, 3, QStringLiteral("c"));
    sheet->write(1, 1, 2);
    // A blank cell with a format counts as stored, and so does the formula without a result below.
    sheet->writeBlank(3, 2, bold);
    sheet->writeFormula(5, 4, CellFormula(QStringLiteral("A1")));
    QStringList found;
    // An invalid range asks for the whole sheet.
    for (const CellReference &at : sheet->storedCells(range.isEmpty() ? CellRange() : CellRange(range)))
        found.append(at.toString());
    QCOMPARE(found, cells);
}

// A read sheet keeps its rows' cells side by side in shared memory: cells added, lines inserted or removed and
// copies made afterwards must leave every other row as it was, in memory and once saved and read again.
void TestXlsxDocument::readRowsEdited_data()
{
    // The value picks the branch in readRowsEdited; the tag describes it.
    QTest::addColumn<QString>("edit");
    QTest::newRow("nothing") << "none";
    QTest::newRow("a cell after a row's last") << "append";
    QTest::newRow("a cell in a row's gap") << "gap";
    QTest::newRow("every row a cell longer") << "grow";
    QTest::newRow("a cell before a row's first") << "prepend";
    QTest::newRow("rows inserted") << "insertRows";
    QTest::newRow("rows removed") << "removeRows";
    QTest::newRow("columns inserted") << "insertColumns";
    QTest::newRow("columns removed") << "removeColumns";
    QTest::newRow("a copy edited") << "copy";
}

// The two rows share all the data and differ in one formula cell, which decides whether anything
// may be dropped.
void TestXlsxDocument::dropCellsUpTo_data()
{
    QTest::addColumn<bool>("formula");
    QTest::newRow("values only") << false;
    QTest::newRow("a formula") << true;
}

// A reader done with the rows gives their cells back, over the blocks a read sheet's rows share: they read empty,
// the rows below keep theirs, a hidden row stays hidden. A sheet with a formula keeps every cell (its result may
// read any of them).
void TestXlsxDocument::dropCellsUpTo()
{
    QFETCH(bool, formula);
    {
        // Built by our library but saved and loaded again, because it is the storage of a read
        // sheet that is under test.
        Document made;
        QVERIFY(made.addSheet());
        for (int row = 1; row <= 3000; ++row)
            for (int column = 1; column <= 4; ++column)
                QVERIFY(made.write(row, column, column == 2 ? QVariant(QStringLiteral("t%1").arg(row)) : QVariant(row)));
        QVERIFY(made.setRowHidden(50, true));
        // E3000 refers to A1, a cell in the range to be dropped; the cached result is what 1 + 1
        // gives.
        if (formula)
            QVERIFY(made.writeFormula(3000, 5, CellFormula(QStringLiteral("A1+1")), Format(), 2));
        QVERIFY(made.saveAs(path(QStringLiteral("drop.xlsx"))));
    }
    Document loaded(path(QStringLiteral("drop.xlsx")));
    QVERIFY2(loaded.isLoadPackage(), qPrintable(loaded.loadError()));
    Worksheet *sheet = loaded.currentWorksheet();
    QVERIFY(sheet);
    // Two calls, as a reader moving down the sheet would make them: the second has to go on from
    // rows already empty. With the formula there, both return false and drop nothing.
    QCOMPARE(sheet->dropCellsUpTo(1500), !formula);
    QCOMPARE(sheet->dropCellsUpTo(2600), !formula);
    for (int row = 1; row <= 3000; ++row) {
        // Rows up to and including 2600 are gone, and 2601 is the first one kept.
        const bool kept = formula || row > 2600;
        for (int column = 1; column <= 4; ++column) {
            const QVariant value = loaded.read(row, column);
            // The numbers went in as int and come out of the file as double, so the expected value
            // is a double too.
            const QVariant expected = !kept ? QVariant()
                : column == 2               ? QVariant(QStringLiteral("t%1").arg(row))
                                            : QVariant(double(row));
            if (value != expected)
                QFAIL(qPrintable(QStringLiteral("cell %1,%2 reads %3").arg(row).arg(column).arg(value.toString())));
        }
    }
    // Row 50 lost its cells but not its own settings; row 51 beside it was never hidden.
    QVERIFY(sheet->isRowHidden(50));
    QVERIFY(!sheet->isRowHidden(51));
    // The end of the data does not move when cells above it go, whereas the start of the used
    // range does: it becomes 2601.
    QCOMPARE(sheet->lastValidRow(), 3000);
    QCOMPARE(sheet->dimension().firstRow(), formula ? 1 : 2601);
}

void TestXlsxDocument::readRowsEdited()
{
    QFETCH(QString, edit);
    // 300 rows of columns B:G (row 7 without D, row 100 400 cells wide: more than a block holds at first), so the
    // rows fill several blocks and one outgrows the room it was lent while it is read.
    using Model = QMap<QPair<int, int>, QString>;
    // The text expected at each row and column. Each edit is made to the document and to this map
    // alike, and `compare` then holds one against the other.
    Model model;
    {
        Document made;
        QVERIFY(made.addSheet());
        for (int row = 1; row <= 300; ++row)
            for (int column = 2; column <= (row == 100 ? 401 : 7); ++column) {
                if (row == 7 && column == 4)
                    continue;
                // Column 3 holds texts, the others numbers that name their place: row 2, column 5
                // holds 2005. A cell that ends up in the wrong row or column is seen at once.
                const QVariant value = column == 3 ? QVariant(QStringLiteral("t%1").arg(row)) : QVariant(row * 1000 + column);
                QVERIFY(made.write(row, column, value));
                model[{row, column}] = value.toString();
            }
        QVERIFY(made.saveAs(path(QStringLiteral("rows.xlsx"))));
    }
    Document loaded(path(QStringLiteral("rows.xlsx")));
    QVERIFY2(loaded.isLoadPackage(), qPrintable(loaded.loadError()));
    std::unique_ptr<Document> copy;
    Document *edited = &loaded;
    // Kept apart from the model that is edited, to check later that the source of a copy did not
    // change.
    const Model original = model;
    if (edit == QLatin1String("copy")) {
        // The copy and the loaded document both stay alive to the end, so shared memory would be
        // seen by both.
        copy = std::make_unique<Document>(path(QStringLiteral("copy.xlsx")), loaded);
        edited = copy.get();
    }
    auto write = [&](int row, int column, const QString &text) {
        QVERIFY(edited->write(row, column, text));
        model[{row, column}] = text;
    };
    // Lines moved: every cell at or past `from` on the moved axis goes `by` lines on; removed ones go.
    auto shift = [&](bool rows, int from, int by) {
        // Insertion from 20 by 3 takes row 20 to 23. Removal from 20 by -3 drops rows 20 to 22, as
        // 20 + 3 = 23 is the first to stay, and takes row 23 to 20.
        Model moved;
        for (auto it = model.cbegin(); it != model.cend(); ++it) {
            int row = it.key().first, column = it.key().second;
            // A reference to the one coordinate that moves, so the same code serves rows and
            // columns.
            int &line = rows ? row : column;
            if (by < 0 && line >= from && line < from - by)
                continue;
            if (line >= from)
                line += by;
            moved[{row, column}] = it.value();
        }
        model = moved;
    };
    Worksheet *sheet = edited->currentWorksheet();
    if (edit == QLatin1String("append") || edit == QLatin1String("copy")) {
        // The rows end at column 7, so this lands right behind a row's last cell, where the next
        // row's cells may begin in memory. The second write goes behind the first.
        write(50, 8, QStringLiteral("after"));
        write(50, 9, QStringLiteral("after too"));
    } else if (edit == QLatin1String("gap")) {
        // Column D of row 7 was left out when the file was made: the new cell has to go between
        // two neighbours.
        write(7, 4, QStringLiteral("in the gap"));
    } else if (edit == QLatin1String("grow")) {
        // Column 402 lies past even the widest row, number 100 with its 401, so all 300 rows have
        // to grow at their end.
        for (int row = 1; row <= 300; ++row)
            write(row, 402, QStringLiteral("longer %1").arg(row));
    } else if (edit == QLatin1String("prepend")) {
        // The rows begin at column B; a cell in A has to go before all the others of its row.
        write(120, 1, QStringLiteral("first"));
    } else if (edit == QLatin1String("insertRows")) {
        QVERIFY(insertRows(sheet, 20, 3));
        shift(true, 20, 3);
        // Row 21 is one of the three inserted and has no cells until now.
        write(21, 5, QStringLiteral("new row"));
    } else if (edit == QLatin1String("removeRows")) {
        QVERIFY(removeRows(sheet, 20, 3));
        shift(true, 20, -3);
    } else if (edit == QLatin1String("insertColumns")) {
        QVERIFY(insertColumns(sheet, 3, 2));
        shift(false, 3, 2);
        // Columns 3 and 4 are the inserted ones, so this writes into a new column between old
        // cells.
        write(60, 4, QStringLiteral("new column"));
    } else if (edit == QLatin1String("removeColumns")) {
        QVERIFY(removeColumns(sheet, 3, 2));
        shift(false, 3, -2);
    }
    // First each expected text at its place, then the number of cells stored. The count catches
    // cells left behind or doubled at places the model does not know.
    auto compare = [&](const Document &doc, const Model &expected, const char *where) {
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(doc.read(it.key().first, it.key().second).toString() == it.value(),
                     qPrintable(QStringLiteral("%1: row %2 column %3").arg(where).arg(it.key().first).arg(it.key().second)));
        int stored = 0;
        doc.currentWorksheet()->visitStoredRows([&](int, const Worksheet::StoredCell *, int count) {
            stored += count;
            return true;
        });
        QCOMPARE(stored, expected.size());
    };
    // Compared in memory first, so that a failure tells an edit gone wrong from a save gone wrong.
    compare(*edited, model, "edited");
    if (copy)
        compare(loaded, original, "source of the copy");
    QVERIFY(edited->saveAs(path(QStringLiteral("edited.xlsx"))));
    compare(Document(path(QStringLiteral("edited.xlsx"))), model, "read again");
}

// Numbers as files store them, read to the double Python reads from the same text (bit for bit): plain decimals
// are read without the library's parser, the rest by it.
void TestXlsxDocument::storedNumberTexts()
{
    // Besides everyday numbers the list has limits: 9007199254740993 lies between two doubles,
    // 2.2250738585072014e-308 is the smallest normal one, and others have more digits than a
    // double holds. Forms a parser may trip over are there too, such as "5.", ".5", "+7" and
    // leading zeros.
    const QStringList texts = {"45323", "-2.5", "0.1", "0.3", "1.1", "2.675", "123.456", "0.30000000000000004", "-0", "007", "1e-07", "1.5E+300",
                               "9007199254740992", "9007199254740993", "123456789012345678901234",
                               "0.1000000000000000055511151231257827021181583404541015625", "3.14159265358979323846",
                               "2.2250738585072014e-308", "1234567.8901234567", "99999999999999999", "-0.000001",
                               "0.0000000000000000000001", "0.00000000000000000000001", "5.", ".5", "-.5", "+7",
                               "12345678", "-1234567", "99999999", "00000000", "1234.567", "-0.00001", "8.5e1",
                               "1E5", "0.1234567", "-9.99", "4294967295", "123.45678"};
    const QString file = path(QStringLiteral("numbers.xlsx"));
    // openpyxl would write the numbers in its own spelling, so the script saves the place numbers
    // 1, 2, 3 and so on and then puts each raw text into the XML of its cell. It prints the 64
    // bits of what Python's float() makes of each text, as a whole number.
    TABULON_PYTHON(bits, QStringLiteral(R"PY(
import sys, re, struct, zipfile, openpyxl
path, texts = sys.argv[1], sys.argv[2:]
wb = openpyxl.Workbook()
for i in range(len(texts)):
    wb.active.cell(row=i + 1, column=1, value=i + 1)
wb.save(path)
parts = {}
with zipfile.ZipFile(path) as z:
    for name in z.namelist():
        parts[name] = z.read(name)
xml = parts["xl/worksheets/sheet1.xml"].decode()
xml = re.sub(r'(<c r="A(\d+)"[^>]*><v>)[^<]*(</v>)', lambda m: m.group(1) + texts[int(m.group(2)) - 1] + m.group(3), xml)
parts["xl/worksheets/sheet1.xml"] = xml.encode()
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in parts.items():
        z.writestr(name, data)
print(" ".join(str(struct.unpack("<Q", struct.pack("<d", float(t)))[0]) for t in texts))
)PY"), QStringList{file} + texts);
    const QStringList expected = bits.output.trimmed().split(QLatin1Char(' '));
    // If a text got lost or split on the command line, the places below would no longer match.
    QCOMPARE(expected.size(), texts.size());
    Document doc(file);
    QVERIFY2(doc.isLoadPackage(), qPrintable(doc.loadError()));
    for (int i = 0; i < texts.size(); ++i) {
        const QVariant value = doc.read(i + 1, 1);
        const double number = value.toDouble();
        quint64 read = 0;
        // The bits are copied out rather than the numbers compared: 0 and -0 are equal as doubles
        // but differ in their sign bit.
        std::memcpy(&read, &number, sizeof read);
        // The type is checked as well, because a text left as a string would also convert to the
        // right double.
        QVERIFY2(value.userType() == QMetaType::Double && QString::number(read) == expected.at(i),
                 qPrintable(texts.at(i) + QStringLiteral(" read as ") + exactly(number)));
    }
}

void TestXlsxDocument::defaultSizes_data()
{
    QTest::addColumn<QString>("settings"); // openpyxl statements on the sheet format of `ws`
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("width");
    // With no sizes changed, the answers are the usual height of 15 and width of 8.43.
    QTest::newRow("as openpyxl leaves it") << "pass" << 15.0 << 8.43;
    QTest::newRow("both stated") << "f.defaultRowHeight = 20.25; f.defaultColWidth = 12.5" << 20.25 << 12.5;
    // With only a base width in characters given, the width is that number plus 0.43: 10 makes
    // 10.43, as the usual 8 makes 8.43.
    QTest::newRow("base width only") << "f.defaultRowHeight = 18; f.baseColWidth = 10" << 18.0 << 10.43;
}

void TestXlsxDocument::defaultSizes()
{
    QFETCH(QString, settings);
    QFETCH(double, height);
    QFETCH(double, width);
    const QString file = path(QStringLiteral("sizes.xlsx"));
    TABULON_PYTHON(made,
                   QStringLiteral("import sys, openpyxl\nwb = openpyxl.Workbook(); ws = wb.active; f = ws.sheet_format\n"
                                  "%1\nwb.save(sys.argv[1])\n").arg(settings),
                   {file});
    Document doc(file);
    QVERIFY(doc.isLoadPackage());
    QCOMPARE(doc.currentWorksheet()->defaultRowHeight(), height);
    QCOMPARE(doc.currentWorksheet()->defaultColumnWidth(), width);
    // A sheet we create states the usual sizes.
    QVERIFY(doc.addSheet(QStringLiteral("New")));
    // The sheet just added is the current one; it must not take over the sizes of the sheet read
    // from the file.
    QCOMPARE(doc.currentWorksheet()->defaultRowHeight(), 15.0);
    QCOMPARE(doc.currentWorksheet()->defaultColumnWidth(), 8.43);
}

void TestXlsxDocument::images()
{
    // A sheet with a chart (kept) gets pictures beside it; they come back with their anchors.
    const QString source = path(QStringLiteral("chart.xlsx"));
    // The chart gives the sheet a drawing already, and the pictures have to join it without
    // pushing the chart out.
    TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, openpyxl
from openpyxl.chart import BarChart, Reference
wb = openpyxl.Workbook(); ws = wb.active
for r in range(1, 5): ws.append([r])
chart = BarChart(); chart.add_data(Reference(ws, min_col=1, min_row=1, max_row=4)); ws.add_chart(chart, "D2")
wb.save(sys.argv[1])
)PY"), {source});
    QImage red(8, 6, QImage::Format_RGB32);
    red.fill(Qt::red);
    Document doc(source);
    Worksheet *ws = doc.currentWorksheet();
    QVERIFY(ws);
    // The chart shares the drawing with pictures but is not counted as one.
    QCOMPARE(ws->imageCount(), 0);
    // Given as first row, first column, last row and last column, the order in which getImage()
    // returns them.
    QVERIFY(ws->insertImage(2, 1, 4, 2, red));
    QVERIFY(ws->insertImage(CellRange("F10:H12"), red));
    // Bytes that are no picture are refused and add nothing to the sheet, as the count of 2 below
    // shows.
    QVERIFY(!ws->insertImage(CellRange("A1"), QByteArray("not an image")));
    const QString file = path(QStringLiteral("images.xlsx"));
    QVERIFY(doc.saveAs(file));
    TABULON_VERIFY_LINT(file);
    TABULON_PYTHON(result, QStringLiteral(R"PY(
import sys, zipfile, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
names = zipfile.ZipFile(sys.argv[1]).namelist()
print(len(ws._images), sorted((i.anchor._from.row, i.anchor._from.col) for i in ws._images),
      len([n for n in names if n.startswith("xl/charts/chart")]))
)PY"), {file});
    // openpyxl counts anchors from 0: (1, 0) is A2 and (9, 5) is F10. The 1 at the end is the
    // chart that was there before.
    QCOMPARE(result.output.trimmed(), QStringLiteral("2 [(1, 0), (9, 5)] 1"));
    Document back(file);
    QCOMPARE(back.imageCount(), 2);
    QImage image;
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    QVERIFY(back.getImage(0, image, r1, c1, r2, c2));
    QCOMPARE(QList<int>({r1, c1, r2, c2}), QList<int>({2, 1, 4, 2}));
    // The picture comes back with its own pixels, not scaled to the cells it covers.
    QCOMPARE(image.size(), QSize(8, 6));
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::red));
    // Indexes run from 0, so 2 is one past the last of two pictures.
    QVERIFY(!back.getImage(2, image, r1, c1, r2, c2));
}

void TestXlsxDocument::themeColours()
{
    // Theme and indexed colours read as RGB, so a copied format keeps the colour a user sees.
    const QString source = path(QStringLiteral("theme.xlsx"));
    // The colours are stored as a place in the theme with a tint and as a place in the indexed
    // palette, neither of which says anything outside its context.
    TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, openpyxl
from openpyxl.styles import PatternFill, Font, Color
wb = openpyxl.Workbook(); ws = wb.active
ws["A1"] = "accent"; ws["A1"].fill = PatternFill("solid", fgColor=Color(theme=4, tint=0.3999755851924192))
ws["A1"].font = Font(color=Color(theme=1))
ws["A2"] = "indexed"; ws["A2"].fill = PatternFill("solid", fgColor=Color(indexed=10))
wb.save(sys.argv[1])
)PY"), {source});
    Document doc(source);
    const Format accent = doc.cellAt(1, 1)->format();
    // The tint moves each channel 40% of the way to white: for red, 79 + 0.4 * (255 - 79) is about
    // 149, or 0x95. One step either way is allowed for rounding.
    const QColor fill = accent.patternBackgroundColor();
    // Accent 1 of that theme is 4F81BD; 40% lighter shows as 95B3D7.
    QVERIFY2(qAbs(fill.red() - 0x95) <= 1 && qAbs(fill.green() - 0xB3) <= 1 && qAbs(fill.blue() - 0xD7) <= 1,
             qPrintable(fill.name()));
    QCOMPARE(accent.fontColor(), QColor(Qt::black));
    QCOMPARE(doc.cellAt(2, 1)->format().patternBackgroundColor(), QColor(Qt::red));

    Document copy;
    copy.addSheet(QStringLiteral("Copy"));
    // The new workbook has a theme of its own, so a reference to the theme could show another
    // colour here; the format has to arrive as plain RGB.
    QVERIFY(copy.write(1, 1, QStringLiteral("copied"), accent));
    const QString file = path(QStringLiteral("theme-copy.xlsx"));
    QVERIFY(copy.saveAs(file));
    TABULON_VERIFY_LINT(file);
    TABULON_PYTHON(result, QStringLiteral("import openpyxl,sys\nc=openpyxl.load_workbook(sys.argv[1]).active['A1']\n"
                                          "print(c.fill.fill_type, c.fill.fgColor.rgb, c.font.color.rgb)"),
                   {file});
    // Built from the colour as it was read, so the copy has to match it exactly, without the step
    // allowed above.
    QCOMPARE(result.output.trimmed(), QStringLiteral("solid FF%1 FF000000").arg(fill.name().mid(1).toUpper()));
}

// `change` is Python code set into the script of the test, where `sheet` is the text of the sheet
// part, `extra` takes parts to add or replace and `drop` names parts to leave out. `loads` says
// whether the package must open.
void TestXlsxDocument::hostilePackages_data()
{
    // Each case rewrites one part of a small workbook made by openpyxl.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("loads");
    // The stated range covers the whole sheet while there is one cell. Space set aside according
    // to it would be enormous.
    QTest::newRow("absurd dimension") << R"(sheet = sheet.replace("<sheetData>", '<dimension ref="A1:XFD1048576"/><sheetData>', 1) if "<dimension" not in sheet else re.sub(r'<dimension ref="[^"]*"/>', '<dimension ref="A1:XFD1048576"/>', sheet))" << true;
    // A million merges in valid XML: slow handling of each against all the others would make
    // loading take very long.
    QTest::newRow("million merges") << R"(sheet = sheet.replace("</sheetData>", "</sheetData><mergeCells>" + "".join('<mergeCell ref="A%d:B%d"/>' % (i, i) for i in range(1, 1000001)) + "</mergeCells>"))" << true;
    // Three million varied characters in one cell, which compress poorly and so make a large but
    // honest part.
    QTest::newRow("long string") << R"(sheet = sheet.replace("<sheetData>", '<sheetData><row r="9"><c r="A9" t="inlineStr"><is><t>' + "".join(chr(0x4e00 + (i * 7919) % 20000) for i in range(3000000)) + '</t></is></c></row>', 1))" << true;
    // The sheet points to a drawing that points back to the sheet and to itself. Following the
    // links without remembering what was visited would never end.
    QTest::newRow("relationship loop") << R"(extra["xl/worksheets/_rels/sheet1.xml.rels"] = '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing" Target="../drawings/drawing1.xml"/></Relationships>'
extra["xl/drawings/drawing1.xml"] = '<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"/>'
extra["xl/drawings/_rels/drawing1.xml.rels"] = '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="../worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing" Target="drawing1.xml"/></Relationships>')" << true;
    // Sixty million spaces pack into a small file; the load has to be refused over the size they
    // unpack to.
    QTest::newRow("zip bomb") << R"(sheet = sheet.replace("<sheetData>", "<sheetData>" + " " * 60000000, 1))" << false;
    QTest::newRow("malformed xml") << R"(sheet = sheet.replace("</sheetData>", "</sheetDat>"))" << false;
    // The workbook still lists the sheet, but its part is not in the package.
    QTest::newRow("missing sheet part") << R"(drop.append("xl/worksheets/sheet1.xml"))" << false;
    // The cell's text uses an entity built from other entities. The package is refused as a whole
    // rather than loaded with the text expanded or missing.
    QTest::newRow("entity expansion") << R"(sheet = '<?xml version="1.0"?><!DOCTYPE x [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">]>' + sheet[sheet.index("<worksheet"):].replace("<sheetData>", '<sheetData><row r="5"><c r="A5" t="inlineStr"><is><t>&b;</t></is></c></row>', 1))" << false;
}

void TestXlsxDocument::hostilePackages()
{
    QFETCH(QString, change);
    QFETCH(bool, loads);
    const QString file = path(QStringLiteral("hostile.xlsx"));
    // The small workbook is built in memory, and the target is written part by part with the
    // change applied. Parts in `extra` are written last, after a part of the same name was
    // skipped.
    TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, re, zipfile, io, openpyxl
wb = openpyxl.Workbook(); wb.active["A1"] = 1
buffer = io.BytesIO(); wb.save(buffer)
source = zipfile.ZipFile(buffer)
sheet = source.read("xl/worksheets/sheet1.xml").decode()
extra, drop = {}, []
%1
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as out:
    for name in source.namelist():
        if name in drop or name in extra:
            continue
        out.writestr(name, sheet if name == "xl/worksheets/sheet1.xml" else source.read(name))
    for name, data in extra.items():
        out.writestr(name, data)
)PY").arg(change), {file});
    Document doc(file);
    QCOMPARE(doc.isLoadPackage(), loads);
    // A refused package leaves no sheet half read.
    QCOMPARE(doc.sheetNames().size(), loads ? 1 : 0);
    if (!loads)
        return;
    // The cell that was there from the start must still be read, whatever was put around it.
    QCOMPARE(doc.read(1, 1).toInt(), 1);
    // The used range has to come from the cells and not from what the file states: no case puts a
    // cell right of column A.
    QVERIFY(doc.dimension().lastColumn() <= 1);
    if (doc.mergedCells().size() > 1000)
        return; // the lint tool compares merges pairwise; saving so many is covered by the benchmark
    const QString saved = path(QStringLiteral("hostile-saved.xlsx"));
    // What loaded must also save to a clean file, so nothing odd is carried along from the input.
    QVERIFY(doc.saveAs(saved));
    TABULON_VERIFY_LINT(saved);
}

void TestXlsxDocument::hyperlinksReplaced()
{
    // Links read from a file written elsewhere, replaced: the new ones read back elsewhere, the replaced outside
    // addresses leave no relationship behind, and the sheet's other elements stay.
    const QString source = path(QStringLiteral("links.xlsx"));
    // One link leads outside and has an address with characters XML escapes; the other leads to a
    // place in the workbook and has a tooltip and a display text. The print option stands for the
    // elements around the links.
    TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, openpyxl
from openpyxl.worksheet.hyperlink import Hyperlink
wb = openpyxl.Workbook(); ws = wb.active; ws.title = "S"
ws["A1"] = "web"; ws["A1"].hyperlink = "https://example.com/?a=1&b=<2>"
ws["B2"] = "place"; ws["B2"].hyperlink = Hyperlink(ref="B2", location="'S'!C3", tooltip="tip", display="shown")
ws.print_options.gridLines = True
wb.save(sys.argv[1])
)PY"), {source});
    Document doc(source);
    Worksheet *ws = doc.currentWorksheet();
    QVERIFY(ws);
    const QList<Hyperlink> read = hyperlinks(*ws);
    QCOMPARE(read.size(), 2);
    // The order is that of the file, which the indexes below rely on.
    QCOMPARE(read.at(0).range, CellRange("A1"));
    // The address comes back unescaped, as it was given to openpyxl.
    QCOMPARE(read.at(0).target, QStringLiteral("https://example.com/?a=1&b=<2>"));
    QCOMPARE(read.at(1).range, CellRange("B2"));
    QCOMPARE(read.at(1).location, QStringLiteral("'S'!C3"));
    QCOMPARE(read.at(1).tooltip, QStringLiteral("tip"));
    QCOMPARE(read.at(1).display, QStringLiteral("shown"));

    Hyperlink moved = read.at(0);
    moved.range = CellRange("D1:E1");
    // The empty link has no valid range, so the whole list is refused, the valid link before it
    // included, and the sheet keeps the links it had.
    QVERIFY(!setHyperlinks(*ws, {moved, Hyperlink()}));
    QCOMPARE(hyperlinks(*ws), read);
    // The list replaces all links of the sheet: A1 is not in it any more and so loses its link.
    QVERIFY(setHyperlinks(*ws, {read.at(1), moved}));
    QCOMPARE(hyperlinks(*ws), (QList<Hyperlink>{read.at(1), moved}));
    const QString file = path(QStringLiteral("links-moved.xlsx"));
    QVERIFY(doc.saveAs(file));
    TABULON_VERIFY_LINT(file);
    // Counts the relationships of the hyperlink type in addition to the links, as one left over
    // would not show in the sheet itself.
    const QString check = QStringLiteral(R"PY(
import sys, zipfile, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
rels = zipfile.ZipFile(sys.argv[1]).read("xl/worksheets/_rels/sheet1.xml.rels").decode()
print(sorted((c.coordinate, c.hyperlink.target, c.hyperlink.location) for row in ws.iter_rows() for c in row
             if c.hyperlink is not None), rels.count("/hyperlink\""), ws.print_options.gridLines)
)PY");
    TABULON_PYTHON(result, check, {file});
    // D1 and E1 both show the address because one link covers the two cells. There is one
    // relationship: the address needs it, the place inside the workbook does not, and the one that
    // served A1 is gone.
    QCOMPARE(result.output.trimmed(),
             QStringLiteral("[('B2', None, \"'S'!C3\"), ('D1', 'https://example.com/?a=1&b=<2>', None), "
                            "('E1', 'https://example.com/?a=1&b=<2>', None)] 1 True"));

    // None left: the element goes, and so do the relationships.
    QVERIFY(setHyperlinks(*ws, {}));
    // An empty list is valid input and means no links, unlike a list holding an empty link.
    QVERIFY(hyperlinks(*ws).isEmpty());
    QVERIFY(doc.saveAs(file));
    TABULON_VERIFY_LINT(file);
    // The relationship part may be gone altogether or remain without hyperlinks; the script takes
    // either for an answer of False.
    TABULON_PYTHON(none, QStringLiteral(R"PY(
import sys, zipfile
package = zipfile.ZipFile(sys.argv[1])
print(b"hyperlink" in package.read("xl/worksheets/sheet1.xml"),
      "xl/worksheets/_rels/sheet1.xml.rels" in package.namelist()
      and b"/hyperlink" in package.read("xl/worksheets/_rels/sheet1.xml.rels"))
)PY"), {file});
    QCOMPARE(none.output.trimmed(), QStringLiteral("False False"));
}

QTEST_GUILESS_MAIN(TestXlsxDocument)
#include "tst_xlsxdocument.moc"
