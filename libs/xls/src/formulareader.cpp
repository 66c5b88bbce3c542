// Formula tokens (reverse Polish) turned back into A1 text.
#include "bytes.h"
#include "functions.h"
#include "records.h"
#include "workbookdata.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Xls {

namespace {

// Binding strength of what an operand's text ends up as: an operand binding less than its operator needs
// parentheses.
enum Precedence : int {
    // Only the order of these numbers counts. An operand's value is compared with its operator's
    // to decide on parentheses, so a new level must fall between the right neighbours.
    Comparison = 20,
    Concatenation = 30,
    Addition = 40,
    Multiplication = 50,
    Power = 60,
    Unary = 70, // negation, unary plus and percent
    Union = 80,
    Intersection = 85,
    RangeOperator = 90,
    Atom = 100,
};

// An entry of the decoding stack: finished text with the strength of its outermost operator. "1+2"
// carries Addition; a cell, a call or a parenthesised text is an Atom and is not wrapped again.
struct Operand {
    std::string text;
    int precedence = Atom;
};

// Entries are found by token minus 0x03, so their order is part of the format: 0x05 is entry 2,
// "*".
struct BinaryOperator {
    const char *text;
    int precedence;
};

// Tokens 0x03 to 0x11.
const BinaryOperator binaryOperators[] = {
    {"+", Addition},       {"-", Addition},   {"*", Multiplication}, {"/", Multiplication}, {"^", Power},
    {"&", Concatenation},  {"<", Comparison}, {"<=", Comparison},    {"=", Comparison},     {">=", Comparison},
    {">", Comparison},     {"<>", Comparison}, {" ", Intersection},  {",", Union},          {":", RangeOperator},
};

// Letters are base 26 without a zero digit, hence the minus one in each step. Column 27 (0-based)
// starts as c = 28: 27 % 26 gives B, then c = 1 gives A, so the name is "AB".
std::string columnName(int column)
{
    std::string name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.insert(name.begin(), char('A' + (c - 1) % 26));
    return name;
}

// A sheet name as a reference writes it: quoted unless it is a plain word that cannot be taken for anything else.
std::string sheetPrefix(const std::string &name)
{
    bool plain = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
    // The colon of a sheet span fails this test as well, so "Jan:Mar" is quoted as a whole.
    for (unsigned char c : name)
        plain = plain && (std::isalnum(c) || c == '_' || c == '.');
    if (plain) {
        // Looks like a cell (AB12) or R1C1: quoted too.
        size_t letters = 0;
        while (letters < name.size() && std::isalpha(static_cast<unsigned char>(name[letters])))
            ++letters;
        size_t digits = letters;
        while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits])))
            ++digits;
        // One to three letters and then digits to the end: "AB12" is quoted, "Sheet1" with its
        // five letters is not.
        if (letters > 0 && letters <= 3 && digits > letters && digits == name.size())
            plain = false;
        // "R1C1" passes the cell test because letters follow its digits, so R or C with a digit
        // right behind it is enough for quotes.
        if ((name[0] == 'R' || name[0] == 'r' || name[0] == 'C' || name[0] == 'c') && letters <= 2)
            plain = plain && !(name.size() > 1 && std::isdigit(static_cast<unsigned char>(name[1])));
    }
    if (plain)
        return name + "!";
    std::string quoted = "'";
    for (char c : name) {
        quoted += c;
        if (c == '\'')
            quoted += c;
    }
    return quoted + "'!";
}

// Fifteen digits keep 0.1 as "0.1". When that text does not read back as the same double, as for
// 1.0/3, seventeen digits are written, which identify a double exactly.
std::string numberText(double value)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    if (std::strtod(buffer, nullptr) != value)
        std::snprintf(buffer, sizeof buffer, "%.17G", value);
    return buffer;
}

std::string quotedText(const std::string &text)
{
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"')
            out += c;
    }
    return out + "\"";
}

