// The page setup of sheets through the office layer, under both suites: what Excel-made workbooks read, every
// property written and read back by openpyxl and by the engine, whole-sheet copies, refused values, results a file
// stores, and workbooks opened read-only.
#include <QAxObject>
#include <officetestseam.h>

#include "testsupport.h"

#include <QCryptographicHash>
#include <functional>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Sheet1 with values in A1:F14 and a formula, as openpyxl writes it.
const char *fixtureScript = R"PY(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sheet1"
for r in range(1, 15):
    for c in range(1, 7):
        ws.cell(row=r, column=c, value=r * 10 + c)
wb.save(sys.argv[1])
)PY";

// What openpyxl reads of the first sheet's page setup, as JSON.
const char *readScript = R"PY(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], keep_vba=sys.argv[1].endswith('.xlsm'))
ws = wb.worksheets[int(sys.argv[2]) if len(sys.argv) > 2 else 0]
p, m, o, hf = ws.page_setup, ws.page_margins, ws.print_options, ws.HeaderFooter
pr = ws.sheet_properties.pageSetUpPr
print(json.dumps({
    'paperSize': p.paperSize, 'orientation': p.orientation, 'scale': p.scale, 'fitToWidth': p.fitToWidth,
    'fitToHeight': p.fitToHeight, 'horizontalDpi': p.horizontalDpi, 'verticalDpi': p.verticalDpi,
    'firstPageNumber': p.firstPageNumber, 'useFirstPageNumber': p.useFirstPageNumber, 'pageOrder': p.pageOrder,
    'fitToPage': pr.fitToPage if pr is not None else None,
    'margins': [m.left, m.right, m.top, m.bottom, m.header, m.footer],
    'options': [o.gridLines, o.headings, o.horizontalCentered, o.verticalCentered],
    'header': [hf.oddHeader.left.text, hf.oddHeader.center.text, hf.oddHeader.right.text],
    'footer': [hf.oddFooter.left.text, hf.oddFooter.center.text, hf.oddFooter.right.text],
    'hfFlags': [hf.alignWithMargins, hf.scaleWithDoc],
    'area': ws.print_area, 'titleRows': ws.print_title_rows, 'titleCols': ws.print_title_cols,
}, ensure_ascii=False))
)PY";

// Runs readScript on a saved file. `sheet` counts from 0, while the engine's Item(int) counts from
// 1. When the script fails, its errors go to the log and the output is parsed all the same, so a
// caller gets an object without the expected keys and not a crash.
QJsonObject openpyxlRead(const QString &path, int sheet = 0)
{
    const TestSupport::ProcessResult result = TestSupport::runPython(QString::fromUtf8(readScript),
                                                                     {path, QString::number(sheet)});
    if (!result.ok())
        qWarning().noquote() << result.errors;
    return QJsonDocument::fromJson(result.output.toUtf8()).object();
}

// SHA-256 of the whole file. A file that can't be opened gives an empty array, which no 32-byte
// digest equals.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The parts of a package that hold a sheet's page setup and the names.
QByteArray setupParts(const QString &path)
{
    // Keeps what follows `</sheetData>` in the first sheet and what follows `<definedNames` in the
    // workbook part, so cell contents don't enter the comparison. Python's split returns the whole
    // text when the mark is absent, so a workbook without names contributes all of workbook.xml.
    const TestSupport::ProcessResult result = TestSupport::runPython(QStringLiteral(R"PY(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
sys.stdout.write(z.read('xl/worksheets/sheet1.xml').decode().split('</sheetData>')[-1])
sys.stdout.write(z.read('xl/workbook.xml').decode().split('<definedNames')[-1])
)PY"), {path});
    return result.ok() ? result.output.toUtf8() : QByteArray("python failed");
}

// Every property written in the round trip, with the value the engine reads back.
const QList<QPair<const char *, QVariant>> &writtenProperties()
{
    // Built once and shared, in the order of writing. Margins are in points, and roundTrip()
    // expects them in the file as inches: 18.0 / 72 = 0.25. Zoom is a number here, so the fit
    // values are stored without fit-to-page being switched on. A property added here is written,
    // read back and checked on the copied sheet, but openpyxl's view of it needs its own entry in
    // roundTrip()'s JSON.
    static const QList<QPair<const char *, QVariant>> properties = {
        {"PaperSize", 8},
        {"Orientation", 2},
        {"Zoom", 85},
        {"FitToPagesWide", 2},
        {"FitToPagesTall", 3},
        {"PrintQuality", 300},
        {"TopMargin", 54.14172905},
        {"BottomMargin", 36.0},
        {"LeftMargin", 50.4566899},
        {"RightMargin", 18.0},
        {"HeaderMargin", 21.5433058},
        {"FooterMargin", 9.0},
        {"CenterHorizontally", true},
        {"CenterVertically", true},
        {"LeftHeader", QStringLiteral("左页眉")},
        {"CenterHeader", QStringLiteral("中页眉")},
        {"RightHeader", QStringLiteral("Right")},
        {"LeftFooter", QStringLiteral("左页脚")},
        {"CenterFooter", QStringLiteral("第 &P 页")},
        {"RightFooter", QStringLiteral("R")},
        {"AlignMarginsHeaderFooter", false},
        {"ScaleWithDocHeaderFooter", false},
        {"PrintArea", QStringLiteral("$B$3:$E$12")},
        {"PrintTitleRows", QStringLiteral("$1:$2")},
        {"PrintTitleColumns", QStringLiteral("$A:$B")},
        {"PrintGridlines", true},
        {"PrintHeadings", true},
        {"Order", 2},
        {"FirstPageNumber", 5},
    };
    return properties;
}

// Compares by the type of `wanted`: a double needs only a close number, anything else needs the
// same value and the same type. The type test matters because QVariant's == converts between
// numeric types, so 1 could otherwise pass for true.
bool sameValue(const QVariant &read, const QVariant &wanted)
{
    // Margins pass through inches and decimal text on their way to the file and back, so exact
    // equality can't be asked of them.
    if (wanted.userType() == QMetaType::Double)
        return qAbs(read.toDouble() - wanted.toDouble()) < 1e-9;
    return read == wanted && read.userType() == wanted.userType();
}

// Every ProgID but Excel's counts as WPS, so a third suite added to the data would take the WPS
// call form.
bool isWps(const QString &progId)
{
    return progId != QLatin1String("Excel.Application");
}

// Writes a property the way each suite's callers do: a property write under Excel, "Set<Name>(Variant)" under WPS.
void writeProperty(QAxObject *object, const QString &progId, const char *name, const QVariant &value)
{
    // The setter's answer is dropped here, so a WPS write shows its effect only when the caller
    // reads the property or the file. Under Excel a failed QVERIFY2 marks the test failed but
    // returns from this helper alone, and the caller runs on.
    if (isWps(progId))
        object->dynamicCall(QByteArray("Set") + name + "(const QVariant &)", value);
    else
        QVERIFY2(object->setProperty(name, value), name);
}

} // namespace

