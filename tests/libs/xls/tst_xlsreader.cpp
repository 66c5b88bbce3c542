// The xls reader against python3-xlrd on workbooks written by xlwt and by our fixture writer
// (tests/data/xls/biffwriter.py), plus the files it must refuse or survive.
#include "formulacases.h"
#include "xls.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <tuple>

// The enums are registered with the meta-type system because refused_data() and
// damagedSheets_data() use them as column types. Without it, addColumn and QFETCH would not
// compile for them.
Q_DECLARE_METATYPE(Xls::OpenError)
Q_DECLARE_METATYPE(Xls::ParseResult)

namespace {

QString dataDir() { return TestSupport::testDataDir() + QStringLiteral("/xls"); }

// Runs a Python file of tests/data/xls as a script (so it can import its neighbours).
TestSupport::ProcessResult runScript(const QString &name, const QStringList &args)
{
    // The launcher drops its own entry from sys.argv, so the script's path becomes sys.argv[0] and
    // its arguments follow, as if it had been started directly. The run name __main__ makes code
    // under the usual main guard run.
    const QString launcher = QStringLiteral("import runpy, sys\nsys.argv = sys.argv[1:]\n"
                                            "runpy.run_path(sys.argv[0], run_name='__main__')\n");
    return TestSupport::runPython(launcher, QStringList{dataDir() + QLatin1Char('/') + name} + args);
}

// Texts as xlrd_dump.py prints them: control characters, quotes and backslashes as \xNN.
std::string quoted(const std::string &text)
{
    std::string out = "\"";
    // The bytes are taken as unsigned so that those of multi-byte UTF-8 characters, 0x80 and
    // above, pass through unchanged. As signed values they could be negative, count as below 0x20
    // and be escaped. A line feed becomes \x0a and a quote \x22.
    for (unsigned char c : text) {
        if (c < 0x20 || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// The attribute lets the compiler check the arguments against the pattern. It stands on a
// declaration of its own because GCC does not take it after the parameter list of a definition.
std::string format(const char *pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char *pattern, ...)
{
    // vsnprintf cuts anything longer than 511 characters without an error. Callers therefore pass
    // only numbers and short words through the pattern and append names and cell texts, which can
    // be longer, with operator+.
    char buffer[512];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

// Everything the reader gives, in the form of xlrd_dump.py.
QStringList dump(const Xls::Workbook &book)
{
    // The lines are compared by position with the script's output, so their order is part of the
    // format: first each XF with its font, then for each sheet the cells, rows, columns, default
    // width and merges. A change here needs the same change in xlrd_dump.py.
    std::vector<std::string> lines;
    for (size_t i = 0; i < book.xfs().size(); ++i) {
        const Xls::ExtendedFormat &xf = book.xfs()[i];
        // The third align number is bit 3 of the alignment field, the wrap flag in BIFF8, shifted
        // down to print as 0 or 1. An alignment of 0x0A, for example, gives 1.
        lines.push_back(format("xf %zu font=%d align=%d,%d,%d fill=%d,%d,%d", i, xf.fontIndex,
                               xf.horizontalAlignment(), xf.verticalAlignment(), (xf.alignment >> 3) & 1,
                               xf.fillPattern(), xf.fillColorIndex(), xf.fillBackgroundColorIndex()));
        // Fonts are printed through the XF that names them, so a font shared by three XFs appears
        // three times and one that no XF uses does not appear. An index without a font gives a
        // line of its own instead of a null dereference.
        const Xls::Font *font = book.font(xf.fontIndex);
        if (!font) {
            lines.push_back(format("font %d missing", xf.fontIndex));
            continue;
        }
        lines.push_back(format("font %d height=%d italic=%d colour=%d weight=%d underline=%d name=", xf.fontIndex,
                               font->height, font->isItalic(), font->colorIndex, font->weight, font->underline)
                        + quoted(font->name));
    }
    for (int s = 0; s < book.sheetCount(); ++s) {
        // A sheet must be parsed before its cells, rows and columns are read. If that fails, the
        // single message replaces all lines gathered so far, so a comparison with the script's
        // output stops at the message.
        std::unique_ptr<Xls::Worksheet> sheet = book.worksheet(s);
        if (!sheet || sheet->parse() != Xls::ParseResult::Ok)
            return {QStringLiteral("sheet %1 does not parse").arg(s)};
        lines.push_back(format("sheet %d ", s) + quoted(sheet->name())
                        + format(" visibility=%d", int(book.sheets()[size_t(s)].visibility)));
        // lastRow() is an index, not a count, hence the inclusive bound. A sheet without rows
        // gives -1 and the loop does not run.
        for (int r = 0; r <= sheet->lastRow(); ++r) {
            for (const Xls::Cell &cell : sheet->cellsInRow(r)) {
                std::string kind, value;
                switch (cell.type) {
                // Seventeen significant digits tell any two doubles apart, so a number that is off
                // in its last bit still shows as a difference. 0.1 prints as 0.10000000000000001.
                case Xls::ValueType::Number: kind = "n"; value = format("%.17g", cell.number); break;
                case Xls::ValueType::Text: kind = "s"; value = quoted(std::string(cell.text())); break;
                case Xls::ValueType::Boolean: kind = "b"; value = cell.text(); break;
                case Xls::ValueType::Error: kind = "e"; value = cell.text(); break;
                // Only the kind is set here. The value stays empty, so the line ends with the
                // space that follows the xf number, and the script's line has to end the same way.
                case Xls::ValueType::Empty: kind = "blank"; break;
                }
                lines.push_back(format("cell %d %d %s xf=%d ", r, cell.column, kind.c_str(), cell.xfIndex) + value);
            }
        }
        // This walks every row index BIFF8 allows, 0 to 65535, and not just up to lastRow(), so a
        // ROW record shows up wherever it lies. Rows without a record are told apart by the
        // present flag.
        for (int r = 0; r < 65536; ++r) {
            const Xls::RowInfo &row = sheet->rowInfo(r);
            if (row.present)
                lines.push_back(format("row %d height=%d default=%d hidden=%d", r, row.height, row.defaultHeight,
                                       row.isHidden()));
        }
        // The search does not stop at the first match, so where column records overlap the last
        // one wins. With records for columns 0 to 3 and 2 to 5, column 2 takes its width from the
        // second.
        for (int c = 0; c < 256; ++c) {
            const Xls::ColumnInfo *covering = nullptr;
            for (const Xls::ColumnInfo &info : sheet->columnInfos()) {
                if (c >= info.firstColumn && c <= info.lastColumn)
                    covering = &info;
            }
            if (covering) {
                lines.push_back(format("col %d width=%d hidden=%d", c, covering->width, covering->isHidden()));
                // columnWidth() has to give the same answer as the record found here. If it does
                // not, an extra line is added that the script never prints, which makes the
                // comparison fail and names the column.
                if (sheet->columnWidth(c) != covering->width)
                    lines.push_back(format("columnWidth(%d) disagrees with its COLINFO", c));
            }
        }
        lines.push_back(format("defcolwidth %d", sheet->defaultColumnWidth()));
        // The ranges are copied and sorted so that the order in which the reader lists them does
        // not matter. std::tie compares first row, last row, first column, last column in turn:
        // rows 0 to 0 come before rows 0 to 1, whatever their columns.
        std::vector<Xls::MergedRange> merged = sheet->mergedRanges();
        std::sort(merged.begin(), merged.end(), [](const Xls::MergedRange &a, const Xls::MergedRange &b) {
            return std::tie(a.firstRow, a.lastRow, a.firstColumn, a.lastColumn)
                 < std::tie(b.firstRow, b.lastRow, b.firstColumn, b.lastColumn);
        });
        for (const Xls::MergedRange &m : merged)
            lines.push_back(format("merge %d %d %d %d", m.firstRow, m.lastRow, m.firstColumn, m.lastColumn));
    }
    QStringList result;
    for (const std::string &line : lines)
        result << QString::fromStdString(line);
    return result;
}

// Paths as the bytes the system's file calls expect, for the functions of Xls that take a
// std::string.
std::string local(const QString &path) { return QFile::encodeName(path).toStdString(); }

} // namespace

// Qt Test calls initTestCase() once before the tests, then each test once for every row of its
// _data function. All tests share the files in m_dir, so one that changes a fixture has to work on
// a copy, as fileChangedWhileRead() does.
class XlsReaderTest : public QObject {
    Q_OBJECT

private:
    // The folder and all in it are deleted together with the test object.
    QTemporaryDir m_dir;
    // Fixtures made by initTestCase, or committed ones (tests/data/xls) when not made here.
    QString fixture(const QString &name) const
    {
        // A file in the temporary folder comes first, then a committed one. A name found in
        // neither place gives the path in the temporary folder; refused() relies on this both to
        // create its files there and to name one that does not exist.
        const QString made = m_dir.filePath(name);
        return QFile::exists(made) || !QFile::exists(dataDir() + QLatin1Char('/') + name)
                 ? made
                 : dataDir() + QLatin1Char('/') + name;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Both scripts get the folder to write to as their only argument. If one fails, its error
        // output becomes the failure message, and Qt Test does not run the test functions.
        for (const QString &script : {QStringLiteral("make_xlwt.py"), QStringLiteral("make_crafted.py")}) {
            const TestSupport::ProcessResult made = runScript(script, {m_dir.path()});
            QVERIFY2(made.ok(), qPrintable(made.errors));
        }
    }

    // Values, record kinds, fonts, XF alignment and fill, row heights, column widths and merges as xlrd reads
    // them with formatting_info=True.
    void matchesXlrd_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xlwt formats, fonts, merges and sizes") << "formats.xls";
        QTest::newRow("xlwt values of every kind") << "values.xls";
        QTest::newRow("xlwt long shared-string table") << "longsst.xls";
        QTest::newRow("xlwt row record at the last row") << "extent.xls";
        QTest::newRow("workbook in the mini stream") << "ministream.xls";
        QTest::newRow("shared strings across CONTINUE, flag changes") << "sstcontinue.xls";
        QTest::newRow("FAT beyond the header's 109 sectors (DIFAT)") << "difat.xls";
        QTest::newRow("LibreOffice: formulas, booleans, errors, merges, sizes") << "lo-values.xls";
        QTest::newRow("BIFF8 in a stream named Book") << "bookbiff8.xls";
        QTest::newRow("FORMULA records numbered 0x0406") << "formula0406.xls";
        QTest::newRow("a chart sheet is no data sheet") << "chartsheet.xls";
        QTest::newRow("cells out of order and repeated, sectors out of order") << "scattered.xls";
        QTest::newRow("DIMENSIONS of 1 x 1 over 3,000 rows, texts with runs of plain letters") << "liesdims.xls";
    }
    void matchesXlrd()
    {
        QFETCH(QString, file);
        const QString path = fixture(file);
        const TestSupport::ProcessResult expected = runScript(QStringLiteral("xlrd_dump.py"), {path});
        QVERIFY2(expected.ok(), qPrintable(expected.errors));
        Xls::OpenError error = Xls::OpenError::None;
        std::unique_ptr<Xls::Workbook> book = Xls::Workbook::open(local(path), &error);
        QVERIFY2(book, qPrintable(QStringLiteral("open error %1").arg(int(error))));
        const QStringList ours = dump(*book);
        // The output is trimmed first because its final line break would otherwise give an empty
        // last entry and make the line counts differ by one.
        const QStringList theirs = expected.output.trimmed().split(QLatin1Char('\n'));
        // The common part is compared line by line before the lengths. That way a missing or extra
        // line is reported as the first pair that differs, which says far more than two unequal
        // counts.
        for (int i = 0; i < std::min(ours.size(), theirs.size()); ++i)
            QCOMPARE(ours[i], theirs[i]);
        QCOMPARE(ours.size(), theirs.size());
    }

    // What the dump does not show: the record each cell came from and the formula flag.
    void recordTypes()
    {
        std::unique_ptr<Xls::Workbook> book = Xls::Workbook::open(local(fixture("ministream.xls")));
        QVERIFY(book);
        QCOMPARE(book->sheetNames(), std::vector<std::string>{"Cells"});
        std::unique_ptr<Xls::Worksheet> sheet = book->worksheet(0);
        QVERIFY(sheet);
        QCOMPARE(sheet->parse(), Xls::ParseResult::Ok);
        using namespace Xls::RecordType;
        // Row and column count from 0. All five cells listed for row 4 come from FORMULA records,
        // but only the first counts as numeric, so the record type alone does not settle
        // isFormulaNumeric().
        const struct {
            int row, column;
            uint16_t record;
            bool formulaNumeric;
        } expected[] = {
            {0, 0, LabelSst, false}, {1, 0, MulRk, false},  {1, 4, Rk, false},       {2, 1, MulBlank, false},
            {3, 0, BoolErr, false},  {3, 2, BoolErr, false}, {4, 0, Formula, true},  {4, 1, Formula, false},
            {4, 2, Formula, false},  {4, 3, Formula, false}, {4, 4, Formula, false}, {5, 0, Label, false},
            {5, 1, RString, false},  {5, 2, Number, false},  {5, 5, Blank, false},
        };
        for (const auto &e : expected) {
            const std::optional<Xls::Cell> cell = sheet->cell(e.row, e.column);
            QVERIFY2(cell, qPrintable(QStringLiteral("no cell at %1,%2").arg(e.row).arg(e.column)));
            QCOMPARE(cell->recordType, e.record);
            QCOMPARE(cell->isFormulaNumeric(), e.formulaNumeric);
        }
        // Booleans are also available as a number, 1.0 for TRUE, while an error cell carries its
        // code in a field of its own.
        QCOMPARE(sheet->cell(3, 0)->number, 1.0); // boolean TRUE
        QCOMPARE(sheet->cell(3, 2)->errorCode, uint8_t(0x2A));
        QVERIFY(!sheet->cell(2, 0));  // no record there
        QVERIFY(!sheet->cell(0, 3));
        // Positions no sheet can have, a negative row and one past 65535, give an empty result
        // just like a gap between cells, so callers need no range check of their own.
        QVERIFY(!sheet->cell(-1, 0));
        QVERIFY(!sheet->cell(70000, 0));
        // The workbook has one sheet, so index 1 is the first one past the end. An index out of
        // range gives a null pointer.
        QVERIFY(!book->worksheet(1));
        QVERIFY(!book->worksheet(-1));
    }

    // The extent is the largest of DIMENSIONS, ROW records and cells; a listing of the sheet finds the same.
    void extent_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        // The columns hold counts, one more than the last index: a ROW record at index 65535 gives
        // 65536 rows.
        QTest::newRow("text in row 1, ROW record in row 65536") << "extent.xls" << 65536 << 2;
        QTest::newRow("cell in the last column") << "values.xls" << 41 << 256;
        QTest::newRow("DIMENSIONS beyond the cells") << "ministream.xls" << 6 << 6;
        // A DIMENSIONS record that claims a single cell is not believed when the sheet has none,
        // so the extent is 0 by 0 and not 1 by 1.
        QTest::newRow("empty sheet whose DIMENSIONS says 1 x 1") << "emptydims.xls" << 0 << 0;
        QTest::newRow("DIMENSIONS of 1 x 1 over 3,000 x 6 cells") << "liesdims.xls" << 3000 << 6;
    }
    void extent()
    {
        QFETCH(QString, file);
        QFETCH(int, rows);
        QFETCH(int, columns);
        std::unique_ptr<Xls::Workbook> book = Xls::Workbook::open(local(fixture(file)));
        QVERIFY(book);
        std::unique_ptr<Xls::Worksheet> sheet = book->worksheet(0);
        QCOMPARE(sheet->parse(), Xls::ParseResult::Ok);
        QCOMPARE(sheet->rowCount(), rows);
        QCOMPARE(sheet->columnCount(), columns);
        std::vector<Xls::Workbook::ListedSheet> listed;
        // listSheets() opens the file by its path, independently of the workbook above, so both
        // ways of finding the extent are checked against the same expected numbers.
        QCOMPARE(Xls::Workbook::listSheets(local(fixture(file)), listed), Xls::OpenError::None);
        QCOMPARE(int(listed.size()), book->sheetCount());
        QCOMPARE(listed.front().result, Xls::ParseResult::Ok);
        // The listing gives last indexes where the sheet gives counts, hence the + 1. For the
        // empty sheet the last row and column have to be -1 to arrive at 0.
        QCOMPARE(listed.front().extent.lastRow + 1, rows);
        QCOMPARE(listed.front().extent.lastColumn + 1, columns);
    }

    // Sizes not visible to xlrd: defaults and the width rule.
    void sizes()
    {
        std::unique_ptr<Xls::Workbook> book = Xls::Workbook::open(local(fixture("formats.xls")));
        QVERIFY(book);
        std::unique_ptr<Xls::Worksheet> sheet = book->worksheet(0);
        QCOMPARE(sheet->parse(), Xls::ParseResult::Ok);
        // Widths are in 1/256 of a character, so 768 is exactly 3 characters and 5000 about 19.5.
        // Row heights are in twentieths of a point: 600 is 30 points.
        QCOMPARE(sheet->columnWidth(0), 5000);
        QCOMPARE(sheet->columnWidth(2), 768);
        QCOMPARE(sheet->rowInfo(0).height, uint16_t(600));
        // A row without a record can still be asked for. It gives an entry whose present flag is
        // false, and dump() depends on that when it walks all rows.
        QVERIFY(!sheet->rowInfo(500).present);
        QVERIFY(sheet->defaultRowHeight() > 0);
    }

    // 4096-byte sectors (version 4), which xlrd cannot read: the same content as the mini-stream workbook.
    void largeSectors()
    {
        // The small workbook serves as the reference because matchesXlrd() already compares it
        // with xlrd. If both dumps are equal, the content read from the large sectors is confirmed
        // as well.
        std::unique_ptr<Xls::Workbook> small = Xls::Workbook::open(local(fixture("ministream.xls")));
        std::unique_ptr<Xls::Workbook> large = Xls::Workbook::open(local(fixture("sector4096.xls")));
        QVERIFY(small);
        QVERIFY(large);
        QCOMPARE(dump(*large), dump(*small));
    }

    void refused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Xls::OpenError>("error");
        QTest::newRow("password protected") << "filepass.xls" << Xls::OpenError::Encrypted;
        // Files that can be read but are not compound files, the empty one included, give
        // NotCompoundFile. FileNotReadable is for paths that yield no usable file: a missing one,
        // a folder, a named pipe.
        QTest::newRow("text file named .xls") << "text.xls" << Xls::OpenError::NotCompoundFile;
        QTest::newRow("empty file") << "empty.xls" << Xls::OpenError::NotCompoundFile;
        QTest::newRow("missing file") << "missing.xls" << Xls::OpenError::FileNotReadable;
        QTest::newRow("folder") << "folder.xls" << Xls::OpenError::FileNotReadable;
        QTest::newRow("no Workbook stream") << "nostream.xls" << Xls::OpenError::NoWorkbookStream;
        QTest::newRow("Excel 95") << "biff5.xls" << Xls::OpenError::UnsupportedFormat;
        QTest::newRow("FAT chain loops") << "fatloop.xls" << Xls::OpenError::CorruptContainer;
        QTest::newRow("stream size past the file") << "hugesize.xls" << Xls::OpenError::CorruptContainer;
        QTest::newRow("DIFAT chain loops") << "difatloop.xls" << Xls::OpenError::CorruptContainer;
        QTest::newRow("FAT names a sector past the file") << "fatrange.xls" << Xls::OpenError::CorruptContainer;
        QTest::newRow("larger than the cap") << "huge.xls" << Xls::OpenError::TooLarge;
        QTest::newRow("named pipe") << "pipe.xls" << Xls::OpenError::FileNotReadable;
    }
    void refused()
    {
        QFETCH(QString, file);
        QFETCH(Xls::OpenError, error);
        // This runs again for every data row, so each step has to tolerate what the previous row
        // left behind: WriteOnly truncates the files and mkpath() accepts an existing folder.
        // Nothing creates missing.xls, since that row needs it absent.
        QFile text(fixture("text.xls"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("name,value\nthis is not a workbook,1\n");
        text.close();
        QFile empty(fixture("empty.xls"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder.xls")));
        QFile huge(fixture("huge.xls")); // sparse: it takes no room on the disk
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // One byte more than the limit, the smallest size that has to be refused. The cast comes
        // before the addition, so the sum is computed in 64 bits.
        QVERIFY(huge.resize(qint64(Xls::MaxFileSize) + 1));
        huge.close();
        // mkfifo() fails if the name already exists, so the pipe is made for the first data row
        // only. Opening a pipe for reading normally waits for a writer, and there is none here: a
        // reader that did not refuse it would hang this test.
        if (!QFile::exists(fixture("pipe.xls")))
            QCOMPARE(::mkfifo(QFile::encodeName(fixture("pipe.xls")).constData(), 0600), 0);

        Xls::OpenError reason = Xls::OpenError::None;
        QVERIFY(!Xls::Workbook::open(local(fixture(file)), &reason));
        QCOMPARE(reason, error);
        // The listing has to refuse a file for the same reason as the open does and must leave the
        // list empty.
        std::vector<Xls::Workbook::ListedSheet> listed;
        QCOMPARE(Xls::Workbook::listSheets(local(fixture(file)), listed), error);
        QVERIFY(listed.empty());
    }

    // Damage inside the workbook stream: the workbook opens, the sheet and a listing of it report the result code.
    void damagedSheets_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Xls::ParseResult>("result");
        QTest::newRow("record longer than the stream") << "recordpastend.xls" << Xls::ParseResult::ReadError;
        QTest::newRow("sheet position past the stream") << "badposition.xls" << Xls::ParseResult::SeekError;
        QTest::newRow("no BOF at the sheet position") << "nobof.xls" << Xls::ParseResult::ParseError;
        // A loop among the directory's siblings costs nothing here: the workbook stream is still
        // found and the sheet parses. The other rows each expect a different failure.
        QTest::newRow("directory with a sibling loop") << "dirloop.xls" << Xls::ParseResult::Ok;
    }
    void damagedSheets()
    {
        QFETCH(QString, file);
        QFETCH(Xls::ParseResult, result);
        std::unique_ptr<Xls::Workbook> book = Xls::Workbook::open(local(fixture(file)));
        QVERIFY(book);
        QCOMPARE(book->sheetCount(), 1);
        std::unique_ptr<Xls::Worksheet> sheet = book->worksheet(0);
        QCOMPARE(sheet->parse(), result);
        // The second call is deliberate. A repeated parse() has to report the same result as the
        // first and must not turn a failure into Ok.
        QCOMPARE(sheet->parse(), result);
        std::vector<Xls::Workbook::ListedSheet> listed;
        QCOMPARE(Xls::Workbook::listSheets(local(fixture(file)), listed), Xls::OpenError::None);
        QCOMPARE(listed.size(), size_t(1));
        QCOMPARE(listed.front().result, result);
        // A sheet that failed to parse looks empty: its last row is -1 and its rows have no cells.
        // Code that ignores the result code therefore finds no half-read data.
        if (result != Xls::ParseResult::Ok) {
            QCOMPARE(sheet->lastRow(), -1);
            QVERIFY(sheet->cellsInRow(0).empty());
        }
    }

    // A shared-string count of four billion with two strings behind it.
    void hugeStringCount()
    {
        std::unique_ptr<Xls::Workbook> book = Xls::Workbook::open(local(fixture("hugesst.xls")));
        QVERIFY(book);
        // The count that matters is that of the strings actually read, not the one the file
        // declares. Reserving memory for the declared number would ask for billions of entries.
        QCOMPARE(book->sharedStringCount(), size_t(2));
        QCOMPARE(std::string(book->sharedString(0)), std::string("a"));
        QCOMPARE(std::string(book->sharedString(1)), std::string("b"));
        // An index past the last string gives an empty text instead of reading out of bounds.
        QVERIFY(book->sharedString(2).empty());
    }

    // Cells up to the last column, those past it dropped, and a second shared-string table that changes nothing.
    void edges()
    {
        std::unique_ptr<Xls::Workbook> book = Xls::Workbook::open(local(fixture("edges.xls")));
        QVERIFY(book);
        QCOMPARE(book->sharedStringCount(), size_t(2));
        std::unique_ptr<Xls::Worksheet> sheet = book->worksheet(0);
        QCOMPARE(sheet->parse(), Xls::ParseResult::Ok);
        QCOMPARE(sheet->lastColumn(), 255);
        // The four cells are columns 0, 253, 254 and 255. Anything the file holds for column 256
        // or beyond must not be counted.
        QCOMPARE(sheet->cellsInRow(0).size(), size_t(4));
        // A null text marks a number cell; otherwise the text is compared and the number column is
        // ignored.
        const struct {
            int row, column;
            double number;
            const char *text;
        } expected[] = {{0, 0, 1, nullptr},      {0, 253, 253, nullptr}, {0, 254, 254, nullptr},
                        {0, 255, 255, nullptr},  {1, 254, -254, nullptr}, {1, 255, -255, nullptr},
                        {2, 0, 0, "共享"},       {2, 255, 0, "first"}};
        for (const auto &e : expected) {
            // A fresh cell for each position, so that no value from the previous one can make a
            // check pass.
            Xls::Cell cell;
            QVERIFY2(sheet->readCell(e.row, e.column, cell), qPrintable(QStringLiteral("%1,%2").arg(e.row).arg(e.column)));
            if (e.text) {
                QCOMPARE(cell.type, Xls::ValueType::Text);
                QCOMPARE(std::string(cell.text()), std::string(e.text));
            } else {
                QCOMPARE(cell.number, e.number);
            }
        }
        Xls::Cell cell;
        // These are the neighbours of the cells above: the column just before the run that starts
        // at 253, the one just past the last valid column, and the one before 254 in the second
        // row.
        QVERIFY(!sheet->readCell(0, 252, cell));
        QVERIFY(!sheet->readCell(0, 256, cell));
        QVERIFY(!sheet->readCell(1, 253, cell));
    }

    // Every prefix of a real workbook either fails to open or opens and parses, without crashing. xlwt writes the
    // directory into the last sector: a cut before it must fail; a cut inside it that keeps the used entries
    // still opens, its missing tail read as zeros.
    void truncated()
    {
        QFile file(fixture("formats.xls"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        // The offset at which the last 512-byte sector starts. For a file of 5632 bytes it would
        // be 5120.
        const int lastSector = whole.size() - 512;
        int openedInLastSector = 0;
        // Steps of 61 bytes do not divide a 512-byte sector evenly, so the cuts fall at shifting
        // places within the sectors. At least eight of them end inside the last sector, which
        // gives the final check enough prefixes to work with.
        for (int size = 0; size <= whole.size(); size += 61) {
            std::unique_ptr<Xls::Workbook> book = Xls::Workbook::openFromMemory(whole.constData(), size_t(size));
            if (!book)
                continue;
            // The bound is strict: a prefix that ends exactly where the last sector starts has
            // lost the whole directory and must not open.
            QVERIFY2(size > lastSector, qPrintable(QStringLiteral("a prefix of %1 bytes opened").arg(size)));
            ++openedInLastSector;
            for (int s = 0; s < book->sheetCount(); ++s)
                QCOMPARE(book->worksheet(s)->parse(), Xls::ParseResult::Ok);
        }
        // Without this the test would also pass if no prefix opened at all, because the loop skips
        // those that fail.
        QVERIFY(openedInLastSector > 0);
    }

    // Formulas xlwt compiled read back as the text it was given.
    void formulasOfXlwt()
    {
        const QList<FormulaCases::Case> cases = FormulaCases::cases();
        // The first argument is the file to write and the formulas follow in order. The position
        // in the list becomes the row below: formula r is read back from row r, column 5, which
        // lies outside the input cells A1:C10.
        QStringList args{m_dir.filePath(QStringLiteral("xlwt-formulas.xls"))};
        for (const FormulaCases::Case &c : cases)
            args << c.written;
        const TestSupport::ProcessResult made = runScript(QStringLiteral("xlwt_formulas.py"), args);
        QVERIFY2(made.ok(), qPrintable(made.errors));
        auto book = Xls::Workbook::open(args.first().toStdString());
        QVERIFY(book);
        auto sheet = book->worksheet(0);
        QCOMPARE(sheet->parse(), Xls::ParseResult::Ok);
        for (int r = 0; r < cases.size(); ++r) {
            std::string text, why;
            QVERIFY2(sheet->formula(r, 5, text, &why), why.c_str());
            // Both sides are normalised, so differences in spacing and letter case outside strings
            // do not count, while text inside quotes has to match exactly.
            QCOMPARE(FormulaCases::normalised(QString::fromStdString(text)),
                     FormulaCases::normalised(cases[r].expected()));
        }
        std::string text, why;
        QVERIFY(!sheet->formula(0, 0, text, &why)); // a number
        QCOMPARE(why, std::string("no formula"));
        // xlwt names no calculation engine, as LibreOffice and the suites do: its empty results are no results.
        QVERIFY(!book->formulasComputed());
        QVERIFY(Xls::Workbook::open(fixture(QStringLiteral("lo-values.xls")).toStdString())->formulasComputed());
    }

    // The hand-made workbook of make_crafted.py: shared formulas filled down, IF and CHOOSE with their jumps,
    // names, whole columns, an add-in function; what cannot be decoded says why and keeps its cached value.
    void formulasOfFixture_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("expected"); // the text, or "!" and the reason it is not decoded
        QTest::addColumn<double>("cached");
        // These three rows share one formula. Its relative reference moves with the cell, A1, A2,
        // A3, while the absolute $C$1 stays the same.
        QTest::newRow("shared, first cell") << 0 << 1 << "A1*2+$C$1" << 12.0;
        QTest::newRow("shared, filled down") << 1 << 1 << "A2*2+$C$1" << 14.0;
        QTest::newRow("shared, last cell") << 2 << 1 << "A3*2+$C$1" << 16.0;
        QTest::newRow("IF with jumps and one-argument SUM") << 0 << 2 << "IF(A1>1,\"big\",SUM(A1:A3))" << 6.0;
        QTest::newRow("defined name") << 1 << 2 << "Total*2" << 12.0;
        QTest::newRow("whole column of another sheet") << 2 << 2 << "SUM('二月'!B:B)" << 5.0;
        QTest::newRow("another workbook") << 3 << 2 << "!reference to another workbook" << 7.0;
        QTest::newRow("add-in function of a later version") << 4 << 2 << "IFERROR(A1,0)" << 1.0;
        QTest::newRow("CHOOSE with its jump table") << 5 << 2 << "CHOOSE(2,\"a\",\"b\")" << 0.0;
        QTest::newRow("boolean, error, missing argument") << 6 << 2 << "IF(TRUE,#N/A,)" << 0.0;
        QTest::newRow("negation, power, percent") << 7 << 2 << "-A1^2-0.25%" << 0.0;
        QTest::newRow("array formula") << 0 << 3 << "!array formula" << 9.0;
    }
    void formulasOfFixture()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, expected);
        QFETCH(double, cached);
        auto book = Xls::Workbook::open(fixture(QStringLiteral("formulas.xls")).toStdString());
        QVERIFY(book);
        auto sheet = book->worksheet(0);
        QCOMPARE(sheet->parse(), Xls::ParseResult::Ok);
        std::string text, why;
        const bool decoded = sheet->formula(row, column, text, &why);
        // Both outcomes are folded into one string, so a formula that decodes when it should not,
        // or fails for another reason, shows up in a single comparison. A false result with the
        // reason "array formula" becomes "!array formula".
        QCOMPARE(QString::fromStdString(decoded ? text : "!" + why), expected);
        // The cell is checked first because the next line dereferences the optional. The stored
        // number has to be there even when the formula could not be decoded.
        QVERIFY(sheet->cell(row, column));
        QCOMPARE(sheet->cell(row, column)->number, cached);
    }

    // Cells written again and out of order: the later record of a cell decides whether it holds a formula.
    void formulasOfRewrittenCells_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("expected"); // the text, or "!" and the reason there is none
        QTest::addColumn<double>("cached");
        // The row replaced by a number must lose its formula as well as the old result: formula()
        // reports none and the cell holds 6.5.
        QTest::newRow("formula replaced by a number") << 0 << "!no formula" << 6.5;
        QTest::newRow("number replaced by a formula") << 1 << "4" << 4.0;
        QTest::newRow("rows written last to first") << 2 << "2" << 2.0;
        QTest::newRow("the last row, written first") << 3 << "3" << 3.0;
    }
    void formulasOfRewrittenCells()
    {
        QFETCH(int, row);
        QFETCH(QString, expected);
        QFETCH(double, cached);
        auto book = Xls::Workbook::open(local(fixture(QStringLiteral("rewritten.xls"))));
        QVERIFY(book);
        auto sheet = book->worksheet(0);
        QCOMPARE(sheet->parse(), Xls::ParseResult::Ok);
        std::string text, why;
        const bool decoded = sheet->formula(row, 0, text, &why);
        QCOMPARE(QString::fromStdString(decoded ? text : "!" + why), expected);
        QCOMPARE(sheet->cell(row, 0)->number, cached);
        // Column 1 holds no formula in any of these rows. The argument for the reason can be left
        // out.
        QVERIFY(!sheet->formula(row, 1, text));
    }

    void definedNames()
    {
        auto book = Xls::Workbook::open(fixture(QStringLiteral("formulas.xls")).toStdString());
        QVERIFY(book);
        QStringList names;
        for (const Xls::Workbook::DefinedName &name : book->definedNames())
            names << QStringLiteral("%1 %2 %3 %4").arg(QString::fromStdString(name.name)).arg(name.sheet)
                         .arg(name.builtIn).arg(QString::fromStdString(name.formula));
        // Each entry reads name, sheet, built-in flag, formula. A sheet of -1 marks a name that
        // belongs to the whole workbook, as Total does; Print_Area belongs to sheet 0 and is
        // flagged as built in.
        QCOMPARE(names, QStringList({"Total -1 0 Data!$A$1:$A$3", "Print_Area 0 1 Data!$A$1:$C$3"}));
    }

    // FORMAT records give the codes of the workbook's own number formats; an XF names one by index, and an index
    // without a record is a built-in format.
    void numberFormats()
    {
        std::unique_ptr<Xls::Workbook> book = Xls::Workbook::open(local(fixture("numfmt.xls")));
        QVERIFY(book);
        std::unique_ptr<Xls::Worksheet> sheet = book->worksheet(0);
        QCOMPARE(sheet->parse(), Xls::ParseResult::Ok);
        const TestSupport::ProcessResult expected = runScript(QStringLiteral("xlrd_dump.py"),
                                                                {QStringLiteral("--number-formats"), fixture("numfmt.xls")});
        QVERIFY2(expected.ok(), qPrintable(expected.errors));
        QStringList ours;
        for (int r = 0; r <= sheet->lastRow(); ++r) {
            for (const Xls::Cell &cell : sheet->cellsInRow(r)) {
                // A cell leads to its format code in two steps: its XF index gives the XF, whose
                // format index selects the FORMAT record. Without a record the pointer is null and
                // a bare dash is printed, which cannot be confused with a code because codes are
                // quoted.
                const int index = book->xf(cell.xfIndex)->formatIndex;
                const std::string *code = book->numberFormat(index);
                ours << QString::fromStdString(format("%d %d %d ", r, cell.column, index) + (code ? quoted(*code) : "-"));
            }
        }
        QCOMPARE(ours, expected.output.trimmed().split(QLatin1Char('\n')));
        QVERIFY(!book->numberFormat(14)); // built in: no record
    }

    // A FORMAT record whose string is damaged costs that format only (General in its place); mini-FAT sectors
    // over an empty mini stream do not keep the workbook from opening.
    void damagedFormatAndEmptyMiniStream()
    {
        Xls::OpenError error = Xls::OpenError::None;
        std::unique_ptr<Xls::Workbook> book = Xls::Workbook::open(local(fixture("badformat.xls")), &error);
        QVERIFY2(book, qPrintable(QStringLiteral("open error %1").arg(int(error))));
        // Each pointer is checked before it is dereferenced. The damaged format 0x2C falls back to
        // General, and 0xA4 still reads correctly, so the damage does not spread to other records.
        QVERIFY(book->numberFormat(0x2C));
        QCOMPARE(*book->numberFormat(0x2C), std::string("General"));
        QVERIFY(book->numberFormat(0xA4));
        QCOMPARE(*book->numberFormat(0xA4), std::string("0.000"));
        std::unique_ptr<Xls::Worksheet> sheet = book->worksheet(0);
        QCOMPARE(sheet->parse(), Xls::ParseResult::Ok);
        QCOMPARE(sheet->cell(0, 1)->number, 2.5);

        book = Xls::Workbook::open(local(fixture("emptyministream.xls")), &error);
        QVERIFY2(book, qPrintable(QStringLiteral("open error %1").arg(int(error))));
        sheet = book->worksheet(0);
        QCOMPARE(sheet->parse(), Xls::ParseResult::Ok);
        // Rows count from 0, so 400 rows end at index 399, and the last one holds its own index as
        // its value.
        QCOMPARE(sheet->rowCount(), 400);
        QCOMPARE(sheet->cell(399, 0)->number, 399.0);
    }

    // A file another program cuts short or adds to while it is read is refused as unreadable, by the open and by the
    // listing alike (a file mapped into memory and cut short ended the program); the same file left alone opens.
    void fileChangedWhileRead_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("listing");
        // Every kind of change is combined with both entry points, which gives six rows. The
        // untouched file is the control: it shows that the hook alone does not cause a refusal.
        for (const bool listing : {false, true}) {
            const char *how = listing ? "listSheets" : "open";
            QTest::addRow("cut to half, %s", how) << "cut" << listing;
            QTest::addRow("grown, %s", how) << "grow" << listing;
            QTest::addRow("left alone, %s", how) << "none" << listing;
        }
    }

    void fileChangedWhileRead()
    {
        QFETCH(QString, change);
        QFETCH(bool, listing);
        const QString path = m_dir.filePath("changing.xls");
        // QFile::copy() does not overwrite, so the copy left by the previous data row has to go
        // first. Working on a copy keeps formats.xls intact for the other tests.
        QFile::remove(path);
        QVERIFY(QFile::copy(fixture("formats.xls"), path));
        int reads = 0;
        // The hook changes the file at the moment the reader is about to read it. It captures
        // local variables by reference. A failed check inside it leaves only the lambda, but is
        // still recorded as a failure of the test.
        Xls::TestSeam::setBeforeRead([&](const std::string &read) {
            QCOMPARE(read, local(path));
            ++reads;
            QFile file(path);
            if (change == "cut")
                QVERIFY(file.resize(file.size() / 2));
            else if (change == "grow" && file.open(QIODevice::Append))
                file.write(QByteArray(512, '\0'));
        });
        Xls::OpenError error = Xls::OpenError::None;
        bool opened = false;
        if (listing) {
            std::vector<Xls::Workbook::ListedSheet> sheets;
            error = Xls::Workbook::listSheets(local(path), sheets);
            opened = error == Xls::OpenError::None && !sheets.empty();
        } else {
            const std::unique_ptr<Xls::Workbook> book = Xls::Workbook::open(local(path), &error);
            // Opening is not enough to count as success: the first sheet has to parse as well.
            opened = book && book->worksheet(0)->parse() == Xls::ParseResult::Ok;
        }
        // The hook has to be removed before this function returns, since it refers to local
        // variables and would otherwise run in later tests. No check that can return early may
        // therefore be placed between setting and removing it.
        Xls::TestSeam::setBeforeRead({});
        // Exactly one read proves that the hook ran, so the file really was changed, and that the
        // reader did not try again with the changed file.
        QCOMPARE(reads, 1);
        QCOMPARE(opened, change == "none");
        QCOMPARE(error, change == "none" ? Xls::OpenError::None : Xls::OpenError::FileNotReadable);
    }

    // A sheet keeps what it reads from the workbook after the workbook is closed.
    void sheetOutlivesWorkbook()
    {
        std::unique_ptr<Xls::Workbook> book = Xls::Workbook::open(local(fixture("ministream.xls")));
        QVERIFY(book);
        std::unique_ptr<Xls::Worksheet> sheet = book->worksheet(0);
        // The workbook is destroyed before the sheet is parsed, not after. The parse itself, the
        // cell text and the sheet name therefore have to work with what the sheet holds on its
        // own.
        book.reset();
        QCOMPARE(sheet->parse(), Xls::ParseResult::Ok);
        QCOMPARE(std::string(sheet->cell(0, 1)->text()), std::string("共享"));
        QCOMPARE(sheet->name(), std::string("Cells"));
    }
};

// The guiless main creates a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(XlsReaderTest)
#include "tst_xlsreader.moc"
