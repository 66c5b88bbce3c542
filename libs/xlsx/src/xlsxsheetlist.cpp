// Listing the sheets of a workbook with their used sizes, reading only the workbook part and one pass over each
// sheet's rows and cell references. The rules for which rows and cells count are those of the sheet reader
// (xlsxworksheetreader.cpp): the sizes listed equal what a full load of the workbook gives.
//
// The <dimension> element is not used: Excel, openpyxl and we ourselves count empty cells with a format in it, and
// some writers leave it out or write "A1" for any sheet, so its figures need the same pass to be confirmed.
#include "xlsxsheetlist.h"

#include "xlsxnumberformat_p.h"
#include "xlsxworkbook_p.h"

#include <QDateTime>
#include <QSet>

#include <cmath>
#include <cstring>
#include <string>

namespace Xlsx {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Element text as an XML reader gives it: the named entities and character references decoded.
QString decodedText(const std::string &bytes)
{
    const QByteArray raw = QByteArray::fromRawData(bytes.data(), int(bytes.size()));
    if (!raw.contains('&'))
        return QString::fromUtf8(raw);
    QString out;
    const QString text = QString::fromUtf8(raw);
    for (int i = 0; i < text.size(); ++i) {
        const int semi = text.at(i) == QLatin1Char('&') ? text.indexOf(QLatin1Char(';'), i) : -1;
        if (semi < 0) {
            out.append(text.at(i));
            continue;
        }
        const QStringRef name = text.midRef(i + 1, semi - i - 1);
        if (name == QLatin1String("amp"))
            out.append(QLatin1Char('&'));
        else if (name == QLatin1String("lt"))
            out.append(QLatin1Char('<'));
        else if (name == QLatin1String("gt"))
            out.append(QLatin1Char('>'));
        else if (name == QLatin1String("quot"))
            out.append(QLatin1Char('"'));
        else if (name == QLatin1String("apos"))
            out.append(QLatin1Char('\''));
        else if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = name.startsWith(QLatin1String("#x")) ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok);
            if (ok)
                out.append(QString::fromUcs4(&code, 1));
        }
        i = semi;
    }
    return out;
}

struct Attribute
{
    const char *name = nullptr;
    int nameSize = 0;
    const char *value = nullptr;
    int valueSize = 0;
    bool is(const char *n) const { return int(std::strlen(n)) == nameSize && std::memcmp(name, n, size_t(nameSize)) == 0; }
    QByteArray bytes() const { return QByteArray(value, valueSize); }
    // The value as QString::toInt() reads it (0 when it is no number), plain digits read in place.
    int number() const
    {
        if (valueSize < 1 || valueSize > 9)
            return QString::fromLatin1(bytes()).toInt();
        int n = 0;
        for (int at = 0; at < valueSize; ++at) {
            if (value[at] < '0' || value[at] > '9')
                return QString::fromLatin1(bytes()).toInt();
            n = n * 10 + (value[at] - '0');
        }
        return n;
    }
};

// An element's local name, in place in the buffer.
struct Name
{
    const char *text;
    int size;
    template <int N>
    bool operator==(const char (&literal)[N]) const
    {
        return size == N - 1 && std::memcmp(text, literal, N - 1) == 0;
    }
};

template <typename Visit>
void forAttributes(const char *p, const char *e, Visit visit)
{
    while (p < e) {
        while (p < e && isSpace(*p))
            ++p;
        Attribute a;
        a.name = p;
        while (p < e && *p != '=' && !isSpace(*p))
            ++p;
        a.nameSize = int(p - a.name);
        while (p < e && *p != '"' && *p != '\'')
            ++p;
        if (p >= e)
            return;
        const char quote = *p++;
        a.value = p;
        while (p < e && *p != quote)
            ++p;
        a.valueSize = int(p - a.value);
        ++p;
        visit(a);
    }
}

// One pass over a sheet part, chunk by chunk, tag by tag.
class SheetScan
{
public:
    SheetScan(QIODevice *device, bool date1904) : m_device(device), m_date1904(date1904) {}
    bool run(ListedSheet *sheet, QString *error);

private:
    enum class Child { None, Value, Formula };

    bool fill();
    void startTag(const char *tag, int size, bool empty);
    void endTag();
    void startRow(const char *attributes, int size);
    void startCell(const char *attributes, int size);
    void endCell();
    bool cellHoldsValue() const;

    QIODevice *m_device;
    bool m_date1904;
    QByteArray m_buffer;
    int m_pos = 0;
    bool m_atEnd = false;
    QString m_error;