// Most tests here follow one path: a copy of the fixture is opened through an app object, its
// first sheet's PageSetup is changed, the book is saved, and the file is then read by Python or by
// a second app object. The temporary directory and the file counter are shared by all tests, so
// file names must not repeat across tests or data rows.
class TestOfficePageSetup : public QObject
{
    Q_OBJECT

private:
    // Holds every file the tests write and is removed with the test object.
    QTemporaryDir dir;
    // Path of the workbook that initTestCase() makes; tests work on copies from fresh() and leave
    // it unchanged.
    QString fixture;
    // Number of the last copy fresh() made. refusals() and xlsPrintNames() also read it to name
    // files that belong to that copy, so they must do so before the next fresh().
    int made = 0;

    // Copies the fixture under a new number: the first call gives book1.xlsx. The number must rise
    // each time because QFile::copy doesn't overwrite an existing file. `suffix` changes only the
    // name; the bytes remain those of the xlsx fixture.
    QString fresh(const QString &suffix = QStringLiteral(".xlsx"))
    {
        const QString path = dir.filePath(QStringLiteral("book%1%2").arg(++made).arg(suffix));
        QFile::copy(fixture, path);
        return path;
    }

    // Passes a null book or a null sheet collection on as null, so a failed open shows up at the
    // caller's check of the final object.
    static QAxObject *firstSheet(QAxObject *book)
    {
        QAxObject *sheets = book ? book->querySubObject("Sheets") : nullptr;
        return sheets ? sheets->querySubObject("Item(int)", 1) : nullptr;
    }

    // Opens `path` in `app` and goes down to the first sheet's page setup. `book`, when given,
    // receives the opened workbook even if that is null; callers that save or close need it,
    // callers that only read leave it out.
    static QAxObject *pageSetupOf(QAxObject &app, const QString &path, QAxObject **book = nullptr)
    {
        QAxObject *opened = app.querySubObject("Workbooks")->querySubObject("Open(const QString &)", path);
        if (book)
            *book = opened;
        QAxObject *sheet = firstSheet(opened);
        return sheet ? sheet->querySubObject("PageSetup") : nullptr;
    }

    // Opens the workbook, hands its first sheet's page setup to `change`, saves and closes it.
    static bool changeAndSave(const QString &progId, const QString &path, const std::function<void(QAxObject *)> &change)
    {
        // The app object lives only inside this helper, so whoever reads the file afterwards sees
        // what was saved and not the state of an open workbook.
        QAxObject app(progId);
        QAxObject *book = nullptr;
        QAxObject *setup = pageSetupOf(app, path, &book);
        if (!setup)
            return false;
        // Values wanted from the live page setup must be taken inside `change`, as fitToPages()
        // does, since the object is not available after this helper returns.
        change(setup);
        const bool saved = book->dynamicCall("Save()").toBool();
        // 0 closes without saving. The Save() above has already written the changes, and its
        // answer is the one returned.
        book->dynamicCall("Close(Variant)", 0);
        return saved;
    }

private slots:
    // QtTest runs this once before the first test, so the fixture exists before any fresh() call.
    void initTestCase()
    {
        fixture = dir.filePath(QStringLiteral("fixture.xlsx"));
        TABULON_PYTHON(write, QString::fromUtf8(fixtureScript), {fixture});
    }
    // QtTest calls this before every test function and every data row, so a failure armed in
    // seamFailures() is reset before the next test starts.
    void init() { Office::TestSeam::reset(); }