// A stack machine: operand tokens push text, operators pop their operands and push the joined
// text. Two cursors only move forward, m_p through the tokens and m_extra through the data behind
// them, which array constants and memory areas use up in token order. A problem is noted in m_why,
// which ends the loop in run().
class Decoder {
public:
    Decoder(const WorkbookData &book, const StoredFormula &formula, int row, int column, bool relative)
        : m_book(book), m_row(row), m_column(column), m_relative(relative)
    {
        const size_t tokens = std::min<size_t>(formula.tokenSize, formula.bytes.size());
        m_p = formula.bytes.data();
        m_end = m_p + tokens;
        m_extra = m_end;
        m_extraEnd = formula.bytes.data() + formula.bytes.size();
    }

    // Sets `text` only on success and `why` only on failure. Each token() call consumes at least
    // the token byte, so the loop ends.
    bool run(std::string &text, std::string &why)
    {
        if (m_p == m_end)
            return fail(why, "no tokens");
        while (m_p < m_end && m_why.empty())
            token();
        // A complete formula leaves exactly one operand; a second one means that an operator was
        // missing.
        if (m_why.empty() && m_stack.size() != 1)
            m_why = "damaged tokens";
        if (!m_why.empty())
            return fail(why, m_why.c_str());
        text = std::move(m_stack.back().text);
        return true;
    }

private:
    static bool fail(std::string &why, const char *message)
    {
        why = message;
        return false;
    }
    // Has to be asked before operand bytes are read or skipped. It keeps m_p from passing m_end,
    // so the difference is never negative when cast to size_t.
    bool need(size_t count)
    {
        if (size_t(m_end - m_p) < count) {
            m_why = "damaged tokens";
            return false;
        }
        return true;
    }
    bool needExtra(size_t count)
    {
        if (size_t(m_extraEnd - m_extra) < count) {
            m_why = "damaged tokens";
            return false;
        }
        return true;
    }
    bool pop(Operand &operand)
    {
        if (m_stack.empty()) {
            m_why = "damaged tokens";
            return false;
        }
        operand = std::move(m_stack.back());
        m_stack.pop_back();
        return true;
    }
    void push(std::string text, int precedence = Atom) { m_stack.push_back(Operand{std::move(text), precedence}); }
    static std::string wrapped(const Operand &operand, bool parentheses)
    {
        return parentheses ? "(" + operand.text + ")" : operand.text;
    }

    void token();
    void function(const FunctionInfo *info, int count);
    void arrayConstant();
    std::string cell(uint16_t row, uint16_t columnField, bool relative) const;
    std::string area(const uint8_t *p, bool relative) const;
    bool sheets(uint16_t index, std::string &prefix);
    std::string string(const uint8_t *&p, const uint8_t *end, bool wideLength);

    const WorkbookData &m_book;
    int m_row, m_column;
    // Used by 3-D references only; the plain cell and area tokens tell by their own code whether
    // they hold offsets.
    bool m_relative;
    const uint8_t *m_p, *m_end, *m_extra, *m_extraEnd;
    std::vector<Operand> m_stack;
    std::string m_why;
};

// A cell reference; in shared formulas relative parts are offsets from the formula's cell.
std::string Decoder::cell(uint16_t row, uint16_t columnField, bool relative) const
{
    const bool columnRelative = columnField & 0x4000;
    const bool rowRelative = columnField & 0x8000;
    int r = row, c = columnField & 0xFF;
    // Offsets are signed and wrap around the sheet. For a formula in C10 (row 9, column 2), row
    // 0xFFFF with column field 0xC0FF means one up and one left: row 8, column 1, written "B9".
    if (relative && rowRelative)
        r = (m_row + int16_t(row)) & 0xFFFF;
    if (relative && columnRelative)
        c = (m_column + int8_t(columnField & 0xFF)) & 0xFF;
    return (columnRelative ? "" : "$") + columnName(c) + (rowRelative ? "" : "$") + std::to_string(r + 1);
}

