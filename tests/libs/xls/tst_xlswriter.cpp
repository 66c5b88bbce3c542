// The xls writer: each workbook it writes is read by python3-xlrd and by our own reader, and both must show what
// the model holds (values, resolved formats, sizes, merges, sheet states, page setup, the active sheet, the date
// system).
#include "xls.h"
#include "xlswriter.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <map>
#include <tuple>

// Builds workbooks through Writer, saves them and compares what comes back with what the model
// says. In the round trip a case function fills a Writer, save() makes the file, and three dumps
// share one line format: modelDump() gives the expected text, xlrdDump() and readerDump() the two
// readings of the file. Other tests begin with an existing file handed to setSource(), tie sheets
// to it with setSourceSheet() and check which records, XFs, texts or drawings survive. The files
// written go into one temporary directory that the tests share. The metatype lets Xls::WriteError
// be the type of a test data column.
Q_DECLARE_METATYPE(Xls::WriteError)

namespace {

using Xls::CellFormat;
using Xls::Writer;
using Xls::WriterSheet;

QString dataDir() { return TestSupport::testDataDir() + QStringLiteral("/xls"); }
// The library takes paths as byte strings, so the name is put into the encoding the file system
// uses; a plain Latin-1 conversion would lose other characters of a temporary directory's path.
std::string local(const QString &path) { return QFile::encodeName(path).toStdString(); }

// Short lines only: texts are appended, never formatted.
std::string format(const char *pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char *pattern, ...)
{
    // vsnprintf stores at most 511 characters and the terminator here and silently drops the rest.
    // A cell text may have 32,767 characters, so the dumps pass such texts through quoted() and
    // append them with +, and give format() numbers and short words.
    char buffer[512];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

// Texts as xlrd_dump.py prints them.
std::string quoted(const std::string &text)
{
    // Control characters, the double quote and the backslash become \xNN, so "line\nbreak" comes
    // out as "line\x0abreak" and stays on one line of the dump. Bytes from 0x80 up pass unchanged,
    // which keeps UTF-8 text readable. The loop variable is unsigned for that reason: as a signed
    // char the byte 0xE4 would be negative, hence below 0x20, and would be escaped.
    std::string out = "\"";
    for (unsigned char c : text)
        out += c < 0x20 || c == '"' || c == '\\' ? format("\\x%02x", c) : std::string(1, char(c));
    return out + "\"";
}

// Colours are 0xRRGGBB numbers and are shown with six digits, so blue is "0000FF" with its leading
// zeros. The automatic colour is a special value rather than a colour, and is therefore tested
// before the number is printed.
std::string colorText(uint32_t color) { return color == Xls::AutomaticColor ? "auto" : format("%06X", color); }

// xlrd's texts of the built-in number formats the cases use.
std::string builtinFormat(int id)
{
    // An id outside this table gives "builtin N". Both modelDump() and readerDump() would then
    // agree with each other, but xlrd prints the real code, so a case that uses another built-in
    // format needs its text added here first.
    static const std::map<int, std::string> texts = {{0, "General"}, {1, "0"}, {2, "0.00"}, {9, "0%"},
                                                     {14, "m/d/yy"}, {20, "h:mm"}, {22, "m/d/yy h:mm"}, {49, "@"}};
    auto at = texts.find(id);
    return at == texts.end() ? format("builtin %d", id) : at->second;
}

// A resolved format in the form of xlrd_dump.py --formats.
std::string formatText(const std::string &font, int height, bool bold, bool italic, int underline, bool struck,
                       const std::string &fontColor, const std::string &fill, const std::string borders[4],
                       int horizontal, int vertical, bool wrap, int indent, const std::string &numberFormat)
{
    // Both dumps build a cell's format through this one function, so a difference between them is
    // a difference in values and not in layout. The borders are expected in the order left, right,
    // top, bottom. Booleans print as 0 or 1 through %d, and the font name and number format are
    // appended outside format() because they can be of any length.
    return "font=" + quoted(font) + format(",%d,b%d,i%d,u%d,s%d,", height, bold, italic, underline, struck)
        + fontColor + " fill=" + fill + " border=" + borders[0] + "/" + borders[1] + "/" + borders[2] + "/"
        + borders[3] + format(" align=%d,%d,%d,%d numfmt=", horizontal, vertical, wrap, indent) + quoted(numberFormat);
}

// ErrorCode::NA has no case of its own and comes out of the default branch. Any code not listed
// also reads as #N/A, so a further error kind needs its own case to be told apart in the dump.
std::string errorText(uint8_t code)
{
    switch (code) {
    case Xls::ErrorCode::Null: return "#NULL!";
    case Xls::ErrorCode::Div0: return "#DIV/0!";
    case Xls::ErrorCode::Value: return "#VALUE!";
    case Xls::ErrorCode::Ref: return "#REF!";
    case Xls::ErrorCode::Name: return "#NAME?";
    case Xls::ErrorCode::Num: return "#NUM!";
    default: return "#N/A";
    }
}

// What a reader must show for the model: the form of xlrd_dump.py --formats.
QStringList modelDump(const Writer &writer)
{
    // The order of the blocks is part of the format, because the comparison goes line by line:
    // date mode, then for each sheet its header, window flags, cells, rows, columns, default width
    // and merges. readerDump() emits the same blocks in the same order, and a change here has to
    // be made there as well.
    std::vector<std::string> lines{format("datemode %d", writer.isDate1904())};
    for (int s = 0; s < writer.sheetCount(); ++s) {
        const WriterSheet &sheet = writer.sheet(s);
        lines.push_back(format("sheet %d ", s) + quoted(sheet.name())
                        + format(" visibility=%d", int(sheet.visibility())));
        // One flag gives both values: the active sheet is expected to be selected and shown, and
        // each other sheet neither.
        const bool active = s == writer.activeSheet();
        lines.push_back(format("window selected=%d shown=%d", active, active));
        // The map does two jobs. Its key sorts the cells by row and then column whatever the order
        // of the calls, and assigning to an existing key lets the last write win: values() sets
        // row 6, column 5 to 50 and then to 0.5, and 0.5 is what is expected. The pointers refer
        // to the sheet's own cells, which nothing changes during the dump.
        std::map<std::pair<uint32_t, uint32_t>, const WriterSheet::Cell *> cells;
        for (const WriterSheet::Cell &cell : sheet.cells())
            cells[{cell.row, cell.column}] = &cell;
        std::map<uint32_t, WriterSheet::Line> rows;
        for (const auto &[position, cell] : cells) {
            // Indexing alone inserts a default Line, so a row that has cells is expected to have a
            // row line even when no height was set for it. The loop over sheet.rows() below may
            // then overwrite it with a real height or hidden state.
            rows[position.first];
            const CellFormat &f = writer.format(cell->format);
            std::string kind, value;
            // A formula reads as the result it carries; an empty result as an empty text.
            const bool formula = cell->kind == Xls::CellKind::Formula;
            switch (formula ? cell->result : cell->kind) {
            // Seventeen significant digits are enough to tell any two doubles apart, so equal text
            // means equal values. 0.1 prints as 0.10000000000000001 on each side.
            case Xls::CellKind::Number: kind = "n"; value = format("%.17g", cell->number); break;
            case Xls::CellKind::Text: kind = "s"; value = quoted(sheet.texts()[cell->text]); break;
            case Xls::CellKind::Boolean: kind = "b"; value = cell->number ? "TRUE" : "FALSE"; break;
            case Xls::CellKind::Error: kind = "e"; value = errorText(cell->error); break;
            case Xls::CellKind::Blank:
                kind = formula ? "s" : "blank";
                value = formula ? quoted("") : "";
                break;
            // Reached when a formula's result kind is itself Formula. The phrase matches nothing a
            // reader prints, so the comparison stops at that cell.
            case Xls::CellKind::Formula: kind = "formula without a result kind"; break;
            }
            std::string borders[4];
            // The order has to be the one formatText() prints: left, right, top, bottom. A side
            // with style 0 has no line, and its colour is left out because it has no effect; a
            // line with style 2 in red gives "2:FF0000".
            const Xls::BorderLine *sides[] = {&f.left, &f.right, &f.top, &f.bottom};
            for (int k = 0; k < 4; ++k)
                borders[k] = sides[k]->style ? format("%d:", sides[k]->style) + colorText(sides[k]->color) : "0";
            // Three forms: an automatic fill colour means no fill, pattern 1 is a solid fill and
            // shows its one colour, and other patterns show number, foreground and background. The
            // dotted format of formats() reads "pattern17:008000:C0C0C0".
            const std::string fill = f.fillColor == Xls::AutomaticColor ? "none"
                : f.fillPattern == 1 ? colorText(f.fillColor)
                                     : format("pattern%d:", f.fillPattern) + colorText(f.fillColor) + ":"
                        + colorText(f.fillBackground);
            lines.push_back(format("cell %u %u %s ", position.first, position.second, kind.c_str()) + value + " "
                            + formatText(f.fontName, f.fontHeight, f.bold, f.italic, f.underline, f.strikeOut,
                                         colorText(f.fontColor), fill, borders, f.horizontal, f.vertical, f.wrap,
                                         f.indent, f.numberFormat.empty() ? builtinFormat(f.numberFormatId)
                                                                          : f.numberFormat));
        }
        // Rows with a height or hidden state but no cells are expected too, such as row 20 of
        // sizes(). An entry with neither is passed over, so that it does not ask for a row line
        // that no record would give.
        for (const auto &[row, line] : sheet.rows()) {
            if (line.size || line.hidden)
                rows[row] = line;
        }
        // Size 0 stands for a height that was not set, and 255 is then expected. Heights are in
        // twentieths of a point, so that is 12.75 pt.
        for (const auto &[row, line] : rows)
            lines.push_back(format("row %u height=%d default=0 hidden=%d", row, line.size ? line.size : 255,
                                   line.hidden));
        // Widths are in 1/256 of a character, so the 2048 used for a column without a width of its
        // own is the 8 characters of the default width line below. A column that is merely hidden,
        // like column 3 of sizes(), gives "col 3 width=2048 hidden=1".
        for (const auto &[column, line] : sheet.columns()) {
            if (line.size || line.hidden)
                lines.push_back(format("col %u width=%d hidden=%d", column, line.size ? line.size : 2048,
                                       line.hidden));
        }
        lines.push_back("defcolwidth 8");
        // A copy is sorted, because the order in which merges were added is not something the file
        // has to keep. readerDump() sorts by the same four keys, which brings equal ranges to the
        // same line.
        std::vector<WriterSheet::Range> merges = sheet.merges();
        std::sort(merges.begin(), merges.end(), [](const WriterSheet::Range &a, const WriterSheet::Range &b) {
            return std::tie(a.firstRow, a.lastRow, a.firstColumn, a.lastColumn)
                 < std::tie(b.firstRow, b.lastRow, b.firstColumn, b.lastColumn);
        });
        for (const WriterSheet::Range &m : merges)
            lines.push_back(format("merge %u %u %u %u", m.firstRow, m.lastRow, m.firstColumn, m.lastColumn));
    }
    QStringList result;
    for (const std::string &line : lines)
        result << QString::fromStdString(line);
    return result;
}

// The same from our own reader. Number formats are shown by their built-in text, custom ones as "custom".
QStringList readerDump(const Xls::Workbook &book)
{
    // Turns a colour index of the file into the RGB text the model dump shows. Indexes 8 to 63
    // select the workbook's 56 palette entries, so index 10 is palette()[2]; 0 to 7 are the fixed
    // colours listed below; others, such as the system colours from 64 on, read as "auto".
    auto color = [&book](int index) -> std::string {
        if (index >= 8 && index < 64)
            return format("%06X", book.palette()[size_t(index - 8)]);
        static const uint32_t fixed[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};
        return index >= 0 && index < 8 ? format("%06X", fixed[index]) : "auto";
    };
    std::vector<std::string> lines{format("datemode %d", book.isDate1904())};
    for (int s = 0; s < book.sheetCount(); ++s) {
        // A sheet that does not parse replaces the whole dump by one line naming it. The
        // comparison then fails at its first line with that message instead of at some later cell.
        std::unique_ptr<Xls::Worksheet> sheet = book.worksheet(s);
        if (!sheet || sheet->parse() != Xls::ParseResult::Ok)
            return {QStringLiteral("sheet %1 does not parse").arg(s)};
        lines.push_back(format("sheet %d ", s) + quoted(sheet->name())
                        + format(" visibility=%d", int(book.sheets()[size_t(s)].visibility)));
        const bool active = s == book.activeSheet();
        lines.push_back(format("window selected=%d shown=%d", active, active));
        for (int r = 0; r <= sheet->lastRow(); ++r) {
            for (const Xls::Cell &cell : sheet->cellsInRow(r)) {
                std::string kind, value;
                // Booleans and errors are shown by the reader's own text rather than translated
                // here, so its words TRUE, FALSE and #DIV/0! are compared with the model's as
                // well.
                switch (cell.type) {
                case Xls::ValueType::Number: kind = "n"; value = format("%.17g", cell.number); break;
                case Xls::ValueType::Text: kind = "s"; value = quoted(std::string(cell.text())); break;
                case Xls::ValueType::Boolean: kind = "b"; value = cell.text(); break;
                case Xls::ValueType::Error: kind = "e"; value = cell.text(); break;
                case Xls::ValueType::Empty: kind = "blank"; break;
                }
                // The format is reached in two steps, from cell to XF and from XF to font. An
                // index that leads nowhere gives a line of its own and the loop goes on, so the
                // failure names the cell.
                const Xls::ExtendedFormat *xf = book.xf(cell.xfIndex);
                const Xls::Font *font = xf ? book.font(xf->fontIndex) : nullptr;
                if (!font) {
                    lines.push_back(format("cell %d %d without its format", r, cell.column));
                    continue;
                }
                std::string borders[4];
                // The low 16 bits of borderLines hold four 4-bit styles: left, right, top, bottom.
                // The borders format of formats() has styles 1, 2, 3, 1 and so gives 0x1321. The
                // colour indexes take 7 bits each: left from bit 16 and right from bit 23 of
                // borderLines, top from bit 0 and bottom from bit 7 of borderColors.
                const int styles[] = {int(xf->borderLines & 0x0F), int(xf->borderLines >> 4 & 0x0F),
                                      int(xf->borderLines >> 8 & 0x0F), int(xf->borderLines >> 12 & 0x0F)};
                const int colors[] = {int(xf->borderLines >> 16 & 0x7F), int(xf->borderLines >> 23 & 0x7F),
                                      int(xf->borderColors & 0x7F), int(xf->borderColors >> 7 & 0x7F)};
                for (int k = 0; k < 4; ++k)
                    borders[k] = styles[k] ? format("%d:", styles[k]) + color(colors[k]) : "0";
                const std::string fill = xf->fillPattern() == 0 ? "none"
                    : xf->fillPattern() == 1                     ? color(xf->fillColorIndex())
                    : format("pattern%d:", xf->fillPattern()) + color(xf->fillColorIndex()) + ":"
                        + color(xf->fillBackgroundColorIndex());
                // The strikeout bit 0x08 reaches formatText() as a bool and so prints as 1, not 8.
                // Wrap is bit 3 of the alignment byte and the indent is the low four bits of its
                // neighbour. Format ids from 164 on belong to codes stored in the workbook;
                // withoutCustomFormats() later deals with the word "custom".
                lines.push_back(format("cell %d %d %s ", r, cell.column, kind.c_str()) + value + " "
                                + formatText(font->name, font->height, font->isBold(), font->isItalic(),
                                             font->underline, font->flags & 0x08, color(font->colorIndex), fill,
                                             borders, xf->horizontalAlignment(), xf->verticalAlignment(),
                                             (xf->alignment >> 3) & 1, xf->indentAndShrink & 0x0F,
                                             xf->formatIndex >= 164 ? "custom" : builtinFormat(xf->formatIndex)));
            }
        }
        // The loop covers the 65,536 rows of the format rather than ending at lastRow(), because a
        // row can have a height or be hidden without holding a cell.
        for (int r = 0; r < 65536; ++r) {
            const Xls::RowInfo &row = sheet->rowInfo(r);
            if (row.present)
                lines.push_back(format("row %d height=%d default=%d hidden=%d", r, row.height, row.defaultHeight,
                                       row.isHidden()));
        }
        // One column record can cover a span of columns, so it is unfolded: a record for columns 5
        // to 7 gives three lines. The model dump lists columns singly, and this way it does not
        // matter how the writer groups neighbours of equal width.
        for (int c = 0; c < 256; ++c) {
            for (const Xls::ColumnInfo &info : sheet->columnInfos()) {
                if (c >= info.firstColumn && c <= info.lastColumn)
                    lines.push_back(format("col %d width=%d hidden=%d", c, info.width, info.isHidden()));
            }
        }
        lines.push_back(format("defcolwidth %d", sheet->defaultColumnWidth()));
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

QStringList xlrdDump(const QString &path, QString &errors)
{
    // The code given to runPython() receives the script's path as its first argument. Dropping
    // argv[0] makes the script see itself as argv[0] and its own options after it, and
    // run_name='__main__' makes its main block run as if it had been started directly.
    const QString launcher = QStringLiteral("import runpy, sys\nsys.argv = sys.argv[1:]\n"
                                            "runpy.run_path(sys.argv[0], run_name='__main__')\n");
    const TestSupport::ProcessResult result = TestSupport::runPython(
        launcher, {dataDir() + QStringLiteral("/xlrd_dump.py"), QStringLiteral("--formats"), path}, 600000);
    errors = result.errors;
    // An empty list means that the process failed, with the reason in errors. Successful output
    // that is blank still splits into one empty line, so the two cases stay apart.
    if (!result.ok())
        return {};
    return result.output.trimmed().split(QLatin1Char('\n'));
}

// Compares line by line, so a failure names the first line that differs.
#define COMPARE_LINES(actual, expected)                                                                           \
    do {                                                                                                           \
        const QStringList a_ = (actual), e_ = (expected);                                                          \
        for (int i_ = 0; i_ < std::min(a_.size(), e_.size()); ++i_)                                               \
            QCOMPARE(a_[i_], e_[i_]);                                                                              \
        QCOMPARE(a_.size(), e_.size());                                                                            \
    } while (false)

// Custom number format codes are named by our reader only as "custom".
QStringList withoutCustomFormats(QStringList lines, const QStringList &reference)
{
    // The whole tail of the line, from " numfmt=" on, is taken from the same line of the
    // reference. Our reader's dump therefore shows that the cell has a custom code, while the
    // code's text is compared through xlrd. Lines past the end of the reference stay as they are,
    // and the size check of COMPARE_LINES reports them.
    static const QRegularExpression numberFormat(QStringLiteral(" numfmt=(.*)$"));
    for (int i = 0; i < lines.size() && i < reference.size(); ++i) {
        if (lines[i].endsWith(QLatin1String("numfmt=\"custom\"")))
            lines[i].replace(numberFormat, numberFormat.match(reference[i]).captured(0));
    }
    return lines;
}

// The height is in twentieths of a point: 220 is 11 pt and 180 is 9 pt.
CellFormat withFont(const std::string &name, uint16_t height)
{
    CellFormat f;
    f.fontName = name;
    f.fontHeight = height;
    return f;
}

// ---- the cases, each a workbook built in the model

void values(Writer &w)
{
    WriterSheet &s = w.addSheet("Values");
    // The values sit on the edges of the number encodings. An RK integer has 30 bits with sign, so
    // 536870911 and -536870912 are the largest and smallest that fit, and 536870912 is one too
    // many. 12.34 can be stored as 1234 hundredths. The largest double and the smallest denormal,
    // 5e-324, have to come back bit for bit from a full NUMBER record.
    const double numbers[] = {0, 1, -1, 100, 536870911, -536870912, 536870912, 0.1, -1e300, 1.5, 12.34, -98765.4321,
                              1e15, 1099511627776.0, 1.7976931348623157e308, 5e-324, 0.25, 123456.789};
    for (size_t i = 0; i < std::size(numbers); ++i)
        s.setNumber(uint32_t(i), 0, numbers[i]);
    // The texts cover the two storage forms: Latin-1 characters can take one byte each, while
    // Chinese, the euro sign and the emoji need UTF-16, the emoji as a surrogate pair. The line
    // break, quotes and backslash exercise the escaping of the dumps. The empty text in row 0 is
    // replaced further down.
    const char *texts[] = {"", "plain", "中文字符", "line\nbreak", "quote \" and \\", "ä€😀 mixed", "x"};
    for (size_t i = 0; i < std::size(texts); ++i)
        s.setText(uint32_t(i), 1, texts[i]);
    s.setBoolean(0, 2, true);
    s.setBoolean(1, 2, false);
    s.setError(2, 2, Xls::ErrorCode::NA);
    s.setError(3, 2, Xls::ErrorCode::Div0);
    s.setError(4, 2, Xls::ErrorCode::Value);
    CellFormat filled;
    filled.fillColor = 0xFFFF00;
    s.setBlank(5, 2, w.addFormat(filled));
    // Runs of neighbouring integers and blanks, and a cell written twice (the later write counts).
    for (uint32_t c = 3; c < 9; ++c) {
        s.setNumber(6, c, c * 10);
        s.setBlank(7, c, w.addFormat(filled));
    }
    // Breaks the run of integers in its middle: the loop put 50 here, so the row now reads 30, 40,
    // 0.5, 60, 70, 80. The writer has to take the later value and still get the neighbours on both
    // sides right.
    s.setNumber(6, 5, 0.5);
    s.setText(0, 1, "replaced");
    // Formulas with each kind of result.
    Xls::FormulaResult result;
    // One result object serves the five formulas, and fields set for an earlier one stay in it.
    // That does no harm, since the kind decides which field counts: the error result still carries
    // the text and the number 1, and neither shows in the expected line.
    result.number = 3;
    s.setFormula(8, 0, "A2+A3*2", result);
    result.kind = Xls::CellKind::Text;
    result.text = "中文 result";
    s.setFormula(8, 1, "B3&\" result\"", result);
    result.kind = Xls::CellKind::Boolean;
    result.number = 1;
    s.setFormula(8, 2, "A2>0", result);
    result.kind = Xls::CellKind::Error;
    result.error = Xls::ErrorCode::Div0;
    s.setFormula(8, 3, "1/0", result);
    result.kind = Xls::CellKind::Blank;
    s.setFormula(8, 4, "\"\"", result);
}

void dates(Writer &w)
{
    // Day numbers of the 1904 system are 1,462 lower than those of the 1900 system, so 45413
    // becomes 43951. The file holds the bare number and a flag for the whole workbook; a reader
    // that missed the flag would show a date four years and a day early, which is why the dumps
    // begin with the date mode.
    w.setDate1904(true);
    WriterSheet &s = w.addSheet("Dates");
    CellFormat date;
    date.numberFormatId = 14;
    // A code given as text takes the place of the id: modelDump() looks at numberFormatId when
    // numberFormat is empty. The date and percent formats use that other way, with the ids 14 and
    // 9.
    CellFormat dateTime;
    dateTime.numberFormat = "yyyy-mm-dd hh:mm:ss";
    s.setNumber(0, 0, 45413 - 1462, w.addFormat(date));       // 2024-05-01 in the 1904 system
    s.setNumber(1, 0, 45413.75 - 1462, w.addFormat(dateTime)); // 18:00 that day
    CellFormat percent;
    percent.numberFormatId = 9;
    s.setNumber(2, 0, 0.125, w.addFormat(percent));
    CellFormat chinese;
    // The quoted Chinese letters are literal parts of the code, so it needs wide characters in its
    // FORMAT record. In the dumps the quotes inside the code appear as \x22.
    chinese.numberFormat = "yyyy\"年\"m\"月\"d\"日\"";
    s.setNumber(3, 0, 45413 - 1462, w.addFormat(chinese));
}

void formats(Writer &w)
{
    WriterSheet &s = w.addSheet("Formats");
    CellFormat song = withFont("宋体", 220);
    song.bold = true;
    CellFormat arial = withFont("Arial", 180);
    arial.italic = true;
    arial.underline = 1;
    arial.fontColor = 0xFF0000;
    CellFormat fills = withFont("Calibri", 220);
    fills.fillColor = 0xCCFFCC;
    fills.strikeOut = true;
    fills.underline = 2;
    CellFormat borders;
    // Each side is a style and a colour. The four sides differ in at least one of them, so that
    // sides exchanged by the writer would show. The bottom line has the automatic colour and still
    // is a line: it reads "1:auto", while a side without a style reads "0".
    borders.left = {1, 0x0000FF};
    borders.right = {2, 0xFF0000};
    borders.top = {3, 0x008000};
    borders.bottom = {1, Xls::AutomaticColor};
    CellFormat aligned;
    aligned.horizontal = 2;
    aligned.vertical = 0;
    aligned.wrap = true;
    CellFormat right;
    right.horizontal = 3;
    right.vertical = 1;
    right.indent = 2;
    right.fillColor = 0x123456; // not in the standard palette
    right.fontColor = 0xABCDEF;
    CellFormat dotted;
    dotted.fillColor = 0x008000;
    dotted.fillPattern = 17;
    dotted.fillBackground = 0xC0C0C0;
    const CellFormat all[] = {song, arial, fills, borders, aligned, right, dotted};
    // Each format goes on a text and on a number, which are different records, so the XF number
    // has to be right in both.
    for (uint32_t i = 0; i < std::size(all); ++i) {
        const int id = w.addFormat(all[i]);
        s.setText(i, 0, "格式 " + std::to_string(i), id);
        s.setNumber(i, 1, i * 1.5, id);
    }
    QCOMPARE(w.addFormat(song), w.addFormat(all[0])); // equal formats share one id
}

void merges(Writer &w)
{
    WriterSheet &s = w.addSheet("Merges");
    s.setText(0, 0, "A1:C3");
    // The arguments are first row, first column, last row, last column. The dumps print them as
    // first row, last row, first column, last column, so this merge appears as "merge 0 2 0 2".
    s.merge(0, 0, 2, 2);
    // A merged-cells record has room for 1,027 ranges of 8 bytes within 8,224 bytes, so these
    // 2,000 and the one above have to be divided among several records.
    for (uint32_t r = 10; r < 2010; ++r) {
        s.setNumber(r, 0, r);
        s.merge(r, 0, r, 1);
    }
}

void sizes(Writer &w)
{
    WriterSheet &s = w.addSheet("Sizes");
    // Rows and columns count from 0 in these calls. The first eight rows have cells, which lets a
    // height and a hidden state fall on rows with cells and, at row 20, a height on a row without
    // any.
    for (uint32_t r = 0; r < 8; ++r)
        s.setNumber(r, 0, r);
    s.setRowHeight(4, 600);       // row 5, 30 pt
    s.setRowHidden(6, true);      // row 7
    s.setRowHeight(20, 400);      // a row with no cells
    s.setColumnWidth(2, 20 * 256); // column C, 20 characters
    s.setColumnHidden(3, true);   // column D
    s.setColumnWidth(5, 3000);
    // Same width as column 5, but this one is hidden. The two cannot share one column record, so a
    // writer that joined neighbours by width alone would hide both or neither.
    s.setColumnWidth(6, 3000);
    s.setColumnHidden(6, true);
}

void sheets(Writer &w)
{
    w.addSheet("一月").setNumber(0, 0, 1);
    WriterSheet &hidden = w.addSheet("二月");
    hidden.setVisibility(Xls::SheetVisibility::Hidden);
    hidden.setNumber(0, 0, 2);
    WriterSheet &veryHidden = w.addSheet("三月");
    veryHidden.setVisibility(Xls::SheetVisibility::VeryHidden);
    veryHidden.setText(0, 0, "三");
    std::string longName;
    // The limit of 31 counts characters, not bytes: this name takes 93 bytes in UTF-8 and still
    // has to be accepted. refused() tries 32 characters.
    for (int i = 0; i < 31; ++i)
        longName += "表";
    w.addSheet(longName);
    w.addSheet("Empty");
    w.setActiveSheet(0);
}

void activeLater(Writer &w)
{
    // The second sheet is made active, so a writer that marked sheet 0 regardless would fail in
    // the window lines of both sheets.
    w.addSheet("First").setNumber(0, 0, 1);
    w.addSheet("Second").setNumber(0, 0, 2);
    w.setActiveSheet(1);
}

void extremes(Writer &w)
{
    WriterSheet &s = w.addSheet("Edges");
    // Row 65535 and column 255 are the last ones of the format. The three corners make the sheet's
    // used area as large as it can be while it holds very few cells.
    s.setText(65535, 255, "last cell");
    s.setNumber(0, 255, 1);
    s.setNumber(65535, 0, 2);
    s.setText(1, 0, std::string(32767, 'x'));
    // The same length as the text above in characters but twice the bytes: 65,534 in UTF-16
    // against 32,767 in the one-byte form. Both run over several records, and the wide one must
    // not be divided within a character.
    std::string wide;
    for (int i = 0; i < 32767; ++i)
        wide += "字";
    s.setText(2, 0, wide);
}

// 10,000 distinct strings, Chinese and Latin; long ones cross the 8,224-byte record boundaries at every offset.
void manyStrings(Writer &w)
{
    WriterSheet &s = w.addSheet("Strings");
    // The remainder by 3 picks the kind of text, and the differing lengths move the place where
    // the next string starts. For i = 4 the text is "字汉字汉字#4"; for i = 27 it is "row 27", 27 times
    // "b" and "#27". The number at the end makes each string distinct, so none can be shared.
    for (uint32_t i = 0; i < 10000; ++i) {
        std::string text;
        if (i % 3 == 0)
            text = "row " + std::to_string(i) + std::string(i % 700, char('a' + i % 26));
        else if (i % 3 == 1)
            for (uint32_t k = 0; k < i % 500 + 1; ++k)
                text += k % 2 ? "汉" : "字";
        else
            text = "mixé " + std::to_string(i) + std::string(i % 300, 'z');
        s.setText(i, 0, text + "#" + std::to_string(i));
    }
}

// 4,000 distinct formats, which with the 21 built-in XFs fill 4,021.
void manyFormats(Writer &w)
{
    WriterSheet &s = w.addSheet("Formats");
    // The fields are the digits of i in a mixed base of 14, 14, 8 and 3, which gives 4,704
    // combinations, so the 4,000 formats are distinct. For i = 3999 they are left 9, right 5,
    // horizontal 4 and vertical 2. Raising the count past 4,704 would repeat formats.
    for (uint32_t i = 0; i < 4000; ++i) {
        CellFormat f;
        f.left.style = uint8_t(i % 14);
        f.right.style = uint8_t(i / 14 % 14);
        f.horizontal = uint8_t(i / 196 % 8);
        f.vertical = uint8_t(i / 1568 % 3);
        f.numberFormatId = 2;
        s.setNumber(i, 0, i, w.addFormat(f));
    }
}

// A sheet's page setup in one line, as our reader gives it.
QString pageText(const Xls::PageSetup &p)
{
    // The header and footer go in through one arg() call with two strings. Both places are then
    // filled in a single pass, and a percent sign with a digit in the header text cannot be taken
    // for the footer's place.
    return QStringLiteral("printer=%1 paper=%2 scale=%3 dpi=%4x%5 orient=%6/%7 first=%8/%9 fit=%10 %11x%12 over=%13 "
                          "margins=%14,%15,%16,%17,%18,%19 centred=%20,%21 grid=%22 headings=%23 header=%24 footer=%25")
        .arg(p.printerFields).arg(p.paperSize).arg(p.scale).arg(p.horizontalDpi).arg(p.verticalDpi)
        .arg(p.orientationSet).arg(p.landscape).arg(p.firstPageNumber).arg(p.useFirstPageNumber).arg(p.fitToPage)
        .arg(p.fitWidth).arg(p.fitHeight).arg(p.overThenDown).arg(p.left).arg(p.right).arg(p.top).arg(p.bottom)
        .arg(p.header).arg(p.footer).arg(p.horizontalCentered).arg(p.verticalCentered).arg(p.gridLines)
        .arg(p.headings).arg(QString::fromStdString(p.headerText), QString::fromStdString(p.footerText));
}

// Each sheet's page setup as our reader reads the file.
QStringList readPageSetups(const QString &path)
{
    // A file that does not open or a sheet that does not parse becomes a line of text in the
    // result. The caller compares lists of strings, so the failure message says what happened.
    auto book = Xls::Workbook::open(local(path));
    if (!book)
        return {QStringLiteral("does not open")};
    QStringList pages;
    for (int s = 0; s < book->sheetCount(); ++s) {
        auto sheet = book->worksheet(s);
        pages << (sheet->parse() == Xls::ParseResult::Ok ? pageText(sheet->pageSetup()) : QStringLiteral("no parse"));
    }
    return pages;
}

// Every setting off its default.
Xls::PageSetup landscapeA3()
{
    Xls::PageSetup p;
    p.printerFields = true;
    p.paperSize = 8;
    p.scale = 85;
    p.horizontalDpi = p.verticalDpi = 300;
    p.orientationSet = p.landscape = true;
    p.firstPageNumber = 5;
    p.useFirstPageNumber = true;
    // Fitting to pages is stored in WSBOOL, away from the width and height in SETUP, so this
    // setting ties two records together. A height of 0 puts no limit on the number of pages
    // downwards.
    p.fitToPage = true;
    p.fitWidth = 1;
    p.fitHeight = 0;
    p.overThenDown = true;
    p.left = 0.25;
    p.right = 0.5;
    p.top = 1.25;
    p.bottom = 0.8;
    p.header = 0.2;
    p.footer = 0.35;
    p.horizontalCentered = p.verticalCentered = p.gridLines = p.headings = true;
    // The header needs wide characters and the footer does not, so both string forms occur. The
    // footer has 202 characters with its &R; pageSetup() shows that 256 are refused.
    p.headerText = "&L左页眉&C第 &P 页";
    p.footerText = "&R" + std::string(200, 'f');
    return p;
}

// The page-setup records of each sheet of an xls file in stream order, read by xlrd's own stream access, with the
// records around them that fix their place: "BOF PRINTHEADERS ... SETUP DEFCOLWIDTH".
QStringList pageRecordOrder(const QString &path)
{
    // The script starts at each sheet's own offset and counts BOF (0x809) and EOF (0x0A) records.
    // Names are collected at depth 1 only, because a chart embedded in a sheet is a nested
    // substream with header, footer and setup records of its own. The walk ends when the depth is
    // back at 0. If Python fails, its error text is returned as the one line, and so shows in the
    // comparison.
    const TestSupport::ProcessResult result = TestSupport::runPython(QStringLiteral(R"PY(
import sys, struct, xlrd
names = {0x2A: "PRINTHEADERS", 0x2B: "PRINTGRIDLINES", 0x81: "WSBOOL", 0x14: "HEADER", 0x15: "FOOTER",
         0x83: "HCENTER", 0x84: "VCENTER", 0x26: "LEFTMARGIN", 0x27: "RIGHTMARGIN", 0x28: "TOPMARGIN",
         0x29: "BOTTOMMARGIN", 0x4D: "PLS", 0xA1: "SETUP", 0x55: "DEFCOLWIDTH", 0x200: "DIMENSIONS"}
b = xlrd.open_workbook(sys.argv[1], on_demand=True)
mem = b.mem
for start in b._sh_abs_posn:
    pos, depth, seen = start, 0, []
    while True:
        rid, size = struct.unpack("<HH", mem[pos:pos + 4])
        pos += 4 + size
        if rid == 0x809:
            depth += 1
        elif rid == 0x0A:
            depth -= 1
            if depth == 0:
                break
        elif depth == 1 and rid in names:
            seen.append(names[rid])
    print(" ".join(seen))
)PY"), {path});
    if (!result.ok())
        return {result.errors};
    return result.output.trimmed().split(QLatin1Char('\n'));
}

// A row of the round trip: the name becomes the row's tag in the test output, and build fills a
// Writer that was just made.
struct Case {
    const char *name;
    void (*build)(Writer &);
};
// readBack_data() hands out positions in this array, and the position also names the file, as in
// case3.xls. A new case needs its function and one entry here, and uses model features that
// modelDump() describes.
const Case cases[] = {
    {"numbers, RK integers, texts, booleans, errors, a formatted blank, formulas", values},
    {"dates with built-in and custom formats, 1904 system", dates},
    {"fonts, fills, borders, alignment, colours off the palette", formats},
    {"A1:C3 and 2,000 one-row merges", merges},
    {"row heights, column widths, hidden rows and columns", sizes},
    {"visible, hidden and very hidden sheets, a 31-character name", sheets},
    {"active sheet other than the first", activeLater},
    {"the last row and column, 32,767-character texts", extremes},
    {"10,000 distinct strings across CONTINUE records", manyStrings},
    {"4,000 distinct formats", manyFormats},
};

} // namespace

// Qt Test runs a slot with a _data partner once for each row that partner adds. Tests can be run
// singly: each makes the files it reads or takes them from the data directory. Checks that need a
// foreign reader run Python with xlrd, and checks on single records walk the stream in short
// scripts, since neither reader shows record order or raw bytes.
class XlsWriterTest : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object and removes its contents when destroyed. Files from one row
    // are still there in the next, which sourceInPlace() makes use of.
    QTemporaryDir m_dir;

    // Saves the workbook under `name`, checks its drawings against its drawing group and gives the lines
    // xls_objects.py prints of it.
    void saveDrawn(const Writer &writer, const QString &name, QString &path, QStringList &lines)
    {
        // The QCOMPARE and QVERIFY macros leave this helper, not the test that called it. Callers
        // therefore look at QTest::currentTestFailed() before they use path and lines, which may
        // not have been filled.
        path = m_dir.filePath(name);
        Xls::WriteProblem problem;
        QCOMPARE(writer.save(local(path), &problem), Xls::WriteError::None);
        QCOMPARE(TestSupport::runDataScript(QStringLiteral("xls/xls_drawing_ids.py"), {path}).output.trimmed(),
                 QStringLiteral("ok"));
        const TestSupport::ProcessResult objects = TestSupport::runDataScript(QStringLiteral("xls/xls_objects.py"), {path});
        QVERIFY2(objects.ok(), qPrintable(objects.errors));
        lines = objects.output.trimmed().split(QLatin1Char('\n'));
    }

private slots:
    // Runs before the other tests, and its failure skips them. Without the directory each save
    // would fail with a message about the file instead.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void readBack_data()
    {
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < std::size(cases); ++i)
            QTest::newRow(cases[i].name) << int(i);
    }
    void readBack()
    {
        QFETCH(int, index);
        Writer writer;
        cases[index].build(writer);
        const QString path = m_dir.filePath(QStringLiteral("case%1.xls").arg(index));
        Xls::WriteProblem problem;
        QCOMPARE(writer.save(local(path), &problem), Xls::WriteError::None);
        // save() does not change the writer, so the model can be dumped after it and the result is
        // what both readings are held against.
        const QStringList expected = modelDump(writer);

        QString errors;
        // xlrd comes first because it shares no code with the writer: a mistaken idea of the
        // format that the writer and our reader had in common would agree with itself below, but
        // not here.
        const QStringList theirs = xlrdDump(path, errors);
        QVERIFY2(!theirs.isEmpty(), qPrintable(errors));
        COMPARE_LINES(theirs, expected);

        Xls::OpenError error = Xls::OpenError::None;
        std::unique_ptr<Xls::Workbook> book = Xls::Workbook::open(local(path), &error);
        QVERIFY2(book, qPrintable(QStringLiteral("open error %1").arg(int(error))));
        COMPARE_LINES(withoutCustomFormats(readerDump(*book), expected), expected);
    }

    // More than 56 colours: each is written as the nearest colour of the standard palette.
    void nearestColours()
    {
        Writer writer;
        WriterSheet &sheet = writer.addSheet("Colours");
        std::vector<uint32_t> colors;
        // The three bytes start at 0x10, 0x20 and 0x30 and grow by 3, 5 and 7 per step, with
        // carries into the next byte. The largest value, at i = 69, is 0xE07B13, so the mask cuts
        // nothing off and the 70 colours are distinct, more than the 56 places of a palette.
        for (uint32_t i = 0; i < 70; ++i) {
            CellFormat f;
            f.fontColor = (i * 0x030507 + 0x102030) & 0xFFFFFF;
            colors.push_back(f.fontColor);
            sheet.setNumber(i, 0, i, writer.addFormat(f));
        }
        std::vector<uint8_t> file;
        QCOMPARE(writer.write(file), Xls::WriteError::None);
        std::unique_ptr<Xls::Workbook> book = Xls::Workbook::openFromMemory(file.data(), file.size());
        QVERIFY(book);
        // With too many colours the palette is left as the standard one. Were one of its entries
        // replaced, the nearest-colour check below would measure against the wrong set.
        QVERIFY(book->palette() == Xls::defaultPalette());
        std::unique_ptr<Xls::Worksheet> read = book->worksheet(0);
        QCOMPARE(read->parse(), Xls::ParseResult::Ok);
        // Squared distance in RGB. The root is not needed, as distances are merely compared, and
        // the largest value, 3 * 255 * 255 = 195,075, fits an int.
        auto distance = [](uint32_t a, uint32_t b) {
            const int dr = int(a >> 16 & 0xFF) - int(b >> 16 & 0xFF);
            const int dg = int(a >> 8 & 0xFF) - int(b >> 8 & 0xFF);
            const int db = int(a & 0xFF) - int(b & 0xFF);
            return dr * dr + dg * dg + db * db;
        };
        for (uint32_t i = 0; i < colors.size(); ++i) {
            // The chain from cell to XF to font ends in a colour index, and the palette starts at
            // index 8, so index 8 is entry 0. The check is for "no candidate is nearer", which
            // allows either of two equally near colours.
            const Xls::Font *font = book->font(book->xf(read->cell(int(i), 0)->xfIndex)->fontIndex);
            QVERIFY(font->colorIndex >= 8 && font->colorIndex < 64);
            const uint32_t got = Xls::defaultPalette()[font->colorIndex - 8];
            for (uint32_t candidate : Xls::defaultPalette())
                QVERIFY(distance(colors[i], got) <= distance(colors[i], candidate));
        }
    }

    // Formulas with their last results: our reader gives back the text, xlrd sees the results and its own
    // decompiler reads the tokens ("!" where it gives up: whole columns of other sheets, array constants).
    void formulas_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<int>("kind"); // Xls::CellKind of the result
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("read");   // our reader's text; empty: the formula as written
        QTest::addColumn<QString>("xlrd");   // "type value text" as xlrd_formulas.py prints it
        const int number = int(Xls::CellKind::Number), text = int(Xls::CellKind::Text),
                  boolean = int(Xls::CellKind::Boolean), error = int(Xls::CellKind::Error);
        QTest::newRow("area") << "SUM(A1:B3)" << number << "12" << "" << "2 12.0 SUM(A1:B3)";
        QTest::newRow("leading =, absolute") << "=A1*2+$B$1" << number << "1.5" << "A1*2+$B$1"
                                             << "2 1.5 A1*2.0+$B$1";
        QTest::newRow("IF with texts") << "IF(A1>0,\"正\",\"负\")" << text << "正" << ""
                                       << "1 '正' IF(A1>0.0,\"正\",\"负\")";
        // For an error the result is the decimal error code: 42 is 0x2A, #N/A. The expected text
        // ends in "!", which tells formulas() to compare up to that sign and no further.
        QTest::newRow("whole columns of another sheet") << "VLOOKUP(A2,Sheet2!A:B,2,FALSE)" << error << "42" << ""
                                                        << "5 42 !";
        QTest::newRow("other sheets, quoted") << "'一月'!A1+'二月'!A1" << number << "2" << ""
                                              << "2 2.0 一月!A1:A1+二月!A1:A1";
        QTest::newRow("negation and percent") << "-A1%" << boolean << "1" << "" << "4 1 -A1%";
        QTest::newRow("parentheses") << "(A1+B1)*C1" << number << "0" << "" << "2 0.0 (A1+B1)*C1";
        QTest::newRow("empty text result") << "CONCATENATE(\"\",B2)" << text << "" << "" << "1 '' CONCATENATE(\"\",B2)";
        QTest::newRow("no arguments") << "TODAY()" << number << "46000" << "" << "2 46000.0 TODAY()";
        QTest::newRow("criteria text") << "COUNTIF(A1:A9,\">5\")" << number << "4" << ""
                                       << "2 4.0 COUNTIF(A1:A9,\">5\")";
        QTest::newRow("array operands") << "SUMPRODUCT((A1:A5>2)*B1:B5)" << number << "9" << ""
                                        << "2 9.0 SUMPRODUCT((A1:A5>2.0)*B1:B5)";
        QTest::newRow("sheet range") << "'Sheet2:二月'!A1" << number << "3" << "" << "2 3.0 Sheet2:二月!A1:A1";
        // Later functions go through hidden function names, which the reader gives with their prefix.
        QTest::newRow("function of a later version") << "IFERROR(1/0,\"x\")" << text << "x"
                                                     << "_xlfn.IFERROR(1/0,\"x\")"
                                                     << "1 'x' CALL_ADDIN(_xlfn.IFERROR,1.0/0.0,\"x\")";
        QTest::newRow("array constant") << "SUM({1,2;3,\"a\"})" << number << "6" << "" << "2 6.0 !";
        QTest::newRow("spaces and lower case") << "sum( a1 , b2:c3 )" << number << "5" << "SUM(A1,B2:C3)"
                                               << "2 5.0 SUM(A1,B2:C3)";
        // Row 1,048,576 does not exist in this format. A range from the first to the last row of
        // the larger grid means the whole column, so it is stored with rows 1 to 65,536 and our
        // reader gives it back as A:A.
        QTest::newRow("whole column of a larger sheet") << "COUNT(A1:A1048576)" << number << "10" << "COUNT(A:A)"
                                                        << "2 10.0 COUNT(A1:A65536)";
        QTest::newRow("both ends naming the sheet") << "VLOOKUP(1,Sheet2!$A$8:Sheet2!$B$10,2)" << number << "7"
                                                  << "VLOOKUP(1,Sheet2!$A$8:$B$10,2)"
                                                  << "2 7.0 VLOOKUP(1.0,Sheet2!$A$8:$B$10,2.0)";
        QTest::newRow("both ends naming a quoted sheet") << "SUM('一月'!A1:'一月'!B2)" << number << "2"
                                                         << "SUM('一月'!A1:B2)" << "2 2.0 !";
        QTest::newRow("later function as files carry it") << "_xlfn.STDEV.S(A1:A3)" << number << "0.5" << ""
                                                          << "2 0.5 CALL_ADDIN(_xlfn.STDEV.S,A1:A3)";
        // An empty last column leaves xlrd's text unchecked; formulas() then looks at the cell
        // type alone. The empty fourth column says that our reader must return the formula exactly
        // as written.
        QTest::newRow("later function with its prefix") << "_xlfn.SUMIFS(A1:A3,B1:B3,\">1\")" << number << "3"
                                                        << "" << "";
        QTest::newRow("add-in function") << "EDATE(A1,1)" << number << "32" << ""
                                         << "2 32.0 CALL_ADDIN(\"EDATE\",A1,1.0)";
        QTest::newRow("add-in functions nested") << "YEARFRAC(A1,EOMONTH(A1,WEEKNUM(A1)))" << number << "0.1" << ""
                                                 << "2 0.1 CALL_ADDIN(\"YEARFRAC\",A1,CALL_ADDIN(\"EOMONTH\",A1,"
                                                    "CALL_ADDIN(\"WEEKNUM\",A1)))";
        // A function nobody here knows (a user function of the workbook's macros) goes through a hidden function
        // name of its own, one for every spelling of it.
        QTest::newRow("user functions") << "MyTax(A1)*MYTAX(B1)+ROUND(MyOther(2,A1:B2),1)" << number << "7"
                                        << "MyTax(A1)*MyTax(B1)+ROUND(MyOther(2,A1:B2),1)"
                                        << "2 7.0 CALL_ADDIN(MyTax,A1)*CALL_ADDIN(MyTax,B1)"
                                           "+ROUND(CALL_ADDIN(MyOther,2.0,A1:B2),1.0)";
        QTest::newRow("deleted cells of another sheet") << "Sheet2!#REF!+1" << error << "23" << "" << "";
        // 9,000 wide characters take 18,000 bytes, more than twice the 8,224 a record can hold, so
        // the text result has to go on in further records.
        QTest::newRow("text result past one record") << "REPT(\"长\",9000)" << text << QString(9000, QChar(0x957F))
                                                      << "" << "";
    }
    void formulas()
    {
        QFETCH(QString, formula);
        QFETCH(int, kind);
        QFETCH(QString, result);
        QFETCH(QString, read);
        QFETCH(QString, xlrd);
        Writer writer;
        WriterSheet &sheet = writer.addSheet("Sheet1");
        // The sheets the formulas refer to. Their order matters: 'Sheet2:二月' is a range of sheets
        // and spans these three.
        for (const char *name : {"Sheet2", "一月", "二月"})
            writer.addSheet(name).setNumber(0, 0, 1);
        sheet.setNumber(0, 0, 1);
        Xls::FormulaResult value;
        value.kind = Xls::CellKind(kind);
        value.number = result.toDouble();
        value.error = uint8_t(result.toInt());
        value.text = result.toStdString();
        sheet.setFormula(3, 4, formula.toStdString(), value);
        const QString path = m_dir.filePath(QStringLiteral("formula.xls"));
        Xls::WriteProblem problem;
        QCOMPARE(writer.save(local(path), &problem), Xls::WriteError::None);

        auto book = Xls::Workbook::open(local(path));
        QVERIFY(book);
        auto first = book->worksheet(0);
        QCOMPARE(first->parse(), Xls::ParseResult::Ok);
        std::string text, why;
        // formula() says in its last argument why it could not give a text, and that reason
        // becomes the failure message.
        QVERIFY2(first->formula(3, 4, text, &why), why.c_str());
        QCOMPARE(QString::fromStdString(text), read.isEmpty() ? formula : read);
        const std::optional<Xls::Cell> cell = first->cell(3, 4);
        QVERIFY(cell);
        // Each kind of result sits in its own member of the cell, so the kind decides what is
        // compared. Booleans take the last branch and are compared as the numbers 0 and 1.
        if (kind == int(Xls::CellKind::Text))
            QCOMPARE(QString::fromStdString(std::string(cell->text())), result);
        else if (kind == int(Xls::CellKind::Error))
            QCOMPARE(int(cell->errorCode), result.toInt());
        else
            QCOMPARE(cell->number, result.toDouble());

        const TestSupport::ProcessResult seen = TestSupport::runPython(
            QStringLiteral("import runpy, sys\nsys.argv = sys.argv[1:]\nrunpy.run_path(sys.argv[0], run_name='__main__')\n"),
            {dataDir() + QStringLiteral("/xlrd_formulas.py"), path});
        QVERIFY2(seen.ok(), qPrintable(seen.errors));
        // The workbook holds one formula, so one line is expected. It begins with sheet, row and
        // column, "0 3 4 ", which are the six characters cut off below before the rest is
        // compared.
        QStringList lines = seen.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].startsWith(QStringLiteral("0 3 4 ")));
        if (!xlrd.isEmpty()) {
            QString line = lines[0].mid(6);
            if (xlrd.endsWith(QLatin1Char('!')))
                line = line.left(line.indexOf(QLatin1Char('!')) + 1);
            QCOMPARE(line, xlrd);
        } else {
            // xlrd's cell types: 1 text, 2 number, 4 boolean, 5 error.
            const int xlrdType = kind == int(Xls::CellKind::Text) ? 1 : kind == int(Xls::CellKind::Number) ? 2
                : kind == int(Xls::CellKind::Boolean) ? 4 : 5;
            QVERIFY2(lines[0].startsWith(QStringLiteral("0 3 4 %1 ").arg(xlrdType)), qPrintable(lines[0]));
        }
    }

    // Defined names, of the workbook and of a sheet, built-in ones among them, used by formulas of cells.
    void definedNames()
    {
        Writer writer;
        WriterSheet &data = writer.addSheet("Data");
        // These formulas use Local and Total before the names are added further down, so names are
        // looked up when the workbook is written and not when the formula is set.
        writer.addSheet("二月").setFormula(0, 0, "Local+1");
        data.setFormula(0, 2, "SUM(Total)*2");
        // The fields are name, formula, the sheet the name belongs to, with -1 for the whole
        // workbook, and whether it is hidden. "Gone" refers to deleted cells; such a name has to
        // be kept and not refused.
        writer.addDefinedName({"Total", "Data!$A$1:$A$3", -1, false});
        writer.addDefinedName({"Print_Area", "Data!$A$1:$C$3", 0, false});
        writer.addDefinedName({"Local", "'二月'!$B$2", 1, true});
        writer.addDefinedName({"Gone", "Data!#REF!", -1, false});
        const QString path = m_dir.filePath(QStringLiteral("names.xls"));
        QCOMPARE(writer.save(local(path)), Xls::WriteError::None);
        auto book = Xls::Workbook::open(local(path));
        QVERIFY(book);
        QStringList names;
        for (const Xls::Workbook::DefinedName &name : book->definedNames())
            names << QStringLiteral("%1 %2 %3 %4 %5").arg(QString::fromStdString(name.name)).arg(name.sheet)
                         .arg(name.builtIn).arg(name.hidden).arg(QString::fromStdString(name.formula));
        // Each line is name, sheet, built-in flag, hidden flag and formula. Print_Area reads 1 for
        // built-in without having been marked so when it was added: the writer recognises the
        // name.
        QCOMPARE(names, QStringList({"Total -1 0 0 Data!$A$1:$A$3", "Print_Area 0 1 0 Data!$A$1:$C$3",
                                     "Local 1 0 1 '二月'!$B$2", "Gone -1 0 0 Data!#REF!"}));
        for (int s = 0; s < 2; ++s) {
            auto sheet = book->worksheet(s);
            QCOMPARE(sheet->parse(), Xls::ParseResult::Ok);
            std::string text;
            QVERIFY(sheet->formula(0, s == 0 ? 2 : 0, text));
            QCOMPARE(text, std::string(s == 0 ? "SUM(Total)*2" : "Local+1"));
        }
        TABULON_PYTHON(seen, "import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1])\n"
                             "print([(n.name, n.scope, n.hidden, n.result.text) for n in b.name_obj_list])\n",
                       {path});
        // xlrd joins the sheet name without quotes and shows the name with deleted cells as '?',
        // so its texts differ from our reader's above for the same file.
        QCOMPARE(seen.output.trimmed(), QStringLiteral("[('Total', -1, 0, 'Data!$A$1:$A$3'), ('Print_Area', 0, 0, "
                                                       "'Data!$A$1:$C$3'), ('Local', 1, 1, '二月!$B$2'), ('Gone', -1, 0, '?')]"));
        // A name of the workbook has no sheet that a bare $A$1 could belong to, so it is refused,
        // and the message begins with the name concerned.
        Writer unsheeted;
        unsheeted.addSheet("A");
        unsheeted.addDefinedName({"X", "$A$1", -1, false});
        Xls::WriteProblem problem;
        QCOMPARE(unsheeted.save(local(m_dir.filePath(QStringLiteral("unsheeted.xls"))), &problem),
                 Xls::WriteError::BadFormula);
        QCOMPARE(problem.detail, std::string("defined name X: a reference of a defined name without its sheet"));
    }

    // A sheet's page setup goes into its records in the stream's order; our reader reads every setting back, xlrd
    // opens the file and finds the print area among the names, and a sheet without one has none of the records.
    void pageSetup()
    {
        Writer writer;
        WriterSheet &printed = writer.addSheet("打印");
        printed.setNumber(0, 0, 1);
        printed.setPageSetup(landscapeA3());
        writer.addSheet("Plain").setNumber(0, 0, 2);
        Xls::PageSetup unstated; // no printer fields: paper, scale and orientation left to the printer
        unstated.headerText.clear();
        writer.addSheet("Unstated").setPageSetup(unstated);
        writer.addDefinedName({"Print_Area", "'打印'!$A$1:$C$9", 0, false});
        const QString path = m_dir.filePath(QStringLiteral("pagesetup.xls"));
        QCOMPARE(writer.save(local(path)), Xls::WriteError::None);

        // The plain sheet has no page-setup records and must read back like a default PageSetup.
        // The third sheet reads back as its own values, which here says that the absence of
        // printer fields survives the trip.
        QCOMPARE(readPageSetups(path), QStringList({pageText(landscapeA3()), pageText(Xls::PageSetup()), pageText(unstated)}));
        const QString all = QStringLiteral("PRINTHEADERS PRINTGRIDLINES WSBOOL HEADER FOOTER HCENTER VCENTER LEFTMARGIN "
                                           "RIGHTMARGIN TOPMARGIN BOTTOMMARGIN SETUP DEFCOLWIDTH DIMENSIONS");
        // Giving a sheet a page setup writes the full set of records even if its values are mostly
        // defaults, as on the third sheet. The plain sheet shows just the two records that do not
        // depend on page setup.
        QCOMPARE(pageRecordOrder(path), QStringList({all, QStringLiteral("DEFCOLWIDTH DIMENSIONS"), all}));
        TABULON_PYTHON(seen, "import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1])\n"
                             "print([(n.name, n.scope, n.result.text) for n in b.name_obj_list], "
                             "[b.sheet_by_index(i).cell_value(0, 0) for i in (0, 1)])\n",
                       {path});
        QCOMPARE(seen.output.trimmed(), QStringLiteral("[('Print_Area', 0, '打印!$A$1:$C$9')] [1.0, 2.0]"));

        Writer tooLong;
        Xls::PageSetup longFooter;
        // One character more than the header and footer records allow. The detail names the part
        // that is too long, so that a caller can tell header and footer apart.
        longFooter.footerText = std::string(256, 'x');
        tooLong.addSheet("A").setPageSetup(longFooter);
        Xls::WriteProblem problem;
        QCOMPARE(tooLong.save(local(m_dir.filePath(QStringLiteral("longfooter.xls"))), &problem),
                 Xls::WriteError::TextTooLong);
        QCOMPARE(problem.detail, std::string("footer"));
    }

    // Written back over its source file, a sheet whose page setup changed gets its records anew where the old ones
    // stood (the printer's settings record dropped); one whose setup is the same keeps its own records.
    void pageSetupOverSource()
    {
        const QString source = m_dir.filePath(QStringLiteral("xlwt-pages.xls"));
        TABULON_PYTHON(made, "import sys, xlwt\nb = xlwt.Workbook()\n"
                             "for n in ('One', 'Two'):\n"
                             "    s = b.add_sheet(n)\n    s.write(0, 0, n)\n"
                             "    s.header_str = ('&C' + n).encode()\n    s.portrait = 0\n    s.paper_size_code = 9\n"
                             "b.save(sys.argv[1])\n",
                       {source});
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        auto before = Xls::Workbook::open(local(source));
        QVERIFY(before);
        // The setups are read from the source first, since the second one is handed back unchanged
        // below. The two checks after the loop make sure that the source really has the settings
        // that the first sheet is meant to lose.
        Xls::PageSetup pages[2];
        for (int s = 0; s < 2; ++s) {
            auto sheet = before->worksheet(s);
            QCOMPARE(sheet->parse(), Xls::ParseResult::Ok);
            pages[s] = sheet->pageSetup();
        }
        QCOMPARE(pages[0].headerText, std::string("&COne"));
        QVERIFY(pages[0].landscape);

        Writer writer;
        QVERIFY(writer.setSource(std::vector<uint8_t>(bytes.cbegin(), bytes.cend())));
        // The first sheet gets a different setup and the second exactly the one read from the
        // file. An unchanged setup is thus recognised by its values: setPageSetup() is called for
        // both sheets, and the second still has to keep its own records.
        for (int s = 0; s < 2; ++s) {
            WriterSheet &sheet = writer.addSheet(s == 0 ? "One" : "Two");
            sheet.setSourceSheet(s);
            sheet.setText(0, 0, s == 0 ? "One" : "Two");
            sheet.setPageSetup(s == 0 ? landscapeA3() : pages[1]);
        }
        const QString path = m_dir.filePath(QStringLiteral("pages-over-source.xls"));
        QCOMPARE(writer.save(local(path)), Xls::WriteError::None);
        QCOMPARE(readPageSetups(path), QStringList({pageText(landscapeA3()), pageText(pages[1])}));
        const QStringList sourceOrder = pageRecordOrder(source);
        const QStringList order = pageRecordOrder(path);
        // For the untouched sheet the order of the source is the measure, whatever it is. value()
        // gives an empty string if the script returned too few lines, so the comparison fails
        // instead of reading past the list.
        QCOMPARE(order.value(1), sourceOrder.value(1));
        QVERIFY2(!order.value(0).contains(QLatin1String("PLS")), qPrintable(order.value(0)));
        QVERIFY2(order.value(0).startsWith(QLatin1String("PRINTHEADERS PRINTGRIDLINES")), qPrintable(order.value(0)));
        QVERIFY2(order.value(0).contains(QLatin1String("WSBOOL HEADER FOOTER HCENTER VCENTER LEFTMARGIN RIGHTMARGIN "
                                                        "TOPMARGIN BOTTOMMARGIN SETUP")),
                 qPrintable(order.value(0)));
        TABULON_PYTHON(seen, "import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1])\n"
                             "print([s.cell_value(0, 0) for s in b.sheets()])\n",
                       {path});
        QCOMPARE(seen.output.trimmed(), QStringLiteral("['One', 'Two']"));
    }

    // A workbook asked to be computed on opening names engine 0 in its RECALCID, once: its own record when it has
    // none, the source's (LibreOffice's) otherwise; not asked, the source's record stays as it was.
    void recalculationAsked_data()
    {
        QTest::addColumn<bool>("fromSource");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<QString>("expected"); // the engines the RECALCID records of the globals name
        QTest::newRow("new, asked") << false << true << "[0]";
        QTest::newRow("new, not asked") << false << false << "[]";
        QTest::newRow("over LibreOffice's, asked") << true << true << "[0]";
        // 101716 is the number already in the source file's record. It appears again when nothing
        // was asked, which shows that the record was passed on and not made anew.
        QTest::newRow("over LibreOffice's, not asked") << true << false << "[101716]";
    }

    void recalculationAsked()
    {
        QFETCH(bool, fromSource);
        QFETCH(bool, ask);
        QFETCH(QString, expected);
        Writer writer;
        if (fromSource) {
            QFile file(dataDir() + QStringLiteral("/lo-values.xls"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QVERIFY(writer.setSource(std::vector<uint8_t>(bytes.cbegin(), bytes.cend())));
            // The sheets get new names, "0" to "2", but each is tied to the source sheet at the
            // same position, so the globals are written from the source and its record is met.
            for (int s = 0; s < 3; ++s)
                writer.addSheet(std::to_string(s)).setSourceSheet(s);
        } else {
            writer.addSheet("One").setFormula(0, 0, "1+1");
        }
        writer.setRecalculateOnOpen(ask);
        const QString path = m_dir.filePath(QStringLiteral("recalc-%1-%2.xls").arg(fromSource).arg(ask));
        QCOMPARE(writer.save(local(path)), Xls::WriteError::None);
        // The walk ends at the first EOF record (0x0A), which closes the workbook globals, so a
        // record in a sheet would not be counted. The engine number is at byte 8 from the start of
        // the record: 4 bytes of record header, then 4 bytes that come before it. Opening the file
        // with xlrd first makes the script fail if it is not a readable workbook.
        TABULON_PYTHON(seen, "import struct, sys, olefile, xlrd\n"
                             "xlrd.open_workbook(sys.argv[1])\n"
                             "stream = olefile.OleFileIO(sys.argv[1]).openstream('Workbook').read()\n"
                             "at, builds = 0, []\n"
                             "while at + 4 <= len(stream):\n"
                             "    kind, size = struct.unpack_from('<HH', stream, at)\n"
                             "    if kind == 0x01C1:\n"
                             "        builds.append(struct.unpack_from('<I', stream, at + 8)[0])\n"
                             "    if kind == 0x000A:\n"
                             "        break\n"
                             "    at += 4 + size\n"
                             "print(builds)\n",
                       {path});
        QCOMPARE(seen.output.trimmed(), expected);
    }

    // Rows copied from the source: sourceRow() gives the cells of rows made of plain value records only (not a
    // formula's row, not a row without cells); copied rows are written as the source's records among the rows
    // written anew, and xlrd reads them all. A copy the writer cannot make fails the save instead of losing cells:
    // a row holding a formula, a row also given cells, a sheet not read from the source. An XF without a format is
    // copied as it is, the file's XF table being kept (copiedRowsManyRecords has the table that is not).
    void copiedRows()
    {
        const QString source = m_dir.filePath(QStringLiteral("xlwt-rows.xls"));
        // Row 0 has three plain values, row 1 a formula, row 2 a text and a boolean, and row 5 a
        // single number after two empty rows. Each kind of row that the calls below ask for is
        // thus present.
        TABULON_PYTHON(made, "import sys, xlwt\nb = xlwt.Workbook(encoding='utf-8')\ns = b.add_sheet('Data')\n"
                             "s.write(0, 0, 1)\ns.write(0, 1, 2.5)\ns.write(0, 2, '一')\n"
                             "s.write(1, 0, xlwt.Formula('A1+1'))\n"
                             "s.write(2, 0, 'b')\ns.write(2, 1, True)\ns.write(5, 3, 3.25)\nb.save(sys.argv[1])\n",
                       {source});
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        enum Fault { None, FormulaRow, CellsToo, NoFormats, NoSourceSheet };
        // The same workbook is built five times with one thing changed. None and NoFormats have to
        // be saved; the other three have to be refused.
        for (const Fault fault : {None, FormulaRow, CellsToo, NoFormats, NoSourceSheet}) {
            Writer writer;
            QVERIFY(writer.setSource(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())));
            std::vector<Xls::SourceCell> cells;
            QVERIFY(writer.sourceRow(0, 0, cells));
            QCOMPARE(int(cells.size()), 3);
            QCOMPARE(cells[1].kind, Xls::CellKind::Number);
            QCOMPARE(cells[1].number, 2.5);
            QCOMPARE(cells[2].kind, Xls::CellKind::Text);
            std::u16string_view text;
            // A text cell gives the number of its entry in the file's shared strings, and
            // sourceText() turns that into UTF-16 text.
            QVERIFY(writer.sourceText(cells[2].text, text) && text == u"一");
            QVERIFY(!writer.sourceRow(0, 1, cells)); // a formula
            QVERIFY(!writer.sourceRow(0, 3, cells)); // no cells
            QVERIFY(writer.sourceRow(0, 5, cells));
            // The vector held three cells from row 0 and now holds one, so sourceRow() replaces
            // the contents and does not append to them. One vector can serve a loop over many
            // rows.
            QCOMPARE(int(cells.size()), 1);
            QCOMPARE(cells[0].column, uint16_t(3));

            WriterSheet &sheet = writer.addSheet("Data");
            if (fault != NoSourceSheet)
                sheet.setSourceSheet(0);
            // The vector is indexed by the file's XF number and gives the model's format for it.
            // Here the first 64 XFs stand for format 0. Left out in the NoFormats run, it makes no
            // difference, because copied cells keep their XF numbers while the file's table is
            // kept.
            if (fault != NoFormats)
                writer.setSourceFormats(std::vector<int>(64, 0));
            for (const uint32_t row : {0u, 2u, 5u})
                sheet.copySourceRow(row);
            // Row 1 is the formula row. In the FormulaRow run it is copied, which must fail the
            // save; in the others it is written anew with a 7 between copied rows.
            if (fault == FormulaRow)
                sheet.copySourceRow(1);
            else
                sheet.setNumber(1, 0, 7);
            // Row 2 was copied above, so this cell would have to be merged into the source's
            // records. The save refuses that rather than drop either part.
            if (fault == CellsToo)
                sheet.setNumber(2, 4, 1);
            // Texts of the file's table keep their entries there; a new one is added after them.
            sheet.setText(3, 0, "new");
            sheet.setText(3, 1, "一");
            sheet.setText(3, 2, "b");
            const QString path = m_dir.filePath(QStringLiteral("copied-rows-%1.xls").arg(int(fault)));
            Xls::WriteProblem problem;
            const Xls::WriteError error = writer.save(local(path), &problem);
            // The refused runs have to leave no file at the path, not even a partial one.
            if (fault != None && fault != NoFormats) {
                QCOMPARE(error, Xls::WriteError::BadSource);
                QCOMPARE(problem.detail, std::string("copied rows"));
                QVERIFY(!QFile::exists(path));
                continue;
            }
            QCOMPARE(error, Xls::WriteError::None);
            TABULON_PYTHON(seen, "import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1], on_demand=True)\n"
                                 "s = b.sheet_by_index(0)\n"
                                 "print([s.row_values(r) for r in range(s.nrows)])\nprint(sorted(b._sharedstrings))\n",
                           {path});
            // The 7 has taken the place of the formula, rows 3 and 4 lie between copied rows at
            // their own numbers, and the boolean reads as 1. The table holds three strings: "一"
            // and "b" were already in the file and "new" is the one addition.
            QCOMPARE(seen.output.trimmed(),
                     QStringLiteral("[[1.0, 2.5, '一', ''], [7.0, '', '', ''], ['b', 1, '', ''], ['new', '一', 'b', ''], "
                                    "['', '', '', ''], ['', '', '', 3.25]]\n['b', 'new', '一']"));
        }
    }

    // The file's XF table written back as it is: cells of copied rows keep their XFs and read back with the fonts,
    // number formats and fills they had; a row written from the model whose cells take formats the file has
    // (their first XF in the file) or new ones (XFs after the file's, a code the file has under its own FORMAT id,
    // a new code after the file's ids) reads back with those; and two saves give the same bytes.
    void keptXfTable()
    {
        const QString source = m_dir.filePath(QStringLiteral("xlwt-styles.xls"));
        // Five cells per row with a style each, in bold, italic red, fill, date code and another
        // font, and a sixth with plain text. The rows repeat the styles, so row 2 can be written
        // from the model and compared with the source's own row 2.
        TABULON_PYTHON(made, "import sys, xlwt\nb = xlwt.Workbook(encoding='utf-8')\ns = b.add_sheet('Data')\n"
                             "styles = [xlwt.easyxf('font: bold on'), xlwt.easyxf('font: italic on, colour red',"
                             " num_format_str='0.000'), xlwt.easyxf('pattern: pattern solid, fore_colour yellow'),"
                             " xlwt.easyxf(num_format_str='yyyy-mm-dd'), xlwt.easyxf('font: name SimSun, height 300')]\n"
                             "for r in range(4):\n"
                             "    for c, style in enumerate(styles):\n"
                             "        s.write(r, c, r * 10 + c + 0.5, style)\n"
                             "    s.write(r, 5, 'text %d' % r)\nb.save(sys.argv[1])\n",
                       {source});
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // XF numbers and format ids are chosen by xlwt, so they are asked for instead of being
        // assumed: the number of XFs, the highest format id, the id of "0.000", and on the second
        // line the XF of each cell in row 0.
        TABULON_PYTHON(table, "import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                              "s = b.sheet_by_index(0)\nprint(len(b.xf_list), max(b.format_map),"
                              " [k for k, f in b.format_map.items() if f.format_str == '0.000'][0])\n"
                              "print(' '.join(str(s.cell_xf_index(0, c)) for c in range(6)))\n",
                       {source});
        const QStringList known = table.output.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(known.size(), 2);
        const int fileXfs = known[0].section(QLatin1Char(' '), 0, 0).toInt();
        const int lastFormatId = known[0].section(QLatin1Char(' '), 1, 1).toInt();
        const int fileCodeId = known[0].section(QLatin1Char(' '), 2, 2).toInt();
        const QStringList cellXfs = known[1].split(QLatin1Char(' '));
        // Conditions for the checks to mean something: the file has XFs beyond the first 21, and
        // format ids in the range used for a workbook's own codes.
        QVERIFY(fileXfs > 21);
        QVERIFY(lastFormatId >= 164);

        QByteArray saved[2];
        // Two complete runs with a writer each. Equal bytes at the end show that nothing such as
        // hash order or a time gets into the file.
        for (QByteArray &result : saved) {
            Writer writer;
            QVERIFY(writer.setSource(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())));
            // Each XF of the file's cells a format of its own (the model's look of it does not matter here).
            std::vector<int> formats(size_t(fileXfs), -1);
            // The indent grows with each XF, so each one gets a format id of its own. These looks
            // are not those in the file: the saved cells can look like the source's only if the
            // file's XFs are used and are not rebuilt from the model.
            CellFormat look;
            for (const QString &xf : cellXfs) {
                look.indent = uint8_t(look.indent + 1);
                formats[size_t(xf.toInt())] = writer.addFormat(look);
            }
            writer.setSourceFormats(formats);
            WriterSheet &sheet = writer.addSheet("Data");
            sheet.setSourceSheet(0);
            for (uint32_t row : {0u, 1u, 3u})
                sheet.copySourceRow(row);
            // Row 2 from the model: the formats of the file's XFs of columns 0 and 3, then new ones.
            sheet.setNumber(2, 0, 20.5, formats[size_t(cellXfs[0].toInt())]);
            sheet.setNumber(2, 3, 23.5, formats[size_t(cellXfs[3].toInt())]);
            // Underlining with the code "0.000" is a new combination, so it needs a new XF, but
            // its code is already in the file and must not be stored a second time under another
            // id.
            CellFormat fileCode;
            fileCode.numberFormat = "0.000";
            fileCode.underline = 1;
            CellFormat newCode;
            newCode.numberFormat = "0.0000";
            newCode.fillColor = 0x00FF00;
            sheet.setNumber(2, 1, 21.5, writer.addFormat(fileCode));
            sheet.setNumber(2, 2, 22.5, writer.addFormat(newCode));
            sheet.setText(2, 5, "text 2");
            const QString path = m_dir.filePath(QStringLiteral("styles-saved-%1.xls").arg(int(&result - saved)));
            QCOMPARE(writer.save(local(path)), Xls::WriteError::None);
            QFile out(path);
            QVERIFY(out.open(QIODevice::ReadOnly));
            result = out.readAll();
        }
        // A plain comparison in QVERIFY, because QCOMPARE would print the contents of two whole
        // files on failure.
        QVERIFY(saved[0] == saved[1]);
        TABULON_PYTHON(seen, "import sys, xlrd\n"
                             "def look(path, r, c):\n"
                             "    b = xlrd.open_workbook(path, formatting_info=True)\n"
                             "    s = b.sheet_by_index(0)\n"
                             "    i = s.cell_xf_index(r, c)\n"
                             "    x, f = b.xf_list[i], b.font_list[b.xf_list[i].font_index]\n"
                             "    return (s.cell_value(r, c), i, b.format_map[x.format_key].format_str, x.format_key,"
                             " f.name, f.height, f.bold, f.italic, f.underline_type, f.colour_index,"
                             " x.background.fill_pattern, x.background.pattern_colour_index)\n"
                             "bad = [(r, c) for r in (0, 1, 3) for c in range(6)"
                             " if look(sys.argv[1], r, c) != look(sys.argv[2], r, c)]\n"
                             "bad += [(2, c) for c in (0, 3, 5) if look(sys.argv[2], 2, c)[2:] != look(sys.argv[1], 2, c)[2:]]\n"
                             "print(bad)\n"
                             "print(len(xlrd.open_workbook(sys.argv[2], formatting_info=True).xf_list))\n"
                             "for c in (1, 2):\n"
                             "    v = look(sys.argv[2], 2, c)\n"
                             "    print(v[0], v[1], v[2], v[3], v[8], v[10])\n",
                       {source, m_dir.filePath(QStringLiteral("styles-saved-0.xls"))});
        // Copied rows are compared in full, XF number included. Cells of row 2 are compared from
        // the third value on, which leaves out the cell's value and XF number, since a format
        // shared by several XFs is written with the first of them.
        const QStringList lines = seen.output.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QStringLiteral("[]")); // copied cells, and written ones of the file's formats, look as before
        // Exactly two XFs were added, one each for fileCode and newCode; the default format of the
        // text cell and the two reused formats found theirs in the file.
        QCOMPARE(lines[1].toInt(), fileXfs + 2);
        // The file's code keeps the file's FORMAT id, the new one comes after the file's ids; both XFs after the file's.
        QCOMPARE(lines[2], QStringLiteral("21.5 %1 0.000 %2 1 0").arg(fileXfs).arg(fileCodeId));
        QCOMPARE(lines[3], QStringLiteral("22.5 %1 0.0000 %2 0 1").arg(fileXfs + 1).arg(lastFormatId + 1));
    }

    // Texts written beside copied rows take the entries the file's shared-string table has for them, the first
    // of two equal ones; a new text goes after them, and the table keeps the file's entries as they were: for a
    // few texts (looked for one by one) as for many (the file's table hashed once they are many).
    void copiedRowsKeepStringTable_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("a few texts") << 1;
        QTest::newRow("many texts") << 40;
    }

    void copiedRowsKeepStringTable()
    {
        QFETCH(int, rows);
        const QString source = m_dir.filePath(QStringLiteral("twice.xls"));
        // Entries 0 and 2 of the table are the same text "a", and row 0 uses entries 0, 2 and 3. A
        // writer that rebuilt the table would join the two, and the copied cells' numbers would
        // then point to the wrong strings.
        TABULON_PYTHON(made, "import sys\nsys.path.insert(0, sys.argv[1])\nfrom biffwriter import *\n"
                             "body = labelsst(0, 0, 0) + labelsst(0, 1, 2) + labelsst(0, 2, 3)\n"
                             "book = workbook([('Data', body)], strings=['a', 'b', 'a', 'c'])\n"
                             "open(sys.argv[2], 'wb').write(compound({'Workbook': book}))\n",
                       {dataDir(), source});
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        Writer writer;
        QVERIFY(writer.setSource(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())));
        writer.setSourceFormats(std::vector<int>(64, 0));
        WriterSheet &sheet = writer.addSheet("Data");
        sheet.setSourceSheet(0);
        sheet.copySourceRow(0);
        // The three known texts are not written in the order of the table, and "new" comes back in
        // each row, so it must be added once and then be found again.
        for (uint32_t row = 1; row <= uint32_t(rows); ++row) {
            sheet.setText(row, 0, "a");
            sheet.setText(row, 1, "c");
            sheet.setText(row, 2, "b");
            sheet.setText(row, 3, "new");
        }
        const QString path = m_dir.filePath(QStringLiteral("twice-saved.xls"));
        QCOMPARE(writer.save(local(path)), Xls::WriteError::None);
        TABULON_PYTHON(seen, "import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1], on_demand=True)\n"
                             "s = b.sheet_by_index(0)\n"
                             "print([s.row_values(r) for r in range(s.nrows)])\nprint(b._sharedstrings)\n",
                       {path});
        QStringList written{QStringLiteral("['a', 'a', 'c', '']")};
        for (int row = 1; row <= rows; ++row)
            written << QStringLiteral("['a', 'c', 'b', 'new']");
        // The table still lists both entries "a" at their places, with "new" as the fifth. That
        // the first of the two serves the new cells cannot be seen in the texts; that no further
        // entry arose can.
        QCOMPARE(seen.output.trimmed(),
                 QStringLiteral("[%1]\n['a', 'b', 'a', 'c', 'new']").arg(written.join(QStringLiteral(", "))));
    }

    // The file's shared strings in every form the table may hold them: texts written beside copied rows find the
    // file's entry of the same text (a few looked for one by one, many through the hashed table), so the saved
    // table is the file's, and every text reads back right. A string read wrong, or one that throws off the
    // strings after it, adds an entry.
    void copiedRowsFindFileTexts_data()
    {
        QTest::addColumn<QString>("table");      // Python: the SST record (and its CONTINUE records)
        QTest::addColumn<QStringList>("texts");  // what the entries read as
        QTest::addColumn<int>("rows");
        // Each form tries one way in which the bytes of an entry can differ from plain text: one
        // or two bytes per character, a break between records, extra data after the characters,
        // and surrogates. In the third form "rich" is followed by two formatting runs of 4 bytes
        // each and the second string by 6 bytes of phonetic data; both have to be stepped over to
        // reach the next string. A surrogate without its partner reads as U+FFFD.
        const struct {
            const char *name, *table;
            QStringList texts;
        } forms[] = {
            {"Latin-1 and wide", "sst(['caf\\xe9', '\\u4e2d\\u6587', ''])",
             {QStringLiteral("café"), QStringLiteral("中文"), QString()}},
            {"split across records, wide then compressed",
             "sst(['\\u4e2d' + 'abcdefghij' * 3, 'x' * 40, 'tail'], limit=24)",
             {QStringLiteral("中abcdefghijabcdefghijabcdefghij"), QString(40, QLatin1Char('x')), QStringLiteral("tail")}},
            {"rich text runs and phonetic data skipped",
             "rec(0x00FC, struct.pack('<II', 3, 3)"
             " + struct.pack('<HBH', 4, 0x08, 2) + b'rich' + struct.pack('<HHHH', 0, 1, 2, 0)"
             " + struct.pack('<HBI', 2, 0x05, 6) + '\\u30eb\\u30d3'.encode('utf-16-le') + b'\\x01' * 6"
             " + ustr('after'))",
             {QStringLiteral("rich"), QStringLiteral("ルビ"), QStringLiteral("after")}},
            {"surrogate pair and lone surrogate", "rec(0x00FC, struct.pack('<II', 3, 3)"
             " + struct.pack('<HBHHH', 3, 1, 0xD834, 0xDD1E, 0x78) + struct.pack('<HBHH', 2, 1, 0xD800, 0x79)"
             " + struct.pack('<HBHH', 2, 1, 0x7A, 0xDC00))",
             {QString::fromUtf8("\xF0\x9D\x84\x9Ex"), QString::fromUtf8("\xEF\xBF\xBDy"),
              QString::fromUtf8("z\xEF\xBF\xBD")}},
        };
        // Each form is used with 1 and with 40 written rows, so both ways of looking up a text
        // meet it.
        for (const auto &form : forms) {
            for (const int rows : {1, 40})
                QTest::addRow("%s, %s", form.name, rows == 1 ? "a few texts" : "many texts")
                    << QString::fromLatin1(form.table) << form.texts << rows;
        }
    }

    void copiedRowsFindFileTexts()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, texts);
        QFETCH(int, rows);
        const QString source = m_dir.filePath(QStringLiteral("forms.xls"));
        // The data row holds a Python expression, which is pasted into the script and builds the
        // records of the table. One LABELSST per entry puts the entries into row 0 in order, so
        // the column is also the entry's number.
        TABULON_PYTHON(made, "import sys, struct\nsys.path.insert(0, sys.argv[1])\nfrom biffwriter import *\n"
                             "table = " + table + "\n"
                             "body = b''.join(labelsst(0, c, c) for c in range(int(sys.argv[3])))\n"
                             "book = workbook([('Data', body)], extra_globals=table)\n"
                             "open(sys.argv[2], 'wb').write(compound({'Workbook': book}))\n",
                       {dataDir(), source, QString::number(texts.size())});
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        Writer writer;
        QVERIFY(writer.setSource(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())));
        // The reading is checked on its own first: if an entry were misread, the failure names it
        // here, and not as an extra entry in the saved table.
        for (int i = 0; i < texts.size(); ++i) {
            std::u16string_view units;
            QVERIFY(writer.sourceText(uint32_t(i), units));
            QCOMPARE(QString::fromUtf16(units.data(), int(units.size())), texts[i]);
        }
        writer.setSourceFormats(std::vector<int>(64, 0));
        WriterSheet &sheet = writer.addSheet("Data");
        sheet.setSourceSheet(0);
        sheet.copySourceRow(0);
        for (uint32_t row = 1; row <= uint32_t(rows); ++row) {
            // The texts go in from right to left, so for three texts the one of entry 0 is in
            // column 2. With the same order as in row 0, a column number taken for an entry number
            // would go unnoticed.
            for (int c = 0; c < texts.size(); ++c)
                sheet.setText(row, uint32_t(texts.size() - 1 - c), texts[c].toStdString());
        }
        const QString path = m_dir.filePath(QStringLiteral("forms-saved.xls"));
        QCOMPARE(writer.save(local(path)), Xls::WriteError::None);
        TABULON_PYTHON(seen, "import sys, json, xlrd\nb = xlrd.open_workbook(sys.argv[1], on_demand=True)\n"
                             "s = b.sheet_by_index(0)\n"
                             "print(json.dumps([s.row_values(r) for r in range(s.nrows)]))\n"
                             "print(json.dumps(b._sharedstrings))\n",
                       {path});
        // JSON carries the texts without loss, whatever quotes or non-Latin characters they have,
        // and avoids comparing Python's own notation.
        const QStringList lines = seen.output.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QJsonArray expectedRows{QJsonArray::fromStringList(texts)};
        QStringList reversed(texts.crbegin(), texts.crend());
        for (int row = 1; row <= rows; ++row)
            expectedRows.append(QJsonArray::fromStringList(reversed));
        QCOMPARE(QJsonDocument::fromJson(lines[0].toUtf8()).array(), expectedRows);
        // The saved table must equal the file's list of texts: no entry added, none joined and
        // none out of place.
        QCOMPARE(QJsonDocument::fromJson(lines[1].toUtf8()).array(), QJsonArray::fromStringList(texts));
    }

    // A sheet of megabytes of copied rows (whose records are copied by several threads once laid out) beside rows
    // written from the model, which give their cells a format the file lacks: every copied record is the file's,
    // byte for byte but for its XF number, and in the file's order; the written rows sit in their places between
    // them, at the start, in the middle and at the end. The file's XF table is kept, so each XF stays as it is; a
    // table with no room for the new format after it (4,021 XFs) is written as the writer's own, each XF of the
    // file turned into the one of its format (not the same number), and there a copied XF without a format fails
    // the save.
    void copiedRowsManyRecords_data()
    {
        QTest::addColumn<int>("moreXfs");
        QTest::addColumn<bool>("allKnown");
        QTest::addColumn<QString>("mapping"); // empty: the save fails
        QTest::addColumn<int>("writtenXf");
        QTest::newRow("table kept") << 0 << true << "[(15, 15), (16, 16), (17, 17)]" << 18;
        QTest::newRow("table kept, an XF without a format") << 0 << false << "[(15, 15), (16, 16), (17, 17)]" << 18;
        // 4,003 more XFs on top of 18 make 4,021, so the new format has no room. In the writer's
        // own table the formats follow 21 built-in XFs: bold becomes 21, italic 22 and the
        // underlined one 23, while the default stays at 15. With the file's table kept, the new
        // one is simply the next, 18.
        QTest::newRow("table full") << 4003 << true << "[(15, 15), (16, 21), (17, 22)]" << 23;
        QTest::newRow("table full, an XF without a format") << 4003 << false << "" << 0;
    }

    void copiedRowsManyRecords()
    {
        QFETCH(int, moreXfs);
        QFETCH(bool, allKnown);
        QFETCH(QString, mapping);
        QFETCH(int, writtenXf);
        const QString source = m_dir.filePath(QStringLiteral("many-%1.xls").arg(moreXfs));
        // A source row takes 124 bytes in five records, so 36,000 rows make about 4.5 MB.
        constexpr int rows = 36000;
        // XFs 15, 16 and 17 alternate by row, and within a MULRK record also by column. A record
        // of ten numbers thus holds all three, and translating just its first XF would show in the
        // comparison.
        TABULON_PYTHON(made, "import sys\nsys.path.insert(0, sys.argv[1])\nfrom biffwriter import *\n"
                             "rows = int(sys.argv[3])\nparts = []\n"
                             "for r in range(rows):\n"
                             "    x = 15 + r % 3\n"
                             "    parts.append(mulrk(r, 0, [(15 + (r + c) % 3, (r * 20 + c) << 2 | 2) for c in range(10)]))\n"
                             "    parts.append(number(r, 10, r + 0.5, x) + labelsst(r, 11, r % 2, x) + blank(r, 12, x)"
                             " + boolerr(r, 13, r % 2, False, x))\n"
                             "book = workbook([('Data', b''.join(parts))],"
                             " xfs=default_xfs() + [xf(), xf()] + [xf(pattern=1)] * int(sys.argv[4]), strings=['a', 'b'])\n"
                             "open(sys.argv[2], 'wb').write(compound({'Workbook': book}))\n",
                       {dataDir(), source, QString::number(rows), QString::number(moreXfs)});
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        Writer writer;
        QVERIFY(writer.setSource(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())));
        CellFormat bold, italic;
        bold.bold = true;
        italic.italic = true;
        // Eighteen entries cover XFs 0 to 17, and the cells use the last three of them. The filler
        // XFs of the full table lie beyond the vector, and no cell refers to them.
        std::vector<int> formats(18, 0);
        formats[16] = writer.addFormat(bold);
        // Here -1 marks XF 17 as having no format. That is harmless while the file's table is
        // kept, but in the writer's own table there is nothing to turn it into, so the save has to
        // fail.
        formats[17] = allKnown ? writer.addFormat(italic) : -1;
        writer.setSourceFormats(formats);
        CellFormat underlined;
        underlined.underline = 1;
        const int added = writer.addFormat(underlined);
        WriterSheet &sheet = writer.addSheet("Data");
        sheet.setSourceSheet(0);
        // The first row, two neighbours in the middle and the last row: written rows before the
        // first copied one, between copied ones and after the last. The script receives the same
        // four numbers, so the two lists have to be changed together.
        const std::vector<uint32_t> written{0, 17999, 18000, uint32_t(rows - 1)};
        for (uint32_t row = 0; row < uint32_t(rows); ++row) {
            if (std::find(written.begin(), written.end(), row) == written.end())
                sheet.copySourceRow(row);
            else
                sheet.setNumber(row, 3, -double(row) - 1, added);
        }
        const QString path = m_dir.filePath(QStringLiteral("many-%1-%2-saved.xls").arg(moreXfs).arg(int(allKnown)));
        Xls::WriteProblem problem;
        const Xls::WriteError error = writer.save(local(path), &problem);
        if (mapping.isEmpty()) {
            QCOMPARE(error, Xls::WriteError::BadSource);
            QCOMPARE(problem.detail, std::string("copied rows"));
            QVERIFY(!QFile::exists(path));
            return;
        }
        QCOMPARE(error, Xls::WriteError::None);
        // Collects the cell records of the sheet, that is, after the second BOF, and pairs the
        // copied ones in order. In a MULRK record an XF stands every 6 bytes from byte 4, in the
        // other records at byte 4 alone. Each pair of XF numbers goes into a mapping that has to
        // stay consistent; then both numbers are blanked out and the remaining bytes must be
        // equal. The count of deviations is printed as the third number.
        TABULON_PYTHON(seen, "import sys, struct, xlrd, xlrd.compdoc\n"
                             "cells = {0x00BD, 0x0203, 0x00FD, 0x0201, 0x0205, 0x027E}\n"
                             "def sheet(path):\n"
                             "    data = open(path, 'rb').read()\n"
                             "    stream = xlrd.compdoc.CompDoc(data).get_named_stream('Workbook')\n"
                             "    out, at, bofs = [], 0, 0\n"
                             "    while at < len(stream):\n"
                             "        rid, size = struct.unpack_from('<HH', stream, at)\n"
                             "        bofs += rid == 0x0809\n"
                             "        if bofs == 2 and rid in cells:\n"
                             "            out.append((rid, stream[at + 4:at + 4 + size]))\n"
                             "        at += 4 + size\n"
                             "    return out\n"
                             "def xfs(rid, data):\n"
                             "    if rid == 0x00BD:\n"
                             "        return [4 + 6 * k for k in range((len(data) - 6) // 6)]\n"
                             "    return [4]\n"
                             "before, after = sheet(sys.argv[1]), sheet(sys.argv[2])\n"
                             "skipped = set(int(r) for r in sys.argv[3].split(','))\n"
                             "kept = [r for r in before if struct.unpack_from('<H', r[1])[0] not in skipped]\n"
                             "copied = [r for r in after if struct.unpack_from('<H', r[1])[0] not in skipped]\n"
                             "mapping, bad = {}, 0\n"
                             "for (rid, old), (rid2, new) in zip(kept, copied):\n"
                             "    old, new = bytearray(old), bytearray(new)\n"
                             "    for at in xfs(rid, old):\n"
                             "        x, y = struct.unpack_from('<H', old, at)[0], struct.unpack_from('<H', new, at)[0]\n"
                             "        bad += mapping.setdefault(x, y) != y\n"
                             "        old[at:at + 2] = new[at:at + 2] = b'  '\n"
                             "    bad += rid != rid2 or old != new\n"
                             "print(len(kept), len(copied), bad, sorted(mapping.items()))\n"
                             "print([struct.unpack_from('<HHH', d) for rid, d in after"
                             " if struct.unpack_from('<H', d)[0] in skipped])\n"
                             "b = xlrd.open_workbook(sys.argv[2], formatting_info=True)\n"
                             "font = lambda r, c: b.font_list[b.xf_list[b.sheet_by_index(0).cell_xf_index(r, c)].font_index]\n"
                             "print(font(0, 3).underline_type, font(1, 3).underline_type)\n",
                       {source, path, QStringLiteral("0,17999,18000,35999")});
        const QStringList lines = seen.output.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        // Five records for each copied row: MULRK, NUMBER, LABELSST, BLANK and BOOLERR. With the
        // four written rows taken off that is 35,996 * 5 = 179,980 records before and after.
        const QString records = QString::number((rows - 4) * 5);
        QCOMPARE(lines[0], records + QLatin1Char(' ') + records + QStringLiteral(" 0 ") + mapping);
        QCOMPARE(lines[1], QStringLiteral("[(0, 3, %1), (17999, 3, %1), (18000, 3, %1), (35999, 3, %1)]").arg(writtenXf));
        QCOMPARE(lines[2], QStringLiteral("1 0")); // the written cells underlined, the copied ones not
    }

    // A source read where it lies in the file (setSourceInPlace) writes the same file as one copied out of it,
    // whether its workbook stream lies in one piece or in sectors out of order, and save() writes the bytes that
    // write() gives.
    void sourceInPlace_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("one piece (xlwt)") << "xlwt-long.xls" << "Data";
        QTest::newRow("sectors out of order") << "scattered.xls" << "Backwards";
        // Written by this writer: its table of texts has an index (EXTSST), whose places move with the longer name.
        QTest::newRow("a table with its index") << "own-long.xls" << "A longer name than before";
    }

    void sourceInPlace()
    {
        QFETCH(QString, name);
        QFETCH(QString, sheet);
        const QString source = m_dir.filePath(name);
        // The three sources are made once, by whichever row runs first; the crafted file serves as
        // the sign that they exist. A single row run alone makes them too.
        if (!QFile::exists(m_dir.filePath(QStringLiteral("scattered.xls")))) {
            const QString launcher = QStringLiteral("import runpy, sys\nsys.argv = sys.argv[1:]\n"
                                                    "runpy.run_path(sys.argv[0], run_name='__main__')\n");
            const TestSupport::ProcessResult made =
                TestSupport::runPython(launcher, {dataDir() + QStringLiteral("/make_crafted.py"), m_dir.path()});
            QVERIFY2(made.ok(), qPrintable(made.errors));
            TABULON_PYTHON(xlwt, "import sys, xlwt\nb = xlwt.Workbook(encoding='utf-8')\ns = b.add_sheet('Data')\n"
                                 "for r in range(600):\n    s.write(r, 0, r)\n    s.write(r, 1, '第%d行' % r)\n"
                                 "b.save(sys.argv[1])\n",
                           {m_dir.filePath(QStringLiteral("xlwt-long.xls"))});
            Writer own;
            WriterSheet &data = own.addSheet("Data");
            for (uint32_t r = 0; r < 600; ++r) {
                data.setNumber(r, 0, r);
                data.setText(r, 1, "第" + std::to_string(r) + "行");
            }
            QCOMPARE(own.save(local(m_dir.filePath(QStringLiteral("own-long.xls")))), Xls::WriteError::None);
        }
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // setSourceInPlace() reads from these bytes where they lie, so they must stay alive and
        // unchanged for as long as the writer does. They are declared before inPlace and therefore
        // destroyed after it.
        const QByteArray bytes = file.readAll();
        std::vector<uint8_t> written[2];
        QStringList copiedRows;
        // Declared outside the loop because it is saved once more afterwards; the copying writer
        // is no longer needed after its round.
        Writer inPlace;
        // Round 0 copies the source and round 1 reads it in place. The rest of the loop is the
        // same for both, so a difference in the results comes from how the source was taken.
        for (int k = 0; k < 2; ++k) {
            Writer copied;
            Writer &writer = k == 0 ? copied : inPlace;
            const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
            QVERIFY(k == 0 ? writer.setSource(data, size_t(bytes.size()))
                           : writer.setSourceInPlace(data, size_t(bytes.size())));
            WriterSheet &out = writer.addSheet(sheet.toStdString());
            out.setSourceSheet(0);
            out.setNumber(0, 0, 42);
            // The other rows the file's own, their records handed over as they lie (and the file's table of
            // texts with them, no text being added).
            std::vector<Xls::SourceCell> cells;
            copiedRows.clear();
            // Tries each further row of the format, as the sources differ in which rows they have;
            // sourceRow() is false for rows without cells. The list is cleared in each round, so
            // the script later gets the rows of the in-place round once.
            for (uint32_t row = 1; row < 65536; ++row) {
                if (writer.sourceRow(0, row, cells)) {
                    out.copySourceRow(row);
                    copiedRows.append(QString::number(row));
                }
            }
            writer.setSourceFormats(std::vector<int>(64, 0));
            QCOMPARE(writer.write(written[k]), Xls::WriteError::None);
        }
        QVERIFY(written[0] == written[1]);
        const QString path = m_dir.filePath(QStringLiteral("in-place.xls"));
        QCOMPARE(inPlace.save(local(path)), Xls::WriteError::None);
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray savedBytes = saved.readAll();
        // The same writer has now written to memory and to disk, which also shows that writing
        // leaves its state fit for a second time.
        QVERIFY(savedBytes == QByteArray(reinterpret_cast<const char *>(written[1].data()), int(written[1].size())));
        // The copied rows read as in the file, the table's count of text cells is the sheet's, and each place its
        // index gives is where the same string starts, counted from the table as in the file.
        TABULON_PYTHON(seen, "import sys, struct, xlrd, xlrd.compdoc\n"
                             "a, b = xlrd.open_workbook(sys.argv[1]), xlrd.open_workbook(sys.argv[2])\n"
                             "s, t = a.sheet_by_index(0), b.sheet_by_index(0)\n"
                             "print(t.cell_value(0, 0))\n"
                             "v = lambda h, r, c: (h.cell_type(r, c), h.cell_value(r, c)) if r < h.nrows and c < h.ncols"
                             " else (0, '')\n"
                             "rows = [int(r) for r in sys.argv[3].split(',') if r]\n"
                             "print([(r, c) for r in rows for c in range(max(s.ncols, t.ncols)) if v(s, r, c) != v(t, r, c)])\n"
                             "def walk(path):\n"
                             "    data = xlrd.compdoc.CompDoc(open(path, 'rb').read()).get_named_stream('Workbook')\n"
                             "    at, sst, uses, labels, index = 0, 0, 0, 0, []\n"
                             "    while at + 4 <= len(data):\n"
                             "        rid, size = struct.unpack_from('<HH', data, at)\n"
                             "        if rid == 0x00FC:\n"
                             "            sst, uses = at, struct.unpack_from('<I', data, at + 4)[0]\n"
                             "        if rid == 0x00FF:\n"
                             "            index = [struct.unpack_from('<I', data, at + 6 + 8 * k)[0] for k in range((size - 2) // 8)]\n"
                             "        labels += rid == 0x00FD\n"
                             "        at += 4 + size\n"
                             "    return data, sst, uses, labels, index\n"
                             "d, sst, uses, labels, index = walk(sys.argv[2])\n"
                             "d0, sst0, _, _, index0 = walk(sys.argv[1])\n"
                             "moved = len(index) == len(index0) and all(i - sst == j - sst0 and d[i:i + 8] == d0[j:j + 8]"
                             " for i, j in zip(index, index0))\n"
                             "print(uses == labels and (moved or not index0))\n",
                       {source, path, copiedRows.join(QLatin1Char(','))});
        // Three lines: the new value of A1, an empty list of copied cells that differ from the
        // source, and True for the string count and the places in the index.
        QCOMPARE(seen.output.trimmed(), QStringLiteral("42.0\n[]\nTrue"));
    }

    // Limits are refused, never cut, and a refused save leaves the target as it was.
    void refused_data()
    {
        // The kind selects what refused() builds. Row and column say where the problem must be
        // reported, with -1 where the error belongs to no row or no column: the height of a row
        // has a row but no column, and too many formats have neither.
        QTest::addColumn<int>("kind");
        QTest::addColumn<Xls::WriteError>("error");
        QTest::addColumn<qint64>("row");
        QTest::addColumn<qint64>("column");
        QTest::newRow("row 65,537") << 0 << Xls::WriteError::CellOutOfRange << qint64(65536) << qint64(0);
        QTest::newRow("column 257") << 1 << Xls::WriteError::CellOutOfRange << qint64(3) << qint64(256);
        QTest::newRow("32,768 characters") << 2 << Xls::WriteError::TextTooLong << qint64(1) << qint64(1);
        QTest::newRow("4,001 formats") << 3 << Xls::WriteError::TooManyFormats << qint64(-1) << qint64(-1);
        QTest::newRow("merge past the last row") << 4 << Xls::WriteError::CellOutOfRange << qint64(65536) << qint64(1);
        QTest::newRow("height of row 65,537") << 5 << Xls::WriteError::CellOutOfRange << qint64(65536) << qint64(-1);
        QTest::newRow("sheet names equal ignoring case") << 6 << Xls::WriteError::BadSheetName << qint64(-1) << qint64(-1);
        QTest::newRow("sheet name of 32 characters") << 7 << Xls::WriteError::BadSheetName << qint64(-1) << qint64(-1);
        QTest::newRow("sheet name with a colon") << 8 << Xls::WriteError::BadSheetName << qint64(-1) << qint64(-1);
        QTest::newRow("no sheet") << 9 << Xls::WriteError::NoSheets << qint64(-1) << qint64(-1);
        QTest::newRow("every sheet hidden") << 10 << Xls::WriteError::NoVisibleSheet << qint64(-1) << qint64(-1);
        QTest::newRow("text that is not UTF-8") << 11 << Xls::WriteError::BadText << qint64(2) << qint64(0);
        QTest::newRow("function name of 256 characters") << 12 << Xls::WriteError::BadFormula << qint64(4) << qint64(2);
        QTest::newRow("another workbook") << 13 << Xls::WriteError::BadFormula << qint64(4) << qint64(2);
        QTest::newRow("a sheet the workbook lacks") << 14 << Xls::WriteError::BadFormula << qint64(4) << qint64(2);
        QTest::newRow("256 levels of parentheses") << 15 << Xls::WriteError::BadFormula << qint64(4) << qint64(2);
        QTest::newRow("too few arguments") << 16 << Xls::WriteError::BadFormula << qint64(4) << qint64(2);
        QTest::newRow("a name the workbook lacks") << 17 << Xls::WriteError::BadFormula << qint64(4) << qint64(2);
        QTest::newRow("a column past IV") << 18 << Xls::WriteError::BadFormula << qint64(4) << qint64(2);
        QTest::newRow("nan") << 19 << Xls::WriteError::NotFinite << qint64(2) << qint64(3);
        QTest::newRow("minus infinity") << 20 << Xls::WriteError::NotFinite << qint64(5) << qint64(1);
    }
    void refused()
    {
        QFETCH(int, kind);
        QFETCH(Xls::WriteError, error);
        QFETCH(qint64, row);
        QFETCH(qint64, column);
        Writer writer;
        // Kind 9 is the workbook without a sheet, so the block that adds one is passed over.
        if (kind != 9) {
            WriterSheet &sheet = writer.addSheet("Data");
            sheet.setNumber(0, 0, 1);
            switch (kind) {
            case 0: sheet.setNumber(65536, 0, 1); break;
            case 1: sheet.setText(3, 256, "x"); break;
            case 2: sheet.setText(1, 1, std::string(32768, 'y')); break;
            case 3:
                for (uint32_t i = 0; i < 4001; ++i)
                    sheet.setNumber(i, 1, i, writer.addFormat(withFont("Arial", uint16_t(300 + i))));
                break;
            case 4: sheet.merge(65535, 0, 65536, 1); break;
            case 5: sheet.setRowHeight(65536, 300); break;
            case 6: writer.addSheet("DATA"); break;
            case 7: writer.addSheet(std::string(32, 'n')); break;
            case 8: writer.addSheet("a:b"); break;
            case 10: sheet.setVisibility(Xls::SheetVisibility::Hidden); break;
            // 0xC3 opens a two-byte UTF-8 sequence, and "(" cannot be its second byte.
            case 11: sheet.setText(2, 0, "bad \xC3("); break;
            case 19: sheet.setNumber(2, 3, std::nan("")); break;
            case 20: sheet.setNumber(5, 1, -HUGE_VAL); break;
            default: {
                // Kinds 12 to 18 use these in order, so kind 14 is the third, "Nope!A1". An entry
                // added or moved here has to match the kinds in refused_data(). IW in the last one
                // is the 257th column, one past IV.
                const std::string formulas[] = {std::string(256, 'F') + "(1)", "[other.xls]Sheet1!A1", "Nope!A1",
                                                std::string(256, '(') + "1" + std::string(256, ')'), "ROUND(1)",
                                                "Total*2", "SUM(A1:IW2)"};
                sheet.setFormula(4, 2, formulas[kind - 12]);
                break;
            }
            }
        }
        const QString path = m_dir.filePath(QStringLiteral("refused.xls"));
        QFile target(path);
        // A file already stands at the target. The refused save must leave its contents alone,
        // which is checked at the end together with the error and its place.
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.write("the file that was here");
        target.close();
        Xls::WriteProblem problem;
        QCOMPARE(writer.save(local(path), &problem), error);
        QCOMPARE(problem.row, row);
        QCOMPARE(problem.column, column);
        QVERIFY(target.open(QIODevice::ReadOnly));
        QCOMPARE(target.readAll(), QByteArray("the file that was here"));
        // The writer must not leave a temporary file either. Hidden files are listed too, since a
        // temporary file may have a name that starts with a dot; the filter keeps files whose
        // names hold the target's.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("refused")),
                 QStringList{QStringLiteral("refused.xls")});
    }

    // Pictures and notes of a new workbook: xlrd reads the notes with their authors and texts, the picture store
    // holds each image's bytes once however often it is shown, and our reader finds pictures and notes in place.
    void picturesAndNotes()
    {
        // The three images are made while the test runs and come back as hex text, one per line,
        // because the output of the process is read as text.
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import io
from PIL import Image
for kind in ("PNG", "JPEG", "BMP"):
    out = io.BytesIO()
    Image.new("RGB", (7, 5), (200, 30, 60)).save(out, kind)
    print(out.getvalue().hex())
)PY"));
        const QStringList images = made.output.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(images.size(), 3);
        std::vector<std::vector<uint8_t>> bytes;
        for (const QString &hex : images) {
            const QByteArray raw = QByteArray::fromHex(hex.toLatin1());
            bytes.emplace_back(raw.begin(), raw.end());
        }
        Writer writer;
        WriterSheet &data = writer.addSheet("数据");
        data.setText(0, 0, "00123");
        data.setNumber(4, 2, 42);
        // The arguments are first row, first column, last row and last column, the last ones
        // included. The third picture ends in column 255, which has no column after it to hold the
        // far corner.
        QVERIFY(data.addPicture(1, 1, 5, 3, bytes[0]));
        QVERIFY(data.addPicture(1, 5, 3, 6, bytes[1]));
        QVERIFY(data.addPicture(10, 0, 12, 255, bytes[2]));
        // The bytes begin like a GIF, a kind that is not taken. addPicture() says so at once by
        // returning false, and the picture does not appear in the lists below.
        QVERIFY(!data.addPicture(0, 0, 1, 1, {'G', 'I', 'F', '8', '9', 'a', 0, 0}));
        // The line break is written as \r\n here and expected as a single \n from both readers.
        data.addNote(0, 0, "张三", "第一行\r\n第二行", true);
        // More than one record can hold, so the note's text has to go on in a further record. The
        // empty author is a case of its own: the line then has nothing before the bar.
        const std::string longText(9000, 'x');
        data.addNote(4, 2, "", longText, false);
        WriterSheet &other = writer.addSheet("Other");
        other.setText(0, 0, "nan");
        QVERIFY(other.addPicture(65535, 0, 65535, 0, bytes[0])); // the same image again: stored once
        other.addNote(65535, 255, "Ann", "corner", false);
        const QString path = m_dir.filePath(QStringLiteral("objects.xls"));
        QCOMPARE(writer.save(local(path)), Xls::WriteError::None);

        const TestSupport::ProcessResult read = TestSupport::runDataScript(QStringLiteral("xls/xls_objects.py"), {path});
        QVERIFY2(read.ok(), qPrintable(read.errors));
        // skip leaves out bytes at the front: a BMP is stored without its 14-byte file header, so
        // the hash of its stored bytes matches that of the file from byte 14 on.
        const auto sha1 = [](const std::vector<uint8_t> &b, size_t skip = 0) {
            return QCryptographicHash::hash(QByteArray(reinterpret_cast<const char *>(b.data() + skip), int(b.size() - skip)),
                                            QCryptographicHash::Sha1)
                .toHex();
        };
        // A note line has sheet, row, column, shown flag, author and text. A blip line has type,
        // number of uses and hash: type 6 is PNG, 5 JPEG and 7 a device-independent bitmap. The
        // PNG is shown on both sheets and so has 2 uses in one entry.
        const QStringList expected = {
            QStringLiteral("cell 0 0 0 '00123'"),
            QStringLiteral("cell 0 4 2 42.0"),
            QStringLiteral("note 0 0 0 1 张三|'第一行\\n第二行'"),
            QStringLiteral("note 0 4 2 0 |'%1'").arg(QString::fromStdString(longText)),
            QStringLiteral("cell 1 0 0 'nan'"),
            QStringLiteral("note 1 65535 255 0 Ann|'corner'"),
            QStringLiteral("blip 6 2 %1").arg(QString::fromLatin1(sha1(bytes[0]))),
            QStringLiteral("blip 5 1 %1").arg(QString::fromLatin1(sha1(bytes[1]))),
            QStringLiteral("blip 7 1 %1").arg(QString::fromLatin1(sha1(bytes[2], 14))), // without the file header
        };
        COMPARE_LINES(read.output.trimmed().split(QLatin1Char('\n')), expected);

        std::unique_ptr<Xls::Workbook> book = Xls::Workbook::open(local(path));
        QVERIFY(book);
        std::unique_ptr<Xls::Worksheet> sheet = book->worksheet(0);
        QCOMPARE(sheet->parse(), Xls::ParseResult::Ok);
        const Xls::SheetObjects objects = sheet->objects();
        // Pictures come back in the order they were added. The PNG and the JPEG are compared byte
        // by byte, and the bitmap by its format.
        QCOMPARE(objects.pictures.size(), size_t(3));
        QVERIFY(objects.pictures[0].bytes == bytes[0]);
        QVERIFY(objects.pictures[1].bytes == bytes[1]);
        QCOMPARE(objects.pictures[2].format, std::string("bmp"));
        QCOMPARE(objects.pictures[0].from.row, uint16_t(1));
        QCOMPARE(objects.pictures[0].from.column, uint16_t(1));
        QCOMPARE(objects.pictures[0].to.row, uint16_t(6)); // the corner past the last cell
        QCOMPARE(objects.pictures[0].to.column, uint16_t(4));
        QCOMPARE(objects.pictures[2].to.column, uint16_t(255)); // the far edge of the last column
        QCOMPARE(objects.pictures[2].to.columnOffset, uint16_t(1023));
        QCOMPARE(objects.notes.size(), size_t(2));
        QCOMPARE(objects.notes[0].author, std::string("张三"));
        QCOMPARE(objects.notes[0].text, std::string("第一行\n第二行"));
        QVERIFY(objects.notes[0].shown);
        QCOMPARE(objects.notes[1].text, longText);
        QVERIFY(!objects.notes[1].shown);
        QVERIFY(objects.others.empty());
    }

    // Pictures and notes are not added beside a drawing group that does not read; a note's limits are the format's.
    void picturesAndNotesRefused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<Xls::WriteError>("error");
        QTest::newRow("a note on a sheet of a source whose drawing group does not read") << 0 << Xls::WriteError::KeptRecord;
        QTest::newRow("a note of 32,768 characters") << 1 << Xls::WriteError::TextTooLong;
        QTest::newRow("a note past the last row") << 2 << Xls::WriteError::CellOutOfRange;
        QTest::newRow("a picture past the last column") << 3 << Xls::WriteError::CellOutOfRange;
        QTest::newRow("a note's text that is not UTF-8") << 4 << Xls::WriteError::BadText;
    }
    void picturesAndNotesRefused()
    {
        QFETCH(int, kind);
        QFETCH(Xls::WriteError, error);
        Writer writer;
        if (kind == 0) {
            // The damaged source is made from a healthy one: a first workbook with a note, so that
            // it has a drawing group, is written to memory and then altered.
            Writer first;
            first.addSheet("Data").setNumber(0, 0, 1);
            first.addSheet("Drawn").addNote(0, 0, "a", "b", false);
            std::vector<uint8_t> file;
            QCOMPARE(first.write(file), Xls::WriteError::None);
            // The drawing group's FDGG made something else.
            const std::vector<uint8_t> head = {0xEB, 0x00};
            // 0xEB with a zero byte is the record number of the drawing group. The check on the
            // bytes after it guards against a chance match: the 4-byte record header is followed
            // by the 8-byte header of the outer container (type 0xF000), and byte 14 starts the
            // type of the first record inside it, 0xF006. Changing that byte to 0x66 gives a type
            // that does not belong there.
            auto at = std::search(file.begin(), file.end(), head.begin(), head.end());
            QVERIFY(at != file.end() && at[4] == 0x0F && at[6] == 0x00 && at[7] == 0xF0 && at[14] == 0x06);
            at[14] = 0x66;
            QVERIFY(writer.setSource(file));
        }
        WriterSheet &sheet = writer.addSheet("Data");
        sheet.setNumber(0, 0, 1);
        switch (kind) {
        case 0:
            sheet.setSourceSheet(0);
            sheet.addNote(0, 0, "a", "b", false);
            break;
        case 1: sheet.addNote(0, 0, "a", std::string(32768, 'n'), false); break;
        case 2: sheet.addNote(65536, 0, "a", "b", false); break;
        // The four bytes are the start of a JPEG, which is enough for addPicture() to accept it.
        // The column past the end is found when the workbook is written, so the error comes from
        // write().
        case 3: QVERIFY(sheet.addPicture(0, 250, 3, 256, {0xFF, 0xD8, 0xFF, 0xE0})); break;
        case 4: sheet.addNote(1, 1, "a", "bad \xC3(", false); break;
        }
        Xls::WriteProblem problem;
        std::vector<uint8_t> file;
        QCOMPARE(writer.write(file, &problem), error);
        if (kind == 0)
            QCOMPARE(problem.detail, std::string("pictures or notes beside an unread drawing group"));
    }

    // Pictures and notes added to sheets of the file written back: a sheet with a drawing (a logo, a note, two
    // charts) takes them at the end of its drawing, its objects kept byte for byte; a sheet without one gets a
    // drawing of its own, in the file's drawing group or in one of their own when the file has none; a copy of a
    // sheet takes them in its own drawing, a new note replacing the one its cell had. xlrd reads every old and new
    // note, the picture store counts each picture's shapes, and our reader finds every object.
    void picturesAndNotesIntoSourceSheets_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("blips"); // the store's entries: type and uses
        // The first entry is the file's own picture, used once on its sheet and once on the copy.
        // The second is the new picture, on the two sheets and the copy, hence 3. lo-values.xls
        // has three sheets and no picture, so its one entry counts 3 + 1 = 4.
        QTest::newRow("drawn sheets") << "lo-objects.xls" << QStringList{"6 2", "6 3"};
        QTest::newRow("without drawings") << "lo-values.xls" << QStringList{"6 4"};
    }

    void picturesAndNotesIntoSourceSheets()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, blips);
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import io
from PIL import Image
out = io.BytesIO()
Image.new("RGB", (9, 4), (10, 90, 200)).save(out, "PNG")
print(out.getvalue().hex())
)PY"));
        const QByteArray png = QByteArray::fromHex(made.output.trimmed().toLatin1());
        const std::vector<uint8_t> image(png.begin(), png.end());
        QFile file(dataDir() + QLatin1Char('/') + source);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        std::unique_ptr<Xls::Workbook> read = Xls::Workbook::open(local(file.fileName()));
        QVERIFY(read);
        const int sheets = read->sheetCount();
        Writer writer;
        QVERIFY(writer.setSource(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())));
        // Each source sheet is tied to its own position and gets the same picture, so the store
        // must hold it once and count the uses, and a note whose text names the sheet.
        for (int s = 0; s < sheets; ++s) {
            WriterSheet &sheet = writer.addSheet(read->sheetNames()[size_t(s)]);
            sheet.setSourceSheet(s);
            QVERIFY(sheet.addPicture(12, 1, 14, 2, image));
            sheet.addNote(20, 3, "王", "新批注" + std::to_string(s), true);
        }
        WriterSheet &copy = writer.addSheet("复制");
        // With true as the second argument the sheet is a copy of source sheet 0, which an earlier
        // sheet already stands for. It comes after the source's sheets, so its index is the value
        // of sheets.
        copy.setSourceSheet(0, true);
        QVERIFY(copy.addPicture(30, 0, 31, 0, image));
        copy.addNote(5, 1, "李", "代替", false); // where lo-objects.xls has its note
        QString path;
        QStringList lines;
        saveDrawn(writer, QStringLiteral("into.xls"), path, lines);
        if (QTest::currentTestFailed())
            return;
        const TestSupport::ProcessResult before =
            TestSupport::runDataScript(QStringLiteral("xls/xls_objects.py"), {file.fileName()});
        // The output of the script is sorted into store entries and notes. section(' ', 1, 2)
        // keeps type and uses and leaves out the hash.
        QStringList entries, notes, expectedNotes;
        for (const QString &line : std::as_const(lines)) {
            if (line.startsWith(QLatin1String("blip ")))
                entries << line.section(' ', 1, 2);
            else if (line.startsWith(QLatin1String("note ")))
                notes << line;
        }
        QCOMPARE(entries, blips);
        for (const QString &line : before.output.trimmed().split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("note ")))
                expectedNotes << line;
        }
        // The expected notes are those of the source, one new one per sheet and the copy's
        // replacement. The note that the copy had at row 5, column 1 is not expected, since the
        // new one takes its cell. Both lists are sorted because their order is no part of this
        // check.
        for (int s = 0; s < sheets; ++s)
            expectedNotes << QStringLiteral("note %1 20 3 1 王|'新批注%1'").arg(s);
        expectedNotes << QStringLiteral("note %1 5 1 0 李|'代替'").arg(sheets);
        std::sort(expectedNotes.begin(), expectedNotes.end());
        std::sort(notes.begin(), notes.end());
        QCOMPARE(notes, expectedNotes);

        // The file's object records (past the head of the drawing's first record) come first, byte for byte, and so
        // do its NOTE records among the notes.
        TABULON_PYTHON(kept, QStringLiteral(R"PY(
import struct, sys, xlrd
def objects(path):
    book = xlrd.open_workbook(path, on_demand=True)
    data, pos, starts = book.mem, book.base, []
    while pos + 4 <= len(data):
        rid, size = struct.unpack_from("<HH", data, pos)
        if rid == 0x0085:
            starts.append(book.base + struct.unpack_from("<I", data, pos + 4)[0])
        pos += 4 + size
        if rid == 0x000A:
            break
    out = []
    for start in starts:
        pos, depth, found, notes, first, last = start, 0, [], [], True, None
        while True:
            rid, size = struct.unpack_from("<HH", data, pos)
            body = data[pos + 4:pos + 4 + size]
            pos += 4 + size
            depth += 1 if rid == 0x0809 else -1 if rid == 0x000A else 0
            if depth == 0:
                break
            if rid == 0x001C:
                notes.append(body)
            elif depth > 1 or rid in (0x00EC, 0x005D, 0x01B6) or (rid == 0x003C and last == 0x01B6):
                found.append((rid, body[32:] if first and rid == 0x00EC else body))
                first = first and rid != 0x00EC
            if rid != 0x003C:
                last = rid
        out.append((found, notes))
    return out
was, now = objects(sys.argv[1]), objects(sys.argv[2])
for s, (records, notes) in enumerate(was):
    print(s, len(records), len(notes), now[s][0][:len(records)] == records and now[s][1][:len(notes)] == notes)
)PY"),
                       {file.fileName(), path});
        // The script prints one line per sheet of the source. Each has to end in True; on failure
        // the message shows the lines of the other sheets as well.
        for (const QString &line : kept.output.trimmed().split(QLatin1Char('\n')))
            QVERIFY2(line.endsWith(QLatin1String(" True")), qPrintable(kept.output));

        // Our reader: the file's pictures, notes and charts where they were, the new ones after them.
        std::unique_ptr<Xls::Workbook> back = Xls::Workbook::open(local(path));
        QVERIFY(back);
        QCOMPARE(back->sheetCount(), sheets + 1);
        // The loop includes the index sheets, which is the copy; it is held against source sheet
        // 0. On each sheet the new picture comes after the ones that were there.
        for (int s = 0; s <= sheets; ++s) {
            std::unique_ptr<Xls::Worksheet> sheet = back->worksheet(s);
            std::unique_ptr<Xls::Worksheet> was = read->worksheet(s < sheets ? s : 0);
            QCOMPARE(sheet->parse(), Xls::ParseResult::Ok);
            QCOMPARE(was->parse(), Xls::ParseResult::Ok);
            const Xls::SheetObjects now = sheet->objects(), then = was->objects();
            QCOMPARE(now.pictures.size(), then.pictures.size() + 1);
            for (size_t p = 0; p < then.pictures.size(); ++p)
                QVERIFY(now.pictures[p].bytes == then.pictures[p].bytes);
            QVERIFY(now.pictures.back().bytes == image);
            QCOMPARE(int(now.pictures.back().from.row), s < sheets ? 12 : 30);
            QCOMPARE(now.charts.size(), then.charts.size());
            QStringList noteTexts;
            for (const Xls::Note &note : now.notes)
                noteTexts << QString::fromStdString(note.text);
            QStringList expected;
            // Notes of the source are expected on the source's own sheets. On the copy, the old
            // note has given way to the new one, so that text stands alone.
            for (const Xls::Note &note : then.notes)
                if (s < sheets)
                    expected << QString::fromStdString(note.text);
            expected << (s < sheets ? QStringLiteral("新批注%1").arg(s) : QStringLiteral("代替"));
            QCOMPARE(noteTexts, expected);
        }
    }

    // Pictures and notes of new sheets in a workbook written back from its file join the file's drawing group:
    // the file's pictures keep their store entries (counted once more for a copy of their sheet), the new ones are
    // added after them, and every drawing and shape has an id of its own in the clusters the group gives it. A
    // file without drawings gets a drawing group of its own.
    void picturesAndNotesBesideTheSource_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("blips"); // the store's entries: type and uses
        // For the drawn file: its own picture with 2 uses, from its sheet and the copy, the new
        // PNG on the two added sheets, and the JPEG on the last sheet. Without drawings the first
        // entry falls away.
        QTest::newRow("drawn") << "lo-objects.xls" << QStringList{"6 2", "6 2", "5 1"};
        QTest::newRow("without drawings") << "lo-values.xls" << QStringList{"6 2", "5 1"};
    }

    void picturesAndNotesBesideTheSource()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, blips);
        TABULON_PYTHON(made, QStringLiteral(R"PY(
import io
from PIL import Image
for kind in ("PNG", "JPEG"):
    out = io.BytesIO()
    Image.new("RGB", (7, 5), (20, 130, 60)).save(out, kind)
    print(out.getvalue().hex())
)PY"));
        std::vector<std::vector<uint8_t>> images;
        for (const QString &hex : made.output.trimmed().split(QLatin1Char('\n'))) {
            const QByteArray raw = QByteArray::fromHex(hex.toLatin1());
            images.emplace_back(raw.begin(), raw.end());
        }
        QFile file(dataDir() + QLatin1Char('/') + source);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        std::unique_ptr<Xls::Workbook> read = Xls::Workbook::open(local(file.fileName()));
        QVERIFY(read);
        Writer writer;
        QVERIFY(writer.setSource(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())));
        for (int s = 0; s < read->sheetCount(); ++s)
            writer.addSheet(read->sheetNames()[size_t(s)]).setSourceSheet(s);
        // The copy stands between the source's sheets and the new ones, so the first new sheet has
        // the index sheetCount() + 1.
        writer.addSheet("复制").setSourceSheet(0, true);
        for (const char *name : {"新", "又"}) {
            WriterSheet &added = writer.addSheet(name);
            added.setText(0, 0, "00123");
            QVERIFY(added.addPicture(1, 1, 3, 2, images[0]));
            added.addNote(0, 0, "王", name, false);
        }
        // A second picture on the last sheet, of another type, so the store has to take two new
        // entries and the last sheet's drawing two pictures.
        QVERIFY(writer.sheet(writer.sheetCount() - 1).addPicture(5, 1, 7, 2, images[1]));
        QString path;
        QStringList lines;
        saveDrawn(writer, QStringLiteral("beside.xls"), path, lines);
        if (QTest::currentTestFailed())
            return;
        QStringList entries, notes;
        for (const QString &line : std::as_const(lines)) {
            if (line.startsWith(QLatin1String("blip ")))
                entries << line.section(' ', 1, 2);
            else if (line.startsWith(QLatin1String("note ")))
                notes << line.section(' ', 1, 3) + line.section(QLatin1Char('|'), 1);
        }
        QCOMPARE(entries, blips);
        const int first = read->sheetCount() + 1;
        QVERIFY2(notes.contains(QStringLiteral("%1 0 0'新'").arg(first)) && notes.contains(QStringLiteral("%1 0 0'又'").arg(first + 1)),
                 qPrintable(notes.join('\n')));
        // Our reader finds the new pictures with their bytes, and the file's where they were.
        std::unique_ptr<Xls::Workbook> back = Xls::Workbook::open(local(path));
        QVERIFY(back);
        for (int s = 0; s < back->sheetCount(); ++s) {
            std::unique_ptr<Xls::Worksheet> sheet = back->worksheet(s);
            QCOMPARE(sheet->parse(), Xls::ParseResult::Ok);
            // The copy and the added sheets have no counterpart in the source and get its first
            // sheet here. For the copy that is its origin; for the added sheets the value is not
            // used below.
            std::unique_ptr<Xls::Worksheet> was = read->worksheet(s < read->sheetCount() ? s : 0);
            QCOMPARE(was->parse(), Xls::ParseResult::Ok);
            const auto pictures = sheet->objects().pictures;
            if (s < first) {
                QCOMPARE(pictures.size(), was->objects().pictures.size());
                for (size_t p = 0; p < pictures.size(); ++p)
                    QVERIFY(pictures[p].bytes == was->objects().pictures[p].bytes);
            } else {
                // The first added sheet has one picture and the second two, with the shared PNG
                // first. The second test relies on ||: for the first added sheet pictures[1] does
                // not exist and is not read.
                QCOMPARE(pictures.size(), size_t(s == first ? 1 : 2));
                QVERIFY(pictures[0].bytes == images[0]);
                QVERIFY(s == first || pictures[1].bytes == images[1]);
            }
        }
    }

    // A save that cannot write its temporary file fails and leaves nothing behind.
    void unwritableFolder()
    {
        Writer writer;
        // The workbook itself is valid, so the error can come from nothing but the folder, which
        // save() does not create.
        writer.addSheet("Data").setNumber(0, 0, 1);
        QCOMPARE(writer.save(local(m_dir.filePath(QStringLiteral("no-such-folder/out.xls")))),
                 Xls::WriteError::FileNotWritable);
    }

    // A workbook stream over 7 MB needs more than 109 FAT sectors, so the file has DIFAT sectors.
    void largeWorkbook()
    {
        Writer writer;
        WriterSheet &sheet = writer.addSheet("Big");
        // 420,000 cells of 18 bytes each make about 7.5 million bytes. The fraction added to each
        // number keeps it from fitting a shorter encoding, which would shrink the stream. 109 FAT
        // sectors with 128 entries of 512 bytes each reach 109 * 128 * 512 = 7,143,424 bytes, so
        // the file is past that.
        for (uint32_t r = 0; r < 30000; ++r)
            for (uint32_t c = 0; c < 14; ++c)
                sheet.setNumber(r, c, r + c / 16.0 + 0.0123456789);
        const QString path = m_dir.filePath(QStringLiteral("big.xls"));
        QCOMPARE(writer.save(local(path)), Xls::WriteError::None);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.size() > 7 * 1024 * 1024);
        const QByteArray header = file.read(512);
        // The field at 0x48 of the compound file header counts the DIFAT sectors. A value above 0
        // shows that the file really takes the path this test is for.
        QVERIFY(qFromLittleEndian<quint32>(header.constData() + 0x48) > 0); // DIFAT sectors
        TABULON_PYTHON(read,
                       QStringLiteral("import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1])\ns = b.sheet_by_index(0)\n"
                                      "print(s.nrows, s.ncols, '%.17g' % s.cell_value(29999, 13), '%.17g' % s.cell_value(0, 0))"),
                       {path});
        // The last cell lies at the far end of the stream and is reached through the sectors
        // listed in the DIFAT, so its value being right shows that the chain holds; the first cell
        // is checked along with it.
        QCOMPARE(read.output.trimmed(), QStringLiteral("30000 14 %1 %2")
                                            .arg(QString::number(29999 + 13 / 16.0 + 0.0123456789, 'g', 17),
                                                 QString::number(0.0123456789, 'g', 17)));
        std::unique_ptr<Xls::Workbook> book = Xls::Workbook::open(local(path));
        QVERIFY(book);
        std::unique_ptr<Xls::Worksheet> read2 = book->worksheet(0);
        QCOMPARE(read2->parse(), Xls::ParseResult::Ok);
        // Compared against the same expression that set the cell, so the double has to come back
        // exactly.
        QCOMPARE(read2->cell(29999, 13)->number, 29999 + 13 / 16.0 + 0.0123456789);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(XlsWriterTest)
#include "tst_xlswriter.moc"