    int m_depth = 0;
    QByteArray m_root;
    int m_sheetDataDepth = -1; // depth of the open <sheetData>, -1 outside
    bool m_inRow = false;
    int m_rowNumber = 0;
    int m_lastRowNumber = 0; // the highest row read so far
    int m_lastColumn = 0;    // in the open row
    bool m_inCell = false;
    int m_cellColumn = 0;
    bool m_cellCounts = false; // the cell would raise a size: its value is looked at
    std::string m_type; // strings keep their room from cell to cell
    Child m_child = Child::None;
    bool m_hasValue = false, m_hasFormula = false, m_hasInline = false, m_sharedFormula = false;
    int m_sharedIndex = -1;
    std::string m_value, m_formula;

    ListedSheet *m_sheet = nullptr;
};

bool SheetScan::fill()
{
    if (m_atEnd)
        return false;
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    constexpr int Chunk = 1 << 20;
    const int kept = m_buffer.size();
    // Room for a chunk and the markup left from the chunk before: the buffer is not moved as it refills.
    if (m_buffer.capacity() < kept + Chunk)
        m_buffer.reserve(kept + 2 * Chunk);
    m_buffer.resize(kept + Chunk);
    const qint64 n = m_device->read(m_buffer.data() + kept, Chunk);
    m_buffer.resize(kept + int(qMax<qint64>(0, n)));
    if (n < 0)
        m_error = m_device->errorString().isEmpty() ? QStringLiteral("damaged zip entry") : m_device->errorString();
    if (n <= 0)
        m_atEnd = true;
    return n > 0;
}

bool SheetScan::run(ListedSheet *sheet, QString *error)
{
    m_sheet = sheet;
    for (;;) {
        const char *data = m_buffer.constData();
        const int size = m_buffer.size();
        const char *lt = static_cast<const char *>(std::memchr(data + m_pos, '<', size_t(size - m_pos)));
        if (!lt) {
            if (m_child != Child::None)
                (m_child == Child::Value ? m_value : m_formula).append(data + m_pos, size - m_pos);
            m_pos = size;
            if (!fill())
                break;
            continue;
        }
        const int at = int(lt - data);
        if (m_child != Child::None)
            (m_child == Child::Value ? m_value : m_formula).append(data + m_pos, at - m_pos);
        m_pos = at;
        // Find the end of the markup that starts here; read on when it is not in the buffer yet.
        const char *end = nullptr;
        int skip = 0;
        const int left = size - at;
        if (left >= 4 && lt[1] == '!' && std::memcmp(lt, "<!--", 4) == 0) {
            const QByteArray::const_iterator found = std::search(lt + 4, data + size, "-->", "-->" + 3);
            end = found == data + size ? nullptr : found + 2;
        } else if (left >= 9 && lt[1] == '!' && std::memcmp(lt, "<![CDATA[", 9) == 0) {
            const char *found = std::search(lt + 9, data + size, "]]>", "]]>" + 3);
            if (found != data + size) {
                if (m_child != Child::None)
                    (m_child == Child::Value ? m_value : m_formula).append(lt + 9, int(found - lt - 9));
                end = found + 2;
            }
        } else if (left >= 2 && (lt[1] == '?' || lt[1] == '!')) {
            end = static_cast<const char *>(std::memchr(lt, '>', size_t(left)));
            skip = 1;
        } else {
            // The first '>' outside quoted attribute values: values are skipped whole, quote to quote.
            const char *limit = data + size;
            const char *p = lt + 1;
            const char *gt = static_cast<const char *>(std::memchr(p, '>', size_t(limit - p)));
            while (gt) {
                while (p < gt && *p != '"' && *p != '\'')
                    ++p;
                if (p == gt) {
                    end = gt;
                    break;
                }
                const char *close = static_cast<const char *>(std::memchr(p + 1, *p, size_t(limit - p - 1)));
                if (!close)
                    break;
                p = close + 1;
                if (close > gt)
                    gt = static_cast<const char *>(std::memchr(p, '>', size_t(limit - p)));
            }
        }
        if (!end) {
            if (!fill())
                break;
            continue;
        }
        if (!skip && lt[1] != '!') {
            if (lt[1] == '/') {
                endTag();
            } else {
                const bool empty = end[-1] == '/';
                startTag(lt + 1, int(end - lt) - 1 - (empty ? 1 : 0), empty);
                // A cell that raises no size is passed over whole, up to its end tag, when that is in the buffer and
                // nothing between asks for care (a comment or CDATA section).
                if (!empty && m_inCell && !m_cellCounts && lt[1] == 'c' && (lt[2] == '>' || isSpace(lt[2]))) {
                    const char *from = end + 1;
                    const auto *close = static_cast<const char *>(memmem(from, size_t(data + size - from), "</c>", 4));
                    if (close && !std::memchr(from, '!', size_t(close - from))) {
                        endTag();
                        m_pos = int(close - data) + 4;
                        continue;
                    }
                }
            }
        }
        m_pos = int(end - m_buffer.constData()) + 1;
    }
    if (!m_error.isEmpty() || m_depth != 0 || m_root.isEmpty()) {
        *error = !m_error.isEmpty() ? m_error : QStringLiteral("damaged worksheet part");
        return false;
    }
    if (m_root != "worksheet" && m_root != "macrosheet") {
        *error = QStringLiteral("not a worksheet");
        return false;
    }
    return true;
}

