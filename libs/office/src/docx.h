#pragma once
// The word processor's document model: a docx package whose main part is kept as its text, with the body's
// top-level tables located in it. A cell's content stays as the file wrote it until its text is set; saving splices
// the new contents into the main part and carries every other part through unchanged.
#include <xlsxpackage.h>

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>

#include <memory>

namespace Office {
namespace Docx {

struct Cell
{
    int row = 0;        // 0-based
    int column = 0;     // first grid column, 0-based
    int span = 1;       // grid columns covered
    bool continuation = false; // continues a vertical merge: covered by the cell above
    int rowSpan = 1;    // rows covered, with the cells continuing it below
    // Where the content after the cell's properties lies in the main part (character offsets); equal for a cell
    // written as an empty element, whose content cannot be set.
    int contentBegin = 0;
    int contentEnd = 0;
    bool emptyElement = false;
    // The text as the word processor reports it: paragraphs ended by "\r", the end-of-cell mark U+0007.
    QString text;
    // The namespace declarations in scope at the cell (as attribute text), so its content can be read on its own.
    QString scope;
    // The raw properties of the first paragraph and of the first run, and the prefix of the main namespace there:
    // new paragraphs are written in them.
    QString paragraphProperties;
    QString runProperties;
    QString prefix;
    // Set once the text was set: the content that replaces the original on save.
    bool replaced = false;
    QString replacement;

    // The cell's content as it stands: the replacement once set, else the main part's.
    QString content(const QString &xml) const
    {
        return replaced ? replacement : xml.mid(contentBegin, contentEnd - contentBegin);
    }
};

struct Table
{
    int rows = 0;
    int columns = 0;      // grid columns
    QVector<Cell> cells;  // document order
    QVector<int> grid;    // rows * columns: the index of the cell starting there, -1 for none or covered
    QVector<int> reading; // the cells that can be reached, in reading order

    int cellAt(int row, int column) const
    {
        if (row < 0 || column < 0 || row >= rows || column >= columns)
            return -1;
        return grid.at(row * columns + column);
    }
};

struct Package
{
    QString path;
    QVector<QPair<QString, Xlsx::StoredPart>> parts; // as stored (not inflated), in order
    QString mainPart;
    QByteArray codecName;   // the main part's encoding
    bool mainHadByteOrderMark = false;
    QString xml;            // the main part's text
    QVector<Table> tables;  // the body's top-level tables
    bool closed = false;
    bool dirty = false;     // a text was set since the last save

    // Reads the docx at `path`; null for anything else (no zip, no word-processing main part, malformed XML,
    // limits exceeded).
    static std::shared_ptr<Package> read(const QString &path);
    // Writes the package to `path` through a temporary file renamed over it; false (and nothing replaced) on failure.
    bool write(const QString &path);
    // The main part with every replaced cell content spliced in.
    QString mainText() const;
};

// The content that replaces a cell's: one paragraph per line of `text` ("\r", "\n" and "\r\n" end a line), in the
// cell's first paragraph properties and first run properties; tabs and line breaks (U+000B) as their elements.
QString cellContent(const Cell &cell, const QString &text);
// The word processor's text of a cell holding `text`, as cellContent writes it.
QString cellText(const QString &text);

// A text element (w:t) of a run inside a fragment of the main part.
struct TextElement
{
    int begin = 0;       // offset of its start tag in the fragment
    int end = 0;         // offset after its end tag
    QString name;        // its qualified name, as written
    int textBegin = 0;   // where its characters start in the fragment's text
    int textEnd = 0;     // and end
    int paragraph = -1;  // the paragraph holding it (numbered in document order)
};

// A cell's content read on its own: its text as the word processor reports it (paragraphs ended by "\r", a
// nested table's cells by U+0007 and its rows by "\r" U+0007; without the cell's own end mark) and where its
// run texts lie.
struct ContentText
{
    QString text;
    QVector<TextElement> elements;
};

// Reads `fragment`, the content of a cell whose namespace declarations are `scope`; false when it is not
// well-formed.
bool readContent(const QString &fragment, const QString &scope, ContentText *out);

// Replaces every occurrence of `find` in the paragraphs of `fragment` by `with`, inside the runs that hold it: an
// occurrence spread over several runs takes the format of the run holding its first character, the other runs
// keep theirs, and paragraphs, nested tables and everything else stay. An occurrence that crosses a paragraph, a
// tab or a line break is not one. In `with`, U+000B, "\r" and "\n" are line breaks and "\t" tabs. At most `most`
// occurrences are replaced (all when negative). Gives the number replaced (0 leaves `fragment` as it is), -1 when
// the fragment cannot be read.
int replaceInContent(QString &fragment, const QString &scope, const QString &find, const QString &with,
                     Qt::CaseSensitivity sensitivity, int most = -1);

// Appends `text` escaped for element content; characters XML cannot hold are dropped.
void appendEscaped(QString &out, const QString &text);

using PackagePtr = std::shared_ptr<Package>;

} // namespace Docx
} // namespace Office
