// The page-setup worker base on the office engine under both suites' call forms: a sheet's whole page setup read
// from Excel-made workbooks, the scaling written in its two forms, and a record written property by property up to
// the first refusal.
#include "tools/print/WorkerPrint.h"

#include "tests/support/testsupport.h"

#include <officetestseam.h>

#include <QAxObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The first sheet's PageSetup of a workbook the worker's suite opened; the suite is released with the object.
class OpenedSheet
{
public:
    // Leaves setup null when the suite does not start or when the workbook, its sheet list or the
    // first sheet cannot be fetched. Callers therefore check setup before they use the object.
    OpenedSheet(const QString &office, const QString &path)
    {
        // The suite is chosen through a value shared by all workers, not one held by this worker,
        // so it has to be set before startExcel and stays set for whatever starts next.
        WorkerCom::defaultOffice = office;
        if (!worker.startExcel())
            return;
        // Each object from querySubObject is a child of the object it was asked from. Nothing is
        // deleted here, and setup can be used only while the worker's workBooks object lives.
        QAxObject *book = worker.workBooks->querySubObject("Open(Variant)", path);
        QAxObject *sheets = book ? book->querySubObject("Sheets") : nullptr;
        QAxObject *sheet = sheets ? sheets->querySubObject("Item(int)", 1) : nullptr;
        setup = sheet ? sheet->querySubObject("PageSetup") : nullptr;
    }
    // Runs also when a QVERIFY or QCOMPARE leaves the test early, so a failed check does not leave
    // the suite running for the next row.
    ~OpenedSheet() { worker.quitExcel(); }

    // Starts from a default record on each call, so two reads share nothing. getPageInfo reports
    // failure by the workerOnError signal, not by a result, so a test that cares must attach a spy
    // first.
    XlsxPrint::PageInfo read()
    {
        XlsxPrint::PageInfo info;
        worker.getPageInfo(&info, setup);
        return info;
    }

    WorkerPrint worker;
    QAxObject *setup = nullptr;
};

// Puts the type name before the value, because a plain text comparison would hide a change of
// type: a page count of false gives "bool:false", a count of 0 gives "int:0". An invalid variant
// gives just ":".
QString variantText(const QVariant &value)
{
    return QStringLiteral("%1:%2").arg(QString::fromLatin1(value.typeName()), value.toString());
}

// Every field of a record as text, in the order setPageInfo writes them (the scaling as one step).
QStringList writeOrder(const XlsxPrint::PageInfo &p)
{
    // Nine significant digits absorb the last-bit differences of a margin that went through the
    // engine and back, yet still tell apart values that differ by far less than a thousandth of a
    // point.
    const auto number = [](double value) { return QString::number(value, 'g', 9); };
    // The position in this list is the step number used by writesTheRecord: paper size is 0, the
    // three scaling fields together are 3, the header margin is 4 and the order is 25, which makes
    // 26 entries. A field added or moved here shifts the steps in that test's rows and its
    // constant 26.
    return {QString::number(p.paperSize),
            QString::number(p.orientation),
            variantText(p.printQuality),
            variantText(p.zoom) + QLatin1Char(' ') + variantText(p.fitToPagesWide) + QLatin1Char(' ')
                + variantText(p.fitToPagesTall),
            number(p.headerMargin),
            number(p.footerMargin),
            number(p.topMargin),
            number(p.bottomMargin),
            number(p.leftMargin),
            number(p.rightMargin),
            QString::number(p.centerHorizontally),
            QString::number(p.centerVertically),
            p.leftHeader,
            p.leftFooter,
            p.centerHeader,
            p.centerFooter,
            p.rightHeader,
            p.rightFooter,
            QString::number(p.alignMarginsHeaderFooter),
            QString::number(p.scaleWithDocHeaderFooter),
            p.printArea,
            p.printTitleRows,
            p.printTitleColumns,
            QString::number(p.printHeadings),
            QString::number(p.printGridlines),
            QString::number(p.order)};
}