    // Shared rows for the tests that run under both suites; their own _data slots call it. QtTest
    // doesn't run slots ending in _data as tests, and no test is named suites(), so it has no run
    // of its own.
    void suites_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::newRow("excel") << "Excel.Application";
        QTest::newRow("wps") << "ket.Application";
    }

    // What Excel itself wrote reads as Excel reads it, by property and by a call of the bare name.
    void excelMadeWorkbooks_data()
    {
        // `expected` is a QVariant column so that each row keeps its type: a bool, an int, a
        // string and a double are compared differently in the test.
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("expected");
        for (const char *progId : {"Excel.Application", "ket.Application"}) {
            // Adds one row for the current suite. The row name joins suite, file and property, so
            // a failure says which value was read wrongly.
            const auto row = [&](const char *file, const char *property, const QVariant &value) {
                QTest::addRow("%s %s %s", progId, file, property) << progId << file << property << value;
            };
            // In a sheet that is fitted to pages Zoom reads as false, not as a number; landscape01
            // below shows the other case, a plain 100.
            row("fit_to_pages01", "Zoom", false);
            row("fit_to_pages01", "FitToPagesWide", 1);
            row("fit_to_pages01", "FitToPagesTall", 1);
            row("fit_to_pages01", "PrintQuality", 200);
            row("fit_to_pages01", "PaperSize", 9);
            row("landscape01", "Orientation", 2);
            row("landscape01", "Zoom", 100);
            row("print_area01", "PrintArea", QStringLiteral("$A$1"));
            row("repeat01", "PrintTitleRows", QStringLiteral("$1:$1"));
            // The file repeats a row but no column, and the missing half must read as an empty
            // string, not as a value of no type.
            row("repeat01", "PrintTitleColumns", QString());
            row("print_options01", "PrintGridlines", true);
            row("print_options01", "PrintHeadings", false);
            // Points again: 51.0236220472 / 72 is about 0.7087 inches.
            row("print_options01", "LeftMargin", 51.0236220472);
            row("header_image01", "LeftHeader", QStringLiteral("&G"));
            row("header_image01", "FirstPageNumber", -4105);
            row("header_image01", "Order", 1);
        }
    }
    void excelMadeWorkbooks()
    {
        QFETCH(QString, progId);
        QFETCH(QString, file);
        QFETCH(QString, property);
        QFETCH(QVariant, expected);
        QAxObject app(progId);
        // The corpus file is opened in place, which is fine only because this test never saves.
        // Tests that do save copy the file first.
        QAxObject *setup = pageSetupOf(app, TestSupport::excelCorpusDir() + QLatin1Char('/') + file + ".xlsx");
        QVERIFY(setup);
        const QVariant byProperty = setup->property(property.toLatin1().constData());
        // A call with the bare name and no parentheses must act as a property read and give the
        // same value as property().
        const QVariant byCall = setup->dynamicCall(property.toLatin1().constData());
        // Same rule as sameValue(), with a wider tolerance of 1e-6 for doubles.
        const auto near = [&](const QVariant &read) {
            return expected.userType() == QMetaType::Double ? qAbs(read.toDouble() - expected.toDouble()) < 1e-6
                                                            : read == expected && read.userType() == expected.userType();
        };
        QVERIFY2(near(byProperty), qPrintable(byProperty.toString()));
        QVERIFY2(near(byCall), qPrintable(byCall.toString()));
    }

    // A header picture stays when another section is written, and the package stays sound.
    void headerPictureKept()
    {
        const QString path = dir.filePath(QStringLiteral("header_image.xlsx"));
        QFile::copy(TestSupport::excelCorpusDir() + QStringLiteral("/header_image01.xlsx"), path);
        // QFile::copy carries the source's permissions over, so a copy of a read-only corpus file
        // could not be saved without this.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QAxObject app(QStringLiteral("Excel.Application"));
        QAxObject *book = nullptr;
        QAxObject *setup = pageSetupOf(app, path, &book);
        QVERIFY(setup);
        // Writes a footer section, so the header text that refers to the picture is not itself
        // touched but has to be written out again with the new footer.
        QVERIFY(setup->setProperty("CenterFooter", QStringLiteral("页脚")));
        QVERIFY(book->dynamicCall("Save()").toBool());
        book->dynamicCall("Close(Variant)", 0);
        TABULON_VERIFY_LINT(path);
        // The script prints two lines: the headerFooter element as stored, and whether the
        // picture's whole chain is still there, namely the sheet's legacyDrawingHF element, the
        // relationship to the VML drawing and a media file in the package.
        TABULON_PYTHON(read, QStringLiteral(R"PY(
import sys, zipfile, re
z = zipfile.ZipFile(sys.argv[1])
sheet = z.read('xl/worksheets/sheet1.xml').decode()
rels = z.read('xl/worksheets/_rels/sheet1.xml.rels').decode()
print(re.search(r'<headerFooter.*</headerFooter>', sheet).group(0))
print('legacyDrawingHF' in sheet, 'vmlDrawing' in rels, any(n.startswith('xl/media/') for n in z.namelist()))
)PY"), {path});
        QCOMPARE(read.output.trimmed().split(QLatin1Char('\n')),
                 (QStringList{QStringLiteral("<headerFooter><oddHeader>&amp;L&amp;G</oddHeader>"
                                             "<oddFooter>&amp;C页脚</oddFooter></headerFooter>"),
                              QStringLiteral("True True True")}));
    }

    // Every property written, saved, read by openpyxl and read back through the engine; the sheet copied whole
    // into another workbook keeps it, and a row inserted above the print area moves the area.
    void roundTrip_data() { suites_data(); }
    void roundTrip()
    {
        QFETCH(QString, progId);
        const QString path = fresh();
        // All properties are written in one session, so a setter that disturbs a value written
        // before it is caught by the checks below.
        QVERIFY(changeAndSave(progId, path, [&](QAxObject *setup) {
            for (const auto &[name, value] : writtenProperties())
                writeProperty(setup, progId, name, value);
        }));
        TABULON_VERIFY_LINT(path);
        const QJsonObject read = openpyxlRead(path);
        // The margins stand as left, right, top, bottom, header, footer in inches: the left one is
        // 50.4566899 / 72 = 0.70078736. One PrintQuality fills both dpi values, and a first page
        // number also sets useFirstPageNumber. fitToPage stays null because Zoom holds 85 although
        // both fit values are stored.
        const QJsonObject expected = QJsonDocument::fromJson(R"({
            "paperSize": 8, "orientation": "landscape", "scale": 85, "fitToWidth": 2, "fitToHeight": 3,
            "horizontalDpi": 300, "verticalDpi": 300, "firstPageNumber": 5, "useFirstPageNumber": true,
            "pageOrder": "overThenDown", "fitToPage": null,
            "margins": [0.7007873597222223, 0.25, 0.7519684590277778, 0.5, 0.29921258055555555, 0.125],
            "options": [true, true, true, true],
            "header": ["左页眉", "中页眉", "Right"], "footer": ["左页脚", "第 &P 页", "R"],
            "hfFlags": [false, false],
            "area": ["$B$3:$E$12"], "titleRows": "$1:$2", "titleCols": "$A:$B"})").object();
        // Walks the expected keys only, so a key that readScript prints beyond these is ignored
        // here.
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            if (it.key() == QLatin1String("margins")) {
                const QJsonArray got = read.value(it.key()).toArray(), want = it.value().toArray();
                // Checked before the loop because a failed read gives an empty array, which must
                // not be indexed.
                QCOMPARE(got.size(), want.size());
                // The points were divided by 72 on saving, so the inches are compared with a
                // tolerance.
                for (int i = 0; i < want.size(); ++i)
                    QVERIFY2(qAbs(got.at(i).toDouble() - want.at(i).toDouble()) < 1e-9, qPrintable(it.key()));
                continue;
            }
            // The value is wrapped in an array for the message because a QJsonDocument takes only
            // an array or an object at its top.
            QVERIFY2(read.value(it.key()) == it.value(),
                     qPrintable(it.key() + QStringLiteral(": ")
                                + QString::fromUtf8(QJsonDocument(QJsonArray{read.value(it.key())}).toJson())));
        }

        // A new app object opens the file again, so the values compared next come from the saved
        // file and not from the session that wrote them.
        QAxObject app(progId);
        QAxObject *book = nullptr;
        QAxObject *setup = pageSetupOf(app, path, &book);
        QVERIFY(setup);
        for (const auto &[name, value] : writtenProperties())
            QVERIFY2(sameValue(setup->property(name), value), name);
        // "&&" is an ampersand, not a section.
        writeProperty(setup, progId, "LeftHeader", QStringLiteral("A&&L"));
        // A reader that took the last "&L" of "A&&L" for the start of the left section would cut
        // this text or spoil its neighbour, so the centre header is checked as well.
        QCOMPARE(setup->property("LeftHeader"), QVariant(QStringLiteral("A&&L")));
        QCOMPARE(setup->property("CenterHeader"), QVariant(QStringLiteral("中页眉")));
        // Puts the listed value back, since the copied sheet is compared with the whole list
        // below.
        writeProperty(setup, progId, "LeftHeader", QStringLiteral("左页眉"));

        // The whole sheet copied into a new workbook.
        QAxObject *other = app.querySubObject("Workbooks")->querySubObject("Add");
        // The target book's own sheet tells Copy where to go. The copy is placed before it and so
        // becomes the first sheet of `other`, which is why firstSheet(other) finds the copy
        // afterwards.
        const QVariant before = firstSheet(other)->asVariant();
        QVERIFY(firstSheet(book)->dynamicCall("Copy(const QVariant &)", before).toBool());
        QAxObject *copied = firstSheet(other)->querySubObject("PageSetup");
        for (const auto &[name, value] : writtenProperties())
            QVERIFY2(sameValue(copied->property(name), value), name);
        const QString copyPath = dir.filePath(QStringLiteral("copy-%1.xlsx").arg(progId));
        QVERIFY(other->dynamicCall("SaveAs(const QString &)", copyPath).toBool());
        TABULON_VERIFY_LINT(copyPath);
        // The engine has already confirmed every property on the copy; openpyxl samples three that
        // are stored in different places: a defined name, the footer text and a pageSetup
        // attribute.
        const QJsonObject copyRead = openpyxlRead(copyPath);
        QCOMPARE(copyRead.value("area").toArray().at(0).toString(), QStringLiteral("$B$3:$E$12"));
        QCOMPARE(copyRead.value("footer").toArray().at(1).toString(), QStringLiteral("第 &P 页"));
        QCOMPARE(copyRead.value("paperSize").toInt(), 8);

        // A row inserted above the print area moves it.
        QVERIFY(firstSheet(book)->querySubObject("Rows(int)", 1)->dynamicCall("Insert()").toBool());
        // `setup` was fetched before the insertion and must follow it: rows 3 to 12 become 4 to
        // 13, and the columns stay.
        QCOMPARE(setup->property("PrintArea"), QVariant(QStringLiteral("$B$4:$E$13")));
    }

    // One page wide and free height; under WPS the fit values come as unsigned numbers, to the same file.
    void fitToPages_data() { suites_data(); }
    void fitToPages()
    {
        QFETCH(QString, progId);
        const QString path = fresh();
        QVariantList values;
        // Writes with setProperty under both suites, unlike writeProperty(), because the point
        // here is the type of the value. The writes' answers are not looked at; the values read
        // back and the file decide.
        QVERIFY(changeAndSave(progId, path, [&](QAxObject *setup) {
            setup->setProperty("Zoom", false);
            setup->setProperty("FitToPagesWide", isWps(progId) ? QVariant(1u) : QVariant(1));
            // Free height is given as unsigned 0 by WPS callers and as false by Excel callers.
            // Both must end as fitToHeight 0 in the file and read back alike.
            setup->setProperty("FitToPagesTall", isWps(progId) ? QVariant(0u) : QVariant(false));
            values = {setup->property("Zoom"), setup->property("FitToPagesWide"), setup->property("FitToPagesTall")};
        }));
        // Zoom reads false because fit-to-page is in force, the reverse of roundTrip(), where a
        // numeric Zoom leaves it off.
        QCOMPARE(values, (QVariantList{false, 1, false}));
        const QJsonObject read = openpyxlRead(path);
        QCOMPARE(read.value("fitToPage").toBool(), true);
        QCOMPARE(read.value("fitToWidth").toInt(), 1);
        QCOMPARE(read.value("fitToHeight").toInt(), 0);
        TABULON_VERIFY_LINT(path);
    }

    // Excel refuses these values: false, and nothing changes. WPS's setter calls report no failure.
    void refusals_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        // A variant without a value is not the same as false, which Zoom accepts in fitToPages().
        QTest::newRow("zoom of no value") << "Zoom" << QVariant();
        QTest::newRow("zoom 5") << "Zoom" << QVariant(5);
        QTest::newRow("zoom 401") << "Zoom" << QVariant(401);
        QTest::newRow("paper 999") << "PaperSize" << QVariant(999);
        QTest::newRow("orientation 3") << "Orientation" << QVariant(3);
        QTest::newRow("top margin -1") << "TopMargin" << QVariant(-1.0);
        QTest::newRow("fit wide -1") << "FitToPagesWide" << QVariant(-1);
        QTest::newRow("print area") << "PrintArea" << QVariant(QStringLiteral("not an address"));
        QTest::newRow("title rows") << "PrintTitleRows" << QVariant(QStringLiteral("rows"));
        QTest::newRow("order 3") << "Order" << QVariant(3);
    }
    void refusals()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        const QByteArray name = property.toLatin1();
        // Both suites run inside one data row, so a failed check under Excel ends the row before
        // WPS is tried.
        for (const char *suite : {"Excel.Application", "ket.Application"}) {
            const QString progId = QString::fromLatin1(suite);
            const QString path = fresh();
            QAxObject app(progId);
            QAxObject *book = nullptr;
            QAxObject *setup = pageSetupOf(app, path, &book);
            QVERIFY(setup);
            // Gives the workbook a print area first, so that the compared parts hold a defined
            // name and a refused write that cleared or replaced the area would show.
            QVERIFY(setup->setProperty("PrintArea", QStringLiteral("A1:B2")));
            // `made` was raised by fresh() in this pass, so the two saves carry the number of
            // their book: book7.xlsx goes with baseline7.xlsx and after7.xlsx.
            const QString baseline = dir.filePath(QStringLiteral("baseline%1.xlsx").arg(made));
            // The baseline is written by the engine too, just before the refused write, so the
            // later comparison shows only what that write did and not how the engine's output
            // differs from openpyxl's.
            QVERIFY(book->dynamicCall("SaveAs(const QString &)", baseline).toBool());
            if (isWps(progId)) {
                bool raised = false;
                // The signal arrives directly in this thread, so `raised` is already set when the
                // call below returns.
                connect(setup, &QAxObject::exception, this, [&raised] { raised = true; });
                setup->dynamicCall(QByteArray("Set" + name + "(const QVariant &)"), value);
                QVERIFY(!raised);
            } else {
                QVERIFY(!setup->setProperty(name.constData(), value));
            }
            const QString after = dir.filePath(QStringLiteral("after%1.xlsx").arg(made));
            QVERIFY(book->dynamicCall("SaveAs(const QString &)", after).toBool());
            // For WPS this is the only proof that the value was refused, as its setter reports
            // nothing.
            QCOMPARE(setupParts(after), setupParts(baseline));
        }
    }

    // A failure the test seam makes: the member fails once, changing nothing.
    void seamFailures()
    {
        QAxObject app(QStringLiteral("Excel.Application"));
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(const QString &)", fresh());
        QAxObject *sheet = firstSheet(book);
        // The failure is armed by member name and used up by one access: the first PageSetup query
        // gives null and the second one succeeds.
        Office::TestSeam::failNext(QStringLiteral("PageSetup"));
        QVERIFY(!sheet->querySubObject("PageSetup"));
        QAxObject *setup = sheet->querySubObject("PageSetup");
        QVERIFY(setup);
        Office::TestSeam::failNext(QStringLiteral("Orientation"));
        QVERIFY(!setup->setProperty("Orientation", 2));
        // Still portrait, so the failed write left the stored value alone. This read also shows
        // that the armed failure was spent on the write.
        QCOMPARE(setup->property("Orientation"), QVariant(1));
        Office::TestSeam::failNext(QStringLiteral("PrintQuality"));
        // A failing read gives a variant without a value. The next read gives 600, the engine's
        // answer for a sheet whose script set no print quality.
        QVERIFY(!setup->dynamicCall("PrintQuality").isValid());
        QCOMPARE(setup->dynamicCall("PrintQuality"), QVariant(600));
    }

    // Page setup writes change no cell: a formula keeps the result the file stored.
    void storedResultsStand_data() { suites_data(); }
    void storedResultsStand()
    {
        QFETCH(QString, progId);
        const QString path = dir.filePath(QStringLiteral("stored-%1.xlsx").arg(progId));
        // B1 is =A1+1 with A1 = 1, which calculates to 2, but the script stores 7 as its result,
        // so 7 can only come from the file. Both spellings of the empty `<v>` element are replaced
        // because XML writers differ, and fullCalcOnLoad is taken out because it asks for a
        // recalculation on opening.
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, zipfile, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws["A1"] = 1
ws["B1"] = "=A1+1"
wb.save(sys.argv[1] + ".tmp")
src = zipfile.ZipFile(sys.argv[1] + ".tmp")
out = zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED)
for item in src.infolist():
    data = src.read(item.filename)
    if item.filename == "xl/worksheets/sheet1.xml":
        data = data.replace(b"<f>A1+1</f><v></v>", b"<f>A1+1</f><v>7</v>").replace(b"<f>A1+1</f><v />", b"<f>A1+1</f><v>7</v>")
    if item.filename == "xl/workbook.xml":
        data = data.replace(b' fullCalcOnLoad="1"', b"")
    out.writestr(item, data)
