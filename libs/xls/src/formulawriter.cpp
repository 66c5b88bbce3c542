// Formula text compiled to BIFF8 tokens (reverse Polish), with the function table the reader uses.
#include "bytewriter.h"
#include "functions.h"
#include "writerdata.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace Xls {

// Returns the index of the entry for these sheets, adding it when it is new. Formulas that name
// the same sheets share one entry, and indexes already written into tokens stay valid because
// entries are only appended.
uint16_t FormulaReferences::externSheet(uint16_t supBook, uint16_t first, uint16_t last)
{
    for (size_t i = 0; i < externSheets.size(); ++i) {
        if (externSheets[i][0] == supBook && externSheets[i][1] == first && externSheets[i][2] == last)
            return uint16_t(i);
    }
    externSheets.push_back({supBook, first, last});
    return uint16_t(externSheets.size() - 1);
}

namespace {

constexpr size_t MaxTokenBytes = 1800; // what the suites accept for one formula
// Bounds the parser's recursion through parentheses, calls and signs, which share one counter, so
// that a long run of "(" ends in an error and not in an exhausted stack.
constexpr int MaxDepth = 255;

// Functions of later versions, which this format calls through an add-in name.
const char *const laterFunctions[][2] = {
    {"IFERROR", "VV"}, {"SUMIFS", "RR"}, {"COUNTIFS", "RV"}, {"AVERAGEIF", "RVR"}, {"AVERAGEIFS", "RR"},
};

// Functions of the analysis add-in, which this format calls by their add-in names, with the operand kind of each
// argument (the last one repeats).
const char *const addInFunctions[][2] = {
    {"EDATE", "V"},       {"EOMONTH", "V"},     {"YEARFRAC", "V"},     {"WEEKNUM", "V"},     {"NETWORKDAYS", "VVR"},
    {"WORKDAY", "VVR"},   {"ISEVEN", "V"},      {"ISODD", "V"},        {"MROUND", "V"},      {"QUOTIENT", "V"},
    {"GCD", "R"},         {"LCM", "R"},         {"RANDBETWEEN", "V"},  {"CONVERT", "V"},     {"DEC2HEX", "V"},
    {"HEX2DEC", "V"},     {"DEC2BIN", "V"},     {"BIN2DEC", "V"},      {"DEC2OCT", "V"},     {"OCT2DEC", "V"},
    {"SQRTPI", "V"},      {"FACTDOUBLE", "V"},  {"MULTINOMIAL", "R"},  {"DELTA", "V"},       {"GESTEP", "V"},
    {"ERF", "V"},         {"ERFC", "V"},        {"SERIESSUM", "VVVR"}, {"XIRR", "RRV"},      {"XNPV", "VRR"},
};

// One kind of node for the whole syntax tree; `kind` tells which fields count. Parser fills it and
// Emitter only reads it. Operators, calls and parentheses own their operands through `children`,
// in written order.
struct Node {
    enum Kind { Number, String, Boolean, Error, Missing, Reference, Name, Function, Unary, Percent, Binary, Paren,
                Array } kind;
    double number = 0;
    std::string text;          // strings, function and name texts, operators
    // Kept beside the upper-case `text` because a function known to no table is stored under the
    // name the user typed.
    std::string spelling;      // a function's name as written
    uint8_t code = 0;          // booleans, errors
    // References: cells and areas (rows and columns 0-based), with the sheets they name.
    bool area = false, hasSheet = false;
    bool deleted = false;      // a reference the suites wrote as #REF! after its cells went (Sheet1!#REF!)
    uint16_t firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
    bool firstRowAbsolute = false, lastRowAbsolute = false, firstColumnAbsolute = false, lastColumnAbsolute = false;
    uint16_t firstSheet = 0, lastSheet = 0;
    std::vector<std::unique_ptr<Node>> children;
    std::vector<std::vector<std::unique_ptr<Node>>> rows; // array constants
    explicit Node(Kind k) : kind(k) {}
};
using NodePtr = std::unique_ptr<Node>;

// Compares as UTF-16 so that letters outside ASCII can match too. Text that does not convert
// equals nothing, not even itself.
bool equalNoCase(const std::string &a, const std::string &b)
{
    Utf16 x, y;
    return toUtf16(a, x) && toUtf16(b, y) && equalIgnoringCase(x, y);
}

// Works byte by byte. The cast matters: toupper is undefined for the negative values that bytes of
// UTF-8 text can have as plain char.
std::string upper(std::string text)
{
    for (char &c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A recursive descent parser with one method for each level of binding, weakest first: comparison,
// concatenation, additive, multiplicative, power, percent, unary, primary. Each calls the next for
// its operands. A null node means that error() has been called, and it travels up unchanged to
// run().
class Parser {
public:
    Parser(const std::string &text, const FormulaReferences &references) : m_text(text), m_refs(references) {}

    // Accepts the text with or without its leading "=". Text left over after a complete expression
    // is an error, so "1 2" does not pass as 1.
    NodePtr run(std::string &why)
    {
        size_t start = 0;
        while (start < m_text.size() && m_text[start] == ' ')
            ++start;
        if (start < m_text.size() && m_text[start] == '=')
            ++start;
        m_at = start;
        NodePtr root = comparison();
        skipSpaces();
        if (root && m_at != m_text.size())
            error("unexpected text at \"" + m_text.substr(m_at, 12) + "\"");
        if (!m_why.empty()) {
            why = m_why;
            return nullptr;
        }
        return root;
    }

private:
    // Keeps the first reason, which is the one nearest to the cause; later ones only follow from
    // it.
    void error(const std::string &why)
    {
        if (m_why.empty())
            m_why = why;
    }
    void skipSpaces()
    {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\n' || m_text[m_at] == '\r'))
            ++m_at;
    }
    // Skips spaces first and leaves them skipped even when `op` is not there. Code that must see a
    // space has to look before it calls this.
    bool accept(const char *op)
    {
        skipSpaces();
        const size_t length = std::char_traits<char>::length(op);
        if (m_text.compare(m_at, length, op) == 0) {
            m_at += length;
            return true;
        }
        return false;
    }
    char peek()
    {
        skipSpaces();
        return m_at < m_text.size() ? m_text[m_at] : '\0';
    }
    // Takes ownership of both operands and passes a failure on: with either one null there is no
    // node.
    NodePtr binary(const char *op, NodePtr left, NodePtr right)
    {
        if (!left || !right)
            return nullptr;
        auto node = std::make_unique<Node>(Node::Binary);
        node->text = op;
        node->children.push_back(std::move(left));
        node->children.push_back(std::move(right));
        return node;
    }

    NodePtr comparison()
    {
        NodePtr left = concatenation();
        for (;;) {
            const char *op = nullptr;
            // The two-character operators come first; otherwise "<=" would be read as "<" and
            // leave a stray "=".
            for (const char *candidate : {"<>", "<=", ">=", "=", "<", ">"}) {
                if (accept(candidate)) {
                    op = candidate;
                    break;
                }
            }
            if (!op)
                return left;
            // Wrapping the tree built so far as the left operand makes equal operators group from
            // the left: 1-2-3 becomes (1-2)-3. The other binary levels do the same.
            left = binary(op, std::move(left), concatenation());
        }
    }
    NodePtr concatenation()
    {
        NodePtr left = additive();
        while (accept("&"))
            left = binary("&", std::move(left), additive());
        return left;
    }
    NodePtr additive()
    {
        NodePtr left = multiplicative();
        for (;;) {
            if (accept("+"))
                left = binary("+", std::move(left), multiplicative());
            else if (accept("-"))
                left = binary("-", std::move(left), multiplicative());
            else
                return left;
        }
    }
    NodePtr multiplicative()
    {
        NodePtr left = power();
        for (;;) {
            if (accept("*"))
                left = binary("*", std::move(left), power());
            else if (accept("/"))
                left = binary("/", std::move(left), power());
            else
                return left;
        }
    }
    // Powers group from the left too, so 2^3^2 is (2^3)^2 = 64, as in spreadsheets and unlike
    // usual mathematics.
    NodePtr power()
    {
        NodePtr left = percent();
        while (accept("^"))
            left = binary("^", std::move(left), percent());
        return left;
    }
    NodePtr percent()
    {
        NodePtr operand = unary();
        // The loop allows repeated signs: 50%% is two Percent nodes around 50.
        while (operand && accept("%")) {
            auto node = std::make_unique<Node>(Node::Percent);
            node->children.push_back(std::move(operand));
            operand = std::move(node);
        }
        return operand;
    }
    // A sign binds tighter than "^", so -2^2 is (-2)^2 = 4. Since the operands of the binary
    // operators also come through here, 2^-1 needs no parentheses.
    NodePtr unary()
    {
        const bool minus = accept("-");
        if (minus || accept("+")) {
            // Counted because each sign is one more recursion: "---1" goes three levels deep.
            if (++m_depth > MaxDepth) {
                error("nested too deeply");
                return nullptr;
            }
            NodePtr operand = unary();
            --m_depth;
            if (!operand)
                return nullptr;
            auto node = std::make_unique<Node>(Node::Unary);
            node->text = minus ? "-" : "+";
            node->children.push_back(std::move(operand));
            return node;
        }
        return primary();
    }

    NodePtr primary();
    NodePtr constant();
    NodePtr arrayConstant();
    NodePtr call(const std::string &name);
    bool sheetPrefix(Node &node);
    bool reference(Node &node);
    std::string stringLiteral();

    const std::string &m_text;
    const FormulaReferences &m_refs;
    size_t m_at = 0;
    int m_depth = 0;
    std::string m_why;
};

// Expects m_at on the opening quote and leaves it behind the closing one. A doubled quote stands
// for one: "a""b" gives a"b.
std::string Parser::stringLiteral()
{
    std::string text;
    ++m_at; // the opening quote
    for (;;) {
        if (m_at >= m_text.size()) {
            error("a text without its closing quote");
            return text;
        }
        const char c = m_text[m_at++];
        if (c == '"') {
            if (m_at < m_text.size() && m_text[m_at] == '"') {
                text += '"';
                ++m_at;
                continue;
            }
            return text;
        }
        text += c;
    }
}

// Reads one literal, either for an array or for primary(). A signed number is accepted only for
// arrays, because in expressions unary() has already taken the sign.
NodePtr Parser::constant()
{
    skipSpaces();
    if (m_at >= m_text.size()) {
        error("the formula ends too early");
        return nullptr;
    }
    const char c = m_text[m_at];
    if (c == '"') {
        auto node = std::make_unique<Node>(Node::String);
        node->text = stringLiteral();
        return node;
    }
    if (c == '#') {
        static const std::pair<const char *, uint8_t> errors[] = {
            {"#NULL!", 0x00}, {"#DIV/0!", 0x07}, {"#VALUE!", 0x0F}, {"#REF!", 0x17},
            {"#NAME?", 0x1D}, {"#NUM!", 0x24},   {"#N/A", 0x2A}};
        for (const auto &[text, code] : errors) {
            const size_t length = std::char_traits<char>::length(text);
            // substr stops at the end of the text, so a shorter remainder simply fails to match.
            if (upper(m_text.substr(m_at, length)) == text) {
                m_at += length;
                auto node = std::make_unique<Node>(Node::Error);
                node->code = code;
                return node;
            }
        }
        error("unknown error value");
        return nullptr;
    }
    const bool negative = c == '-';
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' || negative) {
        const char *begin = m_text.c_str() + m_at;
        char *end = nullptr;
        const double value = std::strtod(begin, &end);
        // strtod sets `end` to `begin` when nothing could be read, as for a lone ".". A number too
        // large for a double, such as 1E999, comes back infinite and is refused as well.
        if (end == begin || !std::isfinite(value)) {
            error("bad number");
            return nullptr;
        }
        m_at += size_t(end - begin);
        auto node = std::make_unique<Node>(Node::Number);
        node->number = value;
        return node;
    }
    for (const char *word : {"TRUE", "FALSE"}) {
        const size_t length = std::char_traits<char>::length(word);
        if (upper(m_text.substr(m_at, length)) == word) {
            m_at += length;
            auto node = std::make_unique<Node>(Node::Boolean);
            node->code = word[0] == 'T';
            return node;
        }
    }
    error("bad constant in an array");
    return nullptr;
}

// Entered behind the opening brace. Elements are literals only, so a cell or a call inside is an
// error, and so is an empty "{}".
NodePtr Parser::arrayConstant()
{
    auto node = std::make_unique<Node>(Node::Array);
    node->rows.emplace_back();
    for (;;) {
        NodePtr value = constant();
        if (!value)
            return nullptr;
        node->rows.back().push_back(std::move(value));
        if (accept(","))
            continue;
        if (accept(";")) {
            node->rows.emplace_back();
            continue;
        }
        if (accept("}"))
            break;
        error("bad array constant");
        return nullptr;
    }
    // Emitter stores one column count for the whole array, taken from the first row, so the rows
    // must agree.
    for (const auto &row : node->rows) {
        if (row.size() != node->rows.front().size()) {
            error("array rows of different lengths");
            return nullptr;
        }
    }
    // The stored counts are one less than the real ones, in two bytes and one byte: 65535 and 255
    // are the largest.
    if (node->rows.size() > 65536 || node->rows.front().size() > 256) {
        error("array constant too large");
        return nullptr;
    }
    return node;
}

// Entered behind the opening parenthesis. SUM() gets no children, while a gap between commas
// becomes a Missing node: IF(A1,,2) has three children, the second one Missing.
NodePtr Parser::call(const std::string &name)
{
    auto node = std::make_unique<Node>(Node::Function);
    node->text = upper(name);
    node->spelling = name;
    // Lowered again only when the call succeeds; after an error no tree is returned and the
    // counter no longer matters.
    if (++m_depth > MaxDepth) {
        error("nested too deeply");
        return nullptr;
    }
    if (!accept(")")) {
        for (;;) {
            skipSpaces();
            if (peek() == ',' || peek() == ')') {
                node->children.push_back(std::make_unique<Node>(Node::Missing));
            } else {
                NodePtr argument = comparison();
                if (!argument)
                    return nullptr;
                node->children.push_back(std::move(argument));
            }
            if (accept(","))
                continue;
            if (accept(")"))
                break;
            error("a function call without its closing parenthesis");
            return nullptr;
        }
    }
    --m_depth;
    return node;
}

// "Sheet1!", "'一 月'!", "Sheet1:Sheet3!" before a reference; the sheets must be the workbook's own.
bool Parser::sheetPrefix(Node &node)
{
    // Returns false with m_at put back when no sheet name ends here, so the caller can try the
    // same text as something else. True means that a prefix was read, perhaps with an error, so
    // m_why must be looked at before `node` is used.
    const size_t start = m_at;
    std::string names;
    if (m_text[m_at] == '\'') {
        ++m_at;
        for (;;) {
            if (m_at >= m_text.size()) {
                m_at = start;
                return false;
            }
            const char c = m_text[m_at++];
            if (c == '\'') {
                if (m_at < m_text.size() && m_text[m_at] == '\'') {
                    names += '\'';
                    ++m_at;
                    continue;
                }
                break;
            }
            names += c;
        }
    } else {
        // The colon is let through for sheet spans, so "A1:B2" is read to its end here, found to
        // have no "!" behind it and given back.
        while (m_at < m_text.size()) {
            const unsigned char c = static_cast<unsigned char>(m_text[m_at]);
            if (!(std::isalnum(c) || c == '_' || c == '.' || c == ':' || c >= 0x80))
                break;
            names += char(c);
            ++m_at;
        }
    }
    if (m_at >= m_text.size() || m_text[m_at] != '!' || names.empty()) {
        m_at = start;
        return false;
    }
    ++m_at;
    if (names.find('[') != std::string::npos) {
        error("reference to another workbook");
        return true;
    }
    // Without a colon substr takes the whole name, and first and last are the same sheet.
    const size_t colon = names.find(':');
    const std::string first = names.substr(0, colon);
    const std::string last = colon == std::string::npos ? first : names.substr(colon + 1);
    int firstIndex = -1, lastIndex = -1;
    for (size_t s = 0; s < m_refs.sheetNames.size(); ++s) {
        if (equalNoCase(m_refs.sheetNames[s], first))
            firstIndex = int(s);
        if (equalNoCase(m_refs.sheetNames[s], last))
            lastIndex = int(s);
    }
    if (firstIndex < 0 || lastIndex < 0) {
        error("reference to a sheet the workbook does not have: " + names);
        return true;
    }
    node.hasSheet = true;
    // Sheets written in reverse order are put right: "Sheet3:Sheet1" covers the same sheets as
    // "Sheet1:Sheet3".
    node.firstSheet = uint16_t(std::min(firstIndex, lastIndex));
    node.lastSheet = uint16_t(std::max(firstIndex, lastIndex));
    return true;
}

// A1, $A$1, A1:B2, A:B, 1:3 at the current position; false (and nothing read) when none is there.
bool Parser::reference(Node &node)
{
    // One end of a reference, 0-based. A missing half stays at -1: "A" has no row and "1" no
    // column. A row of -2 marks a written row 0, which is refused.
    struct Part {
        bool columnAbsolute = false, rowAbsolute = false;
        int column = -1, row = -1;
    };
    auto part = [this](size_t &at, Part &p) {
        const size_t start = at;
        if (at < m_text.size() && m_text[at] == '$') {
            p.columnAbsolute = true;
            ++at;
        }
        int letters = 0, column = 0;
        while (at < m_text.size() && std::isalpha(static_cast<unsigned char>(m_text[at])) && letters < 4) {
            // A is 1 here, not 0: "IV" gives 9 * 26 + 22 = 256, and one less is column 255. Up to
            // four letters are read so that a longer word is recognised as no column.
            column = column * 26 + (std::toupper(static_cast<unsigned char>(m_text[at])) - 'A' + 1);
            ++at;
            ++letters;
        }
        // With no letters, a "$" read at the start belongs to the row, as in "$1:$3", and the mark
        // is moved there.
        if (letters > 0 && letters <= 3)
            p.column = column - 1;
        else if (letters > 0)
            return at = start, false;
        else if (p.columnAbsolute)
            p.rowAbsolute = true, p.columnAbsolute = false;
        if (letters > 0 && at < m_text.size() && m_text[at] == '$') {
            p.rowAbsolute = true;
            ++at;
        }
        long row = 0;
        int digits = 0;
        // Eight digits at most keep the sum well inside a long. A ninth digit is then found by the
        // check on the next character, and the whole part is refused.
        while (at < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[at])) && digits < 8) {
            row = row * 10 + (m_text[at] - '0');
            ++at;
            ++digits;
        }
        if (digits > 0)
            p.row = row > 0 ? int(std::min<long>(row, 0x7FFFFFF)) - 1 : -2;
        else if (p.rowAbsolute && letters > 0)
            return at = start, false;
        if (p.row == -2 || (p.column < 0 && p.row < 0))
            return at = start, false;
        // What follows must not continue a name.
        if (at < m_text.size()) {
            const unsigned char next = static_cast<unsigned char>(m_text[at]);
            // This tells LOG10(5) from the cell LOG10 and keeps "Q1_Total" whole, so that both can
            // be read as a name further on.
            if (std::isalnum(next) || next == '_' || next == '.' || next == '(' || next >= 0x80)
                return at = start, false;
        }
        return true;
    };
    size_t at = m_at;
    Part first, last;
    if (!part(at, first))
        return false;
    bool isArea = false;
    size_t afterFirst = at;
    if (at < m_text.size() && m_text[at] == ':') {
        size_t next = at + 1;
        // Both ends must have the same form: two cells, two columns or two rows. "A1:B" does not
        // qualify, and only A1 is taken.
        if (part(next, last) && (last.column < 0) == (first.column < 0) && (last.row < 0) == (first.row < 0)) {
            isArea = true;
            at = next;
        }
    }
    if (!isArea && (first.column < 0 || first.row < 0))
        return false; // "A" or "12" alone is no reference
    // The position moves only now, so the false returns above leave it where it was.
    m_at = isArea ? at : afterFirst;
    if (!isArea)
        last = first;
    // Whole columns and rows; an xlsx whole column (rows 1 to 1,048,576) is this format's whole column.
    if (first.row < 0 || (first.row == 0 && last.row == 1048575)) {
        first.row = 0;
        last.row = 65535;
    }
    if (first.column < 0) {
        first.column = 0;
        last.column = 255;
    }
    // Sets an error but still returns true: the text is a reference, only one that does not fit,
    // and must not be tried again as a name. Callers check m_why for this reason.
    if (first.row > 65535 || last.row > 65535 || first.column > 255 || last.column > 255) {
        error("reference beyond row 65,536 or column IV");
        return true;
    }
    node.area = isArea;
    // Corners may be written in any order; "B2:A1" is stored as rows 0 to 1 and columns 0 to 1.
    node.firstRow = uint16_t(std::min(first.row, last.row));
    node.lastRow = uint16_t(std::max(first.row, last.row));
    node.firstColumn = uint16_t(std::min(first.column, last.column));
    node.lastColumn = uint16_t(std::max(first.column, last.column));
    node.firstRowAbsolute = first.rowAbsolute;
    node.lastRowAbsolute = last.rowAbsolute;
    node.firstColumnAbsolute = first.columnAbsolute;
    node.lastColumnAbsolute = last.columnAbsolute;
    return true;
}

