// The word processor of the built-in office engine on documents written by python3-docx: the body's tables, their
// grid, cells and reading order, cell texts with their marks, setting a cell's text and saving it (read back by
// python3-docx, every other package entry unchanged), closing without saving, and input that is no docx.
#include <QAxObject>
#include <officetestseam.h>

#include "testsupport.h"

#include <QCryptographicHash>
#include <QThread>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// tables.docx: text before, between and after three tables:
//  1. 3 x 3: "h" spanning columns 1-2 and "x" in row 1; "a", "b", "v" in row 2, "v" merged down into row 3;
//     "c", "d" in row 3;
//  2. 1 x 2: "{姓名}" stored in three runs, the middle one bold, the first in 宋体 14pt; then a cell holding
//     "outer", a tab, "x", a line break, "y", and a nested table with "inner";
//  3. 50 x 50: "r<row>c<column>".
const char *const fixtureScript = R"PY(
import sys, docx
from docx.shared import Pt
d = docx.Document()
d.add_paragraph("Before {姓名}")
t = d.add_table(rows=3, cols=3)
t.cell(0, 0).merge(t.cell(0, 1))
t.cell(1, 2).merge(t.cell(2, 2))
for (r, c), text in {(0, 0): "h", (0, 2): "x", (1, 0): "a", (1, 1): "b", (1, 2): "v", (2, 0): "c", (2, 1): "d"}.items():
    t.cell(r, c).text = text
d.add_paragraph("Between")
t = d.add_table(rows=1, cols=2)
p = t.cell(0, 0).paragraphs[0]
first = p.add_run("{姓")
first.font.name = "宋体"; first.font.size = Pt(14); first.font.bold = False
p.add_run("名").bold = True
p.add_run("}")
cell = t.cell(0, 1)
run = cell.paragraphs[0].add_run("outer")
run.add_tab(); run.add_text("x"); run.add_break(); run.add_text("y")
cell.add_table(rows=1, cols=1).cell(0, 0).text = "inner"
d.add_paragraph("Middle")
t = d.add_table(rows=50, cols=50)
for r in range(50):
    cells = t.rows[r].cells
    for c in range(50):
        cells[c].text = "r%dc%d" % (r + 1, c + 1)
d.add_paragraph("After {姓名}")
d.save(sys.argv[1])
)PY";

// An unreadable file gives an empty array, while an empty file still gives the 32 bytes of a
// SHA-256 value, so the two cannot be taken for each other. Tests call this before and after an
// action to show whether the bytes on disk changed.
QByteArray digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Takes the text by value because remove() works in place. The paragraph mark \r and the cell mark
// \a go, while tabs and \v stay: "x\r\a" becomes "x". Paragraph boundaries go too, so "y\rinner"
// reads "yinner"; compare the raw text where the marks matter.
QString cleaned(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QChar(0x0007));
    return text;
}

} // namespace

// The fixture is built once, then each test drives a fresh application through the chain
// Documents, document, Tables, Cell, Range. Tests that edit work on a copy of the fixture, and
// where the result on disk matters a python3-docx script or a digest judges it, not the engine
// that wrote it.
class TestOfficeWord : public QObject
{
    Q_OBJECT

private:
    // Holds the fixture, its copies and the saved results; the directory is removed together with
    // the test object.
    QTemporaryDir dir;
    // Path of the document shared by the tests. Nothing may save to it: later tests copy it, and
    // setTextAndSave compares the saved package with it entry by entry.
    QString fixture;

    // A fresh copy of the fixture.
    QString copyOfFixture(const QString &name)
    {
        const QString path = dir.filePath(name);
        // QFile::copy refuses to overwrite, and the data rows of one test use the same name again
        // ("filled.docx" four times), so the copy left by the previous row has to go first.
        QFile::remove(path);
        // An empty path tells the caller that copying failed; setTextAndSave checks for it before
        // opening.
        if (!QFile::copy(fixture, path))
            return QString();
        return path;
    }

    // Gives a test one row for each application name, so the same expectations are run against
    // both. The test must fetch the column as "progId".
    static void addFlavours()
    {
        QTest::addColumn<QString>("progId");
        QTest::newRow("Word") << QStringLiteral("Word.Application");
        QTest::newRow("WPS") << QStringLiteral("kwps.Application");
    }

private slots:
    void initTestCase()
    {
        // initTestCase runs once, before the other tests, which all rely on this path. The script
        // is decoded as UTF-8 because it contains Chinese text, and it receives the path as
        // sys.argv[1].
        fixture = dir.filePath(QStringLiteral("tables.docx"));
        TABULON_PYTHON(made, QString::fromUtf8(fixtureScript), {fixture});
    }

