// The pictures, charts and notes of an xls workbook through the office layer: listed and deleted as shapes,
// notes cleared, rows and columns holding them deleted, and the file saved back in xls read by xlrd.
#include <QAxObject>
#include <officetestseam.h>

#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What xlrd reads of each sheet's notes, by cell.
const char *describe = R"PY(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1])
for s in b.sheets():
    notes = sorted((xlrd.cellname(r, c), n.text) for (r, c), n in s.cell_note_map.items())
    print(s.name, notes)
)PY";

} // namespace

// Each data row edits its own copy of a stored xls, saves it, and has the result judged from
// outside by xlrd or openpyxl and by opening it again in a new application, so an object that
// vanished just in memory is noticed.
class TestOfficeXlsObjects : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    // Numbers the copies for both tests. QFile::copy does not overwrite, and the rows share one
    // directory, so each copy needs a new name: objects1.xls, objects2.xls and so on.
    int made = 0;

    // Copies the stored workbook so that the edits do not touch the test data; the path is empty
    // if copying fails.
    QString fixture()
    {
        const QString target = dir.filePath(QStringLiteral("objects%1.xls").arg(++made));
        return QFile::copy(QDir(TestSupport::testDataDir()).filePath(QStringLiteral("xls/lo-objects.xls")), target)
            ? target
            : QString();
    }