// The order of the attempts decides the meaning: parentheses, arrays and literals by their first
// character, then a sheet prefix, a reference, a call, and last a constant word or a name.
NodePtr Parser::primary()
{
    skipSpaces();
    if (m_at >= m_text.size()) {
        error("the formula ends too early");
        return nullptr;
    }
    const char c = m_text[m_at];
    if (c == '(') {
        ++m_at;
        if (++m_depth > MaxDepth) {
            error("nested too deeply");
            return nullptr;
        }
        NodePtr inner = comparison();
        --m_depth;
        if (!inner)
            return nullptr;
        if (!accept(")")) {
            error("a parenthesis without its closing one");
            return nullptr;
        }
        // Parentheses stay in the tree, although its shape already fixes the order of calculation,
        // because they have a token of their own and reappear when the formula is shown.
        auto node = std::make_unique<Node>(Node::Paren);
        node->children.push_back(std::move(inner));
        return node;
    }
    if (c == '{') {
        ++m_at;
        return arrayConstant();
    }
    if (c == '"' || c == '#' || std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
        // Digits may start a row range ("1:3").
        if (std::isdigit(static_cast<unsigned char>(c))) {
            // Tried before the number because strtod would read the "1" of "1:3" and leave ":3"
            // behind. For plain numbers reference() gives the text back untouched.
            auto node = std::make_unique<Node>(Node::Reference);
            if (reference(*node))
                return m_why.empty() ? std::move(node) : nullptr;
        }
        return constant();
    }
    auto node = std::make_unique<Node>(Node::Reference);
    // Must come before the plain reference: in "ABC1!A1" the sheet name itself would pass for a
    // cell.
    if (sheetPrefix(*node)) {
        if (!m_why.empty())
            return nullptr;
        // A reference whose cells were deleted: the sheet stays, the cells are #REF!.
        if (upper(m_text.substr(m_at, 5)) == "#REF!") {
            m_at += 5;
            node->deleted = true;
            return node;
        }
        if (!reference(*node)) {
            error("a sheet name without a reference");
            return nullptr;
        }
        if (!m_why.empty())
            return nullptr;
        // Both ends naming the same sheets ('Data'!A1:'Data'!B2) make one area.
        if (!node->area && m_at < m_text.size() && m_text[m_at] == ':') {
            // Remembered so that a second half that does not fit puts the position back on the
            // colon. run() then reports the colon as unexpected text.
            const size_t colon = m_at;
            ++m_at;
            Node end(Node::Reference);
            if (m_at < m_text.size() && sheetPrefix(end) && m_why.empty() && end.firstSheet == node->firstSheet
                && end.lastSheet == node->lastSheet && reference(end) && m_why.empty() && !end.area) {
                node->area = true;
                node->firstRow = std::min(node->firstRow, end.firstRow);
                node->lastRow = std::max(node->lastRow, end.lastRow);
                node->firstColumn = std::min(node->firstColumn, end.firstColumn);
                node->lastColumn = std::max(node->lastColumn, end.lastColumn);
                node->lastRowAbsolute = end.lastRowAbsolute;
                node->lastColumnAbsolute = end.lastColumnAbsolute;
            } else if (m_why.empty()) {
                m_at = colon;
            }
        }
        return m_why.empty() ? std::move(node) : nullptr;
    }
    if (reference(*node))
        return m_why.empty() ? std::move(node) : nullptr;
    // A function or a name.
    const size_t start = m_at;
    while (m_at < m_text.size()) {
        const unsigned char ch = static_cast<unsigned char>(m_text[m_at]);
        if (!(std::isalnum(ch) || ch == '_' || ch == '.' || ch == '\\' || ch >= 0x80))
            break;
        ++m_at;
    }
    if (m_at == start) {
        error(std::string("unexpected character '") + c + "'");
        return nullptr;
    }
    std::string word = m_text.substr(start, m_at - start);
    // Asked before the test for TRUE and FALSE, so that TRUE() remains a function call while a
    // bare TRUE is a constant.
    if (accept("("))
        return call(word);
    const std::string upperWord = upper(word);
    if (upperWord == "TRUE" || upperWord == "FALSE") {
        auto value = std::make_unique<Node>(Node::Boolean);
        value->code = upperWord == "TRUE";
        return value;
    }
    auto name = std::make_unique<Node>(Node::Name);
    name->text = word;
    return name;
}

