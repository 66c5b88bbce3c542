// Whole rows and whole columns in the office engine, under both suites' call forms: hiding and showing them,
// formatting them, on workbooks saved for real and read back by openpyxl and the xlsx lint tool.
#include <QAxObject>
#include <officetestseam.h>
#include <xlsxdocument.h>

#include "testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

class TestOfficeLines : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    int made = 0;

    // A workbook of one sheet "Data" with 20 x 6 numbers and rows 10 and 11 hidden.
    QString makeWorkbook()
    {
        Xlsx::Document document;
        document.addSheet(QStringLiteral("Data"));
        for (int r = 1; r <= 20; ++r)
            for (int c = 1; c <= 6; ++c)
                document.write(r, c, r * 100 + c);
        document.setRowHidden(10, 11, true);
        const QString file = dir.filePath(QStringLiteral("lines%1.xlsx").arg(++made));
        return document.saveAs(file) ? file : QString();
    }

    // Writes "Hidden" as the flavour's code does: a property write (Microsoft) or "SetHidden(Variant)" (WPS, whose
    // answer tells nothing), and reads it back.
    static bool writeHidden(QAxObject *range, bool wps, bool hidden)
    {
        if (wps)
            range->dynamicCall("SetHidden(Variant)", hidden);
        else if (!range->setProperty("Hidden", hidden))
            return false;
        return range->property("Hidden") == QVariant(hidden);
    }

    // Sets a property as the flavour's code does it (see writeHidden).
    static void writeProperty(QAxObject *object, bool wps, const char *name, const QVariant &value)
    {
        if (wps)
            object->dynamicCall(QStringLiteral("Set%1(Variant)").arg(QLatin1String(name)).toLatin1().constData(), value);
        else
            QVERIFY(object->setProperty(name, value));
    }

    // What openpyxl reads of a saved sheet "Data": the rows and the columns carrying a yellow fill of their own
    // (as first-last runs), the number of stored cells, and for each named cell its fill, font colour, number
    // format and alignment (cells that are not stored read as openpyxl makes them, unformatted).
    static QString readLines(const QString &file, const QStringList &cells)
    {
        QStringList args{file};
        args << cells;
        const TestSupport::ProcessResult result = TestSupport::runPython(
            "import sys, openpyxl\n"
            "from openpyxl.utils import get_column_letter\n"
            "ws = openpyxl.load_workbook(sys.argv[1])['Data']\n"
            "def rgb(color):\n"
            "    v = getattr(color, 'rgb', None) if color is not None else None\n"
            "    return v[-6:] if isinstance(v, str) else '-'\n"
            "def yellow(d): return rgb(d.fill.fgColor) == 'FFFF00'\n"
            "def runs(lines):\n"
            "    out, lines = [], sorted(lines)\n"
            "    for n in lines:\n"
            "        if out and out[-1][1] + 1 == n: out[-1][1] = n\n"
            "        else: out.append([n, n])\n"
            "    return ','.join('%d-%d' % (a, b) for a, b in out)\n"
            "rows = [r for r, d in ws.row_dimensions.items() if yellow(d)]\n"
            "cols = [c for d in ws.column_dimensions.values() if yellow(d) for c in range(d.min, d.max + 1)]\n"
            "print('rows', runs(rows), 'cols', runs(cols), 'cells', len(ws._cells))\n"
            "for ref in sys.argv[2:]:\n"
            "    c = ws[ref]\n"
            "    fill = rgb(c.fill.fgColor) if c.fill.fill_type == 'solid' else '-'\n"
            "    font = rgb(c.font.color)\n"
            "    print(ref, c.value, fill, font, c.number_format, c.alignment.horizontal)\n",
            args);
        if (!result.ok())
            return QStringLiteral("python failed: ") + result.errors;
        return result.output.trimmed();
    }