    // Runs after each data row, a failed one included, so that a failure armed with failNext in
    // one row is not left for the next.
    void cleanup() { Office::TestSeam::reset(); }

    void tablesGridAndCells_data() { addFlavours(); }
    void tablesGridAndCells()
    {
        QFETCH(QString, progId);
        QAxObject app(progId);
        QAxObject *documents = app.querySubObject("Documents");
        QVERIFY(documents);
        QAxObject *doc = documents->querySubObject("Open(Variant)", fixture);
        QVERIFY(doc);
        QCOMPARE(documents->property("Count").toInt(), 1);
        QAxObject *tables = doc->querySubObject("Tables");
        QVERIFY(tables);
        QCOMPARE(tables->property("Count").toInt(), 3);
        // Table numbers start at 1, so with three tables both 0 and 4 lie outside and give no
        // object.
        QVERIFY(!doc->querySubObject("Tables(int)", 0));
        QVERIFY(!doc->querySubObject("Tables(int)", 4));

        QAxObject *first = doc->querySubObject("Tables(int)", 1);
        QVERIFY(first);
        // The grid counts 3 columns although row 1 has just two cells, since "h" spans two. The
        // members are spelled here as "Rows" and "Columns()", and for the large table below as
        // "Rows()" and "Columns", so that both spellings are tried for each.
        QCOMPARE(first->querySubObject("Rows")->property("Count").toInt(), 3);
        QCOMPARE(first->querySubObject("Columns()")->property("Count").toInt(), 3);
        // Covered by the span, continuing the vertical merge, and outside the grid.
        const QList<QPair<int, int>> missing{{1, 2}, {3, 3}, {0, 1}, {4, 1}, {1, 4}};
        for (const auto &at : missing)
            QVERIFY2(!first->querySubObject("Cell(int, int)", at.first, at.second),
                     qPrintable(QStringLiteral("%1,%2").arg(at.first).arg(at.second)));
        // Later cells keep their grid columns.
        QCOMPARE(first->querySubObject("Cell(int, int)", 1, 3)->querySubObject("Range")->property("Text").toString(),
                 QStringLiteral("x\r\a"));
        QCOMPARE(first->querySubObject("Cell(int, int)", 2, 3)->querySubObject("Range")->property("Text").toString(),
                 QStringLiteral("v\r\a"));

        // Where cells start, and the cells each row holds: a span counts once, a cell continuing a vertical merge
        // counts although "Cell(int, int)" does not reach it.
        QAxObject *v = first->querySubObject("Cell(int, int)", 2, 3);
        // The column is the one in the grid, and the cell is where the vertical merge starts: "v"
        // answers 2,3 although it reaches down into row 3.
        QCOMPARE(QString("%1,%2").arg(v->property("RowIndex").toInt()).arg(v->property("ColumnIndex").toInt()),
                 QStringLiteral("2,3"));
        QStringList rowCells;
        for (int r = 1; r <= 3; ++r)
            rowCells << first->querySubObject("Rows(int)", r)->querySubObject("Cells")->property("Count").toString();
        // Row 1 holds "h" and "x", so 2. Row 2 holds "a", "b" and "v", and row 3 holds "c", "d"
        // and the continuation of "v", so 3 each.
        QCOMPARE(rowCells, (QStringList{"2", "3", "3"}));
        QVERIFY(!first->querySubObject("Rows(int)", 4));

        // Next walks every reachable cell once, row by row.
        const auto walk = [](QAxObject *table) {
            // Starts at cell 1,1, which must exist, and follows "Next" until it gives no object.
            // The loop has no other end, so the last cell has to answer null. Marks are stripped
            // to compare contents alone.
            QStringList texts;
            QAxObject *cell = table->querySubObject("Cell(int, int)", 1, 1);
            while (cell) {
                texts << cleaned(cell->querySubObject("Range")->property("Text").toString());
                cell = cell->querySubObject("Next");
            }
            return texts;
        };
        // "x" follows "h" directly because 1,2 is covered by the span, and the walk ends at "d"
        // because 3,3 continues the merge of "v".
        QCOMPARE(walk(first), (QStringList{"h", "x", "a", "b", "v", "c", "d"}));
        // All 2500 texts in reading order, columns running fastest: r1c1, r1c2 up to r1c50, then
        // r2c1. A skipped, repeated or misplaced cell makes the lists differ.
        QStringList expected;
        for (int r = 1; r <= 50; ++r)
            for (int c = 1; c <= 50; ++c)
                expected << QStringLiteral("r%1c%2").arg(r).arg(c);
        QAxObject *large = doc->querySubObject("Tables(int)", 3);
        QCOMPARE(large->querySubObject("Rows()")->property("Count").toInt(), 50);
        QCOMPARE(large->querySubObject("Columns")->property("Count").toInt(), 50);
        QCOMPARE(walk(large), expected);

        // Texts with their marks; a nested table's text belongs to its cell.
        QAxObject *second = doc->querySubObject("Tables(int)", 2);
        QCOMPARE(second->querySubObject("Cell(int, int)", 1, 1)->querySubObject("Range")->property("Text").toString(),
                 QStringLiteral("{姓名}\r\a"));
        // The tab reads as \t, the line break as \v and the end of the first paragraph as \r. Then
        // come three \r\a pairs: the end of the nested cell, the end of the nested row and the end
        // of the outer cell.
        QCOMPARE(second->querySubObject("Cell(int, int)", 1, 2)->querySubObject("Range")->property("Text").toString(),
                 QStringLiteral("outer\tx\vy\rinner\r\a\r\a\r\a"));
        QCOMPARE(cleaned(second->querySubObject("Range")->property("Text").toString()),
                 QStringLiteral("{姓名}outer\tx\vyinner"));
        // The argument 0 closes without saving, which matters here because this test opens the
        // shared fixture itself and not a copy.
        QVERIFY(doc->dynamicCall("Close(Variant)", 0).toBool());
        QCOMPARE(documents->property("Count").toInt(), 0);
        // A table kept after its document closed answers nothing.
        QVERIFY(!first->querySubObject("Cell(int, int)", 1, 1));
    }