// Emits the tree as tokens; `kind` is the operand class the context wants ('V', 'R' or 'A').
class Emitter {
public:
    Emitter(FormulaReferences &refs, std::vector<uint8_t> &tokens, std::vector<uint8_t> &extra, bool nameFormula)
        : m_refs(refs), m_out(tokens), m_extra(extra), m_nameFormula(nameFormula)
    {
    }
    void emit(const Node &node, char kind);
    std::string why;

private:
    // The class is part of the token's number: a cell is 0x24 as a reference, 0x44 as a value and
    // 0x64 as an array.
    static uint8_t classed(uint8_t base, char kind)
    {
        return uint8_t(kind == 'R' ? base : kind == 'V' ? base + 0x20 : base + 0x40);
    }
    void string(const std::string &text, bool wideLength, std::vector<uint8_t> &out);
    void reference(const Node &node, char kind);
    void function(const Node &node, char kind);

    FormulaReferences &m_refs;
    std::vector<uint8_t> &m_out;
    std::vector<uint8_t> &m_extra;
    bool m_nameFormula;
};

// The limit applies to UTF-16 units, so a character outside the basic plane counts twice. Array
// constants have a two-byte length and may hold 32,767 units; text among the tokens ends at 255.
void Emitter::string(const std::string &text, bool wideLength, std::vector<uint8_t> &out)
{
    Utf16 units;
    if (!toUtf16(text, units)) {
        why = "text that is not UTF-8";
        return;
    }
    if (units.size() > (wideLength ? 32767u : 255u)) {
        why = "a text in a formula over 255 characters";
        return;
    }
    putUnicodeString(out, units, !wideLength);
}