// An area: four fields (first row, last row, first column, last column); whole columns and rows as "A:B", "1:3".
std::string Decoder::area(const uint8_t *p, bool relative) const
{
    const uint16_t firstRow = readU16(p), lastRow = readU16(p + 2), firstColumn = readU16(p + 4),
                   lastColumn = readU16(p + 6);
    std::string first = cell(firstRow, firstColumn, relative), last = cell(lastRow, lastColumn, relative);
    // The tests for whole columns and rows need the final positions, after offsets are applied,
    // not the raw fields.
    auto rowOf = [this, relative](uint16_t row, uint16_t field) {
        return relative && (field & 0x8000) ? (m_row + int16_t(row)) & 0xFFFF : int(row);
    };
    auto columnOf = [this, relative](uint16_t field) {
        return relative && (field & 0x4000) ? (m_column + int8_t(field & 0xFF)) & 0xFF : int(field & 0xFF);
    };
    // Columns are tested first, so an area over the whole sheet comes out in the column form,
    // "A:IV".
    if (rowOf(firstRow, firstColumn) == 0 && rowOf(lastRow, lastColumn) == 0xFFFF) {
        auto column = [&](uint16_t field) { return (field & 0x4000 ? "" : "$") + columnName(columnOf(field)); };
        return column(firstColumn) + ":" + column(lastColumn);
    }
    if (columnOf(firstColumn) == 0 && columnOf(lastColumn) == 0xFF) {
        auto rowText = [&](uint16_t row, uint16_t field) {
            return (field & 0x8000 ? "" : "$") + std::to_string(rowOf(row, field) + 1);
        };
        return rowText(firstRow, firstColumn) + ":" + rowText(lastRow, lastColumn);
    }
    return first + ":" + last;
}

// The sheets of a 3-D reference ("Sheet2!", "'一月:三月'!"); false for other workbooks.
bool Decoder::sheets(uint16_t index, std::string &prefix)
{
    if (index >= m_book.externSheets.size() || m_book.externSheets[index].supBook >= m_book.supBooks.size()) {
        m_why = "damaged tokens";
        return false;
    }
    const WorkbookData::ExternSheet &entry = m_book.externSheets[index];
    if (m_book.supBooks[entry.supBook].kind != WorkbookData::SupBook::Self) {
        m_why = "reference to another workbook";
        return false;
    }
    // A sheet that is gone. The bare "#REF!" serves as a marker for token(); sheetPrefix() cannot
    // return it for a real sheet, since a name with "#" is put in quotes.
    if (entry.firstTab == 0xFFFF || entry.lastTab == 0xFFFF) {
        prefix = "#REF!";
        return true;
    }
    if (entry.firstTab >= m_book.tabNames.size() || entry.lastTab >= m_book.tabNames.size()) {
        m_why = "reference to a sheet the workbook does not have";
        return false;
    }
    std::string names = m_book.tabNames[entry.firstTab];
    if (entry.lastTab != entry.firstTab)
        names += ":" + m_book.tabNames[entry.lastTab];
    prefix = sheetPrefix(names);
    return true;
}