    void setTextAndSave_data()
    {
        // Crosses the two applications with the two ways of saving: an explicit Save(), or Close
        // with -1, which saves while closing. All four rows expect the same file.
        QTest::addColumn<QString>("progId");
        QTest::addColumn<bool>("byClose");
        QTest::newRow("Word, Save()") << QStringLiteral("Word.Application") << false;
        QTest::newRow("Word, Close(-1)") << QStringLiteral("Word.Application") << true;
        QTest::newRow("WPS, Save()") << QStringLiteral("kwps.Application") << false;
        QTest::newRow("WPS, Close(-1)") << QStringLiteral("kwps.Application") << true;
    }
    void setTextAndSave()
    {
        QFETCH(QString, progId);
        QFETCH(bool, byClose);
        const QString path = copyOfFixture(QStringLiteral("filled.docx"));
        QVERIFY(!path.isEmpty());
        {
            // The application lives in this inner block, so it is gone before the script below
            // opens the file. What python3-docx reads is therefore what reached the disk.
            QAxObject app(progId);
            QAxObject *doc = app.querySubObject("Documents")->querySubObject("Open(Variant)", path);
            QVERIFY(doc);
            QAxObject *name = doc->querySubObject("Tables(int)", 2)->querySubObject("Cell(int, int)", 1, 1)
                                  ->querySubObject("Range");
            // The text contains "&", "<" and ">", which have to be escaped in the document's XML.
            // It must read back literally, both here from the open document and later from the
            // saved file.
            QVERIFY(name->dynamicCall("SetText(const QString &)", QStringLiteral("张三 & <李四>")).toBool());
            QCOMPARE(name->property("Text").toString(), QStringLiteral("张三 & <李四>\r\a"));
            QAxObject *lines = doc->querySubObject("Tables(int)", 1)->querySubObject("Cell(int, int)", 2, 1)
                                   ->querySubObject("Range");
            // One text with all three line endings. \r\n counts as a single break, so the cell
            // gets four paragraphs, "one", "two", "three" and "four\tend"; taken as two breaks it
            // would leave an empty paragraph after "one". The tab stays inside its paragraph.
            QVERIFY(lines->dynamicCall("SetText(const QString &)", QStringLiteral("one\r\ntwo\rthree\nfour\tend"))
                        .toBool());
            QAxObject *corner = doc->querySubObject("Tables(int)", 3)->querySubObject("Cell(int, int)", 50, 50)
                                    ->querySubObject("Range");
            // An empty text is a valid value and clears the cell. The last cell of the 50 x 50
            // table is used, so that a wrong position would show in its neighbour r50c49.
            QVERIFY(corner->dynamicCall("SetText(const QString &)", QString()).toBool());
            if (byClose)
                QVERIFY(doc->dynamicCall("Close(Variant)", -1).toBool());
            else
                QVERIFY(doc->dynamicCall("Save()").toBool());
        }
        // python3-docx counts from 0, so cell(1, 0) is "Cell(int, int)" 2, 1 and cell(49, 49) is
        // 50, 50. The second argument is the untouched fixture: the entry lists are compared with
        // their order, and then the unpacked content of each entry.
        TABULON_PYTHON(read, QStringLiteral(R"PY(
import sys, zipfile, docx
d = docx.Document(sys.argv[1])
t1, t2, t3 = d.tables
cell = t2.cell(0, 0)
run = cell.paragraphs[0].runs[0]
print("name=%s|%d|%s|%s|%s" % (cell.text, len(cell.paragraphs), run.font.name, run.font.size.pt, run.font.bold))
print("lines=%s" % "/".join(p.text for p in t1.cell(1, 0).paragraphs))
print("corner=[%s] neighbour=%s" % (t3.cell(49, 49).text, t3.cell(49, 48).text))
print("outside=%s" % "/".join(p.text for p in d.paragraphs))
print("nested=%s" % t2.cell(0, 1).tables[0].cell(0, 0).text)
old, new = zipfile.ZipFile(sys.argv[2]), zipfile.ZipFile(sys.argv[1])
print("names same: %s" % (old.namelist() == new.namelist()))
print("changed: %s" % [n for n in old.namelist() if old.read(n) != new.read(n)])
)PY"),
                       {path, fixture});
        // The new name keeps the format of the first of the three old runs: 宋体, 14 pt and bold
        // explicitly False. The texts outside the tables and the nested "inner" are as before, and
        // document.xml is the one entry whose content differs.
        QCOMPARE(read.output.trimmed(),
                 QStringLiteral("name=张三 & <李四>|1|宋体|14.0|False\n"
                                "lines=one/two/three/four\tend\n"
                                "corner=[] neighbour=r50c49\n"
                                "outside=Before {姓名}/Between/Middle/After {姓名}\n"
                                "nested=inner\n"
                                "names same: True\n"
                                "changed: ['word/document.xml']"));
    }