void Emitter::reference(const Node &node, char kind)
{
    // The bits mark what is relative, the opposite of the node's flags: A1 gives 0xC000, $A$1
    // gives 0, and $B1 gives 0x8001. Decoder::cell reads them the same way.
    auto columnField = [](uint16_t column, bool columnAbsolute, bool rowAbsolute) {
        return uint16_t(column | (columnAbsolute ? 0 : 0x4000) | (rowAbsolute ? 0 : 0x8000));
    };
    // node.area alone keeps "A1:A1" an area although its corners are equal.
    const bool area = node.area || node.firstRow != node.lastRow || node.firstColumn != node.lastColumn;
    if (node.deleted) {
        // PtgRefErr3d: the sheet and a cell that is no more.
        putU8(m_out, classed(0x3C, kind));
        putU16(m_out, m_refs.externSheet(0, m_refs.tab(node.firstSheet), m_refs.tab(node.lastSheet)));
        putU16(m_out, 0);
        putU16(m_out, 0);
        return;
    }
    if (m_nameFormula && !node.hasSheet) {
        why = "a reference of a defined name without its sheet";
        return;
    }
    if (node.hasSheet) {
        putU8(m_out, classed(area ? 0x3B : 0x3A, kind));
        putU16(m_out, m_refs.externSheet(0, m_refs.tab(node.firstSheet), m_refs.tab(node.lastSheet)));
    } else {
        putU8(m_out, classed(area ? 0x25 : 0x24, kind));
    }
    if (area) {
        // Both rows go before both columns, the order in which Decoder::area reads them.
        putU16(m_out, node.firstRow);
        putU16(m_out, node.lastRow);
        putU16(m_out, columnField(node.firstColumn, node.firstColumnAbsolute, node.firstRowAbsolute));
        putU16(m_out, columnField(node.lastColumn, node.lastColumnAbsolute, node.lastRowAbsolute));
    } else {
        putU16(m_out, node.firstRow);
        putU16(m_out, columnField(node.firstColumn, node.firstColumnAbsolute, node.firstRowAbsolute));
    }
}