// A record unlike the fixture's defaults in every field.
XlsxPrint::PageInfo changedRecord(const XlsxPrint::PageInfo &read)
{
    // Copying the sheet's own record first means that a field not assigned below keeps the value
    // the sheet already has.
    XlsxPrint::PageInfo p = read;
    p.paperSize = 8;
    p.orientation = 2;
    p.printQuality = 300;
    // Zoom false together with a width of 1 selects the fit-to-pages form, so this record
    // exercises all three scaling properties; the height of false leaves the number of pages down
    // open.
    p.zoom = false;
    p.fitToPagesWide = 1;
    p.fitToPagesTall = false;
    // Gives a value with more digits than the log text shows: a refusal of this margin is expected
    // as "HeaderMargin : 21.5433", six significant digits.
    p.headerMargin = 0.76 * XlsxPrint::pointsPerCm;
    p.footerMargin = 20;
    p.topMargin = 60;
    p.bottomMargin = 40;
    p.leftMargin = 30;
    p.rightMargin = 25;
    p.centerHorizontally = true;
    p.centerVertically = true;
    p.leftHeader = QStringLiteral("左页眉");
    p.leftFooter = QStringLiteral("左页脚");
    p.centerHeader = QStringLiteral("第 &P 页");
    p.centerFooter = QStringLiteral("中");
    p.rightHeader = QStringLiteral("R");
    p.rightFooter = QStringLiteral("&D");
    p.alignMarginsHeaderFooter = false;
    p.scaleWithDocHeaderFooter = false;
    p.printArea = QStringLiteral("$A$1:$C$5");
    p.printTitleRows = QStringLiteral("$1:$1");
    p.printTitleColumns = QStringLiteral("$A:$A");
    p.printHeadings = true;
    p.printGridlines = true;
    p.order = 2;
    return p;
}

} // namespace

// Qt Test runs each slot once per row of the slot with the same name plus "_data". Tests that
// write open their own copy of one generated workbook, so no row sees page setup left by another.
class WorkerPrintTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_fixture;

    QString copyOfFixture()
    {
        // QFile::copy does not overwrite an existing file, so every call needs a new name; the
        // counter lasts across tests and gives book1.xlsx, book2.xlsx and so on.
        static int count = 0;
        const QString path = m_dir.filePath(QStringLiteral("book%1.xlsx").arg(++count));
        QFile::copy(m_fixture, path);
        return path;
    }