    // Find and replace inside the runs: a placeholder spread over three runs takes the format of its first run and
    // the other runs stay (the bold one empty); a nested table's text is replaced in place; the caret codes of the
    // replacement; what crosses a tab is not found; a search without replacing changes nothing.
    void findReplacesInsideRuns_data() { addFlavours(); }
    void findReplacesInsideRuns()
    {
        QFETCH(QString, progId);
        const QString path = copyOfFixture(QStringLiteral("replaced.docx"));
        {
            QAxObject app(progId);
            QAxObject *doc = app.querySubObject("Documents")->querySubObject("Open(Variant)", path);
            QVERIFY(doc);
            QAxObject *table = doc->querySubObject("Tables(int)", 2);
            QAxObject *name = table->querySubObject("Cell(int, int)", 1, 1)->querySubObject("Range");
            QAxObject *outer = table->querySubObject("Cell(int, int)", 1, 2)->querySubObject("Range");
            // Passes the eleven arguments of Find.Execute by position: text, match case, whole
            // word, wildcards, sounds like, all word forms, forward, wrap, format, replacement,
            // and what to replace. The last is 2 to replace all matches or 0 to search without
            // replacing. The signature string must list as many parameters as there are arguments.
            const auto execute = [](QAxObject *range, const QString &find, const QVariant &with, int replace,
                                    bool matchCase = true, bool wildcards = false) {
                QList<QVariant> args{find, matchCase, false, wildcards, false, false, true, 0, false, with, replace};
                return range->querySubObject("Find")->dynamicCall(
                    "Execute(const QVariant &, const QVariant &, const QVariant &, const QVariant &, const QVariant &, "
                    "const QVariant &, const QVariant &, const QVariant &, const QVariant &, const QVariant &, "
                    "const QVariant &)",
                    args);
            };
            // "^^" stands for one caret, so "张^^三" is stored as "张^三". Comparing with
            // QVariant(true) also demands a valid answer, which a call that answers nothing would
            // not give.
            QCOMPARE(execute(name, QStringLiteral("{姓名}"), QStringLiteral("张^^三 & <李>"), 2), QVariant(true));
            QCOMPARE(name->property("Text").toString(), QStringLiteral("张^三 & <李>\r\a"));
            // The placeholder was replaced just above, so the same search now finds nothing. It
            // must answer a valid false, not an invalid value.
            QCOMPARE(execute(name, QStringLiteral("{姓名}"), QStringLiteral("x"), 2), QVariant(false));
            // "inner" stands in the nested table but is reached through the range of the outer
            // cell. "^l" becomes a line break and "^t" a tab, so the text reads "a\vb\tc".
            QCOMPARE(execute(outer, QStringLiteral("inner"), QStringLiteral("a^lb^tc"), 2), QVariant(true));
            QCOMPARE(execute(outer, QStringLiteral("outer\tx"), QStringLiteral("no"), 2), QVariant(false));
            // Ignoring case, "OUTER" matches "outer" and the answer is true, but with 0 as the
            // last argument the replacement "no" must not be written. The next call respects case,
            // so it finds nothing.
            QCOMPARE(execute(outer, QStringLiteral("OUTER"), QStringLiteral("no"), 0, false), QVariant(true));
            QCOMPARE(execute(outer, QStringLiteral("OUTER"), QStringLiteral("no"), 2), QVariant(false));
            // "o*r" would match "outer" if wildcards were applied; the engine must not report
            // success for such a search. toBool() accepts an invalid answer as well as false,
            // unlike the comparisons above.
            QVERIFY(!execute(outer, QStringLiteral("o*r"), QStringLiteral("no"), 2, true, true).toBool());
            // Of all the searches on this cell just the one for "inner" may have left a trace;
            // "outer" and the tab after it are untouched.
            QCOMPARE(outer->property("Text").toString(), QStringLiteral("outer\tx\vy\ra\vb\tc\r\a\r\a\r\a"));
            // A whole table's range replaces in every cell.
            QAxObject *large = doc->querySubObject("Tables(int)", 3)->querySubObject("Range");
            // "c50" occurs once in each row, in its last cell: "r1c50" becomes "r1末" and "r50c50"
            // becomes "r50末", while "r50c49" does not match.
            QCOMPARE(execute(large, QStringLiteral("c50"), QStringLiteral("末"), 2), QVariant(true));
            QVERIFY(doc->dynamicCall("Save()").toBool());
        }
        // Prints each run as text:font:size:bold, with None where the run sets no format of its
        // own, so that emptied runs can be told from removed ones.
        TABULON_PYTHON(read, QStringLiteral(R"PY(
import sys, docx
d = docx.Document(sys.argv[1])
t1, t2, t3 = d.tables
cell = t2.cell(0, 0)
print("name=%s|%d|%s" % (cell.text, len(cell.paragraphs),
      "/".join("%s:%s:%s:%s" % (r.text, r.font.name, r.font.size.pt if r.font.size else None, r.font.bold)
               for r in cell.paragraphs[0].runs)))
outer = t2.cell(0, 1)
print("outer=%r nested=%r" % (outer.paragraphs[0].text, outer.tables[0].cell(0, 0).text))
print("large=%s %s %s" % (t3.cell(0, 49).text, t3.cell(49, 49).text, t3.cell(49, 48).text))
)PY"),
                       {path});
        // Three runs remain: the first holds the whole new text in its own format, the second is
        // empty but still bold, the third is empty and plain. python3-docx reads a line break as
        // \n, and %r prints it as an escape, hence the doubled backslashes.
        QCOMPARE(read.output.trimmed(),
                 QStringLiteral("name=张^三 & <李>|1|张^三 & <李>:宋体:14.0:False/:None:None:True/:None:None:None\n"
                                "outer='outer\\tx\\ny' nested='a\\nb\\tc'\n"
                                "large=r1末 r50末 r50c49"));
    }