void Emitter::function(const Node &node, char kind)
{
    // Functions of later versions come as files carry them ("_xlfn.STDEV.S") or, for those this format knows by
    // an add-in name, plainly ("SUMIFS"); either way they are written through the add-in name "_xlfn." + name,
    // unless the workbook names them.
    static const std::string prefix = "_XLFN.";
    // The text is already in upper case, which is why the prefix is compared in upper case too.
    // "_xlfn.STDEV.S" arrives as "_XLFN.STDEV.S" and leaves "STDEV.S".
    const bool marked = node.text.compare(0, prefix.size(), prefix) == 0;
    const std::string plain = marked ? node.text.substr(prefix.size()) : node.text;
    const FunctionInfo *info = marked ? nullptr : functionByName(plain);
    const int count = int(node.children.size());
    const char *laterKinds = nullptr;
    for (const auto &later : laterFunctions) {
        if (plain == later[0])
            laterKinds = later[1];
    }
    // A later function this writer has no operand classes for takes references as references.
    if (marked && !laterKinds)
        laterKinds = "R";
    // A function the workbook names (a user function, or a later or add-in function as the suites store it: a
    // hidden name of its own) is called through that name; one of the analysis add-in through its add-in name.
    int named = -1;
    // Skipped for a function of the table. Otherwise the first name of workbook scope wins,
    // whether it is stored with the "_xlfn." prefix or without.
    for (size_t i = 0; !info && i < m_refs.names.size() && named < 0; ++i) {
        if (m_refs.names[i].sheet < 0
            && (equalNoCase(m_refs.names[i].name, node.text) || equalNoCase(m_refs.names[i].name, "_xlfn." + plain)))
            named = int(i);
    }
    std::string addInName = laterKinds ? "_xlfn." + plain : std::string();
    for (const auto &addIn : addInFunctions) {
        if (!info && !marked && plain == addIn[0]) {
            laterKinds = addIn[1];
            addInName = plain;
        }
    }
    // A later function goes through a hidden function name of its own, as the suites store them, unless the
    // workbook calls it through an add-in name already.
    if (named < 0 && laterKinds && addInName.compare(0, prefix.size(), "_xlfn.") == 0
        && std::find(m_refs.addInNames.begin(), m_refs.addInNames.end(), addInName) == m_refs.addInNames.end()) {
        Writer::DefinedName function;
        function.name = addInName;
        function.hidden = true;
        // Appending keeps the indexes of earlier names, which tokens may already hold. The next
        // call of the same function finds this entry in the search above and adds no other.
        m_refs.names.push_back(function);
        ++m_refs.functionNames;
        named = int(m_refs.names.size() - 1);
    }
    // Any other function the workbook does not name (a user function of its macros, one of another add-in) is
    // called through a hidden function name of its own, as the suites store a call they cannot resolve.
    if (named < 0 && !info && !laterKinds && node.spelling.size() <= 255) {
        Writer::DefinedName function;
        function.name = node.spelling;
        function.hidden = true;
        m_refs.names.push_back(function);
        ++m_refs.functionNames;
        named = int(m_refs.names.size() - 1);
    }
    if (named >= 0 && !laterKinds)
        laterKinds = "R";
    // Only a name of more than 255 bytes gets this far without a way to be called.
    if (!info && !laterKinds) {
        why = "unknown function: " + node.text;
        return;
    }
    if (info && (count < info->minArgs || count > info->maxArgs)) {
        why = "wrong number of arguments: " + node.text;
        return;
    }
    if (count > 30) {
        why = "more than 30 arguments: " + node.text;
        return;
    }
    // The function's name goes first, as its first operand.
    if (named >= 0) {
        // The name token has the reference class and a 1-based index, followed by two zero bytes.
        putU8(m_out, 0x23);
        putU16(m_out, uint16_t(named + 1));
        putU16(m_out, 0);
    } else if (laterKinds) {
        // Looks the name up or appends it, so repeated calls share one entry. Both outcomes leave
        // `index` on the right place, and the token stores it plus one.
        size_t index = 0;
        while (index < m_refs.addInNames.size() && m_refs.addInNames[index] != addInName)
            ++index;
        if (index == m_refs.addInNames.size())
            m_refs.addInNames.push_back(addInName);
        putU8(m_out, 0x39);
        putU16(m_out, m_refs.externSheet(1, 0xFFFE, 0xFFFE));
        putU16(m_out, uint16_t(index + 1));
        putU16(m_out, 0);
    }
    for (int i = 0; i < count && why.empty(); ++i) {
        // The last letter stands for all further arguments: with "VVR" the third and the fourth
        // both take 'R', since min(3, 2) is 2. A range passed as 'V' would not reach the function
        // as a range.
        char argumentKind = info ? info->argumentKind(i) : laterKinds[std::min<size_t>(size_t(i), std::strlen(laterKinds) - 1)];
        // Inside an array formula a plain value argument is worked out for each element, so the
        // class is raised; reference arguments keep theirs.
        if (kind == 'A' && argumentKind == 'V')
            argumentKind = 'A';
        emit(*node.children[size_t(i)], argumentKind);
    }
    const char result = info ? info->result : 'V';
    // The call's own class: an array when the context or the function asks for one, a reference
    // only when both sides agree on it, otherwise a value.
    const char own = kind == 'A' || result == 'A' ? 'A' : (kind == 'R' && result == 'R') ? 'R' : 'V';
    if (info && info->fixed()) {
        putU8(m_out, classed(0x21, own));
        putU16(m_out, info->index);
    } else {
        putU8(m_out, classed(0x22, own));
        // The name pushed first counts as an argument: EDATE(A1,3) is written with a count of 3.
        // Decoder::function takes it off again as the first operand.
        putU8(m_out, uint8_t(count + (laterKinds ? 1 : 0)));
        putU16(m_out, info ? info->index : ExternalFunction);
    }
}