private slots:
    void initTestCase()
    {
        // A failure in initTestCase keeps all the tests from running, so none of them works with a
        // missing folder or fixture.
        QVERIFY(m_dir.isValid());
        m_fixture = m_dir.filePath(QStringLiteral("fixture.xlsx"));
        // The script fills 14 rows by 6 columns with row * 10 + column, from 11 in A1 to 146 in
        // F14, and assigns no page setup, so the first read of a copy shows defaults.
        TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sheet1"
for r in range(1, 15):
    for c in range(1, 7):
        ws.cell(row=r, column=c, value=r * 10 + c)
wb.save(sys.argv[1])
)"),
                       {m_fixture});
    }
    // Runs after every data row, also after a failed one, so a refusal that was armed but not used
    // up, or a trace still running, cannot reach the next row.
    void cleanup() { Office::TestSeam::reset(); }

    // What Excel wrote reads into the record as the suite reports it, the variants in their own types.
    void readsExcelMadeSheets_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");
        // Both suites get the same expected lists: the call form may differ, the record read may
        // not.
        for (const char *office : {"Excel", "WPS"}) {
            QTest::addRow("%s fit_to_pages01", office)
                << office << "fit_to_pages01"
                << QStringList{"paper 9", "orientation 1", "zoom bool:false", "wide int:1", "tall int:1",
                               "quality int:200", "titles  "};
            QTest::addRow("%s landscape01", office)
                << office << "landscape01"
                << QStringList{"paper 9", "orientation 2", "zoom int:100", "wide int:1", "tall int:1",
                               "quality int:200", "titles  "};
            QTest::addRow("%s repeat01", office)
                << office << "repeat01"
                << QStringList{"paper 9", "orientation 1", "zoom int:100", "wide int:1", "tall int:1",
                               "quality int:200", "titles $1:$1 "};
        }
    }
    void readsExcelMadeSheets()
    {
        QFETCH(QString, office);
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        const QString path = m_dir.filePath(file + QStringLiteral(".xlsx"));
        // The rows of both suites use the same target name, and the copy below fails if the file
        // from the earlier suite is still there.
        QFile::remove(path);
        QVERIFY(QFile::copy(TestSupport::excelCorpusDir() + QLatin1Char('/') + file + QStringLiteral(".xlsx"), path));
        OpenedSheet opened(office, path);
        QVERIFY(opened.setup);
        QSignalSpy errors(&opened.worker, &Worker::workerOnError);
        const XlsxPrint::PageInfo p = opened.read();
        QCOMPARE(errors.count(), 0);
        // The entries follow the order of the expected lists. With no title rows or columns the
        // last one is "titles" and two spaces; with rows only it is "titles $1:$1" and one space.
        const QStringList seen{QStringLiteral("paper %1").arg(p.paperSize),
                               QStringLiteral("orientation %1").arg(p.orientation),
                               QStringLiteral("zoom ") + variantText(p.zoom),
                               QStringLiteral("wide ") + variantText(p.fitToPagesWide),
                               QStringLiteral("tall ") + variantText(p.fitToPagesTall),
                               QStringLiteral("quality ") + variantText(p.printQuality),
                               QStringLiteral("titles %1 %2").arg(p.printTitleRows, p.printTitleColumns)};
        QCOMPARE(seen, expected);
        QCOMPARE(p.order, 1);
        QVERIFY(p.topMargin > 0 && p.leftMargin > 0 && p.headerMargin > 0);
    }

    // A missing object or record is reported, the object first, and the record stays as it was.
    void readRefusesMissingArguments()
    {
        OpenedSheet opened(QStringLiteral("Excel"), copyOfFixture());
        QVERIFY(opened.setup);
        QSignalSpy errors(&opened.worker, &Worker::workerOnError);
        XlsxPrint::PageInfo info;
        // A marker value: any write to the record during the refused call would show as something
        // other than 11.
        info.paperSize = 11;
        opened.worker.getPageInfo(&info, nullptr);
        // With both arguments missing the text is that of the missing object, which proves the
        // order of the two checks; only the next call, with a real object, gets as far as the
        // record check.
        opened.worker.getPageInfo(nullptr, nullptr);
        opened.worker.getPageInfo(nullptr, opened.setup);
        QCOMPARE(info.paperSize, 11);
        QCOMPARE(errors.count(), 3);
        QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("获取页面设置失败"));
        QCOMPARE(errors.at(1).at(0).toString(), QStringLiteral("获取页面设置失败"));
        QCOMPARE(errors.at(2).at(0).toString(), QStringLiteral("getPageInfo::pageInfo is null"));
    }

    // Fit to pages (zoom false and a positive integer count) writes the three properties on the object itself, the
    // counts as unsigned integers under WPS; any other zoom is written alone.
    void writesTheScaling_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QVariant>("wide");
        QTest::addColumn<QVariant>("tall");
        QTest::addColumn<QVariant>("zoom");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QStringList>("readBack");
        for (const char *office : {"Excel", "WPS"}) {
            const bool wps = QByteArray(office) == "WPS";
            QTest::addRow("%s one page wide", office)
                << office << QVariant(1) << QVariant(false) << QVariant(false)
                << QStringList{"PageSetup.Zoom=false", "PageSetup.FitToPagesWide=1",
                               wps ? "PageSetup.FitToPagesTall=0" : "PageSetup.FitToPagesTall=false"}
                << QStringList{"bool:false", "int:1", "bool:false"};
            // The counts 2 and 3 are passed but must not be written, so the read-back still shows
            // the 1 and 1 the sheet had.
            QTest::addRow("%s zoom 85", office)
                << office << QVariant(2) << QVariant(3) << QVariant(85)
                << QStringList{wps ? "PageSetup.SetZoom(85)" : "PageSetup.Zoom=85"}
                << QStringList{"int:85", "int:1", "int:1"};
            // Zoom is false, but neither count is positive, so this is not fit to pages: one zoom
            // write is expected and both counts stay at 1.
            QTest::addRow("%s no page count", office)
                << office << QVariant(0) << QVariant(0) << QVariant(false)
                << QStringList{wps ? "PageSetup.SetZoom(false)" : "PageSetup.Zoom=false"}
                << QStringList{"bool:false", "int:1", "int:1"};
        }
    }
    void writesTheScaling()
    {
        QFETCH(QString, office);
        QFETCH(QVariant, wide);
        QFETCH(QVariant, tall);
        QFETCH(QVariant, zoom);
        QFETCH(QStringList, writes);
        QFETCH(QStringList, readBack);
        OpenedSheet opened(office, copyOfFixture());
        QVERIFY(opened.setup);
        QSignalSpy warnings(&opened.worker, &Worker::workerWarning);
        // Started after the workbook is open and taken before the read-back, so the list holds
        // what setPageScare did and nothing else.
        Office::TestSeam::startTrace();
        QVERIFY(opened.worker.setPageScare(opened.setup, wide, tall, zoom));
        QCOMPARE(Office::TestSeam::takeTrace(), writes);
        QCOMPARE(warnings.count(), 0);
        const XlsxPrint::PageInfo p = opened.read();
        QCOMPARE((QStringList{variantText(p.zoom), variantText(p.fitToPagesWide), variantText(p.fitToPagesTall)}),
                 readBack);
    }

    // A refused fit-to-pages write is warned and the task goes on; the result is that of the last write.
    void scalingWarnsRefusals()
    {
        OpenedSheet opened(QStringLiteral("Excel"), copyOfFixture());
        QVERIFY(opened.setup);
        QSignalSpy warnings(&opened.worker, &Worker::workerWarning);
        Office::TestSeam::failNext(QStringLiteral("FitToPagesWide"));
        // The width is refused but the height, written last, is taken, so the result is true and
        // only the warning tells of the loss.
        QVERIFY(opened.worker.setPageScare(opened.setup, 2, 3, false));
        Office::TestSeam::failNext(QStringLiteral("FitToPagesTall"));
        QVERIFY(!opened.worker.setPageScare(opened.setup, 2, 3, false));
        QCOMPARE(warnings.count(), 2);
        QCOMPARE(warnings.at(0).at(0).toString(), QStringLiteral("setPageScare FitToPagesWide Failed"));
        QCOMPARE(warnings.at(1).at(0).toString(), QStringLiteral("setPageScare FitToPagesTall Failed"));
        // The 2 comes from the second call, where only the height was refused.
        QCOMPARE(variantText(opened.read().fitToPagesWide), QStringLiteral("int:2"));
    }

    // Under Excel the first refused write ends the record with its text; what came before is written, what comes
    // after stays as it was. Under WPS every write is taken.
    void writesTheRecord_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("failing");
        // The index in writeOrder of the property that is refused, or -1 when the whole record is
        // written.
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("log");
        QTest::newRow("Excel Orientation") << "Excel" << "Orientation" << 1 << "Orientation : 2";
        QTest::newRow("Excel HeaderMargin") << "Excel" << "HeaderMargin" << 4 << "HeaderMargin : 21.5433";
        QTest::newRow("Excel CenterVertically") << "Excel" << "CenterVertically" << 11 << "CenterVertically";
        QTest::newRow("Excel PrintTitleRows") << "Excel" << "PrintTitleRows" << 21 << "PrintTitleRows : $1:$1";
        QTest::newRow("Excel Order") << "Excel" << "Order" << 25 << "Order : 2";
        // No refusal is armed here: the engine itself rejects paper size 4321. As this is step 0,
        // nothing of the record may reach the sheet.
        QTest::newRow("Excel paper the engine refuses") << "Excel" << "" << 0 << "PaperSize : 4321";
        QTest::newRow("Excel all written") << "Excel" << "" << -1 << "";
        QTest::newRow("WPS all written") << "WPS" << "" << -1 << "";
    }
    void writesTheRecord()
    {
        QFETCH(QString, office);
        QFETCH(QString, failing);
        QFETCH(int, step);
        QFETCH(QString, log);
        OpenedSheet opened(office, copyOfFixture());
        QVERIFY(opened.setup);
        const XlsxPrint::PageInfo before = opened.read();
        XlsxPrint::PageInfo wanted = changedRecord(before);
        if (step == 0)
            wanted.paperSize = 4321;
        // Armed after the sheet has been read, right before the writes it is meant for.
        if (!failing.isEmpty())
            Office::TestSeam::failNext(failing);
        QString text;
        QCOMPARE(opened.worker.setPageInfo(opened.setup, wanted, text), step < 0);
        QCOMPARE(text, log);
        const QStringList after = writeOrder(opened.read());
        // Joins the written part of the wanted record to the untouched rest of the old one. For
        // HeaderMargin, step 4, entries 0 to 3 come from wanted and 4 to 25 from before; with -1
        // all 26 come from wanted.
        const QStringList expected = writeOrder(wanted).mid(0, step < 0 ? 26 : step) + writeOrder(before).mid(step < 0 ? 26 : step);
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(after.at(i) == expected.at(i),
                     qPrintable(QStringLiteral("step %1: %2 / %3").arg(i).arg(after.at(i), expected.at(i))));
    }

    // A print quality of 0 or none is not written and the other steps run; an empty log text stays empty.
    void skipsAnEmptyPrintQuality_data()
    {
        QTest::addColumn<QVariant>("quality");
        QTest::newRow("zero") << QVariant(0);
        QTest::newRow("none") << QVariant();
    }
    void skipsAnEmptyPrintQuality()
    {
        QFETCH(QVariant, quality);
        OpenedSheet opened(QStringLiteral("Excel"), copyOfFixture());
        QVERIFY(opened.setup);
        XlsxPrint::PageInfo wanted = changedRecord(opened.read());
        wanted.printQuality = quality;
        Office::TestSeam::startTrace();
        QString text;
        QVERIFY(opened.worker.setPageInfo(opened.setup, wanted, text));
        const QStringList trace = Office::TestSeam::takeTrace();
        QVERIFY(text.isEmpty());
        QVERIFY(!trace.join(QLatin1Char('\n')).contains(QLatin1String("PrintQuality")));
        // Order is the last step, so finding it in the trace shows that the skipped quality did
        // not end the sequence.
        QVERIFY(trace.contains(QStringLiteral("PageSetup.Order=2")));
        QString none;
        // A missing object gives false and its own text, before any property is tried.
        QVERIFY(!opened.worker.setPageInfo(nullptr, wanted, none));
        QCOMPARE(none, QStringLiteral("setPageInfo::PageSetup is null"));
    }
};

QTEST_MAIN(WorkerPrintTest)
#include "tst_workerprint.moc"