    void closingWithoutSaving_data()
    {
        // The signature is a column of its own because the same wish, not to save, can be given as
        // the number 0 or as the boolean false, and both must discard the edit.
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QVariant>("argument");
        QTest::newRow("Word, Close(Variant) 0") << QStringLiteral("Word.Application") << "Close(Variant)" << QVariant(0);
        QTest::newRow("Word, Close(bool) false") << QStringLiteral("Word.Application") << "Close(bool)" << QVariant(false);
        QTest::newRow("WPS, Close(Variant) 0") << QStringLiteral("kwps.Application") << "Close(Variant)" << QVariant(0);
        QTest::newRow("WPS, Close(bool) false") << QStringLiteral("kwps.Application") << "Close(bool)" << QVariant(false);
    }
    void closingWithoutSaving()
    {
        QFETCH(QString, progId);
        QFETCH(QString, call);
        QFETCH(QVariant, argument);
        const QString path = copyOfFixture(QStringLiteral("unsaved.docx"));
        const QByteArray before = digest(path);
        QAxObject app(progId);
        QAxObject *doc = app.querySubObject("Documents")->querySubObject("Open(Variant)", path);
        QVERIFY(doc);
        // The edit has to succeed first; without a pending change, an unchanged file would prove
        // nothing about closing.
        QVERIFY(doc->querySubObject("Tables(int)", 1)->querySubObject("Cell(int, int)", 1, 1)->querySubObject("Range")
                    ->dynamicCall("SetText(const QString &)", QStringLiteral("changed")).toBool());
        // The temporary from toLatin1() lives until the end of the full expression, so the pointer
        // stays valid during the call.
        QVERIFY(doc->dynamicCall(call.toLatin1().constData(), argument).toBool());
        QCOMPARE(digest(path), before);
    }