void SheetScan::startTag(const char *tag, int size, bool empty)
{
    int nameEnd = 0;
    while (nameEnd < size && !isSpace(tag[nameEnd]))
        ++nameEnd;
    // The local name: a prefix bound to the sheet's namespace changes nothing.
    int nameStart = nameEnd;
    while (nameStart > 0 && tag[nameStart - 1] != ':')
        --nameStart;
    const Name name{tag + nameStart, nameEnd - nameStart};
    const char *attributes = tag + nameEnd;
    const int attributesSize = size - nameEnd;
    ++m_depth;
    if (m_depth == 1) {
        m_root = QByteArray(name.text, name.size);
    } else if (m_depth == 2 && m_sheetDataDepth < 0 && name == "sheetData") {
        m_sheetDataDepth = 2;
    } else if (m_depth == 2 && (name == "drawing" || name == "legacyDrawing")) {
        m_sheet->objects = true;
    } else if (m_sheetDataDepth > 0 && m_depth == 3 && name == "row") {
        startRow(attributes, attributesSize);
    } else if (m_inRow && m_depth == 4 && name == "c") {
        startCell(attributes, attributesSize);
    } else if (m_inCell && m_cellCounts && m_depth == 5) {
        if (name == "v") {
            m_hasValue = true;
            m_value.clear();
            m_child = Child::Value;
        } else if (name == "f") {
            m_hasFormula = true;
            m_formula.clear();
            m_child = Child::Formula;
            // t="shared" with si: a formula even without text of its own.
            forAttributes(attributes, attributes + attributesSize, [this](const Attribute &a) {
                if (a.is("t"))
                    m_sharedFormula = a.bytes() == "shared";
                else if (a.is("si"))
                    m_sharedIndex = a.number();
            });
        } else if (name == "is") {
            m_hasInline = true;
        }
    }
    if (empty)
        endTag();
}

void SheetScan::endTag()
{
    if (m_inCell && m_depth == 5)
        m_child = Child::None;
    else if (m_inCell && m_depth == 4)
        endCell();
    else if (m_inRow && m_depth == 3)
        m_inRow = false;
    else if (m_depth == m_sheetDataDepth)
        m_sheetDataDepth = -1;
    if (m_depth > 0)
        --m_depth;
}

void SheetScan::startRow(const char *attributes, int size)
{
    int number = m_lastRowNumber + 1;
    forAttributes(attributes, attributes + size, [&](const Attribute &a) {
        if (a.is("r"))
            number = a.number();
    });
    if (number < 1 || number > MaxRows)
        return; // the row and its cells are skipped
    m_inRow = true;
    m_rowNumber = number;
    m_lastRowNumber = qMax(m_lastRowNumber, number);
    m_lastColumn = 0;
}

void SheetScan::startCell(const char *attributes, int size)
{
    int column = m_lastColumn + 1;
    m_type.clear();
    forAttributes(attributes, attributes + size, [&](const Attribute &a) {
        if (a.is("r")) {
            int r = 0, c = 0; // a cell belongs to the row it is written in, whatever its reference says
            if (parseCellReference(a.value, a.valueSize, &r, &c))
                column = c;
        } else if (a.is("t")) {
            m_type.assign(a.value, size_t(a.valueSize));
        }
    });
    if (column < 1 || column > MaxColumns)
        return; // the cell is skipped
    m_inCell = true;
    m_cellColumn = column;
    m_cellCounts = m_rowNumber > m_sheet->valueLastRow || column > m_sheet->valueLastColumn;
    m_child = Child::None;
    m_hasValue = m_hasFormula = m_hasInline = m_sharedFormula = false;
    m_sharedIndex = -1;
}

void SheetScan::endCell()
{
    m_inCell = false;
    m_child = Child::None;
    m_lastColumn = qMax(m_lastColumn, m_cellColumn);
    m_sheet->cellLastRow = qMax(m_sheet->cellLastRow, m_rowNumber);
    m_sheet->cellLastColumn = qMax(m_sheet->cellLastColumn, m_cellColumn);
    if (m_cellCounts && cellHoldsValue()) {
        m_sheet->valueLastRow = qMax(m_sheet->valueLastRow, m_rowNumber);
        m_sheet->valueLastColumn = qMax(m_sheet->valueLastColumn, m_cellColumn);
    }
}

