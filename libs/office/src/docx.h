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
    // Where the content after the cell's properties lies in the main part (character offsets); equal for a cell
    // written as an empty element, whose content cannot be set.
    int contentBegin = 0;
    int contentEnd = 0;
    bool emptyElement = false;
    // The text as the word processor reports it: paragraphs ended by "\r", the end-of-cell mark U+0007.
    QString text;
    // The raw properties of the first paragraph and of the first run, and the prefix of the main namespace there:
    // new paragraphs are written in them.
    QString paragraphProperties;
    QString runProperties;
    QString prefix;
    // Set once the text was set: the content that replaces the original on save.
    bool replaced = false;
    QString replacement;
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

using PackagePtr = std::shared_ptr<Package>;

} // namespace Docx
} // namespace Office
