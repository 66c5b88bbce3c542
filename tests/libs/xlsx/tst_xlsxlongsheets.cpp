// Sheets read a piece at a time as they inflate: rows that straddle pieces, a row longer than a piece, a form the
// row scanner leaves to the general reader far into the part, and zip entries whose declared sizes lie. Every cell
// must read as written, or the load must fail; never a sheet cut short. Each case also with the part inflated whole,
// as parts of its size are by default.
#include "testsupport.h"
#include "xlsxdocument.h"
#include "xlsxpackage.h"
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace Xlsx;

// Builds one workbook of 40,000 rows, then loads it or a changed copy and compares what is read
// with what was written. initTestCase saves the source file and measures its sheet part, and both
// must be there before readInPieces picks a declared size or repacks a copy. The same function
// makes the cells and the expected values, so no table of them is kept. The inflate limit is set
// for the whole process, so each case puts it back.
class TestXlsxLongSheets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void readInPieces_data();
    void readInPieces();

private:
    QTemporaryDir m_dir;
    QString m_source;
    qint64 m_sheetSize = 0;
};

namespace {

constexpr int Rows = 40000;
constexpr int Columns = 4;
// Starts at row 40,002, leaving row 40,001 free for the row that the "wide" cases add.
const CellRange Merged(Rows + 2, 1, Rows + 3, 2); // after the rows, so it is read from the part's tail

// Depends on the position alone, so the comparison can compute again what initTestCase wrote. Row
// 3 holds "行3 北京", 4.5, 2024-01-04 and false.
QVariant written(int row, int column)
{
    switch (column) {
    case 1:
        return QStringLiteral("行%1 北京").arg(row % 1000);
    case 2:
        return row * 1.5;
    case 3:
        return QDate(2024, 1, 1).addDays(row % 500);
    default:
        return row % 2 == 0;
    }
}

// QVariant converts freely, so a number read back as the text "1.5" would pass on its value alone;
// the type is compared as well. Dates are the exception: the day decides, whatever type carries
// it.
bool sameValue(const QVariant &read, const QVariant &expected)
{
    switch (expected.userType()) {
    case QMetaType::QString:
        return read.userType() == QMetaType::QString && read.toString() == expected.toString();
    case QMetaType::Double:
        return read.userType() == QMetaType::Double && read.toDouble() == expected.toDouble();
    case QMetaType::QDate:
        return read.toDate() == expected.toDate();
    default:
        return read.userType() == QMetaType::Bool && read.toBool() == expected.toBool();
    }
}

TestSupport::ProcessResult repack(const QString &source, const QString &target, const QString &mode, qint64 number)
{
    // Dropping the first argument leaves repack.py's path as sys.argv[0], as if it had been
    // started directly, and the run name lets a main guard in it pass.
    const QString launcher = QStringLiteral("import runpy, sys\nsys.argv = sys.argv[1:]\n"
                                            "runpy.run_path(sys.argv[0], run_name='__main__')\n");
    return TestSupport::runPython(launcher, {TestSupport::testDataDir() + QStringLiteral("/xlsx/repack.py"), source,
                                             target, mode, QString::number(number)});
}

} // namespace

void TestXlsxLongSheets::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Document doc;
    QVERIFY(doc.addSheet(QStringLiteral("长表")));
    for (int row = 1; row <= Rows; ++row)
        for (int column = 1; column <= Columns; ++column)
            QVERIFY(doc.write(row, column, written(row, column)));
    QVERIFY(doc.mergeCells(Merged));
    m_source = m_dir.filePath(QStringLiteral("long.xlsx"));
    QVERIFY(doc.saveAs(m_source));
    TABULON_PYTHON(size, QStringLiteral("import sys, zipfile\n"
                                        "print(zipfile.ZipFile(sys.argv[1]).getinfo('xl/worksheets/sheet1.xml')"
                                        ".file_size)\n"),
                   {m_source});
    // Text that is no number gives 0, which the size check below then refuses.
    m_sheetSize = size.output.trimmed().toLongLong();
    // With a part under 3,145,728 bytes the cases could pass without a row ever crossing from one
    // piece to the next.
    QVERIFY2(m_sheetSize > 3 * (1 << 20), "the sheet part must span several pieces");
}