void Emitter::emit(const Node &node, char kind)
{
    if (!why.empty())
        return;
    switch (node.kind) {
    case Node::Number:
        // Whole numbers up to 65535 take 3 bytes instead of 9. Minus zero passes the comparison
        // with 0, so signbit sends it to the 8-byte form, which keeps its sign.
        if (node.number >= 0 && node.number <= 65535 && node.number == std::floor(node.number)
            && !std::signbit(node.number)) {
            putU8(m_out, 0x1E);
            putU16(m_out, uint16_t(node.number));
        } else {
            putU8(m_out, 0x1F);
            putDouble(m_out, node.number);
        }
        return;
    case Node::String:
        putU8(m_out, 0x17);
        string(node.text, false, m_out);
        return;
    case Node::Boolean:
        putU8(m_out, 0x1D);
        putU8(m_out, node.code);
        return;
    case Node::Error:
        putU8(m_out, 0x1C);
        putU8(m_out, node.code);
        return;
    case Node::Missing:
        putU8(m_out, 0x16);
        return;
    case Node::Reference:
        reference(node, kind);
        return;
    case Node::Name: {
        int found = -1;
        for (size_t i = 0; i < m_refs.names.size(); ++i) {
            const Writer::DefinedName &name = m_refs.names[i];
            // A name of the formula's own sheet replaces a workbook name found earlier, and a
            // workbook name is taken only while nothing has been found. The sheet's name therefore
            // wins in either order.
            if (equalNoCase(name.name, node.text) && (name.sheet == m_refs.sheet || (name.sheet < 0 && found < 0)))
                found = int(i);
        }
        if (found < 0) {
            why = "unknown name: " + node.text;
            return;
        }
        putU8(m_out, classed(0x23, kind));
        putU16(m_out, uint16_t(found + 1));
        putU16(m_out, 0);
        return;
    }
    case Node::Function:
        function(node, kind);
        return;
    case Node::Unary:
        // Operators work on values, so a reference context is not handed down; an array context
        // is.
        emit(*node.children[0], kind == 'A' ? 'A' : 'V');
        putU8(m_out, node.text == "-" ? 0x13 : 0x12);
        return;
    case Node::Percent:
        emit(*node.children[0], kind == 'A' ? 'A' : 'V');
        putU8(m_out, 0x14);
        return;
    case Node::Paren:
        // The context passes through unchanged, so that a range in parentheses can still be a
        // reference for the function around it.
        emit(*node.children[0], kind);
        putU8(m_out, 0x15);
        return;
    case Node::Binary: {
        // The position gives the token: "*" is entry 2 and becomes 0x05. The order must match the
        // first twelve entries of binaryOperators in the reader.
        static const char *const operators[] = {"+", "-", "*", "/", "^", "&", "<", "<=", "=", ">=", ">", "<>"};
        const char operandKind = kind == 'A' ? 'A' : 'V';
        emit(*node.children[0], operandKind);
        emit(*node.children[1], operandKind);
        for (uint8_t i = 0; i < std::size(operators); ++i) {
            if (node.text == operators[i])
                putU8(m_out, uint8_t(0x03 + i));
        }
        return;
    }
    case Node::Array: {
        // A constant array is no place in a sheet, so where a reference is wanted it is written
        // with the value class.
        putU8(m_out, classed(0x20, kind == 'R' ? 'V' : kind));
        // Seven filler bytes belong to the token; the values go to m_extra. Arrays are met here in
        // token order, which is also the order in which Decoder reads that data back.
        m_out.insert(m_out.end(), 7, 0);
        putU8(m_extra, uint8_t(node.rows.front().size() - 1));
        putU16(m_extra, uint16_t(node.rows.size() - 1));
        for (const auto &row : node.rows) {
            for (const NodePtr &value : row) {
                switch (value->kind) {
                case Node::Number:
                    putU8(m_extra, 0x01);
                    putDouble(m_extra, value->number);
                    break;
                case Node::String:
                    putU8(m_extra, 0x02);
                    string(value->text, true, m_extra);
                    break;
                default:
                    putU8(m_extra, value->kind == Node::Boolean ? 0x04 : 0x10);
                    putU8(m_extra, value->code);
                    // Padding to eight bytes, the room that each array value other than a text
                    // takes up.
                    m_extra.insert(m_extra.end(), 7, 0);
                    break;
                }
            }
        }
        return;
    }
    }
}

} // namespace