private slots:
    // Runs before each data row, so that the row starts without anything a former one left in the
    // seam.
    void init() { Office::TestSeam::reset(); }

    // lo-objects.xls: on Data two charts, a logo over F1:G3 and a note on B6; on Notes a note on A1. Each action on
    // Data, then Save in xls and SaveAs xlsx: what xlrd reads of the notes, what the engine lists of the shapes
    // when it opens the xls again, and the pictures and notes openpyxl reads of the xlsx.
    void objectsGoAsAsked_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("notes");  // of Data, then of Notes, as xlrd reads them
        QTest::addColumn<QString>("shapes"); // the types of Data's shapes reopened
        QTest::addColumn<int>("pictures");   // in the xlsx
        // Written as Python prints the lists in the describe script, one line for each sheet. The
        // note on Notes is in all the expectations, because the actions concern Data alone.
        const QString kept = QStringLiteral("Data [('B6', '请复核')]\nNotes [('A1', '单独的批注')]");
        const QString none = QStringLiteral("Data []\nNotes [('A1', '单独的批注')]");
        for (const char *office : {"Excel.Application", "ket.Application"}) {
            // Fills in the first two columns and returns the row, so that the caller streams the
            // other three. The row name takes the first three letters of the application, as in
            // "Exc slim" or "ket slim", while the full action name is what the test compares.
            const auto row = [office](const char *name) -> QTestData & {
                return QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(office).left(3), name)))
                    << QString::fromLatin1(office) << QString::fromLatin1(name);
            };
            // The shape types in list order: 3 is a chart and 13 a picture, so this is two charts
            // and the logo.
            row("nothing") << kept << "3 3 13" << 1;
            row("delete row 6") << none << "3 3 13" << 1;
            // Row 3 lies above the note, which moves up from B6 to B5; inserting at row 2 below
            // moves it down to B7 instead. The shapes must survive both.
            row("delete row 3") << QStringLiteral("Data [('B5', '请复核')]\nNotes [('A1', '单独的批注')]") << "3 3 13" << 1;
            row("delete column B") << none << "3 3 13" << 1;
            row("insert row 2") << QStringLiteral("Data [('B7', '请复核')]\nNotes [('A1', '单独的批注')]") << "3 3 13"
                                << 1;
            row("delete the picture") << kept << "3 3" << 0;
            // Notes are not part of the shape list, so deleting all the shapes must leave them.
            row("delete every shape") << kept << "" << 0;
            row("clear notes") << none << "3 3 13" << 1;
            // The range ends one row above B6, so the note has to stay.
            row("clear notes of A1:B5") << kept << "3 3 13" << 1;
            row("slim") << none << "" << 0;
        }
    }

    void objectsGoAsAsked()
    {
        QFETCH(QString, office);
        QFETCH(QString, action);
        QFETCH(QString, notes);
        QFETCH(QString, shapes);
        QFETCH(int, pictures);
        const QString file = fixture();
        const QString xlsx = file + QStringLiteral(".xlsx");
        {
            QAxObject app(office);
            QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
            QVERIFY(book);
            QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
            QAxObject *list = sheet->querySubObject("Shapes");
            // Two charts and the logo; the note on B6 is not counted.
            QCOMPARE(list->property("Count").toInt(), 3);
            const auto lines = [&](const char *address) { return sheet->querySubObject("Range(const QString&)", QString::fromLatin1(address)); };
            // Stays true for "nothing", which thereby checks that plain opening and saving keeps
            // all objects.
            bool done = true;
            if (action == QLatin1String("delete row 6"))
                done = lines("6:6")->dynamicCall("Delete()").toBool();
            else if (action == QLatin1String("delete row 3"))
                done = lines("3:3")->dynamicCall("Delete()").toBool();
            else if (action == QLatin1String("delete column B"))
                done = lines("B:B")->dynamicCall("Delete()").toBool();
            else if (action == QLatin1String("insert row 2"))
                done = lines("2:2")->dynamicCall("Insert()").toBool();
            else if (action == QLatin1String("clear notes of A1:B5"))
                done = lines("A1:B5")->dynamicCall("ClearNotes").toBool();
            if (action == QLatin1String("delete the picture")) {
                // The picture comes after the two charts. Its type, name and anchor are checked
                // before it is deleted, so that a change in the order would not remove a chart
                // unnoticed.
                QAxObject *logo = list->querySubObject("Item(int)", 3);
                QCOMPARE(logo->property("Type").toInt(), 13);
                QCOMPARE(logo->property("Name").toString(), QStringLiteral("Picture 4"));
                QCOMPARE(logo->querySubObject("TopLeftCell")->property("Address").toString(), QStringLiteral("$F$1"));
                QVERIFY(logo->dynamicCall("Copy()").toBool()); // onto the clipboard, to be pasted elsewhere
                done = logo->dynamicCall("Delete()").toBool();
                QCOMPARE(list->property("Count").toInt(), 2);
            }
            if (action == QLatin1String("delete every shape") || action == QLatin1String("slim")) {
                // Runs from the last shape to the first, because deleting one moves those after it
                // down: 3, 2, 1 reaches all of them, while counting up would skip some. A failed
                // deletion ends the loop through done.
                for (int k = list->property("Count").toInt(); k >= 1 && done; --k)
                    done = list->querySubObject("Item(int)", k)->dynamicCall("Delete()").toBool();
                QCOMPARE(list->property("Count").toInt(), 0);
            }
            // "slim" passes through the block above as well as this one, so it loses its shapes
            // first and then its notes.
            if (action == QLatin1String("clear notes") || action == QLatin1String("slim"))
                done = done && sheet->querySubObject("UsedRange")->dynamicCall("ClearNotes").toBool();
            QVERIFY(done);
            // Save writes the xls and must come first: after SaveAs the open book stands for the
            // xlsx, and the xls would no longer receive the edits.
            QVERIFY(book->dynamicCall("Save()").toBool());
            QVERIFY(book->dynamicCall("SaveAs(const QString&, int)", xlsx, 51).toBool());
            book->dynamicCall("Close(Variant)", 0);
        }
        TABULON_PYTHON(read, describe, {file});
        QCOMPARE(read.output.trimmed(), notes);
        {
            // A new application reads the saved xls from disk. With no shapes left, the joined
            // list is the empty text the table expects.
            QAxObject app(office);
            QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
            QVERIFY(book);
            QAxObject *list = book->querySubObject("Sheets")->querySubObject("Item(int)", 1)->querySubObject("Shapes");
            QStringList types;
            for (int k = 1; k <= list->property("Count").toInt(); ++k)
                types << QString::number(list->querySubObject("Item(int)", k)->property("Type").toInt());
            QCOMPARE(types.join(QLatin1Char(' ')), shapes);
            book->dynamicCall("Close(Variant)", 0);
        }
        TABULON_PYTHON(converted,
                       "import sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1])['Data']\n"
                       "print(len(ws._images), sorted(c.coordinate for row in ws.iter_rows() for c in row if c.comment))\n",
                       {xlsx});
        const QString dataNotes = notes.section(QLatin1Char('\n'), 0, 0);
        // Derives openpyxl's expected output from the xlrd text. In "Data [('B5', '请复核')]" the two
        // characters after "('" are B5, giving "1 ['B5']" with one picture; "Data []" has no B and
        // gives "[]". This works for two-character addresses in column B, so a note at B10 would
        // need another way.
        QCOMPARE(converted.output.trimmed(),
                 QStringLiteral("%1 %2").arg(pictures).arg(dataNotes.contains(QLatin1String("B"))
                     ? QStringLiteral("['%1']").arg(dataNotes.mid(dataNotes.indexOf(QLatin1String("('")) + 2, 2))
                     : QStringLiteral("[]")));
    }

    // A chart on 图 reading 数据, its shape ending the drawing's first record and its substream after it: deleted,
    // the file is written without it and reads back whole.
    void chartReadingAnotherSheetDeleted_data()
    {
        QTest::addColumn<QString>("office");
        QTest::newRow("Excel") << QStringLiteral("Excel.Application");
        QTest::newRow("WPS") << QStringLiteral("ket.Application");
    }

    void chartReadingAnotherSheetDeleted()
    {
        QFETCH(QString, office);
        const QString file = dir.filePath(QStringLiteral("cross%1.xls").arg(++made));
        QVERIFY(QFile::copy(QDir(TestSupport::testDataDir()).filePath(QStringLiteral("xls/lo-crosschart.xls")), file));
        // Looks the list up afresh from the given book, since it is needed both before the
        // deletion and after reopening.
        const auto shapesOf = [](QAxObject *book) {
            return book->querySubObject("Sheets")->querySubObject("Item(int)", 1)->querySubObject("Shapes");
        };
        {
            QAxObject app(office);
            QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
            QVERIFY(book);
            QAxObject *shapes = shapesOf(book);
            QCOMPARE(shapes->property("Count").toInt(), 1);
            QAxObject *chart = shapes->querySubObject("Item(int)", 1);
            QCOMPARE(chart->property("Type").toInt(), 3);
            // Confirms that the one shape is the chart, type 3 at B2, before it is deleted.
            QCOMPARE(chart->querySubObject("TopLeftCell")->property("Address").toString(), QStringLiteral("$B$2"));
            QVERIFY(chart->dynamicCall("Delete()").toBool());
            QVERIFY(!chart->dynamicCall("Delete()").toBool()); // gone already
            QVERIFY(book->dynamicCall("Save()").toBool());
            book->dynamicCall("Close(Variant)", 0);
        }
        QAxObject app(office);
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QVERIFY(book);
        // The chart must be gone from the saved file, not just from the list in memory.
        QCOMPARE(shapesOf(book)->property("Count").toInt(), 0);
        book->dynamicCall("Close(Variant)", 0);
        // Column index 1 is column B of 数据, which the chart read from. The sheet names and these
        // values show that removing the chart left both sheets and the data whole.
        TABULON_PYTHON(read, "import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1])\n"
                             "print(b.sheet_names(), b.sheet_by_name('数据').col_values(1))\n", {file});
        QCOMPARE(read.output.trimmed(), QStringLiteral("['图', '数据'] ['值', 3.0, 5.0]"));
    }
};

QTEST_GUILESS_MAIN(TestOfficeXlsObjects)
#include "tst_officexlsobjects.moc"
