// The office layer and its engine: member texts, object ownership, the suites behind the ProgIDs, workbooks
// opened, changed and saved for real, copies between workbooks, formulas and the test hooks.
#include <QAxObject>
#include <SheetDoc.h>
#include <officecsv.h>
#include <officetestseam.h>
#include <xls.h>
#include <xlsxdocument.h>

#include "../xlsx/cellkindsfixture.h"
#include "testsupport.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QCryptographicHash>
#include <QtTest>

class TestOfficeEngine : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    bool lastSaved = false; // whether the last save of xlsAnchorsFollowRows went through

    QString path(const QString &name) const { return dir.filePath(name); }

    // A workbook with two sheets: "Data" holding a few values and "Other", saved under `name`.
    QString makeWorkbook(const QString &name)
    {
        Xlsx::Document document;
        document.addSheet(QStringLiteral("Data"));
        document.write(1, 1, 2.0);
        document.write(1, 2, 3.0);
        document.write(1, 3, QStringLiteral("text"));
        document.write(2, 1, 4.0);
        document.write(3, 1, 6.0);
        document.addSheet(QStringLiteral("Other"));
        document.selectSheet(0);
        const QString file = path(name);
        if (!document.saveAs(file))
            return QString();
        return file;
    }

    // Opens a workbook in a started application; the caller owns the application.
    QAxObject *openBook(QAxObject *app, const QString &file)
    {
        QAxObject *books = app->querySubObject("Workbooks");
        return books ? books->querySubObject("Open(Variant)", file) : nullptr;
    }

    // Runs a Python file of tests/data/xls as a script, so it can import its neighbours.
    static TestSupport::ProcessResult runXlsScript(const QString &name, const QStringList &args)
    {
        const QString launcher = QStringLiteral("import runpy, sys\nsys.argv = sys.argv[1:]\n"
                                                "runpy.run_path(sys.argv[0], run_name='__main__')\n");
        return TestSupport::runPython(launcher, QStringList{TestSupport::testDataDir() + "/xls/" + name} + args);
    }

    // The lines a Python file of tests/data/xls prints, or its errors as the only line when it fails.
    static QStringList xlsScriptLines(const QString &name, const QStringList &args)
    {
        const TestSupport::ProcessResult run = runXlsScript(name, args);
        if (!run.ok())
            return {QStringLiteral("failed: ") + run.errors};
        return run.output.trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // What python3-xlrd reads from an xls file: values with their resolved formats, sheet states, sizes and
    // merges; row and column lines of the default size, and how the default is marked, left out.
    static QStringList xlrdView(const QString &file)
    {
        const TestSupport::ProcessResult dump = runXlsScript(QStringLiteral("xlrd_dump.py"), {"--formats", file});
        if (!dump.ok())
            return {QStringLiteral("xlrd failed: ") + dump.errors};
        QStringList lines;
        static const QRegularExpression defaultRow(QStringLiteral("^row \\d+ height=255 default=\\d hidden=0$"));
        static const QRegularExpression defaultColumn(QStringLiteral("^col \\d+ width=2048 hidden=0$"));
        for (QString line : dump.output.trimmed().split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("window")) || line.startsWith(QLatin1String("defcolwidth"))
                || defaultRow.match(line).hasMatch() || defaultColumn.match(line).hasMatch())
                continue;
            line.replace(QRegularExpression(QStringLiteral(" default=\\d")), QString());
            lines << line;
        }
        return lines;
    }

    // What tests/data/xls/xls_kept.py prints of an xls: every stream but the workbook stream, and every record the
    // model does not own, substream by substream (or, with "--anchors", the cells of notes and drawing anchors).
    static QStringList keptRecords(const QString &file, const QString &option = QString())
    {
        const TestSupport::ProcessResult dump =
            runXlsScript(QStringLiteral("xls_kept.py"), option.isEmpty() ? QStringList{file} : QStringList{option, file});
        return dump.ok() ? dump.output.trimmed().split(QLatin1Char('\n')) : QStringList{dump.errors};
    }

    static QStringList xlrdValues(const QString &file)
    {
        const TestSupport::ProcessResult seen = TestSupport::runPython(
            QStringLiteral("import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1])\nfor s in b.sheets():\n"
                           "    print(s.name, [[s.cell_value(r, c) for c in range(s.ncols)] for r in range(s.nrows)])\n"),
            {file});
        return seen.ok() ? seen.output.trimmed().split(QLatin1Char('\n')) : QStringList{seen.errors};
    }

    // One row for each suite.
    static void bothFlavours()
    {
        QTest::addColumn<QString>("progId");
        QTest::newRow("excel") << "Excel.Application";
        QTest::newRow("wps") << "ket.Application";
    }

    // The charts openpyxl sees on `sheet` of an xlsx, a line each: kind, anchor row and column, and the first
    // series' name, categories and values references.
    static QStringList chartLines(const QString &file, const QString &sheet)
    {
        const TestSupport::ProcessResult read = TestSupport::runPython(QStringLiteral(R"(
import sys, openpyxl
for c in openpyxl.load_workbook(sys.argv[1])[sys.argv[2]]._charts:
    x = c.series[0]
    print(c.tagname, c.anchor._from.row, c.anchor._from.col, x.tx.strRef.f, (x.cat.strRef or x.cat.numRef).f,
          x.val.numRef.f)
)"),
                                                                       {file, sheet});
        if (!read.ok()) // a line no expectation holds, so a failed read never passes for "no charts"
            return {QStringLiteral("openpyxl failed: ") + read.errors};
        return read.output.trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Copies blocks of the first sheet of workbook `source` (`copies`: a block, then the cell it goes to) into the
    // first sheet of a new workbook (a new one again after the first copy when `reopened`), saves that as xlsx and
    // checks the charts openpyxl sees there; `named` (the book and sheet, "name【sheet】") when its save names the
    // source's charts.
    void checkGatheredCharts(const QString &source, const QStringList &copies, bool reopened, const QStringList &charts,
                             const QString &named)
    {
        QAxObject app(QStringLiteral("Excel.Application"));
        QAxObject *book = openBook(&app, source);
        QVERIFY(book);
        QAxObject *data = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QAxObject *other = app.querySubObject("Workbooks")->querySubObject("Add");
        for (int k = 0; k + 1 < copies.size(); k += 2) {
            if (k == 2 && reopened) {
                other->dynamicCall("Close(Variant)", false);
                other = app.querySubObject("Workbooks")->querySubObject("Add");
            }
            QAxObject *target = other->querySubObject("Sheets")->querySubObject("Item(int)", 1);
            QVERIFY(data->querySubObject("Range(const QString &)", copies.at(k))
                        ->dynamicCall("Copy(const QVariant &)",
                                      target->querySubObject("Range(const QString &)", copies.at(k + 1))->asVariant())
                        .toBool());
        }
        QString note = named + QStringLiteral("中的图表无法转换，已略过");
        if (!named.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Office: ") + note));
        const QString file = path(QStringLiteral("blocks.xlsx"));
        QVERIFY(other->dynamicCall("SaveAs(const QString &, const QVariant &)", file, 51).toBool());
        QCOMPARE(Office::takeSaveNotes(other), named.isEmpty() ? QStringList() : QStringList{"【" + note.replace("【", "】【")});
        other->dynamicCall("Close(Variant)", false);
        book->dynamicCall("Close(Variant)", false);
        TABULON_VERIFY_LINT(file);
        QCOMPARE(chartLines(file, QStringLiteral("Sheet1")), charts);
    }

    static QByteArray fileBytes(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Writes a cell's value the way the flavour's tools do.
    static bool setValue(QAxObject *range, const QString &progId, const QVariant &value)
    {
        if (progId.startsWith(QLatin1String("ket")))
            return range->dynamicCall("SetValue(Variant)", value).isValid() || range->property("Value") == value;
        return range->setProperty("Value", value);
    }

private slots:
    void init()
    {
        Office::TestSeam::reset();
        Office::setCsvFormat(QStringLiteral("GBK"), QStringLiteral(","));
    }

    void progIdsStartTheMatchingSuite_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("pathWord");
        QTest::addColumn<bool>("workbooks");
        QTest::addColumn<bool>("documents");
        QTest::newRow("excel") << "Excel.Application" << true << "Microsoft" << true << false;
        QTest::newRow("ket") << "ket.Application" << true << "WPS" << true << false;
        QTest::newRow("kwps") << "kwps.Application" << true << "WPS" << true << true;
        QTest::newRow("word") << "Word.Application" << true << "Microsoft" << false << true;
        QTest::newRow("unknown") << "Calc.Application" << false << "" << false << false;
    }

    void progIdsStartTheMatchingSuite()
    {
        QFETCH(QString, progId);
        QFETCH(bool, started);
        QFETCH(QString, pathWord);
        QFETCH(bool, workbooks);
        QFETCH(bool, documents);
        QAxObject app;
        QCOMPARE(app.setControl(progId), started);
        QCOMPARE(app.isNull(), !started);
        if (!started)
            return;
        const QString installPath = app.property("Path").toString();
        QVERIFY2(installPath.contains(pathWord), qPrintable(installPath));
        // The words the suites are told apart by appear only in their own flavour.
        QCOMPARE(installPath.contains("WPS", Qt::CaseInsensitive) || installPath.contains("king", Qt::CaseInsensitive),
                 pathWord == "WPS");
        QAxObject *books = app.querySubObject("WorkBooks");
        QCOMPARE(books != nullptr, workbooks);
        QAxObject *docs = app.querySubObject("Documents");
        QCOMPARE(docs != nullptr, documents);
    }

    void memberSpellingsReachOneMember_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::newRow("plain") << QByteArray("Cells(int, int)");
        QTest::newRow("const") << QByteArray("Cells(const int , const int )");
        QTest::newRow("case and blanks") << QByteArray(" cells ( int,int ) ");
        QTest::newRow("variants") << QByteArray("Cells(QVariant, QVariant)");
    }

    void memberSpellingsReachOneMember()
    {
        QFETCH(QByteArray, member);
        const QString file = makeWorkbook("spelling.xlsx");
        QAxObject app("Excel.Application");
        QAxObject *book = openBook(&app, file);
        QVERIFY(book);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QAxObject *cell = sheet->querySubObject(member.constData(), 1, 2);
        QVERIFY(cell);
        QCOMPARE(cell->property("Value"), QVariant(3.0));
        QCOMPARE(cell->dynamicCall("Value"), QVariant(3.0));
        // "Activate" and "Activate()" are one call.
        QAxObject *other = book->querySubObject("Sheets")->querySubObject("Item(int)", 2);
        other->dynamicCall("Activate");
        QCOMPARE(book->querySubObject("ActiveSheet")->property("Name").toString(), QString("Other"));
        sheet->dynamicCall("Activate()");
        QCOMPARE(book->querySubObject("ActiveSheet")->property("Name").toString(), QString("Data"));
    }

    void subObjectsAreChildrenOfTheirSource()
    {
        QAxObject *app = new QAxObject("Excel.Application");
        QPointer<QAxObject> books = app->querySubObject("Workbooks");
        QVERIFY(books);
        QCOMPARE(books->parent(), app);
        QPointer<QAxObject> book = books->querySubObject("Add");
        QVERIFY(book);
        QCOMPARE(book->parent(), books.data());
        delete app;
        QVERIFY(!books);
        QVERIFY(!book);
    }

    // The WPS form "Set<Name>(Variant)" writes only where a WPS suite answered; plain property writes work in both.
    void setterCallsFollowTheFlavour_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<bool>("setterForm");
        QTest::newRow("excel") << "Excel.Application" << false;
        QTest::newRow("ket") << "ket.Application" << true;
    }

    void setterCallsFollowTheFlavour()
    {
        QFETCH(QString, progId);
        QFETCH(bool, setterForm);
        QAxObject app(progId);
        QVERIFY(app.setProperty("DisplayAlerts", false));
        QCOMPARE(app.property("DisplayAlerts"), QVariant(false));
        if (!setterForm)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no member \"SetVisible\""));
        app.dynamicCall("SetVisible(Variant)", false);
        QCOMPARE(app.property("Visible"), QVariant(!setterForm));
        // A property made read-only refuses writes until it is writable again.
        app.setPropertyWritable("Visible", false);
        QVERIFY(!app.propertyWritable("Visible"));
        QVERIFY(!app.setProperty("Visible", true));
        app.setPropertyWritable("Visible", true);
        QVERIFY(app.setProperty("Visible", true));
    }

    // A workbook opens by its content whatever its suffix, the active sheet set by Activate is the one saved, and
    // SaveAs writes xlsx (51) while refusing a format it cannot write yet.
    void openChangeAndSave()
    {
        const QString source = makeWorkbook("source.dat");
        QAxObject app("Excel.Application");
        QAxObject *book = openBook(&app, source);
        QVERIFY(book);
        QAxObject *sheets = book->querySubObject("Sheets");
        QCOMPARE(sheets->property("Count").toInt(), 2);
        QAxObject *other = sheets->querySubObject("Item(int)", 2);
        QAxObject *cell = other->querySubObject("Range(const QString &)", "B2");
        QVERIFY(cell->setProperty("Value", QStringLiteral("写入")));
        QAxObject *block = other->querySubObject("Range(const QString &)", "A4:B5");
        QVERIFY(block->setProperty("Value", QVariantList{QVariantList{1, 2}, QVariantList{3, QStringLiteral("x")}}));
        QCOMPARE(block->property("Value"),
                 QVariant(QVariantList{QVariantList{1.0, 2.0}, QVariantList{3.0, QStringLiteral("x")}}));
        other->dynamicCall("Activate()");

        // A format the engine does not write (24, csv for MS-DOS) is refused.
        const QString csv = path("refused.csv");
        QVERIFY(!book->dynamicCall("SaveAs(const QString &, const QVariant &)", csv, 24).toBool());
        QVERIFY(!QFile::exists(csv));
        const QString saved = path("saved.xlsx");
        QVERIFY(book->dynamicCall("SaveAs(QString, QVariant)", QDir::toNativeSeparators(saved), 51).toBool());
        QVERIFY(QFile::exists(saved));
        QCOMPARE(book->property("FullName").toString(), QDir::toNativeSeparators(saved));
        book->dynamicCall("Close(Variant)", 0);
        TABULON_VERIFY_LINT(saved);
        TABULON_PYTHON(result,
                       "import sys, openpyxl\n"
                       "wb = openpyxl.load_workbook(sys.argv[1])\n"
                       "ws = wb['Other']\n"
                       "print(wb.sheetnames, wb.active.title, ws['B2'].value, ws['A4'].value, ws['B5'].value,"
                       " wb['Data']['C1'].value)\n",
                       {saved});
        QCOMPARE(result.output.trimmed(), QString("['Data', 'Other'] Other 写入 1 x text"));
    }


    // SaveAs with 56 writes an xls file that shows openpyxl's values and formats.
    void saveAsXlsFromXlsx()
    {
        const QString source = path(QStringLiteral("styled.xlsx"));
        TABULON_PYTHON(made,
                       "import sys, datetime, openpyxl\n"
                       "from openpyxl.styles import Font, PatternFill, Border, Side, Alignment\n"
                       "wb = openpyxl.Workbook(); ws = wb.active; ws.title = '数据'\n"
                       "ws['A1'] = '标题'; ws['A1'].font = Font(name='宋体', size=11, bold=True)\n"
                       "ws['A1'].alignment = Alignment(horizontal='center', vertical='top', wrap_text=True)\n"
                       "ws['B1'] = 1.5; ws['B1'].number_format = '0.00'\n"
                       "ws['B1'].fill = PatternFill('solid', fgColor='FFFFFF00')\n"
                       "ws['C1'] = datetime.datetime(2024, 5, 1, 18, 0); ws['C1'].number_format = 'yyyy-mm-dd hh:mm:ss'\n"
                       "ws['A2'] = 'red'; ws['A2'].font = Font(name='Arial', size=9, italic=True, underline='single',"
                       " color='FFFF0000')\n"
                       "ws['B2'] = True; ws['C2'] = -1e300\n"
                       "ws['A3'] = 42; ws['A3'].border = Border(left=Side('thin', color='FF0000FF'),"
                       " right=Side('medium', color='FFFF0000'), top=Side('dashed', color='FF008000'))\n"
                       "ws.merge_cells('A4:C5'); ws['A4'] = 'merged'\n"
                       "ws.row_dimensions[6].height = 30; ws.column_dimensions['C'].width = 20\n"
                       "other = wb.create_sheet('Hidden'); other['A1'] = 'h'; other.sheet_state = 'hidden'\n"
                       "wb.save(sys.argv[1])\n",
                       {source});
        QAxObject app("Excel.Application");
        QAxObject *book = openBook(&app, source);
        QVERIFY(book);
        QCOMPARE(book->property("FileFormat").toInt(), 51);
        const QString saved = path(QStringLiteral("styled.xls"));
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 56).toBool());
        QCOMPARE(book->property("FullName").toString(), QDir::toNativeSeparators(saved));
        QCOMPARE(book->property("FileFormat").toInt(), 56);
        book->dynamicCall("Close(Variant)", false);
        TABULON_PYTHON(compared,
                       "import sys, openpyxl, xlrd\n"
                       "wb = openpyxl.load_workbook(sys.argv[1]); xb = xlrd.open_workbook(sys.argv[2], formatting_info=True)\n"
                       "halign = {None: 0, 'general': 0, 'left': 1, 'center': 2, 'right': 3}\n"
                       "valign = {None: 2, 'top': 0, 'center': 1, 'bottom': 2}\n"
                       "lines = {None: 0, 'thin': 1, 'medium': 2, 'dashed': 3}\n"
                       "def auto(v): return 'auto' if v in ('000000', None) else v\n"
                       "def rgb(c): return auto(c.rgb[2:] if c is not None and c.type == 'rgb' else None)\n"
                       "def xrgb(i): v = xb.colour_map.get(i); return auto(None if v is None else '%02X%02X%02X' % v)\n"
                       "for ws in wb.worksheets:\n"
                       "    xs = xb.sheet_by_name(ws.title)\n"
                       "    print(ws.title, ws.sheet_state, xs.visibility)\n"
                       "    for row in ws.iter_rows():\n"
                       "        for c in row:\n"
                       "            if c.value is None: continue\n"
                       "            x = xs.cell(c.row - 1, c.column - 1); xf = xb.xf_list[x.xf_index]; f = xb.font_list[xf.font_index]\n"
                       "            v = c.value\n"
                       "            if hasattr(v, 'year'): v = (v - __import__('datetime').datetime(1899, 12, 30)).total_seconds() / 86400\n"
                       "            mine = (v, c.font.name, c.font.sz * 20, bool(c.font.b), bool(c.font.i), c.font.u == 'single',"
                       " rgb(c.font.color), rgb(c.fill.fgColor) if c.fill.fill_type == 'solid' else 'none',"
                       " [lines[s.style] for s in (c.border.left, c.border.right, c.border.top)],"
                       " halign[c.alignment.horizontal], valign[c.alignment.vertical], bool(c.alignment.wrap_text), c.number_format)\n"
                       "            theirs = (x.value if x.ctype != xlrd.XL_CELL_BOOLEAN else bool(x.value), f.name, f.height, f.weight > 400,"
                       " bool(f.italic), f.underline_type == 1, xrgb(f.colour_index),"
                       " xrgb(xf.background.pattern_colour_index) if xf.background.fill_pattern == 1 else 'none',"
                       " [xf.border.left_line_style, xf.border.right_line_style, xf.border.top_line_style],"
                       " xf.alignment.hor_align, xf.alignment.vert_align, bool(xf.alignment.text_wrapped),"
                       " xb.format_map[xf.format_key].format_str)\n"
                       "            if mine != theirs: print('differs', c.coordinate, mine, theirs)\n"
                       "    if xs.visibility == 0: print(sorted((a, b - 1, c, d - 1) for a, b, c, d in xs.merged_cells),"
                       " xs.rowinfo_map[5].height, xs.colinfo_map[2].width)\n",
                       {source, saved});
        QCOMPARE(compared.output.trimmed(),
                 QStringLiteral("数据 visible 0\n[(3, 4, 0, 2)] 600 5120\nHidden hidden 1"));
    }

    void xlsSavesInXls_data() { bothFlavours(); }

    // Save() of a workbook opened from xls writes xls in its place, with what a tool changed and everything else
    // the file held: values, errors, resolved formats, sizes, hidden lines, merges and sheet states.
    void xlsSavesInXls()
    {
        QFETCH(QString, progId);
        const TestSupport::ProcessResult made = runXlsScript(QStringLiteral("make_xlwt.py"), {dir.path()});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        const QString file = path(QStringLiteral("engine.xls"));
        QStringList expected = xlrdView(file);
        const int changed = expected.indexOf(QRegularExpression(QStringLiteral("^cell 3 1 s .*")));
        QVERIFY(changed > 0);
        expected[changed].replace(QStringLiteral("\"中文 text\""), QStringLiteral("\"改过 ✓\""));

        QAxObject app(progId);
        QAxObject *book = openBook(&app, file);
        QVERIFY(book);
        QCOMPARE(book->property("FileFormat").toInt(), 56);
        QAxObject *cell = book->querySubObject("Sheets")->querySubObject("Item(int)", 1)->querySubObject(
            "Range(const QString &)", "B4");
        QVERIFY(setValue(cell, progId, QStringLiteral("改过 ✓")));
        QVERIFY(book->dynamicCall("Save()").toBool());
        book->dynamicCall("Close(Variant)", false);
        QVERIFY(fileBytes(file).startsWith("\xD0\xCF\x11\xE0"));
        const QStringList saved = xlrdView(file);
        for (int i = 0; i < std::min(saved.size(), expected.size()); ++i)
            QCOMPARE(saved[i], expected[i]);
        QCOMPARE(saved.size(), expected.size());
    }

    // The file's own codes of the built-in currency and accounting formats (ids 5-8, 41-44) are written back
    // under their ids, byte for byte: a reader does not fall back to its own table.
    void xlsKeepsLocaleFormatCodes()
    {
        const TestSupport::ProcessResult made = runXlsScript(QStringLiteral("make_crafted.py"), {dir.path()});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        const QString file = path(QStringLiteral("localeformats.xls"));
        const TestSupport::ProcessResult before = runXlsScript(QStringLiteral("xlrd_dump.py"), {"--number-formats", file});
        QVERIFY2(before.ok(), qPrintable(before.errors));
        QAxObject app(QStringLiteral("Excel.Application"));
        QAxObject *book = openBook(&app, file);
        QVERIFY(book);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QVERIFY(setValue(sheet->querySubObject("Range(const QString &)", "A1"), "Excel.Application", 99.0));
        QVERIFY(book->dynamicCall("Save()").toBool());
        book->dynamicCall("Close(Variant)", false);
        const TestSupport::ProcessResult after = runXlsScript(QStringLiteral("xlrd_dump.py"), {"--number-formats", file});
        QVERIFY2(after.ok(), qPrintable(after.errors));
        QCOMPARE(after.output.split(QLatin1Char('\n')), before.output.split(QLatin1Char('\n')));
    }

    void xlsSaveKeepsWhatTheModelDoesNotHold_data() { bothFlavours(); }

    // Save() of an xls writes the file back from its own records: a picture, a note, a chart in the sheet, a chart
    // sheet, page setup, a validation, a conditional format, a hyperlink, protection, a drawing group, an unknown
    // record, the VBA storage and the summary streams come back byte for byte; xlrd reads the cells with the one
    // that changed; a second round trip writes the same bytes again.
    void xlsSaveKeepsWhatTheModelDoesNotHold()
    {
        QFETCH(QString, progId);
        const TestSupport::ProcessResult made = runXlsScript(QStringLiteral("make_kept.py"), {dir.path()});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        const QString file = path(QStringLiteral("kept.xls"));
        const QStringList kept = keptRecords(file);
        QVERIFY(kept.size() > 30);
        QStringList values = xlrdValues(file);
        QCOMPARE(values.first(), QStringLiteral("Data [[1.0, 'one'], [2.0, 'two'], [3.0, ''], [4.0, 'merged']]"));
        values.first().replace(QStringLiteral("[2.0, 'two']"), QStringLiteral("[20.0, 'two']"));

        QAxObject app(progId);
        QAxObject *book = openBook(&app, file);
        QVERIFY(book);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QVERIFY(setValue(sheet->querySubObject("Range(const QString &)", "A2"), progId, 20.0));
        // The sheet after the chart sheet is active: the file's tab numbers count the chart sheet.
        book->querySubObject("Sheets")->querySubObject("Item(int)", 2)->dynamicCall("Activate()");
        QVERIFY(book->dynamicCall("Save()").toBool());
        book->dynamicCall("Close(Variant)", false);
        const QStringList saved = keptRecords(file);
        QVERIFY(kept.contains(QStringLiteral("tabs Data(0) Chart1(2) Plain(0)")));
        for (int i = 0; i < std::min(saved.size(), kept.size()); ++i)
            QCOMPARE(saved[i], kept[i]);
        QCOMPARE(saved.size(), kept.size());
        QCOMPARE(xlrdValues(file), values);

        const QByteArray first = fileBytes(file);
        book = openBook(&app, file);
        QVERIFY(book);
        QCOMPARE(book->querySubObject("ActiveSheet")->property("Name").toString(), QStringLiteral("Plain"));
        QVERIFY(book->dynamicCall("Save()").toBool());
        book->dynamicCall("Close(Variant)", false);
        QVERIFY(fileBytes(file) == first);
    }

    // A workbook of many row blocks written by python3-xlwt, whose records differ from what this writer would
    // write of the same cells (single RK records where this writer makes MULRK runs, say): "Data" (300 rows: whole
    // and decimal numbers, runs of numbers and of formatted blanks, shared and unique texts, IDs stored as text,
    // booleans, error values, formats of its own) and a small "Other" sheet.
    QString makeManyRows(const QString &name)
    {
        return xlwtDataSheet(name, QStringLiteral(R"(
fill = xlwt.easyxf("pattern: pattern solid, fore_colour yellow")
for r in range(300):
    row = data.row(r)
    row.set_cell_number(0, r)
    row.set_cell_number(1, r * 1.1 + 0.001, decimals)
    row.set_cell_text(2, "第%d行" % r if r % 7 == 0 else "组%d" % (r % 5))
    if r % 10 == 3:
        row.set_cell_error(3, 0x2A)
    else:
        row.set_cell_boolean(3, bool(r % 2))
    row.set_cell_text(4, "00%d" % (1000 + r) if r % 4 == 0 else "123456789012345678", bold)
    for c in range(5, 8):
        row.set_cell_number(c, r + c)
    if r % 3 == 0:
        row.set_cell_mulblanks(8, 9, fill)
    row.set_cell_number(10, r + 0.25)
other = book.add_sheet("Other")
other.write(0, 0, "组1")
other.write(1, 1, 2.5)
)"));
    }

    // A workbook written by python3-xlwt under `name`: `script` fills its sheet "Data" (`data`), given the styles
    // `bold` and `decimals` ("0.00"); empty when python fails.
    QString xlwtDataSheet(const QString &name, const QString &script)
    {
        const QString file = path(name);
        const TestSupport::ProcessResult made = TestSupport::runPython(QStringLiteral(R"(
import sys, xlwt
book = xlwt.Workbook(encoding="utf-8")
data = book.add_sheet("Data")
bold = xlwt.easyxf("font: bold on")
decimals = xlwt.easyxf(num_format_str="0.00")
)") + script + QStringLiteral("\nbook.save(sys.argv[1])\n"), {file});
        return made.ok() ? file : QString();
    }

    void xlsSaveCopiesUnchangedRows_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("row"); // the 0-based row that changed; -1: lines moved
        QTest::addColumn<QList<int>>("columns"); // the 0-based columns of that row that changed
        QTest::newRow("value") << "value" << 9 << QList<int>{1};
        QTest::newRow("new text") << "text" << 19 << QList<int>{2};
        QTest::newRow("new format") << "format" << 29 << QList<int>{0};
        QTest::newRow("row hidden") << "hidden" << 39 << QList<int>{};
        QTest::newRow("merge") << "merge" << 49 << QList<int>{5, 6, 7};
        QTest::newRow("clear") << "clear" << 59 << QList<int>{2};
        QTest::newRow("error to text") << "error" << 63 << QList<int>{3};
        QTest::newRow("rows inserted") << "insert" << -1 << QList<int>{};
    }

    // Save() of an xls after one change writes every other row's cell records as the file had them (their XF
    // numbers aside), the changed row as the model holds it now (its other cells' texts found again in the file's
    // table); xlrd reads every other row and cell as before, values and formats; opening the saved file and saving
    // it again writes the same bytes. Inserted rows move every record:
    // the sheet is written from the model, and xlrd reads the rows moved down.
    void xlsSaveCopiesUnchangedRows()
    {
        QFETCH(QString, change);
        QFETCH(int, row);
        QFETCH(QList<int>, columns);
        const QString file = makeManyRows(QStringLiteral("rows-%1.xls").arg(change));
        QVERIFY(!file.isEmpty());
        const QStringList viewBefore = xlrdView(file);
        const TestSupport::ProcessResult cellsBefore = runXlsScript(QStringLiteral("xls_cells.py"), {file});
        QVERIFY2(cellsBefore.ok(), qPrintable(cellsBefore.errors));

        QAxObject app(QStringLiteral("Excel.Application"));
        QAxObject *book = openBook(&app, file);
        QVERIFY(book);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        auto range = [sheet](const QString &at) { return sheet->querySubObject("Range(const QString &)", at); };
        const QString line = QString::number(row + 1);
        if (change == "value")
            QVERIFY(range("B" + line)->setProperty("Value", 42.5));
        else if (change == "text")
            QVERIFY(range("C" + line)->setProperty("Value", QStringLiteral("新的文字 ✓")));
        else if (change == "format")
            QVERIFY(range("A" + line)->querySubObject("Font")->setProperty("Bold", true));
        else if (change == "hidden")
            QVERIFY(sheet->querySubObject("Rows(const QString&)", line + ":" + line)->setProperty("Hidden", true));
        else if (change == "merge")
            QVERIFY(range("F" + line + ":H" + line)->setProperty("MergeCells", true));
        else if (change == "clear")
            QVERIFY(range("C" + line)->dynamicCall("ClearContents()").toBool());
        else if (change == "error")
            QVERIFY(range("D" + line)->setProperty("Value", QStringLiteral("#N/A as text")));
        else
            QVERIFY(sheet->querySubObject("Rows(const QString&)", QStringLiteral("5:6"))->dynamicCall("Insert()").toBool());
        QVERIFY(book->dynamicCall("Save()").toBool());
        book->dynamicCall("Close(Variant)", false);

        // xlrd: every line of the rows that did not change as before (rows moved down past the inserted ones).
        const QStringList viewAfter = xlrdView(file);
        static const QRegularExpression rowLine(QStringLiteral("^(cell|row) (\\d+) "));
        auto rowOf = [](const QString &text) {
            const QRegularExpressionMatch m = rowLine.match(text);
            return m.hasMatch() ? m.captured(2).toInt() : -2;
        };
        bool inData = false;
        QStringList expected;
        for (const QString &text : viewBefore) {
            if (text.startsWith(QLatin1String("sheet ")))
                inData = text.contains(QLatin1String("\"Data\""));
            const int at = rowOf(text);
            if (inData && row >= 0 && at == row)
                continue;
            if (inData && row < 0 && at >= 4) {
                QString moved = text;
                moved.replace(rowLine, QStringLiteral("\\1 %1 ").arg(at + 2));
                expected << moved;
                continue;
            }
            expected << text;
        }
        // (The inserted rows take the formats of the row above them.)
        QStringList seen;
        inData = false;
        for (const QString &text : viewAfter) {
            if (text.startsWith(QLatin1String("sheet ")))
                inData = text.contains(QLatin1String("\"Data\""));
            const int at = rowOf(text);
            if (!(inData && (row >= 0 ? at == row : at == 4 || at == 5)) && !text.startsWith(QLatin1String("merge ")))
                seen << text;
        }
        expected = expected.filter(QRegularExpression(QStringLiteral("^(?!merge )")));
        std::sort(expected.begin(), expected.end());
        std::sort(seen.begin(), seen.end());
        QCOMPARE(seen, expected);
        // The changed row as the model holds it now: the cells that did not change as before.
        static const QRegularExpression cellLine(QStringLiteral("^cell (\\d+) (\\d+) "));
        inData = false;
        for (const QString &text : viewBefore) {
            if (text.startsWith(QLatin1String("sheet ")))
                inData = text.contains(QLatin1String("\"Data\""));
            const QRegularExpressionMatch m = cellLine.match(text);
            if (inData && m.hasMatch() && m.captured(1).toInt() == row && !columns.contains(m.captured(2).toInt()))
                QVERIFY2(viewAfter.contains(text), qPrintable(text));
        }
        const QString changed = viewAfter.filter(QRegularExpression(QStringLiteral("^cell %1 ").arg(row))).join('\n');
        if (change == "value")
            QVERIFY2(changed.contains(QStringLiteral("cell 9 1 n 42.5 ")), qPrintable(changed));
        else if (change == "text")
            QVERIFY2(changed.contains(QStringLiteral("cell 19 2 s \"新的文字 ✓\"")), qPrintable(changed));
        else if (change == "format")
            QVERIFY2(changed.contains(QRegularExpression(QStringLiteral("cell 29 0 n 29 font=\"[^\"]+\",\\d+,b1"))), qPrintable(changed));
        else if (change == "hidden")
            QVERIFY(viewAfter.contains(QStringLiteral("row 39 height=255 hidden=1")));
        else if (change == "merge")
            QVERIFY(viewAfter.contains(QStringLiteral("merge 49 49 5 7")));
        else if (change == "clear")
            QVERIFY2(changed.contains(QStringLiteral("cell 59 2 blank ")), qPrintable(changed));
        else if (change == "error")
            QVERIFY2(changed.contains(QStringLiteral("cell 63 3 s \"#N/A as text\"")), qPrintable(changed));

        // Record by record: the cell records of every row but the changed one are the file's.
        if (row >= 0) {
            const TestSupport::ProcessResult cellsAfter = runXlsScript(QStringLiteral("xls_cells.py"), {file});
            QVERIFY2(cellsAfter.ok(), qPrintable(cellsAfter.errors));
            auto others = [row](const QString &dump) {
                QStringList lines;
                for (const QString &text : dump.trimmed().split('\n')) {
                    if (!text.startsWith(QStringLiteral("0 %1 ").arg(row)))
                        lines << text;
                }
                return lines;
            };
            const QStringList before = others(cellsBefore.output), after = others(cellsAfter.output);
            QVERIFY(before.size() > 1000);
            QCOMPARE(after, before);
        }

        // A second round trip writes the same bytes.
        const QByteArray first = fileBytes(file);
        book = openBook(&app, file);
        QVERIFY(book);
        QVERIFY(book->dynamicCall("Save()").toBool());
        book->dynamicCall("Close(Variant)", false);
        QVERIFY(fileBytes(file) == first);
    }

    // A sheet of 2,000 rows (python3-xlwt): numbers, "0.00" decimals, shared texts, bold numbers, booleans; two
    // cells (rows 1200 and 1800, column 5) have a red fill no other cell has. Rows of a sheet this long are
    // compared with the file's in parts, several at once.
    QString makeLongSheet(const QString &name)
    {
        return xlwtDataSheet(name, QStringLiteral(R"(
red = xlwt.easyxf("pattern: pattern solid, fore_colour red")
for r in range(2000):
    row = data.row(r)
    row.set_cell_number(0, r)
    row.set_cell_number(1, r * 1.5 + 0.25, decimals)
    row.set_cell_text(2, "组%d" % (r % 9))
    row.set_cell_number(3, r + 3, bold)
    row.set_cell_boolean(4, bool(r % 3))
    row.set_cell_number(5, r * 2, red if r in (1200, 1800) else xlwt.Style.default_style)
)"));
    }

    void xlsSaveComparesRowsInParts_data()
    {
        // Changes "row:column:what" (0-based): a value, or the font made bold (a format the file's column 3 has),
        // italic or 14 points (formats no cell of the file has).
        QTest::addColumn<QStringList>("changes");
        QTest::newRow("values at the parts' edges")
            << QStringList{"0:0:value", "499:0:value", "500:2:value", "999:4:value", "1000:0:value", "1499:1:value",
                           "1500:0:value", "1999:5:value"};
        QTest::newRow("new formats, the later part's first")
            << QStringList{"700:0:size", "1600:2:italic"};
        QTest::newRow("a known format on an unchanged value") << QStringList{"1250:0:bold"};
        QTest::newRow("a new format over one no other row has") << QStringList{"1200:5:italic"};
        QTest::newRow("all of these")
            << QStringList{"0:0:value", "499:0:value", "500:2:value", "700:0:size", "999:4:value",
                           "1000:0:value", "1200:5:italic", "1250:0:bold", "1499:1:value", "1500:0:value",
                           "1600:2:italic", "1999:5:value"};
    }

    // Save() of a long sheet whose rows are compared with the file's in parts: each changed row is written from the
    // model and every other row is the file's, wherever the parts are cut; the XFs of new formats are numbered as
    // the formats are first met cell by cell, row by row, whichever part a row falls in; a second round trip reads
    // the same.
    void xlsSaveComparesRowsInParts()
    {
        QFETCH(QStringList, changes);
        const QString file = makeLongSheet(QStringLiteral("long-%1.xls").arg(QTest::currentDataTag()).replace(' ', '-'));
        QVERIFY(!file.isEmpty());
        const QStringList viewBefore = xlrdView(file);
        const TestSupport::ProcessResult cellsBefore = runXlsScript(QStringLiteral("xls_cells.py"), {file});
        QVERIFY2(cellsBefore.ok(), qPrintable(cellsBefore.errors));

        QAxObject app(QStringLiteral("Excel.Application"));
        QAxObject *book = openBook(&app, file);
        QVERIFY(book);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QSet<int> changedRows;
        QSet<QPair<int, int>> changedCells;
        for (const QString &change : changes) {
            const QStringList part = change.split(':');
            const int row = part[0].toInt(), column = part[1].toInt();
            changedRows.insert(row);
            changedCells.insert({row, column});
            QAxObject *cell = sheet->querySubObject("Cells(int,int)", row + 1, column + 1);
            QVERIFY(cell);
            if (part[2] == "value")
                QVERIFY(cell->setProperty("Value", 42.5));
            else if (part[2] == "bold")
                QVERIFY(cell->querySubObject("Font")->setProperty("Bold", true));
            else if (part[2] == "italic")
                QVERIFY(cell->querySubObject("Font")->setProperty("Italic", true));
            else
                QVERIFY(cell->querySubObject("Font")->setProperty("Size", 14));
        }
        QVERIFY(book->dynamicCall("Save()").toBool());
        book->dynamicCall("Close(Variant)", false);

        // xlrd: every cell that did not change as before, values and formats; the changed ones as changed.
        const QStringList viewAfter = xlrdView(file);
        static const QRegularExpression cellLine(QStringLiteral("^cell (\\d+) (\\d+) "));
        auto changedCell = [&](const QString &text) {
            const QRegularExpressionMatch m = cellLine.match(text);
            return m.hasMatch() && changedCells.contains({m.captured(1).toInt(), m.captured(2).toInt()});
        };
        QStringList expected, seen;
        for (const QString &text : viewBefore) {
            if (!changedCell(text))
                expected << text;
        }
        for (const QString &text : viewAfter) {
            if (!changedCell(text))
                seen << text;
        }
        QCOMPARE(seen, expected);
        for (const QString &change : changes) {
            const QStringList part = change.split(':');
            const QString prefix = QStringLiteral("cell %1 %2 ").arg(part[0], part[1]);
            const QStringList found = viewAfter.filter(QRegularExpression(QStringLiteral("^") + prefix));
            QCOMPARE(found.size(), 1);
            if (part[2] == "value")
                QVERIFY2(found[0].startsWith(prefix + QStringLiteral("n 42.5 ")), qPrintable(found[0]));
            else if (part[2] == "bold")
                QVERIFY2(found[0].contains(QRegularExpression(QStringLiteral(",b1,i0,u0,"))), qPrintable(found[0]));
            else if (part[2] == "italic")
                QVERIFY2(found[0].contains(QRegularExpression(QStringLiteral(",b0,i1,u0,"))), qPrintable(found[0]));
            else
                QVERIFY2(found[0].contains(QRegularExpression(QStringLiteral(",280,b0,i0,"))), qPrintable(found[0]));
        }

        // Record by record: the cell records of every row that did not change are the file's.
        const TestSupport::ProcessResult cellsAfter = runXlsScript(QStringLiteral("xls_cells.py"), {file});
        QVERIFY2(cellsAfter.ok(), qPrintable(cellsAfter.errors));
        auto others = [&changedRows](const QString &dump) {
            QStringList lines;
            for (const QString &text : dump.trimmed().split('\n')) {
                if (!changedRows.contains(text.section(' ', 1, 1).toInt()))
                    lines << text;
            }
            return lines;
        };
        const QStringList recordsBefore = others(cellsBefore.output);
        QVERIFY(recordsBefore.size() > 5000);
        QCOMPARE(others(cellsAfter.output), recordsBefore);

        // The XFs of formats no cell of the file has, as met cell by cell, row by row: each new one is above every
        // one met before (the writer numbers new formats in the order they are first asked for).
        const TestSupport::ProcessResult xfs = TestSupport::runPython(QStringLiteral(R"(
import sys, xlrd
sheet = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)
changed = set(tuple(int(n) for n in change.split(":")[:2]) for change in sys.argv[2:])
cells = [(r, c) for r in range(sheet.nrows) for c in range(sheet.row_len(r))]
kept = set(sheet.cell_xf_index(r, c) for (r, c) in cells if (r, c) not in changed)
met = []
for (r, c) in cells:
    xf = sheet.cell_xf_index(r, c)
    if (r, c) in changed and xf not in kept and xf not in met:
        met.append(xf)
print(" ".join(map(str, met)))
)"), QStringList{file} + changes);
        QVERIFY2(xfs.ok(), qPrintable(xfs.errors));
        QList<int> met;
        for (const QString &number : xfs.output.split(' ', Qt::SkipEmptyParts))
            met << number.trimmed().toInt();
        QList<int> ascending = met;
        std::sort(ascending.begin(), ascending.end());
        QCOMPARE(met, ascending);

        // A second round trip reads the same. (Its bytes may differ: the saved XFs are numbered anew as met.)
        book = openBook(&app, file);
        QVERIFY(book);
        QVERIFY(book->dynamicCall("Save()").toBool());
        book->dynamicCall("Close(Variant)", false);
        QCOMPARE(xlrdView(file), viewAfter);
    }

    // Rows inserted and deleted above a picture and a note: their anchors and the note's cell follow, and so do
    // the ranges of a hyperlink, a validation and a conditional format; a note whose row is deleted goes with its
    // box. A record that cannot follow (a conditional
    // format whose formula points at a cell) refuses the save with its reason and leaves the file.
    void xlsAnchorsFollowRows()
    {
        const TestSupport::ProcessResult made = runXlsScript(QStringLiteral("make_kept.py"), {dir.path()});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        const QString file = path(QStringLiteral("drawn.xls"));
        QCOMPARE(keptRecords(file, "--anchors"),
                 QStringList({"sheet Data anchor rows 5-8 columns 2-4", "sheet Data anchor rows 1-4 columns 3-5",
                              "sheet Data note row 1 column 1"}));
        QAxObject app(QStringLiteral("Excel.Application"));
        QString reason;
        auto change = [&](const QString &book, const char *rows, bool insert) {
            QAxObject *opened = openBook(&app, book);
            QAxObject *sheet = opened->querySubObject("Sheets")->querySubObject("Item(int)", 1);
            QAxObject *range = sheet->querySubObject("Rows(const QString&)", QString::fromLatin1(rows));
            QVERIFY(range->dynamicCall(insert ? "Insert()" : "Delete()").toBool());
            reason.clear();
            connect(opened, &QAxObject::exception,
                    [&reason](int, const QString &, const QString &desc, const QString &) { reason = desc; });
            lastSaved = opened->dynamicCall("Save()").toBool();
            opened->dynamicCall("Close(Variant)", false);
        };
        change(file, "1:2", true);
        QVERIFY(lastSaved);
        QCOMPARE(keptRecords(file, "--anchors"),
                 QStringList({"sheet Data anchor rows 7-10 columns 2-4", "sheet Data anchor rows 3-6 columns 3-5",
                              "sheet Data note row 3 column 1"}));
        change(file, "1:1", false);
        QVERIFY(lastSaved);
        QCOMPARE(keptRecords(file, "--anchors"),
                 QStringList({"sheet Data anchor rows 6-9 columns 2-4", "sheet Data anchor rows 2-5 columns 3-5",
                              "sheet Data note row 2 column 1"}));
        QCOMPARE(xlrdValues(file).first(),
                 QStringLiteral("Data [['', ''], [1.0, 'one'], [2.0, 'two'], [3.0, ''], [4.0, 'merged']]"));
        // The note's own row goes: the note goes with its box, the drawing counts one shape less.
        change(file, "3:3", false);
        QVERIFY2(lastSaved, qPrintable(reason));
        QCOMPARE(keptRecords(file, "--anchors"), QStringList({"sheet Data anchor rows 5-8 columns 2-4"}));
        QCOMPARE(keptRecords(file, "--drawings").filter(QStringLiteral("sheet Data drawing")),
                 QStringList({"sheet Data drawing 1 shapes 2 last 1026"}));
        const TestSupport::ProcessResult notes = TestSupport::runPython(
            QStringLiteral("import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                           "print([len(s.cell_note_map) for s in b.sheets()])\n"),
            {file});
        QVERIFY2(notes.ok(), qPrintable(notes.errors));
        QCOMPARE(notes.output.trimmed(), QStringLiteral("[0, 0]"));
        // A note whose shape ends the drawing's first record (the sheet's only shape) goes the same way.
        const QString noted = path(QStringLiteral("noted.xls"));
        QCOMPARE(keptRecords(noted, "--anchors"),
                 QStringList({"sheet Data anchor rows 1-4 columns 3-5", "sheet Data note row 1 column 1"}));
        change(noted, "2:2", false);
        QVERIFY2(lastSaved, qPrintable(reason));
        QCOMPARE(keptRecords(noted, "--anchors"), QStringList({QString()}));
        QCOMPARE(keptRecords(noted, "--drawings").filter(QStringLiteral("sheet Data drawing")),
                 QStringList({"sheet Data drawing 1 shapes 2 last 1026"}));

        const QString linked = path(QStringLiteral("linked.xls"));
        change(linked, "1:2", true);
        QVERIFY2(lastSaved, qPrintable(reason));
        QCOMPARE(keptRecords(linked, "--anchors"),
                 QStringList({"sheet Data anchor rows 7-10 columns 2-4", "sheet Data anchor rows 3-6 columns 3-5",
                              "sheet Data note row 3 column 1",
                              "sheet Data format rows 2-5 columns 0-0 bounds rows 2-5 columns 0-0",
                              "sheet Data hyperlink rows 3-3 columns 1-1",
                              "sheet Data validation rows 2-5 columns 0-0"}));
        change(linked, "1:3", false); // the first row of the ranges goes: they narrow
        QVERIFY2(lastSaved, qPrintable(reason));
        QCOMPARE(keptRecords(linked, "--anchors"),
                 QStringList({"sheet Data anchor rows 4-7 columns 2-4", "sheet Data anchor rows 0-3 columns 3-5",
                              "sheet Data note row 0 column 1",
                              "sheet Data format rows 0-2 columns 0-0 bounds rows 0-2 columns 0-0",
                              "sheet Data hyperlink rows 0-0 columns 1-1",
                              "sheet Data validation rows 0-2 columns 0-0"}));

        // A format and a validation pointing at cells by absolute references: those follow too, one deleted
        // whole becomes #REF!.
        const QString absolute = path(QStringLiteral("absolute.xls"));
        QCOMPARE(keptRecords(absolute, "--rules"),
                 QStringList({"sheet Data rule 4403000000", "sheet Data validation formulas 250000020001000100"}));
        change(absolute, "1:2", true);
        QVERIFY2(lastSaved, qPrintable(reason));
        QCOMPARE(keptRecords(absolute, "--rules"),
                 QStringList({"sheet Data rule 4405000000", "sheet Data validation formulas 250200040001000100"}));
        change(absolute, "3:5", false);
        QVERIFY2(lastSaved, qPrintable(reason));
        QCOMPARE(keptRecords(absolute, "--rules"),
                 QStringList({"sheet Data rule 4402000000", "sheet Data validation formulas 2b0200040001000100"}));

        // By relative references, counted from the first cell of the ranges: what they give for that cell follows
        // (a PtgRef the cell, a PtgRefN the offset), also when that cell's row goes.
        const QString relative = path(QStringLiteral("relative.xls"));
        struct Step {
            const char *rows;
            bool insert;
            QStringList rules;
        };
        const Step steps[] = {
            {"2:2", true, {"sheet Data rule 44020001c0 4c020000c0", "sheet Data validation formulas 250000020002c002c0"}},
            {"1:1", false, {"sheet Data rule 44020001c0 4c020000c0", "sheet Data validation formulas 250000020002c002c0"}},
            {"3:3", false, {"sheet Data rule 4a020001c0 4a020000c0", "sheet Data validation formulas 250000010002c002c0"}},
        };
        for (const Step &step : steps) {
            change(relative, step.rows, step.insert);
            QVERIFY2(lastSaved, qPrintable(reason));
            QCOMPARE(keptRecords(relative, "--rules"), step.rules);
        }
        QCOMPARE(keptRecords(relative, "--anchors").filter(QRegularExpression(QStringLiteral("format|validation"))),
                 QStringList({"sheet Data format rows 0-2 columns 0-0 bounds rows 0-2 columns 0-0",
                              "sheet Data validation rows 0-2 columns 0-0"}));
        const QString pointed = path(QStringLiteral("pointed.xls"));
        change(pointed, "1:1", true);
        QVERIFY2(lastSaved, qPrintable(reason));
        QCOMPARE(keptRecords(pointed, "--rules").filter(QStringLiteral("rule")), QStringList({"sheet Data rule 44010000c0"}));
    }

    // Lines inserted and deleted in a sheet holding an autofilter, label ranges, protected ranges and a table:
    // the filter's range (its _FilterDatabase name) and the columns its records number, the label ranges and the
    // protected ranges follow as the suites move them (a filtered column deleted takes its filter along), the
    // table moves whole; lines inserted inside the table refuse, the file untouched; a save with nothing changed
    // writes the same bytes.
    void xlsFiltersAndRangesFollowLines()
    {
        const TestSupport::ProcessResult made = runXlsScript(QStringLiteral("make_kept.py"), {dir.path()});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        const QString file = path(QStringLiteral("filtered.xls"));
        // The filter's range as python3-xlrd and our reader read its name.
        auto filterName = [&file]() {
            const TestSupport::ProcessResult seen = TestSupport::runPython(
                QStringLiteral("import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1])\n"
                               "print([(n.name, n.scope, n.area2d()[1:]) for n in b.name_obj_list])\n"),
                {file});
            std::unique_ptr<Xls::Workbook> book = Xls::Workbook::open(file.toStdString());
            QString ours;
            for (const Xls::Workbook::DefinedName &name : book ? book->definedNames() : decltype(book->definedNames())())
                ours += QString::fromStdString(name.name + " " + std::to_string(name.sheet) + " " + name.formula);
            return QStringList{seen.ok() ? seen.output.trimmed() : seen.errors, ours};
        };
        const QStringList others = keptRecords(file).filter(QRegularExpression(QStringLiteral("^(stream|storage|tabs|globals)")));
        QAxObject app(QStringLiteral("Excel.Application"));
        QString reason;
        bool saved = false;
        auto change = [&](const char *lines, bool insert) {
            QAxObject *opened = openBook(&app, file);
            QAxObject *sheet = opened->querySubObject("Sheets")->querySubObject("Item(int)", 1);
            const bool columns = QChar::fromLatin1(lines[0]).isLetter();
            QAxObject *range = sheet->querySubObject(columns ? "Columns(const QString&)" : "Rows(const QString&)",
                                                     QString::fromLatin1(lines));
            QVERIFY(range->dynamicCall(insert ? "Insert()" : "Delete()").toBool());
            reason.clear();
            connect(opened, &QAxObject::exception,
                    [&reason](int, const QString &, const QString &desc, const QString &) { reason = desc; });
            saved = opened->dynamicCall("Save()").toBool();
            opened->dynamicCall("Close(Variant)", false);
        };
        struct Step {
            const char *lines;
            bool insert;
            QString name;
            QString ours;
            QStringList records;
        };
        const QString protection = QStringLiteral("00000000000000000800004564697461626c65");
        const Step steps[] = {
            {"B:B", true, "[('_FilterDatabase', 0, (0, 5, 0, 4))]", "_FilterDatabase 0 Data!$A$1:$D$5",
             {"sheet Data filter columns 4", "sheet Data filter on 2 04020000000000003440",
              "sheet Data filter on 3 04020000000000003e40",
              "sheet Data labels rows 0-1 columns 0-0 | rows 0-0 columns 2-3",
              "sheet Data protected rows 2-3 columns 0-2 rows 0-1 columns 4-4 " + protection,
              "sheet Data table rows 1-3 columns 5-6 rows 1-3 columns 5-6"}},
            {"1:2", true, "[('_FilterDatabase', 0, (2, 7, 0, 4))]", "_FilterDatabase 0 Data!$A$3:$D$7",
             {"sheet Data filter columns 4", "sheet Data filter on 2 04020000000000003440",
              "sheet Data filter on 3 04020000000000003e40",
              "sheet Data labels rows 2-3 columns 0-0 | rows 2-2 columns 2-3",
              "sheet Data protected rows 4-5 columns 0-2 rows 2-3 columns 4-4 " + protection,
              "sheet Data table rows 3-5 columns 5-6 rows 3-5 columns 5-6"}},
            // The first filtered column goes, and its filter with it.
            {"C:C", false, "[('_FilterDatabase', 0, (2, 7, 0, 3))]", "_FilterDatabase 0 Data!$A$3:$C$7",
             {"sheet Data filter columns 3", "sheet Data filter on 2 04020000000000003e40",
              "sheet Data labels rows 2-3 columns 0-0 | rows 2-2 columns 2-2",
              "sheet Data protected rows 4-5 columns 0-1 rows 2-3 columns 3-3 " + protection,
              "sheet Data table rows 3-5 columns 4-5 rows 3-5 columns 4-5"}},
        };
        for (const Step &step : steps) {
            change(step.lines, step.insert);
            QVERIFY2(saved, qPrintable(reason));
            QCOMPARE(keptRecords(file, "--filters"), step.records);
            QCOMPARE(filterName(), QStringList({step.name, step.ours}));
            QCOMPARE(keptRecords(file).filter(QRegularExpression(QStringLiteral("^(stream|storage|tabs|globals)"))),
                     others);
        }
        QCOMPARE(xlrdValues(file).first(),
                 QStringLiteral("Data [['', '', '', '', '', ''], ['', '', '', '', '', ''], ['id', '', 'sum', '', '', ''], "
                                "[10.0, '', 12.0, '', 5.0, 6.0], [20.0, '', 22.0, '', 6.0, 7.0], "
                                "[30.0, '', 32.0, '', 7.0, 8.0], [40.0, '', 42.0, '', '', '']]"));
        // Nothing changed: the same bytes.
        const QByteArray before = fileBytes(file);
        {
            QAxObject *opened = openBook(&app, file);
            QVERIFY(opened->dynamicCall("Save()").toBool());
            opened->dynamicCall("Close(Variant)", false);
        }
        QCOMPARE(fileBytes(file), before);
        // A row inserted inside the table would change it: refused, the file untouched.
        change("5:5", true);
        QVERIFY(!saved);
        QCOMPARE(reason, QStringLiteral("【Data】中的表格无法随插入或删除的行列移动"));
        QCOMPARE(fileBytes(file), before);
    }

    // Rows inserted and deleted in a sheet that charts show: the series and titles of the chart in the sheet and
    // of the chart sheet follow (widen for rows inserted inside, narrow for deleted ones, #REF! once deleted
    // whole), the chart sheet keeps its place between the sheets, and the rest of the file is kept.
    void xlsChartsFollowRows()
    {
        const TestSupport::ProcessResult made = runXlsScript(QStringLiteral("make_kept.py"), {dir.path()});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        const QString file = path(QStringLiteral("kept.xls"));
        auto links = [&file]() { return keptRecords(file, "--anchors").filter(QStringLiteral(" link ")); };
        QCOMPARE(links(), QStringList({"sheet Chart1 link 1 Data!rows 1-2 columns 0-0",
                                       "sheet Chart1 link 0 Data!row 2 column 1",
                                       "sheet Data link 1 Data!rows 0-3 columns 0-0",
                                       "sheet Data link 2 Data!rows 0-3 columns 1-1"}));
        const QStringList records = keptRecords(file).filter(QRegularExpression(QStringLiteral("^(stream|storage|tabs)")));
        QAxObject app(QStringLiteral("Excel.Application"));
        struct Step {
            const char *rows;
            bool insert;
            QStringList links;
        };
        const Step steps[] = {
            {"1:2", true, {"sheet Chart1 link 1 Data!rows 3-4 columns 0-0", "sheet Chart1 link 0 Data!row 4 column 1",
                           "sheet Data link 1 Data!rows 2-5 columns 0-0", "sheet Data link 2 Data!rows 2-5 columns 1-1"}},
            {"4:4", true, {"sheet Chart1 link 1 Data!rows 4-5 columns 0-0", "sheet Chart1 link 0 Data!row 5 column 1",
                           "sheet Data link 1 Data!rows 2-6 columns 0-0", "sheet Data link 2 Data!rows 2-6 columns 1-1"}},
            {"5:6", false, {"sheet Chart1 link 1 Data!#REF!", "sheet Chart1 link 0 Data!#REF!",
                            "sheet Data link 1 Data!rows 2-4 columns 0-0", "sheet Data link 2 Data!rows 2-4 columns 1-1"}},
        };
        for (const Step &step : steps) {
            QAxObject *book = openBook(&app, file);
            QVERIFY(book);
            QString reason;
            connect(book, &QAxObject::exception,
                    [&reason](int, const QString &, const QString &desc, const QString &) { reason = desc; });
            QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
            QVERIFY(sheet->querySubObject("Rows(const QString&)", QString::fromLatin1(step.rows))
                        ->dynamicCall(step.insert ? "Insert()" : "Delete()").toBool());
            QVERIFY2(book->dynamicCall("Save()").toBool(), qPrintable(reason));
            book->dynamicCall("Close(Variant)", false);
            QCOMPARE(links(), step.links);
            QCOMPARE(keptRecords(file).filter(QRegularExpression(QStringLiteral("^(stream|storage|tabs)"))), records);
        }
    }

    // A sheet of an xls copied in its workbook carries the sheet's picture and note: the copy's drawing takes a
    // drawing id and shape ids of its own, the drawing group lists them, xlrd reads the note in both sheets, and a
    // second round trip writes the same bytes; a copied chart shows the copy. A copy into another workbook takes
    // the note along as the model's and names the picture whose image the file does not hold.
    void xlsSheetCopyCarriesDrawings()
    {
        const TestSupport::ProcessResult made = runXlsScript(QStringLiteral("make_kept.py"), {dir.path()});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        const QString file = path(QStringLiteral("drawn.xls"));
        QAxObject app(QStringLiteral("Excel.Application"));
        QString reason;
        auto copyData = [&](QAxObject *from, QAxObject *to) {
            QAxObject *data = from->querySubObject("Sheets")->querySubObject("Item(int)", 1);
            reason.clear();
            connect(data, &QAxObject::exception,
                    [&reason](int, const QString &, const QString &desc, const QString &) { reason = desc; });
            QAxObject *before = to->querySubObject("Sheets")->querySubObject("Item(int)", 2);
            return data->dynamicCall("Copy(const QVariant &)", before->asVariant()).toBool();
        };
        QAxObject *book = openBook(&app, file);
        QVERIFY(book);
        QAxObject *other = app.querySubObject("Workbooks")->querySubObject("Add");
        other->querySubObject("Sheets")->dynamicCall("Add()");
        // The picture's image is not in the file's picture store: it is named, the note comes along.
        QTest::ignoreMessage(QtWarningMsg, "Office: drawn.xls【Data】中的图片无法转换，已略过");
        QVERIFY2(copyData(book, other), qPrintable(reason));
        QCOMPARE(other->querySubObject("Sheets")->property("Count").toInt(), 3);
        const QString otherFile = path(QStringLiteral("other.xlsx"));
        QVERIFY(other->dynamicCall("SaveAs(const QString &, const QVariant &)", otherFile, 51).toBool());
        // The workbook saved tells what its copies left out, once, for the tool to log.
        QCOMPARE(Office::takeSaveNotes(other), QStringList{QStringLiteral("【drawn.xls】【Data】中的图片无法转换，已略过")});
        QCOMPARE(Office::takeSaveNotes(other), QStringList());
        other->dynamicCall("Close(Variant)", false);
        TABULON_VERIFY_LINT(otherFile);
        const TestSupport::ProcessResult note = TestSupport::runPython(
            QStringLiteral("import sys, openpyxl\nc = openpyxl.load_workbook(sys.argv[1])['Data']['B2'].comment\n"
                           "print(c.text, c.author)\n"),
            {otherFile});
        QCOMPARE(note.output.trimmed(), QStringLiteral("checked Tester"));

        QVERIFY2(copyData(book, book), qPrintable(reason));
        QVERIFY(book->dynamicCall("Save()").toBool());
        book->dynamicCall("Close(Variant)", false);
        QCOMPARE(keptRecords(file, "--drawings"),
                 QStringList({"group spidMax 4096 shapes 7 drawings 3 clusters [(1, 4), (2, 1), (3, 4)] pictures used []",
                              "sheet Data drawing 1 shapes 3 last 1026", "sheet Data shape 1024",
                              "sheet Data shape 1025", "sheet Data shape 1026",
                              "sheet Data (2) drawing 3 shapes 3 last 3074", "sheet Data (2) shape 3072",
                              "sheet Data (2) shape 3073", "sheet Data (2) shape 3074"}));
        QCOMPARE(keptRecords(file, "--anchors").filter(QStringLiteral("sheet Data (2) ")),
                 QStringList({"sheet Data (2) anchor rows 5-8 columns 2-4", "sheet Data (2) anchor rows 1-4 columns 3-5",
                              "sheet Data (2) note row 1 column 1"}));
        const TestSupport::ProcessResult notes = TestSupport::runPython(
            QStringLiteral("import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                           "for s in b.sheets():\n"
                           "    print(s.name, sorted((k, v.text, v.author) for k, v in s.cell_note_map.items()))\n"),
            {file});
        QVERIFY2(notes.ok(), qPrintable(notes.errors));
        QCOMPARE(notes.output.trimmed().split(QLatin1Char('\n')),
                 QStringList({"Data [((1, 1), 'checked', 'Tester')]", "Data (2) [((1, 1), 'checked', 'Tester')]",
                              "Plain []"}));
        const QStringList values = xlrdValues(file);
        QCOMPARE(values.at(1), QString(values.at(0)).replace(QStringLiteral("Data"), QStringLiteral("Data (2)")));
        const QByteArray first = fileBytes(file);
        book = openBook(&app, file);
        QVERIFY(book->dynamicCall("Save()").toBool());
        book->dynamicCall("Close(Variant)", false);
        QVERIFY(fileBytes(file) == first);

        // The chart in a copied sheet shows the copy's cells, with the rows inserted in the copy; the chart sheet
        // stays after the sheet it followed and shows the original.
        const QString charted = path(QStringLiteral("kept.xls"));
        book = openBook(&app, charted);
        QVERIFY(copyData(book, book));
        connect(book, &QAxObject::exception,
                [&reason](int, const QString &, const QString &desc, const QString &) { reason = desc; });
        QAxObject *copy = book->querySubObject("Sheets")->querySubObject("Item(int)", 2);
        QCOMPARE(copy->property("Name").toString(), QStringLiteral("Data (2)"));
        QVERIFY(copy->querySubObject("Rows(const QString&)", QStringLiteral("1:1"))->dynamicCall("Insert()").toBool());
        QVERIFY2(book->dynamicCall("Save()").toBool(), qPrintable(reason));
        book->dynamicCall("Close(Variant)", false);
        QCOMPARE(keptRecords(charted, "--anchors").filter(QStringLiteral(" link ")),
                 QStringList({"sheet Chart1 link 1 Data!rows 1-2 columns 0-0", "sheet Chart1 link 0 Data!row 2 column 1",
                              "sheet Data link 1 Data!rows 0-3 columns 0-0", "sheet Data link 2 Data!rows 0-3 columns 1-1",
                              "sheet Data (2) link 1 Data (2)!rows 1-4 columns 0-0",
                              "sheet Data (2) link 2 Data (2)!rows 1-4 columns 1-1"}));
        QVERIFY(keptRecords(charted).contains(QStringLiteral("tabs Data(0) Chart1(2) Data (2)(0) Plain(0)")));
        QCOMPARE(xlrdValues(charted).at(1),
                 QStringLiteral("Data (2) [['', ''], [1.0, 'one'], [2.0, 'two'], [3.0, ''], [4.0, 'merged']]"));
    }

    // An xls sheet's metafile pictures (EMF, WMF) and text box go into xlsx: the sheet copied into another
    // workbook, a block of it copied there (its pictures where the block lands), the workbook saved as xlsx. Each
    // metafile is a part of its own type with the original bytes, the text is in the drawing; nothing is named.
    void xlsMetafilesAndTextBoxesGoToXlsx()
    {
        const TestSupport::ProcessResult made = runXlsScript(QStringLiteral("make_pictures.py"), {dir.path()});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        const QStringList metafiles = made.output.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(metafiles.size(), 2);
        const auto pictures = [&](const QString &file) {
            const TestSupport::ProcessResult read =
                runXlsScript(QStringLiteral("xlsx_pictures.py"), {file, metafiles.at(0), metafiles.at(1)});
            return read.ok() ? read.output.trimmed().split(QLatin1Char('\n')) : QStringList{read.errors};
        };
        const QStringList whole({"picture Data 1,2 emf image/x-emf same WMF 9x9",
                                 "picture Data 1,6 wmf image/x-wmf same WMF 60x60", "text Data 7,0 季度小结|第二行"});
        QAxObject app(QStringLiteral("Excel.Application"));
        QAxObject *book = openBook(&app, path(QStringLiteral("pictures.xls")));
        QVERIFY(book);
        QAxObject *data = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QAxObject *other = app.querySubObject("Workbooks")->querySubObject("Add");
        QAxObject *first = other->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QVERIFY(data->dynamicCall("Copy(const QVariant &)", first->asVariant()).toBool());
        QVERIFY(data->querySubObject("Range(const QString &)", "C1:I6")
                    ->dynamicCall("Copy(const QVariant &)", first->querySubObject("Range(const QString &)", "A3")->asVariant())
                    .toBool());
        const QString otherFile = path(QStringLiteral("copied.xlsx"));
        QVERIFY(other->dynamicCall("SaveAs(const QString &, const QVariant &)", otherFile, 51).toBool());
        QCOMPARE(Office::takeSaveNotes(other), QStringList());
        other->dynamicCall("Close(Variant)", false);
        TABULON_VERIFY_LINT(otherFile);
        QCOMPARE(pictures(otherFile), whole + QStringList({"picture Sheet1 3,0 emf image/x-emf same WMF 9x9",
                                                           "picture Sheet1 3,4 wmf image/x-wmf same WMF 60x60"}));

        const QString saved = path(QStringLiteral("pictures.xlsx"));
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        QCOMPARE(Office::takeSaveNotes(book), QStringList());
        TABULON_VERIFY_LINT(saved);
        QCOMPARE(pictures(saved), whole);

        // Saved, the workbook holds the metafiles as its own pictures: a block copied from it takes them along.
        QAxObject *block = app.querySubObject("Workbooks")->querySubObject("Add");
        QAxObject *target = block->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QVERIFY(data->querySubObject("Range(const QString &)", "C1:I6")
                    ->dynamicCall("Copy(const QVariant &)", target->querySubObject("Range(const QString &)", "A3")->asVariant())
                    .toBool());
        const QString blockFile = path(QStringLiteral("block.xlsx"));
        QVERIFY(block->dynamicCall("SaveAs(const QString &, const QVariant &)", blockFile, 51).toBool());
        book->dynamicCall("Close(Variant)", false);
        block->dynamicCall("Close(Variant)", false);
        TABULON_VERIFY_LINT(blockFile);
        QCOMPARE(pictures(blockFile), QStringList({"picture Sheet1 3,0 emf image/x-emf same WMF 9x9",
                                                   "picture Sheet1 3,4 wmf image/x-wmf same WMF 60x60"}));
    }

    // Blocks of an xls report copied into another workbook bring its charts (a column chart of D1, B2:B10, D2:D10
    // over I2, a pie chart of D1, B2:B5, D2:D5 over I20) once every cell they read has arrived, in one copy or in
    // several (a head row, then the data rows), their series at the pasted cells and each moved as its first
    // reference was (a head row pasted apart from its data rows is read where it went). A chart whose place was
    // copied but whose cells did not all arrive together (a reference's cells landing apart, half of them in a
    // workbook closed since) is named by the workbook saved, as the suites' copy would have taken it.
    void xlsChartsGatherTheirCells_data()
    {
        QTest::addColumn<QStringList>("copies"); // block, then the cell it goes to
        QTest::addColumn<bool>("reopened");      // the target closed and a new one taken after the first copy
        QTest::addColumn<QStringList>("charts");
        QTest::addColumn<bool>("named");
        const QStringList both{QStringLiteral("barChart 3 9 'Sheet1'!$E$3 'Sheet1'!$C$4:$C$12 'Sheet1'!$E$4:$E$12"),
                               QStringLiteral("pieChart 21 9 'Sheet1'!$E$3 'Sheet1'!$C$4:$C$7 'Sheet1'!$E$4:$E$7")};
        const QStringList pie{both.at(1)};
        QTest::newRow("one block") << QStringList{"A1:P12", "B3", "A13:P40", "B30"} << false << both << false;
        QTest::newRow("head row, data rows") << QStringList{"A1:D1", "B3", "A2:D10", "B4"} << false << both << false;
        QTest::newRow("in row blocks")
            << QStringList{"A1:D1", "B3", "A2:D4", "B4", "A5:D10", "B7"} << false << both << false;
        QTest::newRow("head row apart")
            << QStringList{"A1:D1", "B3", "A2:D10", "B6"} << false
            << QStringList{QStringLiteral("barChart 5 9 'Sheet1'!$E$3 'Sheet1'!$C$6:$C$14 'Sheet1'!$E$6:$E$14"),
                           QStringLiteral("pieChart 23 9 'Sheet1'!$E$3 'Sheet1'!$C$6:$C$9 'Sheet1'!$E$6:$E$9")}
            << false;
        QTest::newRow("the column chart's place, not its cells")
            << QStringList{"A1:P1", "B3", "A2:P5", "B4"} << false << pie << true;
        QTest::newRow("data rows apart")
            << QStringList{"A1:P1", "B3", "A2:P5", "B4", "A6:P10", "B9"} << false << pie << true;
        QTest::newRow("head row into a closed workbook")
            << QStringList{"A1:P1", "B3", "A2:P40", "B4"} << true << QStringList() << true;
        QTest::newRow("cells only, not all") << QStringList{"A1:D1", "B3", "A2:D5", "B4"} << false << pie << false;
    }

    void xlsChartsGatherTheirCells()
    {
        QFETCH(QStringList, copies);
        QFETCH(bool, reopened);
        QFETCH(QStringList, charts);
        QFETCH(bool, named);
        checkGatheredCharts(QDir(TestSupport::testDataDir()).filePath(QStringLiteral("xls/lo-objects.xls")), copies,
                            reopened, charts, named ? QStringLiteral("lo-objects.xls【Data】") : QString());
    }

    // Blocks of an xlsx report (tests/data/xlsx/make_split_objects.py: a column chart of D1, B6:B9, D6:D9 over F6,
    // a pie chart of D1, B2:B9, D2:D9 over L2, a line chart reading another sheet over A12) copied into another
    // workbook bring its charts as an xls report's, once their cells have all arrived. A chart whose place was
    // copied without all its cells, or reading another sheet, is named by the workbook saved.
    void modelChartsGatherTheirCells_data()
    {
        QTest::addColumn<QStringList>("copies"); // block, then the cell it goes to
        QTest::addColumn<bool>("reopened");      // the target closed and a new one taken after the first copy
        QTest::addColumn<QStringList>("charts");
        QTest::addColumn<bool>("named");
        const QStringList both{QStringLiteral("barChart 7 6 Sheet1!$E$3 Sheet1!$C$8:$C$11 Sheet1!$E$8:$E$11"),
                               QStringLiteral("pieChart 3 12 Sheet1!E3 Sheet1!$C$4:$C$11 Sheet1!$E$4:$E$11")};
        QTest::newRow("one block, the other sheet's chart named")
            << QStringList{"A1:P12", "B3"} << false << both << true;
        QTest::newRow("head row, data rows") << QStringList{"A1:D1", "B3", "A2:D9", "B4"} << false << both << false;
        QTest::newRow("head row apart")
            << QStringList{"A1:D1", "B3", "A2:D9", "B6"} << false
            << QStringList{QStringLiteral("barChart 9 6 Sheet1!$E$3 Sheet1!$C$10:$C$13 Sheet1!$E$10:$E$13"),
                           QStringLiteral("pieChart 5 12 Sheet1!E3 Sheet1!$C$6:$C$13 Sheet1!$E$6:$E$13")}
            << false;
        QTest::newRow("the pie chart's place, not its cells")
            << QStringList{"A1:P1", "B3", "A2:P5", "B4"} << false << QStringList() << true;
        QTest::newRow("head row into a closed workbook")
            << QStringList{"A1:P1", "B3", "A2:P9", "B4"} << true << QStringList() << true;
    }

    void modelChartsGatherTheirCells()
    {
        QFETCH(QStringList, copies);
        QFETCH(bool, reopened);
        QFETCH(QStringList, charts);
        QFETCH(bool, named);
        const TestSupport::ProcessResult made =
            runXlsScript(QStringLiteral("../xlsx/make_split_objects.py"), {dir.path()});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        checkGatheredCharts(path(QStringLiteral("split-objects.xlsx")), copies, reopened, charts,
                            named ? QStringLiteral("split-objects.xlsx【Sheet】") : QString());
    }

    // An xls report with a row deleted, saved as xlsx: its charts read the cells where they are now, and sit there;
    // one whose cells lost a line they read from an edge (the head row naming the series) is named, not moved.
    void xlsChartsFollowDeletedRows_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("charts");
        QTest::addColumn<QStringList>("notes");
        QTest::newRow("a data row")
            << "3:3"
            << QStringList({"barChart 1 8 'Data'!$D$1 'Data'!$B$2:$B$9 'Data'!$D$2:$D$9",
                            "pieChart 18 8 'Data'!$D$1 'Data'!$B$2:$B$4 'Data'!$D$2:$D$4"})
            << QStringList();
        QTest::newRow("the head row") << "1:1" << QStringList()
                                      << QStringList{QStringLiteral("【lo-objects.xls】【Data】中的图表无法转换，已略过")};
    }

    void xlsChartsFollowDeletedRows()
    {
        QFETCH(QString, rows);
        QFETCH(QStringList, charts);
        QFETCH(QStringList, notes);
        const QString file = path(QStringLiteral("lo-objects.xls"));
        QFile::remove(file);
        QVERIFY(QFile::copy(QDir(TestSupport::testDataDir()).filePath(QStringLiteral("xls/lo-objects.xls")), file));
        QAxObject app(QStringLiteral("Excel.Application"));
        QAxObject *book = openBook(&app, file);
        QVERIFY(book);
        QAxObject *data = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QVERIFY(data->querySubObject("Rows(const QString&)", rows)->dynamicCall("Delete()").toBool());
        const QString saved = path(QStringLiteral("deleted.xlsx"));
        if (!notes.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, "Office: lo-objects.xls【Data】中的图表无法转换，已略过");
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        QCOMPARE(Office::takeSaveNotes(book), notes);
        book->dynamicCall("Close(Variant)", false);
        TABULON_VERIFY_LINT(saved);
        QStringList found = chartLines(saved, QStringLiteral("Data"));
        found.sort();
        QCOMPARE(found, charts);
    }

    // An xls workbook's chart sheets are its sheets from the opening: saved as xlsx they stand in their places, their
    // series reading the sheet under the name it has now; the surface chart sheet, which the engine does not read,
    // is named in the save's notes. After a failed save, and saved again, the workbook holds them once.
    void xlsChartSheetsToXlsx()
    {
        QCOMPARE(xlsScriptLines(QStringLiteral("make_chartsheets.py"), {dir.path()}), QStringList());
        QAxObject app(QStringLiteral("Excel.Application"));
        QAxObject *book = openBook(&app, path(QStringLiteral("chartsheets.xls")));
        QVERIFY(book);
        QVERIFY(book->querySubObject("Sheets")->querySubObject("Item(int)", 2)->setProperty("Name", QStringLiteral("数据")));
        // A save that fails leaves no notes.
        QTest::ignoreMessage(QtWarningMsg, "Office: chartsheets.xls的图表工作表【曲面】无法转换，已略过");
        QVERIFY(!book->dynamicCall("SaveAs(const QString &, const QVariant &)", path(QStringLiteral("no/such.xlsx")), 51)
                     .toBool());
        QCOMPARE(Office::takeSaveNotes(book), QStringList());
        const QString saved = path(QStringLiteral("chartsheets.xlsx"));
        QTest::ignoreMessage(QtWarningMsg, "Office: chartsheets.xls的图表工作表【曲面】无法转换，已略过");
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        QCOMPARE(Office::takeSaveNotes(book), QStringList{QStringLiteral("【chartsheets.xls】的图表工作表【曲面】无法转换，已略过")});
        const QStringList sheets({"chart 趋势 visible lineChart", "series None 数据!$C$2:$C$5 数据!$A$2:$A$5",
                                  "sheet 数据", "chart 柱形图 visible barChart col 销量",
                                  "series 数据!$B$1 数据!$B$2:$B$5 数据!$A$2:$A$5",
                                  "series 数据!$C$1 数据!$C$2:$C$5 数据!$A$2:$A$5", "sheet Plain",
                                  "chart 饼图 hidden pieChart", "series 份额 数据!$B$2:$B$5 数据!$A$2:$A$5",
                                  "chart 面积 visible areaChart", "series None 数据!$B$2:$B$5 数据!$A$2:$A$5"});
        TABULON_VERIFY_LINT(saved);
        QCOMPARE(xlsScriptLines(QStringLiteral("xlsx_chartsheets.py"), {saved}), sheets);
        QVERIFY(book->dynamicCall("Save()").toBool());
        QCOMPARE(Office::takeSaveNotes(book), QStringList());
        book->dynamicCall("Close(Variant)", false);
        TABULON_VERIFY_LINT(saved);
        QCOMPARE(xlsScriptLines(QStringLiteral("xlsx_chartsheets.py"), {saved}), sheets);

        // Without its sheet "Plain" (deleted as a split trims a copy), the chart sheets are those the workbook holds.
        book = openBook(&app, path(QStringLiteral("chartsheets.xls")));
        QVERIFY(book);
        QVERIFY(book->querySubObject("Sheets")->querySubObject("Item(int)", 4)->dynamicCall("Delete()").toBool());
        const QString trimmed = path(QStringLiteral("trimmed.xlsx"));
        QTest::ignoreMessage(QtWarningMsg, "Office: chartsheets.xls的图表工作表【曲面】无法转换，已略过");
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", trimmed, 51).toBool());
        QCOMPARE(Office::takeSaveNotes(book), QStringList{QStringLiteral("【chartsheets.xls】的图表工作表【曲面】无法转换，已略过")});
        book->dynamicCall("Close(Variant)", false);
        QStringList rest = sheets;
        rest.removeOne(QStringLiteral("sheet Plain"));
        QCOMPARE(xlsScriptLines(QStringLiteral("xlsx_chartsheets.py"), {trimmed}), QStringList(rest).replaceInStrings(QStringLiteral("数据!"), QStringLiteral("'Data'!")).replaceInStrings(QStringLiteral("sheet 数据"), QStringLiteral("sheet Data")));
    }

    // A LibreOffice-made xls (make_lo_charts.py) with charts of every common kind on a sheet and a chart sheet,
    // saved as xlsx: each chart comes with its kind, grouping, markers, hole, series (names, categories, values),
    // title, axes (a second value axis on the right with its title) and legend; nothing is named as left out.
    void xlsChartKindsToXlsx()
    {
        const QString file = path(QStringLiteral("lo-charts.xls"));
        QFile::remove(file);
        QVERIFY(QFile::copy(QDir(TestSupport::testDataDir()).filePath(QStringLiteral("xls/lo-charts.xls")), file));
        QAxObject app(QStringLiteral("Excel.Application"));
        QAxObject *book = openBook(&app, file);
        QVERIFY(book);
        const QString saved = path(QStringLiteral("lo-charts.xlsx"));
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        QCOMPARE(Office::takeSaveNotes(book), QStringList());
        book->dynamicCall("Close(Variant)", false);
        TABULON_VERIFY_LINT(saved);
        QFile lines(QDir(TestSupport::testDataDir()).filePath(QStringLiteral("xls/lo-charts.xlsx.txt")));
        QVERIFY(lines.open(QIODevice::ReadOnly));
        const QStringList expected = QString::fromUtf8(lines.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(xlsScriptLines(QStringLiteral("xlsx_charts.py"), {saved}), expected);
    }

    void xlsKeepsFormulas_data() { bothFlavours(); }

    // An xls file's formulas stay formulas through Save() and SaveAs 56, and what they give is worked out again
    // from the changed input: xlrd reads the formulas (its own decompiler) with their new results.
    void xlsKeepsFormulas()
    {
        QFETCH(QString, progId);
        const TestSupport::ProcessResult made = runXlsScript(QStringLiteral("make_xlwt.py"), {dir.path()});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        const QString file = path(QStringLiteral("formula.xls"));
        QAxObject app(progId);
        QAxObject *book = openBook(&app, file);
        QVERIFY(book);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QCOMPARE(sheet->querySubObject("Range(const QString &)", "B1")->property("Formula").toString(),
                 QStringLiteral("=SUM(A1:A2)*2"));
        QVERIFY(setValue(sheet->querySubObject("Range(const QString &)", "A1"), progId, 10.0));
        QVERIFY(book->dynamicCall("Save()").toBool());
        const QString copy = path(QStringLiteral("formula-copy.xls"));
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", copy, 56).toBool());
        book->dynamicCall("Close(Variant)", false);
        const QStringList expected = {
            "0 0 1 2 26.0 SUM(A1:A2)*2.0",           "0 1 1 1 'big' IF(A1>2.0,\"big\",\"small\")",
            "0 2 0 2 13.0 A1+A2",                    "1 0 0 2 100.0 Sums!A1:A1*10.0",
        };
        for (const QString &saved : {file, copy}) {
            const TestSupport::ProcessResult seen = runXlsScript(QStringLiteral("xlrd_formulas.py"), {saved});
            QVERIFY2(seen.ok(), qPrintable(seen.errors));
            QCOMPARE(seen.output.trimmed().split(QLatin1Char('\n')), expected);
        }
    }

    void xlsSavesKeepStoredResults_data() { bothFlavours(); }

    // Formulas the way a suite saves them, with their results: a SUM over the same cell of a span of sheets and a
    // time text in arithmetic. Saved with nothing changed, or after a change elsewhere, they keep the results the
    // file stored (here rounded, so a result worked out again would show); saved after a change of what they read
    // they give the suites' results, not #REF! or #VALUE!.
    void xlsSavesKeepStoredResults()
    {
        QFETCH(QString, progId);
        const QString file = path(QStringLiteral("stored-%1.xls").arg(progId.section(QLatin1Char('.'), 0, 0)));
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import struct, sys
sys.path.insert(0, sys.argv[2])
from biffwriter import *
def formula(r, c, value, tokens):
    return rec(0x0006, cell_header(r, c) + struct.pack("<dHI", value, 0, 0) + struct.pack("<H", len(tokens)) + tokens)
span = rec(0x01AE, struct.pack("<HH", 3, 0x0401)) + rec(0x0017, struct.pack("<HHHH", 1, 0, 1, 2))
sum3d = struct.pack("<BHHH", 0x3A, 0, 0, 0xC000) + struct.pack("<BBH", 0x42, 1, 4)
plus0 = struct.pack("<BHH", 0x44, 0, 0xC001) + struct.pack("<BH", 0x1E, 0) + b"\x03"
first = dimensions(0, 1, 0, 3) + formula(0, 0, 4, sum3d) + label(0, 1, "15:43") + formula(0, 2, 0.6549, plus0)
other = lambda v: dimensions(0, 1, 0, 1) + number(0, 0, v)
with open(sys.argv[1], "wb") as f:
    f.write(compound({"Workbook": workbook([("Sheet1", first), ("Sheet2", other(1)), ("Sheet3", other(3))],
                                           extra_globals=span)}))
)PY"),
                       {file, TestSupport::testDataDir() + QStringLiteral("/xls")});
        const QString read = QStringLiteral("import sys, xlrd\ns = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                            "print(s.cell_value(0, 0), round(s.cell_value(0, 2), 6))\n");
        QAxObject app(progId);
        for (const char *change : {"", "elsewhere", "read"}) {
            QAxObject *book = openBook(&app, file);
            QVERIFY(book);
            QAxObject *sheets = book->querySubObject("Sheets");
            QAxObject *sheet = sheets->querySubObject("Item(int)", 1);
            QCOMPARE(sheet->querySubObject("Range(const QString &)", "A1")->property("Formula").toString(),
                     QStringLiteral("=SUM('Sheet2:Sheet3'!A1)"));
            if (change == QLatin1String("elsewhere"))
                QVERIFY(setValue(sheet->querySubObject("Range(const QString &)", "E1"), progId, 5.0));
            if (change == QLatin1String("read")) {
                QVERIFY(setValue(sheets->querySubObject("Item(int)", 2)->querySubObject("Range(const QString &)", "A1"),
                                 progId, 2.0));
                QVERIFY(sheet->querySubObject("Range(const QString &)", "B1")->setProperty("Formula", "'15:44"));
            }
            QVERIFY(book->dynamicCall("Save()").toBool());
            book->dynamicCall("Close(Variant)", false);
            TABULON_PYTHON(seen, read, {file});
            QCOMPARE(seen.output.trimmed(), QLatin1String(change == QLatin1String("read") ? "5.0 0.655556" : "4.0 0.6549"));
        }
    }

    void xlsSaveKeepsFormulasKeptAsResults_data() { bothFlavours(); }

    // Formulas the engine holds only as their results (an array formula, a data table, a reference to another
    // workbook with a text result, an array naming a defined name) go back with their own records while a tool
    // changes other cells. An array changed in part and a copy of such a cell refuse the save with their reason
    // (the exception the call reports), the file as it was; once a tool writes those cells the save goes through.
    void xlsSaveKeepsFormulasKeptAsResults()
    {
        QFETCH(QString, progId);
        const TestSupport::ProcessResult made = runXlsScript(QStringLiteral("make_crafted.py"), {dir.path()});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        const QString file = path(QStringLiteral("keptformulas.xls"));
        const QStringList formulas = keptRecords(file, QStringLiteral("--formulas"));
        const QStringList records = keptRecords(file);
        QAxObject app(progId);
        QAxObject *book = openBook(&app, file);
        QVERIFY(book);
        QString reason;
        connect(book, &QAxObject::exception,
                [&reason](int, const QString &, const QString &desc, const QString &) { reason = desc; });
        auto range = [book](int sheet, const char *address) {
            return book->querySubObject("Sheets")->querySubObject("Item(int)", sheet)->querySubObject(
                "Range(const QString &)", address);
        };
        // The array naming a defined name goes back as it was, the name keeping its number.
        QVERIFY2(book->dynamicCall("Save()").toBool(), qPrintable(reason));
        QCOMPARE(keptRecords(file, QStringLiteral("--formulas")), formulas);

        QVERIFY(setValue(range(2, "D3"), progId, 6.0));
        QVERIFY(setValue(range(1, "A1"), progId, 10.0));
        QVERIFY(book->dynamicCall("Save()").toBool());
        QStringList expected;
        for (const QString &line : formulas) {
            if (line.startsWith(QLatin1String("sheet Data")))
                expected << line;
        }
        QCOMPARE(keptRecords(file, QStringLiteral("--formulas")), expected);
        // The sheets had no window: the save gives them one.
        QCOMPARE(keptRecords(file).filter(QRegularExpression(QStringLiteral("^(?!.* window2 )"))), records);
        QCOMPARE(xlrdValues(file), QStringList({"Data [[10.0, 3.0, 4.0, '', 7.0, 'far'], [2.0, '', 5.0, '', 8.0, '']]",
                                                "Named [['', '', '', ''], ['', '', '', ''], ['', '', '', 6.0]]"}));
        const QByteArray saved = fileBytes(file);
        QVERIFY(book->dynamicCall("Save()").toBool());
        QCOMPARE(fileBytes(file), saved);

        // A part of the array, then a copy of the reference to another workbook.
        const QByteArray before = saved;
        QVERIFY(setValue(range(1, "C2"), progId, 9.0));
        reason.clear();
        QVERIFY(!book->dynamicCall("Save()").toBool());
        QCOMPARE(fileBytes(file), before);
        QCOMPARE(reason, QStringLiteral("【Data】C2所在的数组公式、模拟运算表或共享公式只改写了一部分"));
        QVERIFY(setValue(range(1, "C1"), progId, 9.0));
        QVERIFY(range(1, "F1")->dynamicCall("Copy(const QVariant &)", range(1, "H1")->asVariant()).toBool());
        reason.clear();
        QVERIFY(!book->dynamicCall("Save()").toBool());
        QCOMPARE(fileBytes(file), before);
        QCOMPARE(reason, QStringLiteral("【Data】H1是复制来的只保存了结果的公式（数组公式、模拟运算表或对其他工作簿的"
                                        "引用），无法写成xls"));
        QVERIFY(setValue(range(1, "H1"), progId, QStringLiteral("near")));
        QVERIFY(book->dynamicCall("Save()").toBool());
        book->dynamicCall("Close(Variant)", false);
        expected.clear();
        for (const QString &line : formulas) {
            if (line.startsWith(QLatin1String("sheet Data")) && !line.contains(QLatin1String(" 0 2 "))
                && !line.contains(QLatin1String(" 1 2 ")))
                expected << line;
        }
        QCOMPARE(keptRecords(file, QStringLiteral("--formulas")), expected);
        QCOMPARE(xlrdValues(file).first(), QStringLiteral("Data [[10.0, 3.0, 9.0, '', 7.0, 'far', '', 'near'], "
                                                          "[2.0, '', 9.0, '', 8.0, '', '', '']]"));
    }

    // Formulas kept as their results follow what changed around them: a sheet deleted before them takes its local
    // name along, so the name the array formula uses is written under a new number; a row inserted above moves
    // their cells, the array's and the data table's ranges, the table's input cell and a reference to A2. A name
    // pointing into another workbook, which the engine does not read, is written as the file stores it. A second
    // save writes the same bytes.
    void xlsKeptFormulasFollowNamesAndRows()
    {
        const TestSupport::ProcessResult made = runXlsScript(QStringLiteral("make_crafted.py"), {dir.path()});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        const QString file = path(QStringLiteral("keptnames.xls"));
        QAxObject app(QStringLiteral("Excel.Application"));
        QAxObject *book = openBook(&app, file);
        QVERIFY(book);
        QString reason;
        connect(book, &QAxObject::exception,
                [&reason](int, const QString &, const QString &desc, const QString &) { reason = desc; });
        QVERIFY(book->querySubObject("Sheets")->querySubObject("Item(int)", 1)->dynamicCall("Delete()").toBool());
        QAxObject *data = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QCOMPARE(data->property("Name").toString(), QStringLiteral("Data"));
        QVERIFY(data->querySubObject("Rows(const QString&)", QStringLiteral("1:1"))->dynamicCall("Insert()").toBool());
        QVERIFY2(book->dynamicCall("Save()").toBool(), qPrintable(reason));
        QCOMPARE(keptRecords(file, QStringLiteral("--formulas")),
                 QStringList({"sheet Data formula 2 3 02000300000000000000004000000000000005000102000300",
                              "sheet Data after 2 3 0221 020003000303000000000000080023010000001e020005",
                              "sheet Data formula 2 4 020004000000000000001c4000000000000005000202000400",
                              "sheet Data after 2 4 0236 020003000404000001000000ffffffff",
                              "sheet Data formula 2 5 0200050000000000000022400000000000000d003a010000000000440200000003",
                              "sheet Data formula 3 3 03000300000000000000104000000000000005000102000300",
                              "sheet Data formula 3 4 03000400000000000000204000000000000005000202000400"}));
        QCOMPARE(xlrdValues(file), QStringList({"Data [['', '', '', '', '', ''], [1.0, '', '', '', '', ''], "
                                                "[2.0, '', '', 2.0, 7.0, 9.0], [3.0, '', '', 4.0, 8.0, '']]"}));
        // The name pointing into another workbook is written as the file had it.
        const TestSupport::ProcessResult names = TestSupport::runPython(
            QStringLiteral("import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1])\n"
                           "print([(n.name, n.scope) for n in b.name_obj_list])\n"
                           "print(b.name_map['linked'][0].raw_formula.hex())\n"),
            {file});
        QVERIFY2(names.ok(), qPrintable(names.errors));
        QCOMPARE(names.output.trimmed().split(QLatin1Char('\n')),
                 QStringList({"[('Total', -1), ('Linked', -1)]", "3a010004000200"}));
        const QByteArray saved = fileBytes(file);
        QVERIFY(book->dynamicCall("Save()").toBool());
        book->dynamicCall("Close(Variant)", false);
        QCOMPARE(fileBytes(file), saved);
    }

    void xlsNamesFollowRenamesAndCopies_data() { bothFlavours(); }

    // An xls workbook's names follow its sheets as an xlsx workbook's do: renamed sheets save (the names point at
    // the new names), and a sheet copied within the workbook takes its local names along, pointing at the copy.
    void xlsNamesFollowRenamesAndCopies()
    {
        QFETCH(QString, progId);
        const TestSupport::ProcessResult made = runXlsScript(QStringLiteral("make_crafted.py"), {dir.path()});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        const QString file = path(QStringLiteral("keptnames.xls"));
        QAxObject app(progId);
        QAxObject *book = openBook(&app, file);
        QVERIFY(book);
        QString reason;
        connect(book, &QAxObject::exception,
                [&reason](int, const QString &, const QString &desc, const QString &) { reason = desc; });
        QAxObject *sheets = book->querySubObject("Sheets");
        QAxObject *gone = sheets->querySubObject("Item(int)", 1);
        QVERIFY(gone->setProperty("Name", QStringLiteral("Went")));
        QVERIFY(sheets->querySubObject("Item(int)", 2)->setProperty("Name", QStringLiteral("Figures")));
        QVERIFY(gone->dynamicCall("Copy(const QVariant &)", gone->asVariant()).toBool());
        QVERIFY2(book->dynamicCall("Save()").toBool(), qPrintable(reason));
        book->dynamicCall("Close(Variant)", false);
        std::unique_ptr<Xls::Workbook> saved = Xls::Workbook::open(file.toStdString());
        QVERIFY(saved);
        QStringList sheetNames;
        for (int i = 0; i < int(saved->sheets().size()); ++i)
            sheetNames << QString::fromStdString(saved->sheets().at(i).name);
        QStringList names;
        for (const Xls::Workbook::DefinedName &name : saved->definedNames())
            names << QString::fromStdString(name.name + " " + std::to_string(name.sheet) + " " + name.formula);
        names.sort();
        const int copy = sheetNames.indexOf(QRegularExpression(QStringLiteral("^Went \\(2\\)$")));
        QVERIFY2(copy >= 0, qPrintable(sheetNames.join(QLatin1Char('|'))));
        QStringList expected = {QStringLiteral("Local %1 Went!$A$1").arg(sheetNames.indexOf(QStringLiteral("Went"))),
                                QStringLiteral("Local %1 'Went (2)'!$A$1").arg(copy),
                                QStringLiteral("Total -1 Figures!$A$1:$A$3")};
        expected.sort();
        QCOMPARE(names.filter(QRegularExpression(QStringLiteral("^(Local|Total) "))), expected);

        // Into a new workbook the sheet takes its local name too.
        book = openBook(&app, file);
        QVERIFY(book);
        QAxObject *went = book->querySubObject("Sheets")->querySubObject("Item(const QString &)", QStringLiteral("Went"));
        QVERIFY(went);
        QAxObject *fresh = app.querySubObject("Workbooks")->querySubObject("Add");
        QVERIFY(went->dynamicCall("Copy(const QVariant &)",
                                  fresh->querySubObject("Sheets")->querySubObject("Item(int)", 1)->asVariant())
                    .toBool());
        const QString freshFile = path(QStringLiteral("went-copy.xlsx"));
        QVERIFY(fresh->dynamicCall("SaveAs(const QString &, const QVariant &)", freshFile, 51).toBool());
        fresh->dynamicCall("Close(Variant)", false);
        book->dynamicCall("Close(Variant)", false);
        TABULON_VERIFY_LINT(freshFile);
        TABULON_PYTHON(copiedNames, "import sys, re, zipfile\n"
                                    "x = zipfile.ZipFile(sys.argv[1]).read('xl/workbook.xml').decode()\n"
                                    "print(re.findall(r'<definedName[^>]*>[^<]*</definedName>', x))\n",
                       {freshFile});
        QCOMPARE(copiedNames.output.trimmed(),
                 QStringLiteral("['<definedName name=\"Local\" localSheetId=\"0\">Went!$A$1</definedName>']"));
    }

    // A shared formula kept only as results counts its relative references from each cell of its range: rows
    // inserted between the range and the cells they point at move them all alike and the formula follows; a row
    // inserted among those cells would make them point differently and refuses, the file untouched.
    void xlsSharedFormulaFollowsRows()
    {
        const TestSupport::ProcessResult made = runXlsScript(QStringLiteral("make_crafted.py"), {dir.path()});
        QVERIFY2(made.ok(), qPrintable(made.errors));
        const QString file = path(QStringLiteral("keptshared.xls"));
        QAxObject app(QStringLiteral("Excel.Application"));
        QString reason;
        auto insert = [&](const char *rows) {
            QAxObject *book = openBook(&app, file);
            connect(book, &QAxObject::exception,
                    [&reason](int, const QString &, const QString &desc, const QString &) { reason = desc; });
            QAxObject *data = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
            data->querySubObject("Rows(const QString&)", QString::fromLatin1(rows))->dynamicCall("Insert()");
            const bool saved = book->dynamicCall("Save()").toBool();
            book->dynamicCall("Close(Variant)", false);
            return saved;
        };
        auto shared = [&file]() { return keptRecords(file, QStringLiteral("--formulas")).filter(QStringLiteral("04bc")); };
        QCOMPARE(shared(), QStringList({"sheet Data after 0 6 04bc 00000200060600030d003a0100040002004c0500fac003"}));
        QVERIFY2(insert("5:5"), qPrintable(reason));
        QCOMPARE(shared(), QStringList({"sheet Data after 0 6 04bc 00000200060600030d003a0100040002004c0600fac003"}));
        QVERIFY2(insert("1:1"), qPrintable(reason));
        QCOMPARE(shared(), QStringList({"sheet Data after 1 6 04bc 01000300060600030d003a0100040002004c0600fac003"}));
        const QString values = xlrdValues(file).first();
        QVERIFY2(values.contains(QStringLiteral("[1.0, '', '', '', '', '', 6.0], [2.0, '', '', '', '', '', 7.0], "
                                                "[3.0, '', '', '', '', '', 8.0]")),
                 qPrintable(values));
        const QByteArray before = fileBytes(file);
        QVERIFY(!insert("10:10"));
        QCOMPARE(reason, QStringLiteral("【Data】G2是只保存了结果的公式（数组公式、模拟运算表或对其他工作簿的引用），无法随插入或删除的行列移动"));
        QCOMPARE(fileBytes(file), before);
    }

    void xlsSaveRefusesWhatItWouldDrop_data() { bothFlavours(); }

    // What an xls cannot carry refuses the save and leaves the file as it was: a copy of a formula the reader
    // cannot decode (another workbook's cells, an array formula) until a tool writes over it. An xlsx file's
    // picture is saved into the xls, its chart named and left out. The formulas themselves are kept with their records. A save the test hooks make fail
    // leaves the file as it was too. Once saved, the shared formula stays shared (its cells unchanged) and the
    // defined names stay.
    void xlsSaveRefusesWhatItWouldDrop()
    {
        QFETCH(QString, progId);
        for (const QString &script : {QStringLiteral("make_crafted.py"), QStringLiteral("make_xlwt.py")}) {
            const TestSupport::ProcessResult made = runXlsScript(script, {dir.path()});
            QVERIFY2(made.ok(), qPrintable(made.errors));
        }
        const QString file = path(QStringLiteral("formulas.xls"));
        QAxObject app(progId);
        QAxObject *book = openBook(&app, file);
        QVERIFY(book);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        auto range = [sheet](const char *address) { return sheet->querySubObject("Range(const QString &)", address); };
        const QString copy = path(QStringLiteral("formulas-copy.xls"));
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", copy, 56).toBool());
        for (const char *kept : {"formula 3 2 ", "formula 0 3 ", "after 0 3 0221"}) {
            const QStringList lines = keptRecords(copy, QStringLiteral("--formulas")).filter(QLatin1String(kept));
            QCOMPARE(lines.size(), 1);
        }
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", file, 56).toBool());

        QVERIFY(range("C4")->dynamicCall("Copy(const QVariant &)", range("F1")->asVariant()).toBool());
        for (const char *cell : {"C4", "D1"})
            QVERIFY(setValue(range(cell), progId, 5.0));
        const QByteArray kept = fileBytes(file);
        QVERIFY(!book->dynamicCall("Save()").toBool()); // the copy in F1 still reads another workbook
        QCOMPARE(fileBytes(file), kept);
        QVERIFY(setValue(range("F1"), progId, QStringLiteral("f")));
        Office::TestSeam::failNext("Save");
        QVERIFY(!book->dynamicCall("Save()").toBool());
        QCOMPARE(fileBytes(file), kept);
        QVERIFY(book->dynamicCall("Save()").toBool());
        book->dynamicCall("Close(Variant)", false);
        const TestSupport::ProcessResult seen = runXlsScript(QStringLiteral("xlrd_formulas.py"), {file});
        QVERIFY2(seen.ok(), qPrintable(seen.errors));
        for (const char *formula : {"0 1 1 2 10.0 SHARED FMLA at rowx=0 colx=1\n", " 12.0 Total*2.0\n"})
            QVERIFY2(seen.output.contains(QString::fromUtf8(formula)), qPrintable(seen.output));
        TABULON_PYTHON(names, "import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1])\n"
                              "print([(n.name, n.scope, n.result.text) for n in b.name_obj_list])\n", {file});
        QCOMPARE(names.output.trimmed(), QStringLiteral("[('Total', -1, 'Data!$A$1:$A$3'), "
                                                        "('Print_Area', 0, 'Data!$A$1:$C$3')]"));
        // Saved as xlsx, it keeps every name, not the print area alone.
        QAxObject *again = openBook(&app, file);
        QVERIFY(again);
        const QString asXlsx = path(QStringLiteral("formulas-names.xlsx"));
        QVERIFY(again->dynamicCall("SaveAs(const QString &, const QVariant &)", asXlsx, 51).toBool());
        again->dynamicCall("Close(Variant)", false);
        TABULON_VERIFY_LINT(asXlsx);
        TABULON_PYTHON(xlsxNames, "import sys, re, zipfile\n"
                                  "x = zipfile.ZipFile(sys.argv[1]).read('xl/workbook.xml').decode()\n"
                                  "print(sorted(re.findall(r'<definedName[^>]*>[^<]*</definedName>', x)))\n",
                       {asXlsx});
        QCOMPARE(xlsxNames.output.trimmed(),
                 QStringLiteral("['<definedName name=\"Total\">Data!$A$1:$A$3</definedName>', "
                                "'<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">Data!$A$1:$C$3</definedName>']"));

        // An xls picture is kept, byte for byte.
        const QString pictured = path(QStringLiteral("pictured.xls"));
        const QStringList picturedRecords = keptRecords(pictured);
        QAxObject *withPicture = openBook(&app, pictured);
        QVERIFY(withPicture);
        QVERIFY(setValue(withPicture->querySubObject("Sheets")->querySubObject("Item(int)", 1)
                             ->querySubObject("Range(const QString &)", "A2"),
                         progId, 3.0));
        QVERIFY(withPicture->dynamicCall("Save()").toBool());
        withPicture->dynamicCall("Close(Variant)", false);
        QCOMPARE(keptRecords(pictured), picturedRecords);

        Xlsx::Document picturedXlsx;
        picturedXlsx.addSheet(QStringLiteral("Pictured"));
        picturedXlsx.write(1, 1, 1.0);
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(picturedXlsx.insertImage(2, 2, 4, 4, image));
        const QString picturedFile = path(QStringLiteral("pictured.xlsx"));
        QVERIFY(picturedXlsx.saveAs(picturedFile));
        const QByteArray pictureSha1 =
            QCryptographicHash::hash(picturedXlsx.currentWorksheet()->imageData(0), QCryptographicHash::Sha1).toHex();
        QAxObject *fromXlsx = openBook(&app, picturedFile);
        QVERIFY(fromXlsx);
        // The picture goes into the xls, its bytes in the picture store; a chart is named and left out.
        const QString charted = path(QStringLiteral("charted.xlsx"));
        TABULON_PYTHON(made, QStringLiteral("import sys, openpyxl\nfrom openpyxl.chart import BarChart, Reference\n"
                                            "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'; ws.append([1]); ws.append([2])\n"
                                            "c = BarChart(); c.add_data(Reference(ws, min_col=1, min_row=1, max_row=2))\n"
                                            "ws.add_chart(c, 'C2'); wb.save(sys.argv[1])\n"),
                       {charted});
        QAxObject *withChart = openBook(&app, charted);
        QVERIFY(withChart);
        const QString pictureOut = path(QStringLiteral("pictured-from-xlsx.xls"));
        const QString chartOut = path(QStringLiteral("charted.xls"));
        QVERIFY(fromXlsx->dynamicCall("SaveAs(const QString &, const QVariant &)", pictureOut, 56).toBool());
        QTest::ignoreMessage(QtWarningMsg, "Office: charted.xlsx【S】中的图表无法写成xls，已略过");
        QVERIFY(withChart->dynamicCall("SaveAs(const QString &, const QVariant &)", chartOut, 56).toBool());
        fromXlsx->dynamicCall("Close(Variant)", false);
        withChart->dynamicCall("Close(Variant)", false);
        const TestSupport::ProcessResult objects =
            TestSupport::runDataScript(QStringLiteral("xls/xls_objects.py"), {pictureOut});
        QCOMPARE(objects.output.trimmed(), QStringLiteral("cell 0 0 0 1.0\nblip 6 1 ") + QString::fromLatin1(pictureSha1));
        QCOMPARE(xlrdValues(chartOut).first(), QStringLiteral("S [[1.0], [2.0]]"));
    }

    // A legacy workbook opens by its content too (here under a wrong suffix), and SaveAs to xlsx writes it with its
    // formulas.
    void legacyWorkbookOpensAndSavesAsXlsx()
    {
        const QString legacy = path("legacy.dat");
        QVERIFY(QFile::copy(TestSupport::testDataDir() + "/xls/lo-values.xls", legacy));
        QAxObject app("Excel.Application");
        QAxObject *book = openBook(&app, legacy);
        QVERIFY(book);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QCOMPARE(sheet->property("Name").toString(), QString("Values"));
        QCOMPARE(sheet->querySubObject("Range(const QString &)", "A4")->property("Value"), QVariant(-7.0));
        const QString saved = path("legacy.xlsx");
        book->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51);
        TABULON_VERIFY_LINT(saved);
        TABULON_PYTHON(result,
                       "import sys, openpyxl\n"
                       "wb = openpyxl.load_workbook(sys.argv[1])\n"
                       "print(wb.sheetnames, wb['Values']['A4'].value, wb['Values']['C4'].value)\n",
                       {saved});
        QCOMPARE(result.output.trimmed(), QString("['Values', '中文表', 'Empty'] -7 =\"abc\"&\"def\""));
    }

    void csvOpensAsOneSheet_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QByteArray>("bytes");
        const QList<QStringList> rows = {{"名称", "编号", "身份证", "金额", "备注"},
                                         {"订单", "00123", "110101199001011234", "12.5", "含,逗号;"},
                                         {"合计", "1e5", "1,234", "0.10", "-3"}};
        const auto csv = [&rows](const QString &separator) {
            QString text;
            for (const QStringList &row : rows) {
                QStringList fields;
                for (const QString &field : row)
                    fields << (field.contains(separator) ? '"' + field + '"' : field);
                text += fields.join(separator) + "\r\n";
            }
            return text;
        };
        QTest::newRow("UTF-8 under a GBK setting") << "Excel.Application" << "GBK" << "," << csv(",").toUtf8();
        QTest::newRow("UTF-8 with a mark") << "ket.Application" << "GBK" << "," << "\xEF\xBB\xBF" + csv(",").toUtf8();
        QTest::newRow("GBK") << "Excel.Application" << "GBK" << ","
                             << QTextCodec::codecForName("GBK")->fromUnicode(csv(","));
        QTest::newRow("semicolons, UTF-8 setting") << "ket.Application" << "UTF-8" << ";" << csv(";").toUtf8();
    }

    // A csv file opens as one sheet named after the file, its fields typed without losing any text; Save() writes
    // it back in its codec and with its separator, with only the changed cell different.
    void csvOpensAsOneSheet()
    {
        QFETCH(QString, progId);
        QFETCH(QString, codec);
        QFETCH(QString, separator);
        QFETCH(QByteArray, bytes);
        Office::setCsvFormat(codec, separator);
        const QString file = path(QStringLiteral("订单_%1.csv").arg(QTest::currentDataTag()));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        QAxObject app(progId);
        QAxObject *book = openBook(&app, file);
        QVERIFY(book);
        QCOMPARE(book->property("FileFormat").toInt(), 6);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QCOMPARE(sheet->property("Name").toString(), QFileInfo(file).completeBaseName());
        const auto value = [&](const char *cell) {
            return sheet->querySubObject("Range(const QString &)", cell)->property("Value");
        };
        QCOMPARE(value("A2"), QVariant(QStringLiteral("订单")));
        QCOMPARE(value("B2"), QVariant(QStringLiteral("00123")));
        QCOMPARE(value("C2"), QVariant(QStringLiteral("110101199001011234")));
        QCOMPARE(value("D2"), QVariant(12.5));
        QCOMPARE(value("E2"), QVariant(QStringLiteral("含,逗号;")));
        QCOMPARE(value("B3"), QVariant(QStringLiteral("1e5")));
        QCOMPARE(value("C3"), QVariant(QStringLiteral("1,234")));
        QCOMPARE(value("D3"), QVariant(QStringLiteral("0.10")));
        QCOMPARE(value("E3"), QVariant(-3.0));

        QVERIFY(setValue(sheet->querySubObject("Range(const QString &)", "A3"), progId, QStringLiteral("总计")));
        QVERIFY(book->dynamicCall("Save()").toBool());
        book->dynamicCall("Close(Variant)", false);
        // In the file's own codec, whichever of the two it is.
        QByteArray expected = bytes;
        for (const char *name : {"UTF-8", "GBK"}) {
            QTextCodec *written = QTextCodec::codecForName(name);
            expected.replace(written->fromUnicode(QStringLiteral("\n合计")), written->fromUnicode(QStringLiteral("\n总计")));
        }
        QVERIFY(expected != bytes);
        QCOMPARE(fileBytes(file), expected);
    }

    void openRefusesWhatIsNoWorkbook_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing") << "missing.xlsx" << QByteArray();
        QTest::newRow("text") << "plain.xlsx" << QByteArray("a,b\n1,2\n");
        QTest::newRow("broken zip") << "broken.xlsx" << QByteArray("PK\x03\x04garbage", 11);
    }

    void openRefusesWhatIsNoWorkbook()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        const QString file = path(name);
        if (!content.isEmpty()) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        QAxObject app("Excel.Application");
        QVERIFY(!openBook(&app, file));
        QCOMPARE(app.querySubObject("Workbooks")->property("Count").toInt(), 0);
    }

    // An empty workbook the program has just written opens as the file reads back, whether it is made again in
    // memory (untouched since) or read (touched, or replaced by another workbook since).
    void openWrittenEmptyWorkbook_data()
    {
        QTest::addColumn<QString>("since"); // what happens to the file between writing and opening
        QTest::addColumn<QString>("cells");
        QTest::newRow("untouched") << "" << "甲:A1=1 乙:";
        QTest::newRow("touched") << "touch" << "甲:A1=1 乙:";
        QTest::newRow("replaced") << "replace" << "外:A1=外来,A2=1";
    }

    void openWrittenEmptyWorkbook()
    {
        QFETCH(QString, since);
        QFETCH(QString, cells);
        const QString file = path(QStringLiteral("written-%1.xlsx").arg(QTest::currentDataTag()));
        QVERIFY(SheetDoc::createXlsx(file, {QStringLiteral("甲"), QStringLiteral("乙")}));
        if (since == QLatin1String("touch")) {
            QFile touched(file);
            QVERIFY(touched.open(QIODevice::ReadWrite));
            QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        } else if (since == QLatin1String("replace")) {
            Xlsx::Document other;
            other.addSheet(QStringLiteral("外"));
            other.write(1, 1, QStringLiteral("外来"));
            QVERIFY(QFile::remove(file) && other.saveAs(file));
        }
        QAxObject app("Excel.Application");
        QAxObject *book = openBook(&app, file);
        QVERIFY(book);
        QAxObject *first = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        const QString cell = since == QLatin1String("replace") ? QStringLiteral("A2") : QStringLiteral("A1");
        first->querySubObject("Range(const QString &)", cell)->setProperty("Value", 1);
        const QString saved = path(QStringLiteral("saved-%1.xlsx").arg(QTest::currentDataTag()));
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        TABULON_VERIFY_LINT(saved);
        TABULON_PYTHON(read, QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(" ".join(ws.title + ":" + ",".join("%s=%s" % (c.coordinate, c.value) for row in ws.iter_rows() for c in row
                                        if c.value is not None) for ws in wb.worksheets))
print(wb.calculation.fullCalcOnLoad)
)"),
                       {saved});
        const QStringList lines = read.output.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), cells);
        // A new workbook's file asks for computing on opening, and so does the workbook opened from it.
        if (since != QLatin1String("replace"))
            QCOMPARE(lines.last(), QStringLiteral("True"));
    }

    // Copy into another workbook carries values, formulas (references moved), formats and merges.
    void copyBetweenWorkbooks()
    {
        Xlsx::Document source;
        source.addSheet("S");
        Xlsx::Format bold;
        bold.setFontBold(true);
        source.write(1, 1, 5.0, bold);
        source.write(1, 2, QStringLiteral("名"));
        source.writeFormula(2, 1, Xlsx::CellFormula("A1*2"), Xlsx::Format(), 10);
        source.write(3, 2, QStringLiteral("merged"));
        source.mergeCells(Xlsx::CellRange("B3:C4"));
        const QString sourceFile = path("copy-source.xlsx");
        QVERIFY(source.saveAs(sourceFile));

        QAxObject app("ket.Application");
        QAxObject *from = openBook(&app, sourceFile);
        QAxObject *to = app.querySubObject("Workbooks")->querySubObject("Add");
        QVERIFY(from && to);
        QAxObject *fromRange = from->querySubObject("Sheets")->querySubObject("Item(int)", 1)->querySubObject(
            "Range(const QString &)", "A1:C4");
        QAxObject *toSheet = to->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QAxObject *toRange = toSheet->querySubObject("Range(const QString &)", "D5");
        QVERIFY(fromRange->dynamicCall("Copy(const QVariant &)", toRange->asVariant()).toBool());
        QCOMPARE(toSheet->querySubObject("Range(const QString &)", "D6")->property("Formula").toString(),
                 QString("=D5*2"));
        QCOMPARE(toSheet->querySubObject("Range(const QString &)", "D6")->property("Value"), QVariant(10.0));
        const QString saved = path("copy-target.xlsx");
        to->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51);
        TABULON_VERIFY_LINT(saved);
        TABULON_PYTHON(result,
                       "import sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                       "print(ws['D5'].value, ws['D5'].font.b, ws['E5'].value, ws['D6'].value, ws['E7'].value,"
                       " [str(r) for r in ws.merged_cells.ranges])\n",
                       {saved});
        QCOMPARE(result.output.trimmed(), QString("5 True 名 =D5*2 merged ['E7:F8']"));
    }

    // A merged area that reaches past the copied block is clipped to the block by the rule of normal-mode copies:
    // kept where more than one line of it stays inside, dropped otherwise.
    void copyClipsMergedAreas_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("merges"); // pasted at D5
        QTest::newRow("both inside") << "A1:F4" << "['E6:F8', 'H5:I7']";
        QTest::newRow("one cut at the bottom") << "A1:F3" << "['E6:F7', 'H5:I7']";
        QTest::newRow("one cut at the top, one left with a row") << "A3:F6" << "['E5:F6']";
    }

    void copyClipsMergedAreas()
    {
        QFETCH(QString, block);
        QFETCH(QString, merges);
        Xlsx::Document source;
        source.addSheet("S");
        source.write(2, 2, QStringLiteral("b"));
        source.write(1, 5, QStringLiteral("e"));
        source.mergeCells(Xlsx::CellRange("B2:C4"));
        source.mergeCells(Xlsx::CellRange("E1:F3"));
        source.write(6, 1, 1.0);
        const QString sourceFile = path("clip-source.xlsx");
        QVERIFY(source.saveAs(sourceFile));

        QAxObject app("Excel.Application");
        QAxObject *from = openBook(&app, sourceFile);
        QAxObject *to = app.querySubObject("Workbooks")->querySubObject("Add");
        QVERIFY(from && to);
        QAxObject *fromRange = from->querySubObject("Sheets")->querySubObject("Item(int)", 1)->querySubObject(
            "Range(const QString &)", block);
        QAxObject *toSheet = to->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QVERIFY(fromRange->dynamicCall("Copy(const QVariant &)",
                                       toSheet->querySubObject("Range(const QString &)", "D5")->asVariant())
                    .toBool());
        const QString saved = path("clip-target.xlsx");
        to->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51);
        TABULON_VERIFY_LINT(saved);
        TABULON_PYTHON(result,
                       "import sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                       "print(sorted(str(r) for r in ws.merged_cells.ranges))\n",
                       {saved});
        QCOMPARE(result.output.trimmed(), merges);
    }

    // Formatting a block keeps what its cells are: rich text, errors and text results of formulas stay.
    void formattingKeepsCellKinds()
    {
        const QString source = path("kinds.xlsx");
        TABULON_PYTHON(made, cellKindsScript(), {source});
        QAxObject app("Excel.Application");
        QAxObject *book = openBook(&app, source);
        QVERIFY(book);
        QAxObject *block = book->querySubObject("ActiveSheet")->querySubObject("Range(const QString &)", "A1:A5");
        QVERIFY(block->querySubObject("Font")->setProperty("Bold", true));
        QVERIFY(block->querySubObject("Interior")->setProperty("Color", 0x00FFFF));
        QVERIFY(block->setProperty("NumberFormat", "0.00"));
        const QString saved = path("kinds-out.xlsx");
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        TABULON_VERIFY_LINT(saved);
        TABULON_PYTHON(result, QStringLiteral(R"PY(
import sys, zipfile, openpyxl
ws = openpyxl.load_workbook(sys.argv[1], data_only=True).active
print([(c.value, c.data_type, c.font.b, c.fill.fgColor.rgb[-6:], c.number_format) for c in ws["A"][:5]])
)PY") + richA1Check(), {saved});
        QCOMPARE(result.output.trimmed(),
                 QString("[('rich', 's', True, 'FFFF00', '0.00'), ('#N/A', 'e', True, 'FFFF00', '0.00'), "
                         "('ab', 's', True, 'FFFF00', '0.00'), (7, 'n', True, 'FFFF00', '0.00'), "
                         "(None, 'n', True, 'FFFF00', '0.00')]\nTrue"));
    }

    // A copy gives every destination cell the source's format, the default one included, and empties the cells
    // the source leaves empty.
    void copyReplacesTheDestinationFormat()
    {
        Xlsx::Document document;
        document.addSheet("S");
        Xlsx::Format bold;
        bold.setFontBold(true);
        bold.setNumberFormat("0.00");
        document.write(1, 1, 1.0);
        document.write(3, 1, QStringLiteral("kept"), bold);
        for (int row = 1; row <= 3; ++row)
            document.write(row, 3, QStringLiteral("old"), bold);
        const QString file = path("copy-format.xlsx");
        QVERIFY(document.saveAs(file));

        QAxObject app("Excel.Application");
        QAxObject *book = openBook(&app, file);
        QVERIFY(book);
        QAxObject *sheet = book->querySubObject("ActiveSheet");
        QAxObject *target = sheet->querySubObject("Range(const QString &)", "C1");
        QVERIFY(sheet->querySubObject("Range(const QString &)", "A1:A3")
                    ->dynamicCall("Copy(const QVariant &)", target->asVariant())
                    .toBool());
        const QString saved = path("copy-format-out.xlsx");
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        TABULON_VERIFY_LINT(saved);
        TABULON_PYTHON(result,
                       "import sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                       "print([(c.value, c.font.b, c.number_format) for c in ws['C'][:3]])\n",
                       {saved});
        QCOMPARE(result.output.trimmed(),
                 QString("[(1, False, 'General'), (None, False, 'General'), ('kept', True, '0.00')]"));
    }

    // A copy reads only the cells a block stores: a sparse sheet copies whole however far apart its cells are.
    void copyOfASparseBlock()
    {
        Xlsx::Document document;
        document.addSheet("S");
        document.write(1, 1, 1.0);
        document.write(300000, 26, QStringLiteral("far"));
        const QString file = path("sparse.xlsx");
        QVERIFY(document.saveAs(file));

        QAxObject app("Excel.Application");
        QAxObject *from = openBook(&app, file);
        QAxObject *to = app.querySubObject("Workbooks")->querySubObject("Add");
        QVERIFY(from && to);
        QAxObject *toSheet = to->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QVERIFY(from->querySubObject("ActiveSheet")
                    ->querySubObject("Range(const QString &)", "A:Z")
                    ->dynamicCall("Copy(const QVariant &)",
                                  toSheet->querySubObject("Range(const QString &)", "A1")->asVariant())
                    .toBool());
        const QString saved = path("sparse-out.xlsx");
        QVERIFY(to->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        TABULON_VERIFY_LINT(saved);
        TABULON_PYTHON(result,
                       "import sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1], read_only=True).active\n"
                       "print([(c.coordinate, c.value) for row in ws.iter_rows() for c in row if c.value is not None])\n",
                       {saved});
        QCOMPARE(result.output.trimmed(), QString("[('A1', 1), ('Z300000', 'far')]"));
    }

    void formulaResultsAreStoredWithTheirKind_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("stored"); // as openpyxl reads the cached value: value and kind
        QTest::newRow("text") << "=C1&\"x\"" << "3x s";
        QTest::newRow("error") << "=B1/0" << "#DIV/0! e";
        QTest::newRow("number") << "=B1+C1" << "5 n";
    }

    void formulaResultsAreStoredWithTheirKind()
    {
        QFETCH(QString, formula);
        QFETCH(QString, stored);
        QAxObject app("Excel.Application");
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Add");
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QVERIFY(sheet->querySubObject("Range(const QString &)", "B1:C1")->setProperty("Value", QVariantList{2, 3}));
        QVERIFY(sheet->querySubObject("Range(const QString &)", "D1")->setProperty("Formula", formula));
        const QString saved = path("results.xlsx");
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        TABULON_VERIFY_LINT(saved);
        TABULON_PYTHON(result,
                       "import sys, openpyxl\n"
                       "c = openpyxl.load_workbook(sys.argv[1], data_only=True).active['D1']\n"
                       "print(c.value, c.data_type)\n",
                       {saved});
        QCOMPARE(result.output.trimmed(), stored);
    }

    void sizesDefaultToTheSheetsOwn_data()
    {
        QTest::addColumn<QString>("settings"); // openpyxl statements on `ws`
        QTest::addColumn<QVariant>("height"); // of rows 1:2
        QTest::addColumn<QVariant>("width"); // of columns A:B
        QTest::newRow("stated") << "ws.sheet_format.defaultRowHeight = 20.25; ws.sheet_format.defaultColWidth = 12.5"
                                << QVariant(20.25) << QVariant(12.5);
        QTest::newRow("base width") << "ws.sheet_format.baseColWidth = 10" << QVariant(15.0) << QVariant(10.43);
        QTest::newRow("own sizes differ") << "ws.sheet_format.defaultRowHeight = 20.25; "
                                             "ws.row_dimensions[2].height = 30; ws.column_dimensions['B'].width = 4"
                                          << QVariant() << QVariant();
        QTest::newRow("own sizes equal the default")
            << "ws.sheet_format.defaultRowHeight = 20.25; ws.row_dimensions[2].height = 20.25; "
               "ws.sheet_format.defaultColWidth = 4; ws.column_dimensions['A'].width = 4"
            << QVariant(20.25) << QVariant(4.0);
    }

    void sizesDefaultToTheSheetsOwn()
    {
        QFETCH(QString, settings);
        QFETCH(QVariant, height);
        QFETCH(QVariant, width);
        const QString file = path("sizes.xlsx");
        TABULON_PYTHON(made,
                       QString("import sys, openpyxl\nwb = openpyxl.Workbook(); ws = wb.active; ws['A1'] = 1\n%1\n"
                               "wb.save(sys.argv[1])\n")
                           .arg(settings),
                       {file});
        QAxObject app("Excel.Application");
        QAxObject *book = openBook(&app, file);
        QVERIFY(book);
        QAxObject *sheet = book->querySubObject("ActiveSheet");
        QCOMPARE(sheet->querySubObject("Range(const QString &)", "A1:B2")->property("RowHeight"), height);
        QCOMPARE(sheet->querySubObject("Range(const QString &)", "A1:B2")->property("ColumnWidth"), width);
    }

    void formulasComputeTheirValue_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("sum of cells") << "=B1+C1" << QVariant(5.0);
        QTest::newRow("sum function") << "=Sum(B1:C1, 10)" << QVariant(15.0);
        QTest::newRow("round") << "=Round(B1*1.25, 2)" << QVariant(2.5);
        QTest::newRow("row") << "=Row()-2" << QVariant(2.0);
        QTest::newRow("text") << "=C1&\"x\"&LEN(\"ab\")" << QVariant(QStringLiteral("3x2"));
        QTest::newRow("comparison") << "=IF(B1<C1, \"lt\", \"ge\")" << QVariant(QStringLiteral("lt"));
        QTest::newRow("division by zero") << "=B1/0" << QVariant(QStringLiteral("#DIV/0!"));
        QTest::newRow("other sheet") << "='Second'!A1*3" << QVariant(21.0);
    }

    void formulasComputeTheirValue()
    {
        QFETCH(QString, formula);
        QFETCH(QVariant, expected);
        QAxObject app("Excel.Application");
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Add");
        QAxObject *sheets = book->querySubObject("Sheets");
        QAxObject *first = sheets->querySubObject("Item(int)", 1);
        QAxObject *second = sheets->querySubObject("Add(QVariant, QVariant)", QVariant(), first->asVariant());
        QVERIFY(second->setProperty("Name", "Second"));
        second->querySubObject("Cells(int, int)", 1, 1)->setProperty("Value", 7);
        first->querySubObject("Range(const QString &)", "B1:C1")->setProperty("Value", QVariantList{2, 3});
        QAxObject *cell = first->querySubObject("Range(const QString &)", "D4");
        QVERIFY(cell->setProperty("Formula", formula));
        QCOMPARE(cell->property("Formula").toString(), formula);
        QCOMPARE(cell->property("Value"), expected);
    }

    // A function the engine cannot compute keeps the result the file brought.
    void unknownFunctionKeepsItsStoredResult()
    {
        Xlsx::Document document;
        document.addSheet("S");
        document.writeFormula(1, 1, Xlsx::CellFormula("VLOOKUPX(1,B1:C2,2,0)"), Xlsx::Format(), 42);
        const QString file = path("stored-result.xlsx");
        QVERIFY(document.saveAs(file));
        QAxObject app("Excel.Application");
        QAxObject *cell = openBook(&app, file)->querySubObject("ActiveSheet")->querySubObject("Cells(int, int)", 1, 1);
        QCOMPARE(cell->property("Value"), QVariant(42.0));
        QCOMPARE(cell->property("Formula").toString(), QString("=VLOOKUPX(1,B1:C2,2,0)"));
    }

    // Formulas summing ranges of one another would take exponential time: a read stays bounded (without the
    // bound this test does not end) and circular references end.
    void formulasReferringToEachOtherStayBounded()
    {
        Xlsx::Document document;
        document.addSheet("S");
        for (int r = 1; r <= 30; ++r)
            for (int c = 1; c <= 30; ++c)
                document.writeFormula(r, c, Xlsx::CellFormula(QStringLiteral("SUM(A1:AD30)")), Xlsx::Format(), 7);
        const QString file = path("circular.xlsx");
        QVERIFY(document.saveAs(file));
        QAxObject app("Excel.Application");
        QAxObject *sheet = openBook(&app, file)->querySubObject("ActiveSheet");
        // A change makes the formulas computed instead of giving the results the file stored.
        QVERIFY(sheet->querySubObject("Range(const QString &)", "AF1")->setProperty("Value", 1));
        const QVariant value = sheet->querySubObject("Range(const QString &)", "A1")->property("Value");
        QVERIFY(value.isValid());
    }

    void malformedFormulaIsRefused()
    {
        QAxObject app("Excel.Application");
        QAxObject *sheet = app.querySubObject("Workbooks")->querySubObject("Add")->querySubObject("ActiveSheet");
        QAxObject *cell = sheet->querySubObject("Range(const QString &)", "A1");
        QVERIFY(!cell->setProperty("Formula", "=1+(2"));
        QVERIFY(!cell->property("Value").isValid());
    }

    // Text written into a cell becomes a number when it reads as one, unless the cell is formatted as text.
    void textBecomesNumberUnlessFormattedAsText()
    {
        QAxObject app("Excel.Application");
        QAxObject *sheet = app.querySubObject("Workbooks")->querySubObject("Add")->querySubObject("ActiveSheet");
        QAxObject *general = sheet->querySubObject("Range(const QString &)", "A1");
        QAxObject *text = sheet->querySubObject("Range(const QString &)", "A2");
        general->setProperty("Value", "001");
        text->setProperty("NumberFormat", "@");
        text->setProperty("Value", "001");
        QCOMPARE(general->property("Value"), QVariant(1.0));
        QCOMPARE(text->property("Value"), QVariant(QStringLiteral("001")));
        QCOMPARE(text->property("NumberFormat").toString(), QString("@"));
    }

    // Objects of a closed workbook fail instead of reaching freed memory.
    void objectsOfAClosedWorkbookFail()
    {
        QAxObject app("Excel.Application");
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Add");
        QAxObject *cell = book->querySubObject("ActiveSheet")->querySubObject("Cells(int, int)", 1, 1);
        QVERIFY(cell->setProperty("Value", 1));
        book->dynamicCall("Close(Variant)", 0);
        QVERIFY(!cell->setProperty("Value", 2));
        QVERIFY(!cell->property("Value").isValid());
        QCOMPARE(app.querySubObject("Workbooks")->property("Count").toInt(), 0);
    }

    void seamFailsNamedMembersAndRecordsCalls()
    {
        QAxObject app("Excel.Application");
        QAxObject *book = app.querySubObject("Workbooks")->querySubObject("Add");
        QAxObject *sheets = book->querySubObject("Sheets");
        Office::TestSeam::failNext("item", 1);
        Office::TestSeam::startTrace();
        QAxObject *first = sheets->querySubObject("Item(int)", 1);
        QVERIFY(first);
        QVERIFY(!sheets->querySubObject("Item(int)", 1));
        QVERIFY(sheets->querySubObject("Item(int)", 1));
        Office::TestSeam::failNext("Value");
        QAxObject *cell = first->querySubObject("Cells(int, int)", 2, 3);
        QVERIFY(!cell->setProperty("Value", 5));
        QVERIFY(cell->setProperty("Value", 5));
        QCOMPARE(Office::TestSeam::takeTrace(),
                 QStringList({"Sheets.Item(1)", "Sheets.Item(1)", "Sheets.Item(1)", "Worksheet.Cells(2,3)",
                              "Range.Value=5", "Range.Value=5"}));
        Office::TestSeam::setAvailable("Excel.Application", false);
        QAxObject absent;
        QVERIFY(!absent.setControl("Excel.Application"));
        QVERIFY(absent.setControl("ket.Application"));
        Office::TestSeam::failNext("CoInitializeEx");
        QVERIFY(!Office::initializeThread());
        QVERIFY(Office::initializeThread());
    }
    // Copying a whole sheet, within its workbook or into another one: the copy lands in front of the given sheet
    // under the first free "Name (n)" (ignoring case, within 31 characters), becomes active and carries the cells,
    // formula results, formats, merges, sizes, hidden lines and pictures.
    void sheetCopyCarriesTheWholeSheet_data()
    {
        QTest::addColumn<QString>("sourceName");
        QTest::addColumn<bool>("sameBook");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("copyAt");
        QTest::newRow("same book, taken name skipped ignoring case")
            << "Data" << true << QStringList({"Data", "Data (3)", "data (2)"}) << 1;
        QTest::newRow("numbered name counts on") << "Data (2)" << true << QStringList({"Data (2)", "Data (4)", "data (3)"}) << 1;
        QTest::newRow("long name shortened") << QString(31, 'L') << true
                                             << QStringList({QString(31, 'L'), QString(27, 'L') + " (2)", "data (2)"})
                                             << 1;
        QTest::newRow("other book") << "Data" << false << QStringList({"Data", "Sheet1"}) << 0;
    }

    void sheetCopyCarriesTheWholeSheet()
    {
        QFETCH(QString, sourceName);
        QFETCH(bool, sameBook);
        QFETCH(QStringList, names);
        QFETCH(int, copyAt);
        Xlsx::Document source;
        source.addSheet(sourceName);
        Xlsx::Format bold;
        bold.setFontBold(true);
        bold.setNumberFormat("0.00");
        source.write(1, 1, 5.0, bold);
        source.writeFormula(2, 1, Xlsx::CellFormula("A1*2"), Xlsx::Format(), 10);
        source.write(3, 2, QStringLiteral("merged"));
        source.mergeCells(Xlsx::CellRange("B3:C4"));
        source.setRowHeight(2, 30);
        source.setColumnWidth(2, 20);
        source.setRowHidden(4, true);
        source.setColumnHidden(4, true);
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        source.insertImage(5, 1, 7, 2, picture);
        // The other sheet takes, in other case, the number the copy would try first.
        source.addSheet(sourceName == "Data (2)" ? "data (3)" : "data (2)");
        source.selectSheet(1);
        const QString file = path("sheet-copy.xlsx");
        QVERIFY(source.saveAs(file));

        QAxObject app("Excel.Application");
        QAxObject *from = openBook(&app, file);
        QVERIFY(from);
        QAxObject *to = sameBook ? from : app.querySubObject("Workbooks")->querySubObject("Add");
        QVERIFY(to);
        QAxObject *sheet = from->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QAxObject *before = to->querySubObject("Sheets")->querySubObject("Item(int)", copyAt + 1);
        QVERIFY(sheet->dynamicCall("Copy(const QVariant &)", before->asVariant()).toBool());
        QCOMPARE(to->querySubObject("ActiveSheet")->property("Name").toString(), names.at(copyAt));
        // The source stays as it was.
        QCOMPARE(sheet->querySubObject("Range(const QString &)", "A2")->property("Formula").toString(), QString("=A1*2"));

        const QString saved = path("sheet-copy-out.xlsx");
        QVERIFY(to->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        TABULON_VERIFY_LINT(saved);
        TABULON_PYTHON(result, QStringLiteral(R"PY(
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
values = openpyxl.load_workbook(sys.argv[1], data_only=True)
ws = book.active
print(book.sheetnames)
print(ws.title, ws['A1'].value, ws['A1'].font.b, ws['A1'].number_format, ws['A2'].value,
      values[ws.title]['A2'].value, ws['B3'].value, [str(r) for r in ws.merged_cells.ranges])
print(ws.row_dimensions[2].height, ws.column_dimensions['B'].width, ws.row_dimensions[4].hidden,
      ws.column_dimensions['D'].hidden, ws.row_dimensions[3].hidden, ws.column_dimensions['C'].hidden)
)PY"), {saved});
        QCOMPARE(result.output.trimmed().split('\n').value(0), QString("['%1']").arg(names.join("', '")));
        QCOMPARE(result.output.trimmed().split('\n').mid(1),
                 QStringList({names.at(copyAt) + " 5 True 0.00 =A1*2 10 merged ['B3:C4']",
                              "30.0 20.0 True True False False"}));

        Xlsx::Document check(saved);
        QVERIFY(check.selectSheet(copyAt));
        QImage copied;
        int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
        QVERIFY(check.getImage(0, copied, firstRow, firstColumn, lastRow, lastColumn));
        QCOMPARE(QList<int>({firstRow, firstColumn, lastRow, lastColumn}), QList<int>({5, 1, 7, 2}));
        QCOMPARE(copied.pixelColor(3, 3), QColor(Qt::red));
    }

    void sheetCopyKeepsPageSetupAndViews_data()
    {
        QTest::addColumn<bool>("sameBook");
        QTest::newRow("same book") << true;
        QTest::newRow("other book") << false;
    }

    // Page setup, margins, header and footer, panes and zoom, tab colour, autofilter, validations and conditional
    // formats travel with a sheet copy.
    void sheetCopyKeepsPageSetupAndViews()
    {
        QFETCH(bool, sameBook);
        const QString file = path(QStringLiteral("report.xlsx"));
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, openpyxl
from openpyxl.worksheet.datavalidation import DataValidation
from openpyxl.formatting.rule import CellIsRule
from openpyxl.styles import Font
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '报表'
for r in range(1, 6):
    ws.append([r, r * 2, 'x%d' % r])
ws.page_setup.orientation = 'landscape'; ws.page_setup.paperSize = 9; ws.page_setup.scale = 80
ws.page_margins.left = 1.1; ws.page_margins.top = 0.9
ws.print_options.gridLines = True; ws.print_options.horizontalCentered = True
ws.oddHeader.center.text = '月报'; ws.oddFooter.right.text = '第 &P 页'
ws.freeze_panes = 'B2'; ws.sheet_view.zoomScale = 85
ws.sheet_properties.tabColor = 'FF0000'
ws.auto_filter.ref = 'A1:C5'
dv = DataValidation(type='list', formula1='"是,否"'); ws.add_data_validation(dv); dv.add('D2:D5')
ws.conditional_formatting.add('A1:A5', CellIsRule(operator='greaterThan', formula=['2'], font=Font(bold=True)))
wb.create_sheet('其他')
wb.save(sys.argv[1])
)PY"), {file});
        QAxObject app("Excel.Application");
        QAxObject *from = openBook(&app, file);
        QVERIFY(from);
        QAxObject *to = sameBook ? from : app.querySubObject("Workbooks")->querySubObject("Add");
        QVERIFY(to);
        QAxObject *sheet = from->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QVERIFY(sheet->dynamicCall("Copy(const QVariant &)",
                                   to->querySubObject("Sheets")->querySubObject("Item(int)", 1)->asVariant())
                    .toBool());
        const QString saved = path(QStringLiteral("report-copy.xlsx"));
        QVERIFY(to->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        TABULON_VERIFY_LINT(saved);
        const QString features = QStringLiteral(R"PY(
import sys, openpyxl
def features(ws):
    p = ws.page_setup
    return [p.orientation, p.paperSize, p.scale, ws.page_margins.left, ws.page_margins.top,
            ws.print_options.gridLines, ws.print_options.horizontalCentered, ws.oddHeader.center.text,
            ws.oddFooter.right.text, ws.freeze_panes, ws.sheet_view.zoomScale, ws.sheet_properties.tabColor.rgb,
            ws.auto_filter.ref, [(v.type, v.formula1, str(v.sqref)) for v in ws.data_validations.dataValidation]]
source = openpyxl.load_workbook(sys.argv[1])['报表']
copy = openpyxl.load_workbook(sys.argv[2])
sheet = copy[copy.sheetnames[0]]
print(features(sheet) == features(source), features(sheet))
print([str(r.sqref) for r in sheet.conditional_formatting], sum(bool(w.sheet_view.tabSelected) for w in copy))
)PY");
        TABULON_PYTHON(result, features, {file, saved});
        const QStringList lines = result.output.trimmed().split('\n');
        QVERIFY2(lines.value(0).startsWith("True "), qPrintable(lines.value(0)));
        QCOMPARE(lines.value(1), QStringLiteral("['A1:A5'] 1"));
    }

    // Copy needs a sheet to land in front of.
    void sheetCopyNeedsASheet()
    {
        const QString file = makeWorkbook("copy-refused.xlsx");
        QAxObject app("Excel.Application");
        QAxObject *book = openBook(&app, file);
        QVERIFY(book);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QAxObject *range = sheet->querySubObject("Range(const QString &)", "A1");
        QVERIFY(!sheet->dynamicCall("Copy(const QVariant &)", range->asVariant()).toBool());
        QVERIFY(!sheet->dynamicCall("Copy(const QVariant &)", QVariant()).toBool());
        QCOMPARE(book->querySubObject("Sheets")->property("Count").toInt(), 2);
    }

    // Delete removes a sheet but never the last shown one.
    void deleteKeepsTheLastShownSheet_data()
    {
        QTest::addColumn<QStringList>("sheets");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("active");
        QTest::newRow("active one of two") << QStringList({"A", "B"}) << QStringList() << 1 << true
                                           << QStringList({"B"}) << "B";
        QTest::newRow("shown next to a hidden one") << QStringList({"A", "B", "C"}) << QStringList({"B"}) << 1 << true
                                                    << QStringList({"B", "C"}) << "C";
        QTest::newRow("hidden sheet") << QStringList({"A", "B"}) << QStringList({"B"}) << 2 << true
                                      << QStringList({"A"}) << "A";
        QTest::newRow("last shown refused") << QStringList({"A", "B"}) << QStringList({"B"}) << 1 << false
                                            << QStringList({"A", "B"}) << "A";
        QTest::newRow("only sheet refused") << QStringList({"A"}) << QStringList() << 1 << false
                                            << QStringList({"A"}) << "A";
    }

    void deleteKeepsTheLastShownSheet()
    {
        QFETCH(QStringList, sheets);
        QFETCH(QStringList, hidden);
        QFETCH(int, deleted);
        QFETCH(bool, done);
        QFETCH(QStringList, left);
        QFETCH(QString, active);
        Xlsx::Document document;
        for (const QString &name : sheets) {
            document.addSheet(name);
            document.write(1, 1, name);
        }
        for (const QString &name : hidden)
            document.sheet(name)->setSheetState(Xlsx::AbstractSheet::SS_Hidden);
        document.workbook()->setActiveSheet(0);
        const QString file = path("delete.xlsx");
        QVERIFY(document.saveAs(file));

        QAxObject app("Excel.Application");
        QAxObject *book = openBook(&app, file);
        QVERIFY(book);
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", deleted);
        QCOMPARE(sheet->dynamicCall("Delete()").toBool(), done);
        // A deleted sheet's object fails from then on.
        QCOMPARE(sheet->property("Name").isValid(), !done);
        const QString saved = path("delete-out.xlsx");
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        TABULON_VERIFY_LINT(saved);
        TABULON_PYTHON(result,
                       "import sys, openpyxl\n"
                       "book = openpyxl.load_workbook(sys.argv[1])\n"
                       "print(book.sheetnames, book.active.title, [ws['A1'].value for ws in book])\n",
                       {saved});
        QCOMPARE(result.output.trimmed(), QString("['%1'] %2 ['%1']").arg(left.join("', '"), active));
    }
};

QTEST_GUILESS_MAIN(TestOfficeEngine)
#include "tst_officeengine.moc"