// The reader's rules of what a cell holds, by its type.
bool SheetScan::cellHoldsValue() const
{
    if (m_hasFormula && (!m_formula.empty() || (m_sharedFormula && m_sharedIndex >= 0)))
        return true;
    if (m_type == "s") {
        // The index must name a shared string; the strings are not read, so any index counts.
        bool ok = false;
        decodedText(m_value).toUInt(&ok);
        return ok;
    }
    if (m_type == "inlineStr" || m_hasInline)
        return m_hasInline;
    if (m_type == "b" || m_type == "e" || m_type == "str")
        return m_hasValue;
    if (m_type == "d") {
        const QDateTime when = QDateTime::fromString(decodedText(m_value), Qt::ISODateWithMs);
        bool ok = false;
        NumberFormats::valueToSerial(when, m_date1904, &ok);
        return when.isValid() && ok;
    }
    if (!m_hasValue || m_value.empty())
        return false;
    bool ok = false;
    const double number = decodedText(m_value).toDouble(&ok);
    return ok && std::isfinite(number);
}

} // namespace

bool listSheets(const QString &path, QVector<ListedSheet> *sheets, QString *error)
{
    QString why;
    auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    sheets->clear();
    PackageReader zip;
    if (!zip.open(path))
        return fail(zip.errorString());
    WorkbookData book;
    QByteArray bytes;
    if (!zip.read(QStringLiteral("[Content_Types].xml"), &bytes) || !book.types.parse(bytes))
        return fail(QStringLiteral("no content types"));
    bytes.clear();
    if (zip.read(QStringLiteral("_rels/.rels"), &bytes) && PackageReader::isStrict(bytes)) {
        zip.setStrict(true);
        bytes = PackageReader::transitional(bytes);
    }
    Relationships rootRels;
    if (bytes.isEmpty() || !Rel::parse(bytes, QString(), &rootRels))
        return fail(QStringLiteral("no package relationships"));
    QString workbookPart;
    for (const Relationship &rel : rootRels)
        if (Rel::isType(rel, "officeDocument") && !rel.external)
            workbookPart = zip.actualName(rel.part);
    if (workbookPart.isEmpty() || !zip.contains(workbookPart))
        return fail(QStringLiteral("no workbook part"));
    Relationships workbookRels;
    bytes.clear();
    const QString relsPart = Rel::relsPartOf(workbookPart);
    if (zip.contains(relsPart)
        && (!zip.read(zip.actualName(relsPart), &bytes) || !Rel::parse(bytes, workbookPart, &workbookRels)))
        return fail(QStringLiteral("damaged workbook relationships"));
    QHash<QString, Relationship> sheetRels;
    for (const Relationship &rel : workbookRels)
        if (Rel::isType(rel, "worksheet") || Rel::isType(rel, "chartsheet") || Rel::isType(rel, "dialogsheet")
            || Rel::isType(rel, "xlMacrosheet") || Rel::isType(rel, "macrosheet"))
            sheetRels.insert(rel.id, rel);
    bytes.clear();
    QVector<SheetEntry> entries;
    int activeTab = 0;
    if (!zip.read(workbookPart, &bytes) || !readWorkbookPart(bytes, book, &entries, &activeTab))
        return fail(QStringLiteral("damaged workbook part"));
    QSet<QString> names;
    for (const SheetEntry &e : entries) {
        const auto rel = sheetRels.constFind(e.relId);
        if (rel == sheetRels.constEnd() || rel->external || !zip.contains(rel->part) || e.name.isEmpty()
            || names.contains(e.name))
            return fail(QStringLiteral("missing or repeated sheet %1").arg(e.name));
        names.insert(e.name);
        ListedSheet sheet;
        sheet.name = e.name;
        sheet.state = e.state;
        sheet.isWorksheet = Rel::isType(*rel, "worksheet") || Rel::isType(*rel, "xlMacrosheet")
                            || Rel::isType(*rel, "macrosheet");
        if (sheet.isWorksheet) {
            std::unique_ptr<QIODevice> device = zip.openPart(zip.actualName(rel->part));
            if (!device)
                return fail(QStringLiteral("damaged sheet %1: %2").arg(e.name, zip.errorString()));
            SheetScan scan(device.get(), book.date1904);
            if (!scan.run(&sheet, &why) || !zip.errorString().isEmpty())
                return fail(QStringLiteral("damaged sheet %1: %2").arg(e.name, why.isEmpty() ? zip.errorString() : why));
        }
        sheets->append(sheet);
    }
    if (sheets->isEmpty())
        return fail(QStringLiteral("workbook without sheets"));
    return true;
}

} // namespace Xlsx