// The position in the table is the result, so entries must not be moved: Print_Area gives 6 and
// _FilterDatabase 13. Case does not matter, and -1 means an ordinary name.
int builtInName(const std::string &name)
{
    static const char *const names[] = {"Consolidate_Area", "Auto_Open", "Auto_Close", "Extract", "Database",
                                        "Criteria", "Print_Area", "Print_Titles", "Recorder", "Data_Form",
                                        "Auto_Activate", "Auto_Deactivate", "Sheet_Title", "_FilterDatabase"};
    for (int i = 0; i < int(std::size(names)); ++i) {
        if (equalNoCase(name, names[i]))
            return i;
    }
    return -1;
}

// The parts of a name's formula joined by the union operator at its top level ("A!$A:$B,A!$1:$1"); one part when it
// has none.
std::vector<std::string> unionParts(const std::string &text)
{
    std::vector<std::string> parts(1);
    int depth = 0;
    char quote = 0;
    for (const char c : text) {
        if (quote) {
            // Inside quotes only the same quote character ends the text, so a comma in a sheet
            // name does not split. A doubled quote closes and opens again at once, which changes
            // nothing.
            quote = c == quote ? 0 : quote;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '(' || c == '{') {
            ++depth;
        } else if (c == ')' || c == '}') {
            --depth;
        } else if (c == ',' && depth == 0) {
            // The comma itself is dropped. Those inside parentheses or braces have a depth above 0
            // and stay part of the text.
            parts.emplace_back();
            continue;
        }
        parts.back() += c;
    }
    return parts;
}