    void failingSaveLeavesTheFile_data() { addFlavours(); }
    void failingSaveLeavesTheFile()
    {
        QFETCH(QString, progId);
        const QString path = copyOfFixture(QStringLiteral("refused.docx"));
        const QByteArray before = digest(path);
        QAxObject app(progId);
        QAxObject *doc = app.querySubObject("Documents")->querySubObject("Open(Variant)", path);
        QVERIFY(doc);
        doc->querySubObject("Tables(int)", 1)->querySubObject("Cell(int, int)", 1, 1)->querySubObject("Range")
            ->dynamicCall("SetText(const QString &)", QStringLiteral("changed"));
        // Arms one failure for the next "Save". It is set after the edit, so that the refused call
        // is one that has something to write.
        Office::TestSeam::failNext(QStringLiteral("Save"));
        QVERIFY(!doc->dynamicCall("Save()").toBool());
        QCOMPARE(digest(path), before);
        // The refusal changed nothing: a later save writes.
        QVERIFY(doc->dynamicCall("Save()").toBool());
        // The second save must really reach the file: a call that answers true without writing the
        // edit would leave the old digest.
        QVERIFY(digest(path) != before);
    }

    void notADocument_data()
    {
        QTest::addColumn<QString>("name");
        // Each snippet is a piece of Python that notADocument puts after "import sys, zipfile".
        // The lines inside the raw strings therefore start at column 0; indenting them with the
        // C++ code would break the script.
        QTest::addColumn<QString>("make"); // python, the target is sys.argv[1], the fixture sys.argv[2]
        QTest::addColumn<bool>("opens");
        QTest::newRow("text named .docx") << "text.docx" << "open(sys.argv[1], 'w').write('just text')" << false;
        // Keeps the first half of the bytes. A zip archive has its directory at the end, so the
        // file still begins like a docx but can no longer be listed.
        QTest::newRow("truncated") << "cut.docx"
                                   << "b = open(sys.argv[2], 'rb').read(); open(sys.argv[1], 'wb').write(b[:len(b) // 2])"
                                   << false;
        QTest::newRow("legacy .doc") << "legacy.doc"
                                     << "open(sys.argv[1], 'wb').write(bytes.fromhex('D0CF11E0A1B11AE1') + bytes(4096))"
                                     << false;
        // Puts 60,000,000 spaces after the opening body tag. They compress to very little, and the
        // XML stays well-formed, so the refusal has to come from the unpacked size and not from
        // the syntax.
        QTest::newRow("zip bomb") << "bomb.docx" << R"(z = zipfile.ZipFile(sys.argv[2]); o = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)
for n in z.namelist():
    data = z.read(n)
    if n == 'word/document.xml':
        data = data.replace(b'<w:body>', b'<w:body>' + b' ' * 60000000, 1)
    o.writestr(n, data)
o.close())" << false;
        // The archive itself is intact; the first closing table tag is changed to another name, so
        // that it no longer matches its opening tag.
        QTest::newRow("malformed xml") << "broken.docx" << R"(z = zipfile.ZipFile(sys.argv[2]); o = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)
for n in z.namelist():
    data = z.read(n)
    if n == 'word/document.xml':
        data = data.replace(b'</w:tbl>', b'</w:tb>', 1)
    o.writestr(n, data)
o.close())" << false;
        QTest::newRow("no main part") << "nomain.docx" << R"(z = zipfile.ZipFile(sys.argv[2]); o = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)
for n in z.namelist():
    if n != 'word/document.xml':
        o.writestr(n, z.read(n))