private slots:
    void init() { Office::TestSeam::reset(); }

    void hiddenOnWholeLines_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::newRow("excel") << "Excel.Application";
        QTest::newRow("wps") << "ket.Application";
    }

    // Rows by text and by number, columns by letters: written, read back (all, none, or some: no value), saved.
    void hiddenOnWholeLines()
    {
        QFETCH(QString, progId);
        const bool wps = progId != QLatin1String("Excel.Application");
        const QString file = makeWorkbook();
        QAxObject app(progId);
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QVERIFY(book);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);

        QVERIFY(writeHidden(sheet->querySubObject("Rows(const QString&)", "3:7"), wps, true));
        QVERIFY(writeHidden(sheet->querySubObject("Columns(const QString&)", "C:E"), wps, true));
        QVERIFY(writeHidden(sheet->querySubObject("Rows(int)", 11), wps, false));
        QVERIFY(writeHidden(sheet->querySubObject("Columns(const QString&)", "AA:AC"), wps, true));

        QCOMPARE(sheet->querySubObject("Rows(const QString&)", "3:7")->property("Hidden"), QVariant(true));
        QCOMPARE(sheet->querySubObject("Rows(const QString&)", "8:9")->property("Hidden"), QVariant(false));
        QVERIFY(!sheet->querySubObject("Rows(const QString&)", "2:7")->property("Hidden").isValid());
        QCOMPARE(sheet->querySubObject("Columns(const QString&)", "D:D")->property("Hidden"), QVariant(true));
        QCOMPARE(sheet->querySubObject("Range(const QString &)", "10:10")->property("Hidden"), QVariant(true));

        QVERIFY(book->dynamicCall("Save()").toBool());
        book->dynamicCall("Close(Variant)", 0);
        TABULON_VERIFY_LINT(file);
        TABULON_PYTHON(result,
                       "import sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1])['Data']\n"
                       "rows = sorted(r for r, d in ws.row_dimensions.items() if d.hidden)\n"
                       "cols = sorted({c for d in ws.column_dimensions.values() if d.hidden"
                       " for c in range(d.min, d.max + 1)})\n"
                       "print(rows, cols, ws['D5'].value)\n",
                       {file});
        QCOMPARE(result.output.trimmed(), QString("[3, 4, 5, 6, 7, 10] [3, 4, 5, 27, 28, 29] 504"));
    }

    void formatsStayOnWholeLines_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QString>("member"); // how the sheet gives the lines
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("expected"); // readLines of C4, B7, D8, AD4, C500 after the format and two writes
        const QString rows = QStringLiteral("rows 3-5 cols  cells 122\n"
                                            "C4 403 FFFF00 FF0000 0.00 center\nB7 702 - - General None\n"
                                            "D8 804 - - General None\nAD4 7 FFFF00 FF0000 0.00 center\n"
                                            "C500 8 - - General None");
        const QString columns = QStringLiteral("rows  cols 2-3 cells 122\n"
                                               "C4 403 FFFF00 FF0000 0.00 center\nB7 702 FFFF00 FF0000 0.00 center\n"
                                               "D8 804 - - General None\nAD4 7 - - General None\n"
                                               "C500 8 FFFF00 FF0000 0.00 center");
        const QString sheet = QStringLiteral("rows  cols 1-16384 cells 122\n"
                                             "C4 403 FFFF00 FF0000 0.00 center\nB7 702 FFFF00 FF0000 0.00 center\n"
                                             "D8 804 FFFF00 FF0000 0.00 center\nAD4 7 FFFF00 FF0000 0.00 center\n"
                                             "C500 8 FFFF00 FF0000 0.00 center");
        for (const char *progId : {"Excel.Application", "ket.Application"}) {
            QTest::addRow("%s, Rows(\"3:5\")", progId) << progId << "Rows" << "3:5" << rows;
            QTest::addRow("%s, Range(\"3:5\")", progId) << progId << "Range" << "3:5" << rows;
            QTest::addRow("%s, Columns(\"B:C\")", progId) << progId << "Columns" << "B:C" << columns;
            QTest::addRow("%s, Range(\"B:C\")", progId) << progId << "Range" << "B:C" << columns;
            QTest::addRow("%s, Cells", progId) << progId << "Cells" << "" << sheet;
            QTest::addRow("%s, Rows(\"1:1048576\")", progId) << progId << "Rows" << "1:1048576" << sheet;
        }
    }

    // Fill, font colour, number format and alignment on whole rows, whole columns and the whole sheet: the cells
    // there take them in place, the lines keep them (`<row s= customFormat="1">`, `<col style=>`), no cell is made
    // for the empty part, the engine reads them back on an empty cell, and a cell written there later takes them.
    void formatsStayOnWholeLines()
    {
        QFETCH(QString, progId);
        QFETCH(QString, member);
        QFETCH(QString, lines);
        QFETCH(QString, expected);
        const bool wps = progId != QLatin1String("Excel.Application");
        const QString file = makeWorkbook();
        QAxObject app(progId);
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QVERIFY(book);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QAxObject *range = member == QLatin1String("Cells") ? sheet->querySubObject("Cells")
            : member == QLatin1String("Rows")               ? sheet->querySubObject("Rows(const QString&)", lines)
            : member == QLatin1String("Columns")            ? sheet->querySubObject("Columns(const QString&)", lines)
                                                            : sheet->querySubObject("Range(const QString &)", lines);
        QVERIFY(range);
        writeProperty(range->querySubObject("Interior"), wps, "Color", 0x00FFFF);
        writeProperty(range->querySubObject("Font"), wps, "Color", 0x0000FF);
        writeProperty(range, wps, "NumberFormat", QStringLiteral("0.00"));
        writeProperty(range, wps, "HorizontalAlignment", -4108);
        if (QTest::currentTestFailed())
            return;
        // An empty cell of a changed line reads what the line carries.
        const bool rowsChanged = expected.contains(QLatin1String("AD4 7 FFFF00"));
        QAxObject *empty = sheet->querySubObject("Range(const QString &)", rowsChanged ? "AD4" : "C500");
        QCOMPARE(empty->querySubObject("Interior")->property("Color").toInt(), 0x00FFFF);
        QCOMPARE(empty->querySubObject("Font")->property("Color").toInt(), 0x0000FF);
        QCOMPARE(empty->property("NumberFormat").toString(), QStringLiteral("0.00"));

        writeProperty(sheet->querySubObject("Range(const QString &)", "AD4"), wps, "Value", 7);
        writeProperty(sheet->querySubObject("Range(const QString &)", "C500"), wps, "Value", 8);
        QVERIFY(book->dynamicCall("Save()").toBool());
        book->dynamicCall("Close(Variant)", 0);
        TABULON_VERIFY_LINT(file);
        QCOMPARE(readLines(file, {"C4", "B7", "D8", "AD4", "C500"}), expected);
    }

    // Formatted lines crossing: a row's format shows before its column's, so a column's change makes a cell where a
    // formatted row crosses it (and nowhere else), and an outer border of whole lines makes cells only on the
    // block's edge, the lines carrying what their inner cells show.
    void crossingLinesAndOuterBorders_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::newRow("excel") << "Excel.Application";
        QTest::newRow("wps") << "ket.Application";
    }

    void crossingLinesAndOuterBorders()
    {
        QFETCH(QString, progId);
        const bool wps = progId != QLatin1String("Excel.Application");
        const QString file = makeWorkbook();
        QAxObject app(progId);
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QAxObject *row30 = sheet->querySubObject("Rows(int)", 30);
        writeProperty(row30->querySubObject("Interior"), wps, "Color", 0x00FFFF);
        QAxObject *columns = sheet->querySubObject("Columns(const QString&)", "H:I");
        writeProperty(columns->querySubObject("Font"), wps, "Color", 0x0000FF);
        // Left edge of rows 40-42, top edge of column K: cells A40:A42 and K1 only.
        QAxObject *rows = sheet->querySubObject("Rows(const QString&)", "40:42");
        writeProperty(rows->querySubObject("Borders")->querySubObject("Item(int)", 7), wps, "LineStyle", 1);
        QAxObject *column = sheet->querySubObject("Columns(const QString&)", "K:K");
        writeProperty(column->querySubObject("Borders")->querySubObject("Item(int)", 8), wps, "LineStyle", 1);
        if (QTest::currentTestFailed())
            return;
        writeProperty(sheet->querySubObject("Range(const QString &)", "M30"), wps, "Value", 1);
        writeProperty(sheet->querySubObject("Range(const QString &)", "H50"), wps, "Value", 2);
        QVERIFY(book->dynamicCall("Save()").toBool());
        book->dynamicCall("Close(Variant)", 0);
        TABULON_VERIFY_LINT(file);
        QCOMPARE(readLines(file, {"H30", "I30", "M30", "H50"}),
                 QStringLiteral("rows 30-30 cols  cells 128\n"
                                "H30 None FFFF00 FF0000 General None\nI30 None FFFF00 FF0000 General None\n"
                                "M30 1 FFFF00 - General None\nH50 2 - FF0000 General None"));
        TABULON_PYTHON(borders,
                       "import sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1])['Data']\n"
                       "cells = sorted(c.coordinate for row in ws.iter_rows() for c in row\n"
                       "               if c.border.left.style or c.border.top.style)\n"
                       "print(cells, [ws.row_dimensions[r].border.left.style for r in (40, 41, 42)],\n"
                       "      ws.column_dimensions['K'].border.top.style, ws['B41'].border.left.style)\n",
                       {file});
        QCOMPARE(borders.output.trimmed(), QStringLiteral("['A40', 'A41', 'A42', 'K1'] [None, None, None] None None"));
    }

    // Clear on whole lines takes their format away with their cells' (an empty cell there reads no fill again).
    void clearTakesTheLinesFormat()
    {
        const QString file = makeWorkbook();
        QAxObject app("Excel.Application");
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        const auto fillOf = [&](const char *cell) {
            return sheet->querySubObject("Range(const QString &)", cell)->querySubObject("Interior")->property("Color");
        };
        for (const char *lines : {"3:4", "H:I"}) {
            QAxObject *range = sheet->querySubObject("Range(const QString &)", lines);
            QVERIFY(range->querySubObject("Interior")->setProperty("Color", 0x00FFFF));
        }
        QCOMPARE(fillOf("M4"), QVariant(double(0x00FFFF)));
        QCOMPARE(fillOf("I50"), QVariant(double(0x00FFFF)));
        QVERIFY(sheet->querySubObject("Rows(const QString&)", "4:4")->dynamicCall("Clear()").toBool());
        QVERIFY(sheet->querySubObject("Columns(const QString&)", "I:I")->dynamicCall("Clear()").toBool());
        QCOMPARE(fillOf("M4"), QVariant(double(0xFFFFFF)));
        QCOMPARE(fillOf("I50"), QVariant(double(0xFFFFFF)));
        QCOMPARE(fillOf("C4"), QVariant(double(0xFFFFFF)));
        QCOMPARE(fillOf("M3"), QVariant(double(0x00FFFF)));
        QCOMPARE(fillOf("H50"), QVariant(double(0x00FFFF)));
    }

    // An xls save writes the lines' formats as the rows' and columns' own XF (ROW ixfe, COLINFO ixf).
    void xlsSavesTheLinesFormat()
    {
        const QString file = makeWorkbook();
        const QString saved = dir.filePath(QStringLiteral("lines.xls"));
        QAxObject app("Excel.Application");
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        for (const char *lines : {"30:31", "H:I"})
            QVERIFY(sheet->querySubObject("Range(const QString &)", lines)->querySubObject("Interior")
                        ->setProperty("Color", 0x00FFFF));
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 56).toBool());
        book->dynamicCall("Close(Variant)", 0);
        TABULON_PYTHON(result,
                       "import sys, xlrd\n"
                       "b = xlrd.open_workbook(sys.argv[1], formatting_info=True); s = b.sheet_by_index(0)\n"
                       "def fill(xf): return b.colour_map.get(b.xf_list[xf].background.pattern_colour_index)\n"
                       "rows = [r + 1 for r, i in sorted(s.rowinfo_map.items()) if i.has_default_xf_index and fill(i.xf_index) == (255, 255, 0)]\n"
                       "cols = [c + 1 for c, i in sorted(s.colinfo_map.items()) if fill(i.xf_index) == (255, 255, 0)]\n"
                       "print(rows, cols, fill(s.cell_xf_index(3, 2)))\n",
                       {saved});
        QCOMPARE(result.output.trimmed(), QStringLiteral("[30, 31] [8, 9] None"));
    }

    // A whole-column format on a sheet whose cells reach its last row makes no cell: the sheet saves as small as
    // it was, with the columns carrying the format.
    void wholeColumnsOfAFullHeightSheet()
    {
        Xlsx::Document document;
        document.addSheet(QStringLiteral("Data"));
        document.write(1, 1, 1);
        document.write(Xlsx::MaxRows, 1, 2);
        document.write(Xlsx::MaxRows, 4, 3);
        const QString file = dir.filePath(QStringLiteral("tall.xlsx"));
        QVERIFY(document.saveAs(file));
        QAxObject app("Excel.Application");
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QVERIFY(sheet->querySubObject("Columns(const QString&)", "B:D")->querySubObject("Interior")
                    ->setProperty("Color", 0x00FFFF));
        QVERIFY(sheet->querySubObject("Cells")->querySubObject("Font")->setProperty("Bold", true));
        QVERIFY(book->dynamicCall("Save()").toBool());
        book->dynamicCall("Close(Variant)", 0);
        QVERIFY(QFileInfo(file).size() < 16 * 1024);
        TABULON_VERIFY_LINT(file);
        TABULON_PYTHON(result,
                       "import sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1])['Data']\n"
                       "print(len(ws._cells), ws['D1048576'].fill.fgColor.rgb[-6:], ws['D1048576'].font.b,\n"
                       "      sorted((d.min, d.max, d.font.b, d.fill.fgColor.rgb[-6:]) for d in ws.column_dimensions.values()))\n",
                       {file});
        QCOMPARE(result.output.trimmed(),
                 QStringLiteral("3 FFFF00 True [(1, 1, True, '000000'), (2, 4, True, 'FFFF00'), (5, 16384, True, '000000')]"));
    }

    // Only whole rows or whole columns hide: a block of cells refuses both the read and the write, as do values
    // that are no truth value.
    void hiddenNeedsWholeLines()
    {
        const QString file = makeWorkbook();
        QAxObject app("Excel.Application");
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Open(Variant)", file);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QAxObject *block = sheet->querySubObject("Range(const QString &)", "B2:C3");
        QVERIFY(!block->setProperty("Hidden", true));
        QVERIFY(!block->property("Hidden").isValid());
        QAxObject *rows = sheet->querySubObject("Rows(const QString&)", "2:3");
        QVERIFY(!rows->setProperty("Hidden", QStringLiteral("yes")));
        QCOMPARE(rows->property("Hidden"), QVariant(false));
        QVERIFY(rows->setProperty("Hidden", 1));
        QCOMPARE(rows->property("Hidden"), QVariant(true));
    }
};

QTEST_GUILESS_MAIN(TestOfficeLines)
#include "tst_officelines.moc"
