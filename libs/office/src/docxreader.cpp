// Reading a docx package into the document model: the main part is read as a stream once, locating the body's
// top-level tables, their rows and cells, and each cell's text as the word processor reports it.
#include "docx.h"

#include <xlsxpackage.h>

#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTextCodec>
#include <QXmlStreamReader>

namespace Office {
namespace Docx {

namespace {

const QLatin1String mainNamespace("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QLatin1String strictNamespace("http://purl.oclc.org/ooxml/wordprocessingml/main");

// A strict docx uses the same element names under the second URI, so both count as the main
// namespace.
bool isMain(const QStringRef &uri)
{
    return uri == mainNamespace || uri == strictNamespace;
}

// The main part named by the package relationships; empty when there is none.
QString mainPartOf(const QByteArray &rels)
{
    QXmlStreamReader reader(rels);
    // readNextStartElement gives false at an end tag as well, so atEnd keeps the loop going to the
    // next sibling and the test below skips the end tags.
    while (reader.readNextStartElement() || !reader.atEnd()) {
        if (!reader.isStartElement())
            continue;
        if (reader.name() != QLatin1String("Relationship"))
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        // Comparing only the last segment fits both the transitional and the strict relationship
        // type, whose URIs differ before it.
        if (!attributes.value(QLatin1String("Type")).endsWith(QLatin1String("/officeDocument")))
            continue;
        if (attributes.value(QLatin1String("TargetMode")) == QLatin1String("External"))
            return QString();
        QString target = attributes.value(QLatin1String("Target")).toString();
        // A target may count from the package root: "/word/document.xml" becomes
        // "word/document.xml".
        while (target.startsWith(QLatin1Char('/')))
            target.remove(0, 1);
        return target;
    }
    return QString();
}

// What an element of the main namespace is to the walk.
enum class Kind { Other, Body, Table, Row, Cell, CellProperties, GridColumn, RowProperties, GridBefore, GridSpan,
                  VerticalMerge, Paragraph, ParagraphProperties, Run, RunProperties, Text, Tab, Break, TextBox };

// Takes a local name whose namespace already passed isMain. Drawing markup has its own "p", "r"
// and "t", which would otherwise be taken for the document's paragraphs, runs and texts.
Kind kindOf(const QStringRef &name)
{
    static const struct
    {
        const char *name;
        Kind kind;
    } kinds[] = {
        {"body", Kind::Body}, {"tbl", Kind::Table}, {"tr", Kind::Row}, {"tc", Kind::Cell},
        {"tcPr", Kind::CellProperties}, {"gridCol", Kind::GridColumn}, {"trPr", Kind::RowProperties},
        {"gridBefore", Kind::GridBefore}, {"gridSpan", Kind::GridSpan}, {"vMerge", Kind::VerticalMerge},
        {"p", Kind::Paragraph}, {"pPr", Kind::ParagraphProperties}, {"r", Kind::Run}, {"rPr", Kind::RunProperties},
        {"t", Kind::Text}, {"tab", Kind::Tab}, {"br", Kind::Break}, {"cr", Kind::Break},
        {"txbxContent", Kind::TextBox},
    };
    for (const auto &entry : kinds) {
        if (name == QLatin1String(entry.name))
            return entry.kind;
    }
    return Kind::Other;
}

// Namespace declarations as attribute text, to be put on an element of their own.
QString declarationText(const QXmlStreamNamespaceDeclarations &declarations)
{
    QString text;
    // Every declaration begins with a space, so several can be joined and put straight behind an
    // element name, as readContent does.
    for (const QXmlStreamNamespaceDeclaration &declaration : declarations) {
        text += declaration.prefix().isEmpty() ? QStringLiteral(" xmlns=\"")
                                               : QStringLiteral(" xmlns:") + declaration.prefix() + QStringLiteral("=\"");
        QString uri;
        appendEscaped(uri, declaration.namespaceUri().toString());
        // appendEscaped leaves double quotes alone, but this value stands between double quotes,
        // so they are escaped here.
        text += uri.replace(QLatin1Char('"'), QLatin1String("&quot;")) + QLatin1Char('"');
    }
    return text;
}

// The walk over the main part.
class Walk
{
public:
    // Keeps references to the text and the list, so both must outlive the walk. Tables are
    // appended as they are met and stay in the list even when run fails later.
    Walk(const QString &xml, QVector<Table> &tables) : m_xml(xml), m_reader(xml), m_tables(tables) {}
    bool run();

private:
    // One open element. With `begin` the end tag can cut out the element's raw text, and
    // `declares` tells whether ending it must also drop an entry of m_declarations.
    struct Open
    {
        Kind kind;
        int begin;           // offset of the start tag
        bool declares;       // declares namespaces
    };
    int valueOf(const QXmlStreamAttributes &attributes, int fallback) const;
    void startElement(Kind kind, int begin);
    bool endElement(Kind kind, int begin, int end);
    // The element being started or ended is itself on top of the stack, so its parent is the entry
    // below; the root element gets Other.
    Kind parentKind() const { return m_stack.size() >= 2 ? m_stack.at(m_stack.size() - 2).kind : Kind::Other; }

    const QString &m_xml;
    QXmlStreamReader m_reader;
    QVector<Table> &m_tables;
    QVector<Open> m_stack;
    // The namespace declarations of the open elements, as attribute text (a cell's content is read with them).
    QStringList m_declarations;
    // The entries of m_declarations joined, outermost first; it must be rebuilt whenever one is
    // added or removed.
    QString m_scope;
    // Depth of tables open (a table inside a cell is nested) and of text boxes, whose tables the body does not list.
    int m_tableDepth = 0;
    int m_textBoxDepth = 0;
    bool m_sawDocument = false;
    // The top-level table being read, its current row and column, and the cell being read (-1 outside).
    Table *m_table = nullptr;
    // The row is -1 until the table's first row starts; the column is the grid column where the
    // next cell of the row will begin.
    int m_row = -1;
    int m_column = 0;
    int m_cell = -1;
    // Both are reset when a cell starts and set when a paragraph or run in it ends; from then on
    // no later one can supply the properties for new text.
    bool m_firstParagraphSeen = false;
    bool m_firstRunSeen = false;
};

// The fallback serves both a missing attribute and a value that is not an integer.
int Walk::valueOf(const QXmlStreamAttributes &attributes, int fallback) const
{
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (attribute.name() == QLatin1String("val") && isMain(attribute.namespaceUri())) {
            bool ok = false;
            const int value = attribute.value().toInt(&ok);
            return ok ? value : fallback;
        }
    }
    return fallback;
}

// `before` is where the previous token ended and `after` where the current one ends, so the
// current token's raw text lies between them. The tables' offsets into the main part all come from
// these two.
bool Walk::run()
{
    m_reader.setNamespaceProcessing(true);
    int before = 0;
    while (!m_reader.atEnd()) {
        const QXmlStreamReader::TokenType token = m_reader.readNext();
        const int after = int(m_reader.characterOffset());
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return false; // no document type declarations, no entities of its own
        if (token == QXmlStreamReader::StartElement) {
            if (!m_sawDocument) {
                if (m_reader.name() != QLatin1String("document") || !isMain(m_reader.namespaceUri()))
                    return false;
                m_sawDocument = true;
            }
            // The offsets are trusted only where they point at the tag itself.
            while (before < m_xml.size() && m_xml.at(before).isSpace())
                ++before;
            // Cell offsets later serve as cutting points when new contents are spliced in, so a
            // start tag that is not exactly here makes the whole read fail instead of giving
            // shifted positions.
            if (before >= m_xml.size() || m_xml.at(before) != QLatin1Char('<'))
                return false;
            const Kind kind = isMain(m_reader.namespaceUri()) ? kindOf(m_reader.name()) : Kind::Other;
            const QXmlStreamNamespaceDeclarations declarations = m_reader.namespaceDeclarations();
            // Pushed, with the scope updated, before startElement runs: parentKind expects the
            // current element on top, and a cell copies a scope that includes its own
            // declarations.
            m_stack.append({kind, before, !declarations.isEmpty()});
            if (!declarations.isEmpty()) {
                m_declarations.append(declarationText(declarations));
                m_scope = m_declarations.join(QString());
            }
            startElement(kind, after);
        } else if (token == QXmlStreamReader::EndElement) {
            // An empty element reports its start and its end at the same offset, so the closing
            // bracket is found there too.
            if (m_stack.isEmpty() || after < 1 || after > m_xml.size() || m_xml.at(after - 1) != QLatin1Char('>'))
                return false;
            // The element stays on the stack while it ends, for parentKind.
            if (!endElement(m_stack.last().kind, before, after))
                return false;
            if (m_stack.last().declares) {
                m_declarations.removeLast();
                m_scope = m_declarations.join(QString());
            }
            m_stack.removeLast();
        }
        before = after;
    }
    // The loop also stops at a parse error, so malformed XML is noticed only here.
    return !m_reader.hasError() && m_sawDocument;
}

// `end` is the offset just after the start tag. Structure is recorded at table depth 1 only; the
// rows and cells of a nested table remain part of the enclosing cell's content.
void Walk::startElement(Kind kind, int end)
{
    switch (kind) {
    case Kind::TextBox:
        ++m_textBoxDepth;
        break;
    case Kind::Table:
        ++m_tableDepth;
        // The list grows only while no other table is open, so m_table stays valid until its end
        // tag clears it. For a table in a text box outside any table m_table stays null, and its
        // rows and cells are passed over.
        if (m_tableDepth == 1 && m_textBoxDepth == 0) {
            m_tables.append(Table());
            m_table = &m_tables.last();
            m_row = -1;
        }
        break;
    case Kind::GridColumn:
        if (m_table && m_tableDepth == 1 && parentKind() == Kind::Other)
            ++m_table->columns; // w:tblGrid/w:gridCol
        break;
    case Kind::Row:
        if (m_table && m_tableDepth == 1) {
            ++m_row;
            m_column = 0;
        }
        break;
    case Kind::GridBefore:
        // Grid columns left out before the row's first cell push it to the right: a value of 2
        // makes it start at column 2. The cap limits how far one value can widen the grid, which
        // takes rows times columns entries.
        if (m_table && m_tableDepth == 1 && m_cell < 0 && parentKind() == Kind::RowProperties)
            m_column += qBound(0, valueOf(m_reader.attributes(), 0), 1000);
        break;
    case Kind::Cell:
        if (m_table && m_tableDepth == 1 && m_row >= 0) {
            Cell cell;
            cell.row = m_row;
            cell.column = m_column;
            // An empty range for now: the end tag of the cell's properties moves the begin past
            // them, and the cell's own end tag sets the end.
            cell.contentBegin = cell.contentEnd = end;
            cell.prefix = m_reader.prefix().toString();
            cell.scope = m_scope;
            m_table->cells.append(cell);
            m_cell = m_table->cells.size() - 1;
            m_firstParagraphSeen = m_firstRunSeen = false;
        }
        break;
    case Kind::GridSpan:
        // The lower bound of 1 makes a cell cover at least its own column, which keeps its grid
        // index within its row.
        if (m_cell >= 0 && m_tableDepth == 1 && parentKind() == Kind::CellProperties)
            m_table->cells[m_cell].span = qBound(1, valueOf(m_reader.attributes(), 1), 1000);
        break;
    case Kind::VerticalMerge:
        if (m_cell >= 0 && m_tableDepth == 1 && parentKind() == Kind::CellProperties) {
            const QStringRef value = [this]() {
                for (const QXmlStreamAttribute &attribute : m_reader.attributes()) {
                    if (attribute.name() == QLatin1String("val"))
                        return attribute.value();
                }
                return QStringRef();
            }();
            // Without a value the element means the same as "continue"; any other value, such as
            // "restart", leaves the cell one that starts by itself.
            m_table->cells[m_cell].continuation = value.isEmpty() || value == QLatin1String("continue");
        }
        break;
    default:
        break;
    }
}

// `begin` and `end` enclose the end tag, while openedAt is where the start tag begins, so openedAt
// to `end` is the whole raw element. Only a cell whose content cannot be read on its own gives
// false.
bool Walk::endElement(Kind kind, int begin, int end)
{
    const int openedAt = m_stack.last().begin;
    switch (kind) {
    case Kind::TextBox:
        --m_textBoxDepth;
        break;
    case Kind::Table:
        if (m_tableDepth == 1 && m_table && m_textBoxDepth == 0) {
            Table &table = *m_table;
            table.rows = m_row + 1;
            // Cells may reach past the declared grid: with 2 grid columns and a cell of span 2 at
            // column 1, the table gets 3 columns. The grid is sized after this, so each cell's
            // index fits.
            for (const Cell &cell : table.cells)
                table.columns = qMax(table.columns, cell.column + cell.span);
            table.grid.fill(-1, table.rows * table.columns);
            for (int i = 0; i < table.cells.size(); ++i) {
                const Cell &cell = table.cells.at(i);
                if (cell.continuation)
                    continue;
                table.reading.append(i);
                table.grid[cell.row * table.columns + cell.column] = i;
            }
            // A vertical merge runs down while the cells below at its column continue it.
            QHash<QPair<int, int>, int> continuing; // (row, column) -> cell
            for (int i = 0; i < table.cells.size(); ++i) {
                if (table.cells.at(i).continuation)
                    continuing.insert({table.cells.at(i).row, table.cells.at(i).column}, i);
            }
            // With a cell at row 1, column 0 and continuing cells at rows 2 and 3 of that column,
            // rowSpan grows from 1 to 3 and stops at row 4. Only the starting column is compared,
            // not the span.
            for (const int i : table.reading) {
                Cell &cell = table.cells[i];
                while (continuing.contains({cell.row + cell.rowSpan, cell.column}))
                    ++cell.rowSpan;
            }
            m_table = nullptr;
        }
        --m_tableDepth;
        break;
    case Kind::CellProperties:
        // The content starts behind the properties, so replacing it leaves the cell's span and
        // merge settings in place. The parent test ignores such an element elsewhere.
        if (m_cell >= 0 && m_tableDepth == 1 && parentKind() == Kind::Cell)
            m_table->cells[m_cell].contentBegin = end;
        break;
    case Kind::Cell:
        if (m_cell >= 0 && m_tableDepth == 1) {
            Cell &cell = m_table->cells[m_cell];
            cell.contentEnd = begin;
            // A slash before the closing bracket means the cell was written as a single empty
            // element. It has no inside to put content in, so its range is collapsed to nothing.
            cell.emptyElement = begin < cell.contentBegin || openedAt + 1 >= end - 1
                || m_xml.at(end - 2) == QLatin1Char('/');
            if (cell.emptyElement)
                cell.contentEnd = cell.contentBegin;
            ContentText content;
            // A second pass over the cell's raw slice, through the same function replaceInContent
            // uses, so the reported text and the text searched later follow one set of rules.
            if (!readContent(cell.content(m_xml), cell.scope, &content))
                return false;
            cell.text = content.text + QLatin1Char('\a');
            // The column moves on only at the end tag, since the span is known only after the
            // properties were read. A cell at column 1 with span 2 puts the next one at column 3.
            m_column += cell.span;
            m_cell = -1;
        }
        break;
    case Kind::Paragraph:
        // Set at the end tag, so that the properties inside the first paragraph still find it
        // unset; the run below works the same way.
        if (m_cell >= 0)
            m_firstParagraphSeen = true;
        break;
    case Kind::ParagraphProperties:
        if (m_cell >= 0 && !m_firstParagraphSeen && parentKind() == Kind::Paragraph
            && m_table->cells[m_cell].paragraphProperties.isEmpty())
            m_table->cells[m_cell].paragraphProperties = m_xml.mid(openedAt, end - openedAt);
        break;
    case Kind::Run:
        if (m_cell >= 0)
            m_firstRunSeen = true;
        break;
    case Kind::RunProperties:
        // Run properties also occur inside paragraph properties, where they format the paragraph
        // mark; the parent test leaves those out.
        if (m_cell >= 0 && !m_firstRunSeen && parentKind() == Kind::Run
            && m_table->cells[m_cell].runProperties.isEmpty())
            m_table->cells[m_cell].runProperties = m_xml.mid(openedAt, end - openedAt);
        break;
    default:
        break;
    }
    return true;
}

} // namespace

// Builds the text and the element positions in one pass. A paragraph with one run holding "ab", a
// tab and "cd" gives "ab\tcd\r", with two elements covering 0 to 2 and 3 to 5. On false, `out` may
// hold a partial result.
bool readContent(const QString &fragment, const QString &scope, ContentText *out)
{
    // The content under an element of its own that declares what the cell had in scope.
    const QString open = QStringLiteral("<fragment") + scope + QLatin1Char('>');
    const QString whole = open + fragment + QStringLiteral("</fragment>");
    // The reader's offsets include the added opening tag; taking its length off gives positions in
    // the fragment.
    const int shift = open.size();
    QXmlStreamReader reader(whole);
    reader.setNamespaceProcessing(true);
    struct Level
    {
        Kind kind;
        int element; // the text element it is, -1 for none
    };
    QVector<Level> stack;
    // A text box can put paragraphs inside another paragraph. With a stack, text that follows the
    // inner ones is counted to the outer one again.
    QVector<int> paragraphs; // those open, innermost last
    int paragraphCount = 0;
    int reading = -1;        // the text element whose characters are being read
    int before = 0;
    QString &text = out->text;
    QVector<TextElement> &elements = out->elements;
    text.clear();
    elements.clear();
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        const int after = int(reader.characterOffset());
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return false;
        if (token == QXmlStreamReader::StartElement) {
            // The offsets are trusted only where they point at the tag itself (the reader looks ahead at the
            // start of the text, so the outer element is not checked).
            if (!stack.isEmpty() && (before >= whole.size() || whole.at(before) != QLatin1Char('<')))
                return false;
            const Kind kind = isMain(reader.namespaceUri()) ? kindOf(reader.name()) : Kind::Other;
            const Kind parent = stack.isEmpty() ? Kind::Other : stack.last().kind;
            Level level{kind, -1};
            if (kind == Kind::Paragraph) {
                paragraphs.append(paragraphCount++);
            } else if (kind == Kind::Text && parent == Kind::Run) {
                // The end offsets are filled in at the element's end tag, which finds the entry
                // through the index kept in its level.
                TextElement element;
                element.begin = before - shift;
                element.name = reader.qualifiedName().toString();
                element.textBegin = text.size();
                element.paragraph = paragraphs.isEmpty() ? -1 : paragraphs.last();
                elements.append(element);
                level.element = reading = elements.size() - 1;
            } else if (kind == Kind::Tab && parent == Kind::Run) {
                // A tab element also stands for a tab stop in the paragraph properties; only one
                // directly in a run is a character of the text.
                text += QLatin1Char('\t');
            } else if (kind == Kind::Break && parent == Kind::Run) {
                text += QChar(0x000B);
            }
            stack.append(level);
        } else if (token == QXmlStreamReader::EndElement) {
            if (stack.isEmpty())
                return false;
            const Level level = stack.takeLast();
            if (level.element >= 0) {
                elements[level.element].end = after - shift;
                elements[level.element].textEnd = text.size();
                reading = -1;
            }
            switch (level.kind) {
            case Kind::Paragraph:
                text += QLatin1Char('\r');
                if (!paragraphs.isEmpty())
                    paragraphs.removeLast();
                break;
            case Kind::Row:
                // A nested row with the single cell "x" reads "x\r\a" from its paragraph and cell,
                // then "\r\a" from the row.
                text += QStringLiteral("\r\a"); // a nested table's end of row
                break;
            case Kind::Cell:
                text += QLatin1Char('\a');
                break;
            default:
                break;
            }
        } else if (token == QXmlStreamReader::Characters && reading >= 0) {
            // Characters outside a run's text element, such as indentation between tags, do not
            // count. Appending copes with a text delivered in several pieces.
            text += reader.text();
        }
        before = after;
    }
    return !reader.hasError();
}

// Every failure gives null, and the package is returned only after the walk has succeeded, so a
// caller does not get one with half its tables.
std::shared_ptr<Package> Package::read(const QString &path)
{
    {
        QFile file(path);
        // The four bytes open a zip's first local file header. The enclosing block closes the file
        // again before the package reader opens the same path.
        if (!file.open(QIODevice::ReadOnly) || !file.read(4).startsWith(QByteArray("PK\x03\x04", 4)))
            return nullptr;
    }
    Xlsx::PackageReader reader;
    if (!reader.open(path))
        return nullptr;
    auto package = std::make_shared<Package>();
    package->path = path;
    QByteArray rels;
    if (!reader.read(QStringLiteral("_rels/.rels"), &rels))
        return nullptr;
    const QString main = reader.actualName(mainPartOf(rels));
    if (main.isEmpty())
        return nullptr;
    // Every part is carried as stored; only the main part is inflated (within the reader's limits).
    for (const QString &name : reader.partNames()) {
        Xlsx::StoredPart stored;
        if (!reader.readStored(name, &stored))
            return nullptr;
        if (name == main)
            package->mainPart = name;
        package->parts.append({name, stored});
    }
    QByteArray mainBytes;
    // mainPart is still empty here when the name found in the relationships matched none of the
    // listed parts.
    if (package->mainPart.isEmpty() || !reader.read(package->mainPart, &mainBytes))
        return nullptr;
    // A byte-order mark decides the encoding; without one the part is taken as UTF-8. The codec's
    // name is kept, because write encodes with it again.
    QTextCodec *codec = QTextCodec::codecForUtfText(mainBytes, QTextCodec::codecForName("UTF-8"));
    QTextCodec::ConverterState state;
    package->xml = codec->toUnicode(mainBytes.constData(), mainBytes.size(), &state);
    package->mainHadByteOrderMark = mainBytes.startsWith("\xEF\xBB\xBF");
    // Undecodable bytes would turn into replacement characters and be saved as such, so the file
    // is refused.
    if (state.invalidChars > 0)
        return nullptr;
    package->codecName = codec->name();
    // The offsets the walk stores in the tables index package->xml, so that text must not change
    // while they are in use.
    Walk walk(package->xml, package->tables);
    if (!walk.run())
        return nullptr;
    return package;
}

} // namespace Docx
} // namespace Office