o.close())" << false;
        // Also a proper zip package, but one with a workbook inside, so being a readable archive
        // is not enough to open.
        QTest::newRow("a workbook") << "book.docx" << "import openpyxl; openpyxl.Workbook().save(sys.argv[1])" << false;
        // The counterpart of the legacy row: the name ends in .doc too, yet the content is a docx
        // and must open. The content decides, not the extension.
        QTest::newRow("docx named .doc") << "real.doc" << "import shutil; shutil.copy(sys.argv[2], sys.argv[1])" << true;
    }
    void notADocument()
    {
        QFETCH(QString, name);
        QFETCH(QString, make);
        QFETCH(bool, opens);
        const QString path = dir.filePath(name);
        TABULON_PYTHON(made, QStringLiteral("import sys, zipfile\n") + make, {path, fixture});
        // Started after the script has made the file, so the limit below covers the engine's work
        // and not Python's.
        QElapsedTimer timer;
        timer.start();
        QAxObject app(QStringLiteral("Word.Application"));
        QAxObject *documents = app.querySubObject("Documents");
        // Declared after app and so destroyed before it; deleting a QObject child first takes it
        // out of its parent's list, so it is not deleted twice.
        std::unique_ptr<QAxObject> doc(documents->querySubObject("Open(Variant)", path));
        QCOMPARE(doc != nullptr, opens);
        // A refused file must not leave an entry behind in the collection.
        QCOMPARE(documents->property("Count").toInt(), opens ? 1 : 0);
        // A damaged or oversized file has to be turned down within 20 seconds, not merely at some
        // point.
        QVERIFY(timer.elapsed() < 20000);
        if (opens)
            QCOMPARE(doc->querySubObject("Tables")->property("Count").toInt(), 3);
    }

    // A Word table's Range "Copy()" puts its grid on the clipboard of the thread's applications; a sheet's "Paste()"
    // writes it at the selection: decimal numbers of at most 15 significant digits become numbers, other texts
    // stay text. A copy made on another thread is not what this thread pastes.
    void pastesAWordTableIntoASheet()
    {
        const QString path = dir.filePath(QStringLiteral("numbers.docx"));
        // The first row merges two of its six columns. The values lie on both sides of the number
        // rule: 15 and 16 digits, a leading zero, a decimal comma, an exponent, an empty cell, and
        // a cell of two paragraphs.
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, docx
d = docx.Document()
t = d.add_table(rows=2, cols=6)
t.cell(0, 0).merge(t.cell(0, 1))
for (r, c), text in {(0, 0): "0123", (0, 2): "3.5", (0, 3): "12,5", (0, 4): "123456789012345", (0, 5): "1234567890123456",
                     (1, 0): "-7", (1, 1): "", (1, 2): "0.25", (1, 3): "12345678901234567890", (1, 4): "x", (1, 5): "1e5"}.items():
    t.cell(r, c).text = text
t.cell(1, 4).add_paragraph("y")
d.save(sys.argv[1])
)PY"), {path});
        // Both applications are created on this thread, which is what lets the sheet paste what
        // the document copied.
        QAxObject word(QStringLiteral("Word.Application"));
        QAxObject excel(QStringLiteral("Excel.Application"));
        QAxObject *doc = word.querySubObject("Documents")->querySubObject("Open(Variant)", path);
        QVERIFY(doc);
        QAxObject *book = excel.querySubObject("Workbooks")->querySubObject("Add");
        QAxObject *sheet = book->querySubObject("Sheets")->querySubObject("Item(int)", 1);
        QVERIFY(sheet);
        // Nothing copied on this thread yet.
        QVERIFY(!sheet->dynamicCall("Paste()").toBool());
        QVERIFY(doc->querySubObject("Tables(int)", 1)->querySubObject("Range")->dynamicCall("Copy()").toBool());
        // Another task copies too, on its own thread.
        QThread *other = QThread::create([path] {
            QAxObject otherWord(QStringLiteral("Word.Application"));
            QAxObject *otherDoc = otherWord.querySubObject("Documents")->querySubObject("Open(Variant)", path);
            otherDoc->querySubObject("Tables(int)", 1)->querySubObject("Cell(int, int)", 2, 5)->querySubObject("Range")
                ->dynamicCall("Copy()");
        });
        other->start();
        // Waiting makes sure the other copy has happened before the paste, and that the thread has
        // finished before it is deleted, as QThread requires.
        QVERIFY(other->wait(20000));
        delete other;
        sheet->dynamicCall("Activate()");
        // B2:G3 is 2 rows by 6 columns, the size of the table's grid, so the table's first cell
        // lands on B2. The sheet is activated first because a selection belongs to the active
        // sheet.
        QVERIFY(sheet->querySubObject("Range(QVariant)", QStringLiteral("B2:G3"))->dynamicCall("Select()").toBool());
        QVERIFY(sheet->dynamicCall("Paste()").toBool());
        const QString saved = dir.filePath(QStringLiteral("pasted.xlsx"));
        // 51 is Excel's format number for xlsx, which openpyxl needs below.
        QVERIFY(book->dynamicCall("SaveAs(const QString &, const QVariant &)", saved, 51).toBool());
        TABULON_VERIFY_LINT(saved);
        TABULON_PYTHON(read, QStringLiteral(R"PY(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(" ".join("%s=%s:%r" % (c.coordinate, type(c.value).__name__, c.value) for row in ws.iter_rows() for c in row
               if c.value is not None))