// A string of tokens or of array constants: its length (one byte, or two), a flag byte, the characters.
std::string Decoder::string(const uint8_t *&p, const uint8_t *end, bool wideLength)
{
    std::string text;
    const size_t header = wideLength ? 3 : 2;
    if (size_t(end - p) < header) {
        m_why = "damaged tokens";
        return text;
    }
    const size_t count = wideLength ? readU16(p) : p[0];
    const bool wide = p[header - 1] & 0x01;
    p += header;
    // `count` is in characters, two bytes each when the flag's lowest bit is set.
    if (size_t(end - p) < count * (wide ? 2 : 1)) {
        m_why = "damaged tokens";
        return text;
    }
    for (size_t i = 0; i < count; ++i) {
        uint32_t unit = wide ? readU16(p + 2 * i) : p[i];
        // A surrogate pair becomes one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
        // = 0x1F600. The bound on i + 1 keeps the second read inside the string.
        if (wide && unit >= 0xD800 && unit < 0xDC00 && i + 1 < count) {
            const uint32_t low = readU16(p + 2 * (i + 1));
            if (low >= 0xDC00 && low < 0xE000) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        appendUtf8(unit, text);
    }
    p += count * (wide ? 2 : 1);
    return text;
}

// Takes the last `count` operands off the stack, in written order, and pushes one call. Without
// `info` the deepest of them is the function's name, so `count` includes it.
void Decoder::function(const FunctionInfo *info, int count)
{
    if (int(m_stack.size()) < count) {
        m_why = "damaged tokens";
        return;
    }
    std::vector<Operand> arguments(std::make_move_iterator(m_stack.end() - count),
                                   std::make_move_iterator(m_stack.end()));
    m_stack.resize(m_stack.size() - size_t(count));
    std::string name;
    size_t first = 0;
    if (info) {
        name = info->name;
    } else { // an add-in or macro function: its name comes first
        if (arguments.empty()) {
            m_why = "damaged tokens";
            return;
        }
        name = arguments[0].text;
        first = 1;
    }
    std::string text = name + "(";
    for (size_t i = first; i < arguments.size(); ++i) {
        if (i > first)
            text += ",";
        // A union is wrapped because its comma would otherwise split it into two arguments:
        // SUM((A1,B1)).
        text += wrapped(arguments[i], arguments[i].precedence == Union);
    }
    push(text + ")");
}

// {1,2;"a",TRUE}: its values come from the extra data.
void Decoder::arrayConstant()
{
    if (!needExtra(3))
        return;
    // Both counts are stored less one: the bytes 01 02 00 mean 2 columns and 3 rows.
    const int columns = m_extra[0] + 1;
    const int rows = readU16(m_extra + 1) + 1;
    m_extra += 3;
    std::string text = "{";
    for (int r = 0; r < rows && m_why.empty(); ++r) {
        for (int c = 0; c < columns && m_why.empty(); ++c) {
            if (c > 0)
                text += ",";
            if (!needExtra(1))
                return;
            const uint8_t kind = *m_extra++;
            switch (kind) {
            case 0x01:
                if (!needExtra(8))
                    return;
                text += numberText(readDouble(m_extra));
                m_extra += 8;
                break;
            case 0x02:
                text += quotedText(string(m_extra, m_extraEnd, true));
                break;
            case 0x04:
            case 0x10:
                // Booleans and errors use one byte of their value, but all eight must be skipped
                // to reach the next one.
                if (!needExtra(8))
                    return;
                text += kind == 0x04 ? (m_extra[0] ? "TRUE" : "FALSE") : errorText(m_extra[0]);
                m_extra += 8;
                break;
            default: // empty
                if (!needExtra(8))
                    return;
                m_extra += 8;
                break;
            }
        }
        if (r + 1 < rows)
            text += ";";
    }
    push(text + "}");
}

// Reads one token with its operand bytes. Each case must consume exactly the token's size, or the
// bytes that follow would be taken for tokens.
void Decoder::token()
{
    const uint8_t ptg = *m_p++;
    if (ptg >= 0x03 && ptg <= 0x11) {
        const BinaryOperator &op = binaryOperators[ptg - 0x03];
        Operand right, left;
        // The right operand was pushed last, so it comes off first.
        if (!pop(right) || !pop(left))
            return;
        // An equally strong right operand is wrapped, a left one is not: 1-2-3 stays bare, while
        // 1-(2-3) keeps its meaning even without a parenthesis token.
        push(wrapped(left, left.precedence < op.precedence) + op.text
                 + wrapped(right, right.precedence <= op.precedence),
             op.precedence);
        return;
    }
    Operand operand;
    switch (ptg) {
    case 0x01:
    case 0x02:
        m_why = ptg == 0x01 ? "shared formula missing" : "data table";
        return;
    case 0x12:
    case 0x13:
        if (pop(operand))
            push((ptg == 0x12 ? "+" : "-") + wrapped(operand, operand.precedence < Unary), Unary);
        return;
    case 0x14:
        if (pop(operand))
            push(wrapped(operand, operand.precedence < Unary) + "%", Unary);
        return;
    case 0x15:
        // The result is an Atom, so the operator that takes it adds no second pair.
        if (pop(operand))
            push("(" + operand.text + ")");
        return;
    case 0x16:
        // An omitted argument is an empty operand, so that the call still finds its count:
        // IF(A1,,2).
        push("");
        return;
    case 0x17:
        push(quotedText(string(m_p, m_end, false)));
        return;
    case 0x19: { // attributes: IF and CHOOSE jumps, spaces, volatility, and the SUM of one argument
        if (!need(3))
            return;
        const uint8_t kind = m_p[0];
        const uint16_t data = readU16(m_p + 1);
        m_p += 3;
        // A jump table of data + 1 two-byte offsets follows; for data = 3 that is 8 bytes to skip.
        // Jumps and spaces leave no text.
        if (kind & 0x04) {
            if (!need((size_t(data) + 1) * 2))
                return;
            m_p += (size_t(data) + 1) * 2;
        } else if (kind & 0x10) {
            function(functionByIndex(4), 1);
        }
        return;
    }
    case 0x1C:
        if (need(1))
            push(errorText(*m_p++));
        return;
    case 0x1D:
        if (need(1))
            push(*m_p++ ? "TRUE" : "FALSE");
        return;
    case 0x1E:
        if (need(2)) {
            push(std::to_string(readU16(m_p)));
            m_p += 2;
        }
        return;
    case 0x1F:
        if (need(8)) {
            push(numberText(readDouble(m_p)));
            m_p += 8;
        }
        return;
    default:
        break;
    }
    if (ptg < 0x20 || ptg > 0x7F) {
        m_why = "unknown token";
        return;
    }
    // Operand tokens come in three classes, 0x20, 0x40 and 0x60 upwards, that differ in use but
    // not in layout. Folding them lets 0x44 and 0x64 share the case of 0x24.
    switch (0x20 | (ptg & 0x1F)) {
    case 0x20: // array constant
        if (need(7)) {
            m_p += 7;
            arrayConstant();
        }
        return;
    case 0x21: { // function with a fixed number of arguments
        if (!need(2))
            return;
        const FunctionInfo *info = functionByIndex(readU16(m_p));
        m_p += 2;
        // This token stores no argument count, so it can be read only if the table gives one fixed
        // number.
        if (!info || !info->fixed()) {
            m_why = "unknown function";
            return;
        }
        function(info, info->minArgs);
        return;
    }
    case 0x22: { // function with a variable number of arguments
        if (!need(3))
            return;
        const int count = m_p[0] & 0x7F;
        const uint16_t index = readU16(m_p + 1);
        m_p += 3;
        const FunctionInfo *info = functionByIndex(index & 0x7FFF);
        if ((index & 0x8000) || (!info && index != ExternalFunction)) {
            m_why = "unknown function";
            return;
        }
        function(info, count);
        return;
    }
    case 0x23: { // a defined name
        if (!need(4))
            return;
        const uint16_t index = readU16(m_p);
        m_p += 4;
        // Name indexes count from 1, and 0 is no name.
        if (index == 0 || index > m_book.names.size()) {
            m_why = "damaged tokens";
            return;
        }
        push(m_book.names[index - 1u].name);
        return;
    }
    case 0x24:
    case 0x2C: // a cell; relative to the formula's cell in shared formulas
        if (need(4)) {
            push(cell(readU16(m_p), readU16(m_p + 2), (ptg & 0x1F) == 0x0C));
            m_p += 4;
        }
        return;
    case 0x25:
    case 0x2D:
        if (need(8)) {
            push(area(m_p, (ptg & 0x1F) == 0x0D));
            m_p += 8;
        }
        return;
    case 0x26: // the area of a sub-expression worked out beforehand: its tokens follow
        if (need(6) && needExtra(2)) {
            const size_t count = readU16(m_extra);
            // The rectangles, eight bytes each, are skipped although unused: a later array
            // constant reads its values from where m_extra stands.
            if (needExtra(2 + 8 * count))
                m_extra += 2 + 8 * count;
            m_p += 6;
        }
        return;
    // These tokens push nothing, because the sub-expression they announce supplies the operand.
    case 0x27:
    case 0x28:
        if (need(6))
            m_p += 6;
        return;
    case 0x29:
    case 0x2E:
    case 0x2F:
        if (need(2))
            m_p += 2;
        return;
    case 0x2A:
        if (need(4)) {
            push("#REF!");
            m_p += 4;
        }
        return;
    case 0x2B:
        if (need(8)) {
            push("#REF!");
            m_p += 8;
        }
        return;
    case 0x39: { // a name of an add-in (functions), or of this workbook
        if (!need(6))
            return;
        const uint16_t sheet = readU16(m_p), index = readU16(m_p + 2);
        m_p += 6;
        if (sheet >= m_book.externSheets.size() || m_book.externSheets[sheet].supBook >= m_book.supBooks.size()) {
            m_why = "damaged tokens";
            return;
        }
        const WorkbookData::SupBook &supBook = m_book.supBooks[m_book.externSheets[sheet].supBook];
        const std::vector<std::string> *names = &supBook.externNames;
        std::vector<std::string> own;
        if (supBook.kind == WorkbookData::SupBook::Self) {
            for (const WorkbookData::Name &name : m_book.names)
                own.push_back(name.name);
            names = &own;
        }
        if (index == 0 || index > names->size()) {
            m_why = "damaged tokens";
            return;
        }
        std::string name = (*names)[index - 1u];
        // True when the name begins with the prefix; its six characters are what the comparison
        // and the erase below step over. "_xlfn.SUMIFS" becomes "SUMIFS", "_xlfn.STDEV.S" stays.
        const bool future = name.rfind("_xlfn.", 0) == 0;
        // The functions an xlsx file writes plainly lose the add-in prefix; the later ones keep it, as xlsx
        // files carry them.
        static const char *const plainInXlsx[] = {"IFERROR", "SUMIFS", "COUNTIFS", "AVERAGEIF", "AVERAGEIFS"};
        if (future && std::any_of(std::begin(plainInXlsx), std::end(plainInXlsx),
                                  [&name](const char *plain) { return name.compare(6, std::string::npos, plain) == 0; }))
            name.erase(0, 6);
        if (supBook.kind == WorkbookData::SupBook::External && !future) {
            m_why = "reference to another workbook";
            return;
        }
        push(name);
        return;
    }
    case 0x3A:
    case 0x3B:
    case 0x3C:
    case 0x3D: { // 3-D references
        // Two bytes of sheet index are followed by a cell (4) or an area (8), hence the sizes 6
        // and 10. 0x3C and 0x3D are the deleted forms.
        const bool isArea = (ptg & 0x1F) == 0x1B || (ptg & 0x1F) == 0x1D;
        if (!need(isArea ? 10 : 6))
            return;
        std::string prefix;
        const uint16_t index = readU16(m_p);
        const uint8_t *at = m_p + 2;
        m_p += isArea ? 10 : 6;
        if (!sheets(index, prefix))
            return;
        if (prefix == "#REF!" || (ptg & 0x1F) >= 0x1C) {
            push(prefix == "#REF!" ? prefix : prefix + "#REF!");
            return;
        }
        push(prefix + (isArea ? area(at, m_relative) : cell(readU16(at), readU16(at + 2), m_relative)));
        return;
    }
    default:
        m_why = "unknown token";
        return;
    }
}

} // namespace

// Turns the tokens of the formula at `row` and `column` (0-based) into text without a leading "=".
// On failure `text` is empty and `why` holds the reason.
bool decodeFormula(const WorkbookData &book, const StoredFormula &formula, int row, int column, bool relative,
                   std::string &text, std::string &why)
{
    text.clear();
    if (formula.tokenSize > formula.bytes.size()) {
        why = "damaged tokens";
        return false;
    }
    return Decoder(book, formula, row, column, relative).run(text, why);
}

} // namespace Xls
