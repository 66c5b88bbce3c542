// xls workbooks opened in the office engine, changed and saved back: the file keeps its records where the suites
// put them (the sheet's page setup before its cells, shared formulas as one SHRFMLA with the cells pointing at it,
// functions of later versions through the workbook's own function names), compared record by record.
#include <QAxObject>
#include <officetestseam.h>

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The records of an xls file as tests/data/xls/xls_records.py prints them: every record of the sheets, and of the
// globals those formulas point through (names, SUPBOOK, EXTERNNAME, EXTERNSHEET), which carry their bytes.
QStringList records(const QString &file)
{
    const TestSupport::ProcessResult dump = TestSupport::runDataScript(QStringLiteral("xls/xls_records.py"), {file});
    if (!dump.ok())
        return {dump.errors};
    QStringList lines = dump.output.trimmed().split(QLatin1Char('\n'));
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString &line) { return line.startsWith(QLatin1String("0 ")) && line.count(QLatin1Char(' ')) < 2; }),
                lines.end());
    return lines;
}

// Each FORMULA cell as python3-xlrd reads it (tests/data/xls/xlrd_formulas.py).
QStringList xlrdFormulas(const QString &file)
{
    const TestSupport::ProcessResult seen = TestSupport::runDataScript(QStringLiteral("xls/xlrd_formulas.py"), {file});
    return seen.ok() ? seen.output.trimmed().split(QLatin1Char('\n')) : QStringList{seen.errors};
}

// Where two record lists part, with a few lines of each from there: empty when they are the same.
QString firstDifference(const QStringList &actual, const QStringList &expected)
{
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    if (at == actual.size() && at == expected.size())
        return QString();
    return QStringLiteral("from line %1\nsaved:\n%2\nexpected:\n%3")
        .arg(at)
        .arg(actual.mid(at, 8).join(QLatin1Char('\n')), expected.mid(at, 8).join(QLatin1Char('\n')));
}

} // namespace

class XlsSaveBackTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    static bool setValue(QAxObject *book, const QString &address, const QVariant &value)
    {
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QAxObject *range = sheet ? sheet->querySubObject("Range(const QString &)", address) : nullptr;
        return range && range->setProperty("Value", value);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const TestSupport::ProcessResult made =
            TestSupport::runDataScript(QStringLiteral("xls/make_saveback.py"), {m_dir.path()});
        QVERIFY2(made.ok(), qPrintable(made.errors));
    }

    void init() { Office::TestSeam::reset(); }

    // Saved with a number changed that the formulas read, each file keeps every record in its place: the
    // formulas' tokens, SHRFMLA, ARRAY and TABLE records byte for byte, the page setup and protection before the
    // cells, no add-in SUPBOOK or EXTERNNAME added. xlrd reads the results worked out again.
    void recordsStayInPlace_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("cell");   // set to 5
        QTest::addColumn<QStringList>("seen"); // lines xlrd_formulas.py prints of the saved file
        QTest::newRow("shared formulas") << "shared.xls" << "A2"
                                         << QStringList{"0 1 1 2 20.0 SHARED FMLA at rowx=0 colx=1"};
        QTest::newRow("array formula and data table") << "array.xls" << "A1"
                                                      << QStringList{"0 0 5 2 7.0 A1+A2"};
        QTest::newRow("later functions") << "xlfn.xls" << "B2"
                                         << QStringList{"0 1 2 2 0.0 SHARED FMLA at rowx=0 colx=2",
                                                        "0 0 3 2 2.0 CALL_ADDIN(_xlfn.IFERROR,A1/B1,-1.0)"};
        // Made by LibreOffice (make_lo_saveback.py): shared formulas, arrays and later functions as it stores them.
        QTest::newRow("LibreOffice") << "lo-saveback.xls" << "A2"
                                     << QStringList{"0 1 1 2 11.0 SHARED FMLA at rowx=0 colx=1",
                                                    "0 1 4 2 2.8284271247461903 CALL_ADDIN(_xlfn.STDEV.S,A1:A2)"};
        // A macro function LibreOffice calls through a function name of the macros (make_lo_udf.py).
        QTest::newRow("LibreOffice macro function") << "lo-udf.xls" << "A1"
                                                    << QStringList{"0 0 2 2 7.0 SUM(A1,2.0)"};
        // Array formulas over one cell and two, error constants and a name (make_lo_unread.py); charts of every
        // common kind on the sheet and a chart sheet (make_lo_charts.py).
        QTest::newRow("LibreOffice arrays") << "lo-unread.xls" << "B1"
                                            << QStringList{"0 6 0 2 7.0 SUM(B1:B2)", "0 3 0 5 15 SHARED FMLA at rowx=3 colx=0"};
        QTest::newRow("LibreOffice charts") << "lo-charts.xls" << "B2" << QStringList();
        // Landscape A4 at 80 %, margins, header and footer, print titles and area (make_lo_pagesetup.py).
        QTest::newRow("LibreOffice page setup") << "lo-pagesetup.xls" << "B3" << QStringList();
    }

    void recordsStayInPlace()
    {
        QFETCH(QString, file);
        QFETCH(QString, cell);
        QFETCH(QStringList, seen);
        const QString saved = path(QStringLiteral("saved-") + file);
        QFile::remove(saved);
        const QString committed = TestSupport::testDataDir() + QStringLiteral("/xls/") + file;
        QVERIFY(QFile::copy(QFile::exists(path(file)) ? path(file) : committed, saved));
        const QStringList before = records(saved);
        QAxObject app(QStringLiteral("Excel.Application"));
        QString reason;
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", saved);
        QVERIFY(book);
        connect(book, &QAxObject::exception,
                [&reason](int, const QString &, const QString &desc, const QString &) { reason = desc; });
        QVERIFY(setValue(book, cell, 5.0));
        QVERIFY2(book->dynamicCall("Save()").toBool(), qPrintable(reason));
        book->dynamicCall("Close(Variant)", false);
        const QString difference = firstDifference(records(saved), before);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        const QStringList formulas = xlrdFormulas(saved);
        for (const QString &line : seen)
            QVERIFY2(formulas.contains(line), qPrintable(formulas.join(QLatin1Char('\n'))));
    }

    // Every xls file of the fixtures (written by this folder's BIFF writer, by xlwt, by LibreOffice) that the
    // engine opens saves back, but the one whose header is longer than the format allows.
    void everyFixtureSavesBack()
    {
        const QString folder = path(QStringLiteral("all"));
        QVERIFY(QDir().mkpath(folder));
        for (const char *script : {"make_crafted.py", "make_xlwt.py", "make_kept.py", "make_saveback.py"}) {
            const TestSupport::ProcessResult made =
                TestSupport::runDataScript(QStringLiteral("xls/") + QLatin1String(script), {folder});
            QVERIFY2(made.ok(), qPrintable(made.errors));
        }
        const QDir data(TestSupport::testDataDir() + QStringLiteral("/xls"));
        for (const QString &name : data.entryList({QStringLiteral("*.xls")}, QDir::Files))
            QVERIFY(QFile::copy(data.filePath(name), QDir(folder).filePath(name)));
        QAxObject app(QStringLiteral("Excel.Application"));
        QStringList opened, refused;
        for (const QString &name : QDir(folder).entryList({QStringLiteral("*.xls")}, QDir::Files)) {
            const QString file = QDir(folder).filePath(name);
            QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
            if (!book)
                continue;
            opened << name;
            QString reason;
            connect(book, &QAxObject::exception,
                    [&reason](int, const QString &, const QString &desc, const QString &) { reason = desc; });
            if (!book->dynamicCall("Save()").toBool())
                refused << name + QStringLiteral(": ") + reason;
            book->dynamicCall("Close(Variant)", false);
        }
        qInfo("%lld of %lld opened files saved back", qlonglong(opened.size() - refused.size()), qlonglong(opened.size()));
        QCOMPARE(refused, QStringList{QStringLiteral("longheader.xls: 【Data】的页眉超过255个字符")});
    }

    // An xlsx saved as xls through the engine ("SaveAs" 56, what 批量转换格式 does): a date under a locale-tagged
    // format keeps the format's code, so readers see a date; an array formula goes in as an array; a function
    // nobody here knows (a user function of the workbook's macros) is called through its hidden function name.
    void xlsxSavedAsXls()
    {
        const QString source = path(QStringLiteral("dated.xlsx"));
        TABULON_PYTHON(made, QStringLiteral("import sys, datetime, openpyxl\nwb = openpyxl.Workbook(); ws = wb.active\n"
                                            "ws['A1'] = datetime.date(2024, 3, 5); ws['A1'].number_format = '[$-010409]dd-mmm-yyyy'\n"
                                            "ws['A2'] = 2; ws['B1'] = '=A2*3'; ws['C1'] = '=MYTAX(A2)+1'\n"
                                            "ws.formula_attributes['B1'] = {'t': 'array', 'ref': 'B1'}\nwb.save(sys.argv[1])\n"),
                       {source});
        QAxObject app(QStringLiteral("Excel.Application"));
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", source);
        QVERIFY(book);
        QString reason;
        connect(book, &QAxObject::exception,
                [&reason](int, const QString &, const QString &desc, const QString &) { reason = desc; });
        const QString target = path(QStringLiteral("dated.xls"));
        QVERIFY2(book->dynamicCall("SaveAs(const QString &, const QVariant &)", target, 56).toBool(), qPrintable(reason));
        book->dynamicCall("Close(Variant)", false);
        TABULON_PYTHON(seen, "import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                             "s = b.sheet_by_index(0); c = s.cell(0, 0)\n"
                             "print(c.ctype == xlrd.XL_CELL_DATE, b.format_map[b.xf_list[c.xf_index].format_key].format_str)\n",
                       {target});
        QCOMPARE(seen.output.trimmed(), QStringLiteral("True [$-010409]dd-mmm-yyyy"));
        const QStringList written = records(target);
        const int array = written.indexOf(QStringLiteral("1 0006 0 1 05000100000100"));
        QVERIFY2(array >= 0, qPrintable(written.join(QLatin1Char('\n'))));
        QCOMPARE(written.value(array + 1), QStringLiteral("1 0221 000000000101020000000000090064010000c01e030005"));
        const QStringList formulas = xlrdFormulas(target);
        const QRegularExpression called(QStringLiteral("^0 0 2 .* CALL_ADDIN\\(MYTAX,A2\\)\\+1\\.0$"));
        QVERIFY2(!formulas.filter(called).isEmpty(), qPrintable(formulas.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(XlsSaveBackTest)
#include "tst_xlssaveback.moc"