print(" ".join(str(r) for r in ws.merged_cells.ranges))
)PY"), {saved});
        // "0123" stays text because of its leading zero, "12,5" because of the comma and "1e5"
        // because of the exponent. The 15 digits in F2 become a number, the 16 in G2 do not. The
        // two paragraphs in F3 are joined by a line break, the empty C3 is not listed, and the
        // table's span arrives as the merge B2:C2.
        QCOMPARE(read.output.trimmed(),
                 QStringLiteral("B2=str:'0123' D2=float:3.5 E2=str:'12,5' F2=int:123456789012345 "
                                "G2=str:'1234567890123456' B3=int:-7 D3=float:0.25 E3=str:'12345678901234567890' "
                                "F3=str:'x\\ny' G3=str:'1e5'\n"
                                "B2:C2"));
    }

    // Every Word member can be made to fail by the test seam, and then answers nothing.
    void seamReachesEveryMember_data()
    {
        QTest::addColumn<QString>("member");
        // Each name must also be given to a step() call in the test, spelled the same, since the
        // final comparison looks for exactly that name.
        for (const char *member : {"Documents", "Open", "Tables", "Count", "Rows", "Columns", "Cell", "Next", "Range",
                                   "Text", "SetText", "Find", "Execute", "Save", "Close"})
            QTest::newRow(member) << QString::fromLatin1(member);
    }
    void seamReachesEveryMember()
    {
        QFETCH(QString, member);
        const QString path = copyOfFixture(QStringLiteral("seam.docx"));
        QAxObject app(QStringLiteral("Word.Application"));
        // Armed before the first member is asked, so that "Documents" can be the failing one too.
        Office::TestSeam::failNext(member);
        // Each step is asked once; the failing one answers nothing, the others answer.
        QStringList failed;
        // Notes the members that gave no answer and hands the result back. Where later steps need
        // the object, the caller asks again on failure: the armed failure is used up by then, so
        // the second request answers and the walk can go on.
        const auto step = [&failed](const char *name, bool answered) {
            if (!answered)
                failed << QString::fromLatin1(name);
            return answered;
        };
        QAxObject *documents = app.querySubObject("Documents");
        if (!step("Documents", documents))
            documents = app.querySubObject("Documents");
        QAxObject *doc = documents->querySubObject("Open(Variant)", path);
        if (!step("Open", doc))
            doc = documents->querySubObject("Open(Variant)", path);
        // Has to come before the other uses of "Tables" below: this request absorbs the armed
        // failure, and the following lines use their results without checking them for null.
        QAxObject *tables = doc->querySubObject("Tables");
        step("Tables", tables);
        step("Count", doc->querySubObject("Tables")->property("Count").isValid());
        QAxObject *table = doc->querySubObject("Tables(int)", 1);
        step("Rows", table->querySubObject("Rows"));
        step("Columns", table->querySubObject("Columns"));
        QAxObject *cell = table->querySubObject("Cell(int, int)", 1, 1);
        if (!step("Cell", cell))
            cell = table->querySubObject("Cell(int, int)", 1, 1);
        step("Next", cell->querySubObject("Next"));
        QAxObject *range = cell->querySubObject("Range");
        if (!step("Range", range))
            range = cell->querySubObject("Range");
        // A property that answers nothing gives an invalid QVariant; an empty text would still be
        // valid, so validity is what is tested.
        step("Text", range->property("Text").isValid());
        QAxObject *find = range->querySubObject("Find");
        if (!step("Find", find))
            find = range->querySubObject("Find");
        // Searches for "h", the text of cell 1,1, and so must run before SetText replaces it with
        // "v".
        step("Execute", find->dynamicCall("Execute(const QVariant &)", QStringLiteral("h")).toBool());
        step("SetText", range->dynamicCall("SetText(const QString &)", QStringLiteral("v")).toBool());
        // Saving comes before closing, because a closed document has nothing left to save.
        step("Save", doc->dynamicCall("Save()").toBool());
        step("Close", doc->dynamicCall("Close(Variant)", 0).toBool());
        // Exactly one name may be listed: an empty list means the failure did not reach the
        // member, a longer one that it spread to others.
        QCOMPARE(failed, QStringList{member});
    }
};

// The tests need no GUI, so a core application is enough. The moc file is included below because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestOfficeWord)
#include "tst_officeword.moc"