void TestXlsxLongSheets::readInPieces_data()
{
    QTest::addColumn<QString>("mode"); // how repack.py changes the sheet part; empty: as written
    QTest::addColumn<qint64>("number"); // its row or declared size; -1: half the real size
    QTest::addColumn<bool>("loads");
    QTest::addColumn<bool>("whole"); // the part inflated whole, else streamed

    for (const bool whole : {false, true}) {
        const char *how = whole ? ", whole" : ", streamed";
        QTest::addRow("rows over several pieces%s", how) << QString() << qint64(0) << true << whole;
        // Row 35,000 of 40,000 lies far behind the first piece, so rows already taken by the
        // scanner must survive the change of reader.
        QTest::addRow("the scanner gives up in a later piece%s", how) << QStringLiteral("comment") << qint64(35000)
                                                                       << true << whole;
        // The row after the last written one, so the cells compared later stay untouched.
        QTest::addRow("a row longer than a piece%s", how) << QStringLiteral("wide") << qint64(Rows + 1) << true << whole;
        // A claim of 2,147,483,647 bytes for a part of a few megabytes must not stop the load.
        QTest::addRow("declared size far too large%s", how) << QStringLiteral("declare") << qint64(0x7fffffff) << true
                                                            << whole;
        // Half the real size would yield a sheet that looks sound but ends early, so the load has
        // to fail.
        QTest::addRow("declared size too small%s", how) << QStringLiteral("declare") << qint64(-1) << false << whole;
        QTest::addRow("declared size zero%s", how) << QStringLiteral("declare") << qint64(0) << false << whole;
    }
}

void TestXlsxLongSheets::readInPieces()
{
    QFETCH(QString, mode);
    QFETCH(qint64, number);
    QFETCH(bool, loads);
    QFETCH(bool, whole);
    PackageReader::setDefaultWholeInflateLimit(whole ? PackageReader::wholeLimit : 0);
    // QVERIFY and QFAIL return from the function at once; the guard restores the limit on those
    // paths too, else the next case would inherit it.
    const auto restore = qScopeGuard([] { PackageReader::setDefaultWholeInflateLimit(PackageReader::defaultWholeLimit); });
    QString path = m_source;
    if (!mode.isEmpty()) {
        // The tag names the copy, so cases don't overwrite each other: "declared size zero, whole"
        // becomes declared-size-zero-whole.xlsx.
        path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')).remove(QLatin1Char(','))
                              + QStringLiteral(".xlsx"));
        const TestSupport::ProcessResult made = repack(m_source, path, mode, number < 0 ? m_sheetSize / 2 : number);
        QVERIFY2(made.ok(), qPrintable(made.errors));
    }
    Document doc(path);
    if (!loads) {
        // A refused load leaves no sheet at all, not the rows read before the fault, and gives a
        // reason.
        QVERIFY(doc.sheetNames().isEmpty());
        QVERIFY(!doc.loadError().isEmpty());
        return;
    }
    QVERIFY2(doc.selectSheet(0), qPrintable(doc.loadError()));
    for (int row = 1; row <= Rows; ++row) {
        for (int column = 1; column <= Columns; ++column) {
            const QVariant read = doc.read(row, column);
            if (!sameValue(read, written(row, column)))
                QFAIL(qPrintable(QStringLiteral("row %1 column %2 reads %3, written %4")
                                     .arg(row).arg(column).arg(read.toString(), written(row, column).toString())));
        }
    }
    QCOMPARE(doc.mergedCells(), QList<CellRange>{Merged});
    // Both ends of the long row are checked, and the used range must have grown from 4 columns to
    // 16,384.
    if (mode == QLatin1String("wide")) {
        const QString dots(40, QLatin1Char('.'));
        QCOMPARE(doc.read(Rows + 1, 1).toString(), QStringLiteral("w1") + dots);
        QCOMPARE(doc.read(Rows + 1, MaxColumns).toString(), QStringLiteral("w16384") + dots);
        QCOMPARE(doc.dimension().lastColumn(), MaxColumns);
    }
}

QTEST_GUILESS_MAIN(TestXlsxLongSheets)
#include "tst_xlsxlongsheets.moc"