out.close()
)PY"), {path});
        QAxObject app(progId);
        QAxObject *book = nullptr;
        QAxObject *setup = pageSetupOf(app, path, &book);
        QVERIFY(setup);
        // Opening alone must not recalculate; without this check a later 2 could not be blamed on
        // the page setup writes.
        QCOMPARE(firstSheet(book)->querySubObject("Range(const QString &)", "B1")->property("Text"), QVariant("7"));
        writeProperty(setup, progId, "Orientation", 2);
        // The area covers the formula's own cell and adds a defined name, the kind of change most
        // likely to set off a recalculation.
        writeProperty(setup, progId, "PrintArea", QStringLiteral("A1:B1"));
        writeProperty(setup, progId, "CenterFooter", QStringLiteral("&P"));
        QCOMPARE(firstSheet(book)->querySubObject("Range(const QString &)", "B1")->property("Text"), QVariant("7"));
    }

    // Opened read-only: "Save" and "SaveAs" onto the file fail, "Close" with 0 drops every change; the file's bytes
    // stay. A copy saved elsewhere holds the changes.
    void readOnlyOpen_data() { suites_data(); }
    void readOnlyOpen()
    {
        QFETCH(QString, progId);
        const QString path = fresh();
        // Taken before the file is opened, so any byte written from here on shows.
        const QByteArray before = fileHash(path);
        QAxObject app(progId);
        QAxObject *books = app.querySubObject("Workbooks");
        // The arguments are the file name, UpdateLinks and ReadOnly, in the order of Excel's
        // Workbooks.Open.
        QAxObject *book = books->querySubObject("Open(Variant, Variant, Variant)", path, false, true);
        QVERIFY(book);
        QAxObject *sheet = firstSheet(book);
        sheet->querySubObject("Range(const QString &)", "A1")->setProperty("Value", QStringLiteral("changed"));
        QVERIFY(sheet->querySubObject("PageSetup")->setProperty("Orientation", 2));
        QVERIFY(!book->dynamicCall("Save()").toBool());
        QVERIFY(!book->dynamicCall("SaveAs(const QString &)", path).toBool());
        // Closing with a save must fail and leave the book open, because the SaveAs and the second
        // Close below still use it.
        QVERIFY(!book->dynamicCall("Close(Variant)", true).toBool());
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere-%1.xlsx").arg(progId));
        QVERIFY(book->dynamicCall("SaveAs(const QString &)", elsewhere).toBool());
        QVERIFY(book->dynamicCall("Close(Variant)", 0).toBool());
        QCOMPARE(fileHash(path), before);
        QCOMPARE(openpyxlRead(elsewhere).value("orientation").toString(), QStringLiteral("landscape"));

        // Opened anew in the same app, the book must show the fixture's values again: A1 holds 1 *
        // 10 + 1 = 11 and the sheet is portrait.
        QAxObject *again = books->querySubObject("Open(Variant)", path);
        QCOMPARE(firstSheet(again)->querySubObject("Range(const QString &)", "A1")->property("Value"), QVariant(11.0));
        QCOMPARE(firstSheet(again)->querySubObject("PageSetup")->property("Orientation"), QVariant(1));
    }

    // An xls file written by xlwt reads its page setup through the engine.
    void xlsPageSetup_data() { suites_data(); }
    void xlsPageSetup()
    {
        QFETCH(QString, progId);
        const QString path = dir.filePath(QStringLiteral("setup-%1.xls").arg(progId));
        // xlwt takes margins in inches and the engine answers in points: 0.5 becomes 36, 1.25
        // becomes 90 and 0.2 becomes 14.4. portrait = 0 has to read as Orientation 2. The header
        // is one string with section codes, which the engine has to split into left and centre.
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, xlwt
wb = xlwt.Workbook(encoding="utf-8")
ws = wb.add_sheet("Sheet1")
ws.write(0, 0, "a")
ws.paper_size_code = 8
ws.portrait = 0
ws.left_margin, ws.right_margin, ws.top_margin, ws.bottom_margin = 0.5, 0.25, 1.25, 0.75
ws.header_margin, ws.footer_margin = 0.2, 0.4
ws.print_centered_horz, ws.print_centered_vert = 1, 1
# The setters of xlwt's header and footer fail under Python 3; the texts are stored as they would store them.
ws._Worksheet__header_str = "&L左&C页眉"
ws._Worksheet__footer_str = "&C第 &P 页"
ws.print_grid, ws.print_headers = 1, 1
wb.save(sys.argv[1])
)PY"), {path});
        QAxObject app(progId);
        QAxObject *setup = pageSetupOf(app, path);
        QVERIFY(setup);
        const QList<QPair<const char *, QVariant>> expected = {
            {"PaperSize", 8}, {"Orientation", 2}, {"LeftMargin", 36.0}, {"RightMargin", 18.0}, {"TopMargin", 90.0},
            {"BottomMargin", 54.0}, {"HeaderMargin", 14.4}, {"FooterMargin", 28.8}, {"CenterHorizontally", true},
            {"CenterVertically", true}, {"LeftHeader", QStringLiteral("左")}, {"CenterHeader", QStringLiteral("页眉")},
            {"CenterFooter", QStringLiteral("第 &P 页")}, {"PrintGridlines", true}, {"PrintHeadings", true}};
        for (const auto &[name, value] : expected)
            QVERIFY2(sameValue(setup->property(name), value), qPrintable(name + QStringLiteral(" ") + setup->property(name).toString()));
    }

    // Print area and titles saved in xls read back from there, stay through "Save()" (xlrd finds each once) and go
    // with the sheet copied whole into an xlsx workbook.
    void xlsPrintNames_data() { suites_data(); }
    void xlsPrintNames()
    {
        QFETCH(QString, progId);
        const QString xls = dir.filePath(QStringLiteral("names-%1.xls").arg(progId));
        // fresh() runs here, and `made` then holds the number of this book, from which the path is
        // built again below.
        QVERIFY(changeAndSave(progId, fresh(), [&](QAxObject *setup) {
            writeProperty(setup, progId, "PrintArea", QStringLiteral("B3:E12"));
            writeProperty(setup, progId, "PrintTitleRows", QStringLiteral("$1:$1"));
            writeProperty(setup, progId, "PrintTitleColumns", QStringLiteral("$A:$A"));
        }));
        {
            // A separate app object in its own block turns the saved xlsx into xls and is gone
            // before the xls file is read.
            QAxObject app(progId);
            QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", dir.filePath(QStringLiteral("book%1.xlsx").arg(made)));
            // 56 is Excel's file format number for xls workbooks.
            QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", xls, 56).toBool());
        }
        // xlrd gives coordinates from 0 with the end left out, as sheet, row and column pairs.
        // B3:E12 on the first sheet is therefore (0, 1, 2, 12, 1, 5).
        const QString names = QStringLiteral(R"PY(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1])
for n in b.name_obj_list:
    print(n.name, n.scope, sorted(r.coords for r in n.result.value))
)PY");
        // Both title settings share one Print_Titles name with two areas: row 1 over all 256
        // columns and column A over all 65536 rows, the full size of an xls sheet. The 0 after
        // each name is its scope, the first sheet.
        const QStringList expected = {"Print_Area 0 [(0, 1, 2, 12, 1, 5)]",
                                      "Print_Titles 0 [(0, 1, 0, 1, 0, 256), (0, 1, 0, 65536, 0, 1)]"};
        TABULON_PYTHON(saved, names, {xls});
        QCOMPARE(saved.output.trimmed().split(QLatin1Char('\n')), expected);

        QAxObject app(progId);
        QAxObject *book = nullptr;
        QAxObject *setup = pageSetupOf(app, xls, &book);
        QVERIFY(setup);
        QCOMPARE(setup->property("PrintArea"), QVariant(QStringLiteral("$B$3:$E$12")));
        QCOMPARE(setup->property("PrintTitleRows"), QVariant(QStringLiteral("$1:$1")));
        QCOMPARE(setup->property("PrintTitleColumns"), QVariant(QStringLiteral("$A:$A")));
        // Saves the xls onto itself after a load. The names were read from the file and are
        // written again, so the list must come out the same, with no second Print_Area or
        // Print_Titles.
        QVERIFY(book->dynamicCall("Save()").toBool());
        TABULON_PYTHON(again, names, {xls});
        QCOMPARE(again.output.trimmed().split(QLatin1Char('\n')), expected);

        QAxObject *other = app.querySubObject("Workbooks")->querySubObject("Add");
        // The copy lands before the new book's own sheet, so openpyxlRead() finds it at index 0.
        // The titles must lose their xls extents on the way and read as $1:$1 and $A:$A.
        QVERIFY(firstSheet(book)->dynamicCall("Copy(const QVariant &)", firstSheet(other)->asVariant()).toBool());
        const QString copy = dir.filePath(QStringLiteral("names-copy-%1.xlsx").arg(progId));
        QVERIFY(other->dynamicCall("SaveAs(const QString &)", copy).toBool());
        TABULON_VERIFY_LINT(copy);
        const QJsonObject read = openpyxlRead(copy);
        QCOMPARE(read.value("area").toArray().at(0).toString(), QStringLiteral("$B$3:$E$12"));
        QCOMPARE(read.value("titleRows").toString(), QStringLiteral("$1:$1"));
        QCOMPARE(read.value("titleCols").toString(), QStringLiteral("$A:$A"));
    }

    // A macro workbook keeps its macros beside the page setup written.
    void macroWorkbook()
    {
        const QString path = dir.filePath(QStringLiteral("macro.xlsm"));
        QFile::copy(TestSupport::excelCorpusDir() + QStringLiteral("/macro01.xlsm"), path);
        // As in headerPictureKept(), the copy must be writable for Save() to work.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QAxObject app(QStringLiteral("Excel.Application"));
        QAxObject *book = nullptr;
        QAxObject *setup = pageSetupOf(app, path, &book);
        QVERIFY(setup);
        QVERIFY(setup->setProperty("PaperSize", 11));
        // Changes a defined name as well as the sheet, so the workbook part is rewritten too and
        // not only the sheet's XML.
        QVERIFY(setup->setProperty("PrintTitleColumns", QStringLiteral("$B:$C")));
        QVERIFY(book->dynamicCall("Save()").toBool());
        book->dynamicCall("Close(Variant)", 0);
        TABULON_VERIFY_LINT(path);
        const QJsonObject read = openpyxlRead(path);
        QCOMPARE(read.value("paperSize").toInt(), 11);
        QCOMPARE(read.value("titleCols").toString(), QStringLiteral("$B:$C"));
        // Looks only for the presence of the macro part in the package; its content is not
        // compared.
        TABULON_PYTHON(parts, QStringLiteral("import sys, zipfile; print('xl/vbaProject.bin' in zipfile.ZipFile(sys.argv[1]).namelist())"),
                       {path});
        QCOMPARE(parts.output.trimmed(), QStringLiteral("True"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOfficePageSetup)
#include "tst_officepagesetup.moc"