// Compiles `text` in two steps: Parser builds the tree, Emitter turns it into tokens and extra
// data. On failure `why` is set and `out` is not to be used; entries already added to `references`
// stay there.
bool compileFormula(const std::string &text, FormulaReferences &references, CompiledFormula &out, std::string &why,
                    bool nameFormula, bool array)
{
    if (nameFormula) {
        // A union of references (print titles of rows and columns): each part, then the union token.
        const std::vector<std::string> parts = unionParts(text);
        if (parts.size() > 1) {
            CompiledFormula joined;
            for (size_t i = 0; i < parts.size(); ++i) {
                CompiledFormula part;
                // A part has no comma left at its top level, so this recursion goes one level
                // deep.
                if (!compileFormula(parts[i], references, part, why, true))
                    return false;
                // Reverse Polish order for three parts is a, b, union, c, union, which is why the
                // first part adds no operator. The extra data is joined in the same order as the
                // tokens.
                joined.tokens.insert(joined.tokens.end(), part.tokens.begin(), part.tokens.end());
                joined.extra.insert(joined.extra.end(), part.extra.begin(), part.extra.end());
                if (i > 0)
                    joined.tokens.push_back(0x10); // tList
            }
            if (joined.tokens.size() > MaxTokenBytes) {
                why = "formula too long";
                return false;
            }
            out = joined;
            return true;
        }
    }
    out = CompiledFormula();
    Parser parser(text, references);
    NodePtr root = parser.run(why);
    if (!root)
        return false;
    Emitter emitter(references, out.tokens, out.extra, nameFormula);
    // The context of the whole formula: a name may stand for a reference, an array formula
    // computes arrays, and a cell needs one value.
    emitter.emit(*root, nameFormula ? 'R' : array ? 'A' : 'V');
    if (!emitter.why.empty()) {
        why = emitter.why;
        return false;
    }
    // Checked once the tokens are complete; the extra data of array constants does not count
    // towards the limit.
    if (out.tokens.size() > MaxTokenBytes) {
        why = "formula too long";
        return false;
    }
    return true;
}

} // namespace Xls
