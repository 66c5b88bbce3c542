#pragma once
// Reading the open sheet of a SheetDoc a row at a time, for filling a table: each cell as SheetDoc::read gives its
// value and its four style roles, without working the styles out again for every cell, and what a table keeps of it
// beside: its number format, whether it is an error value, whether its row or column is hidden.
#include "sheetdoc_global.h"

#include <xlsxformat.h>

#include <QColor>
#include <QFont>
#include <QVariant>
#include <QVector>

class SheetDoc;

class SHEETDOC_EXPORT SheetRowReader
{
public:
    // One cell: what read() gives for Qt::DisplayRole, BackgroundRole, ForegroundRole, TextAlignmentRole and
    // FontRole, and its number format code (empty for General). Cells of one look share one font. A formula that
    // brought no result comes with the value the formula evaluator computes (invalid, with a warning from the
    // document, when it cannot). An error value (#N/A...) is its text, with `error` set.
    struct Cell
    {
        QVariant value;
        QColor fill;
        QColor text;
        unsigned alignment = 0;
        QFont font;
        QString numberFormat;
        bool error = false;
        bool rowHidden = false;
        bool columnHidden = false;
    };

    // Reads the sheet open in `doc` now; the document stays open and on that sheet while the reader is used.
    explicit SheetRowReader(SheetDoc &doc);

    // Cells (row, 1) to (row, cells.size()) into `cells`, whose values are replaced.
    void read(int row, QVector<Cell> &cells);
    // For a loader that lets the workbook go once it has read the sheet top down: gives back the memory of the
    // cells of the rows up to `row`, which read as empty from then on. Only an xlsx sheet without formulas does (a
    // computed result may read any cell); false when nothing was given back.
    bool releaseRowsUpTo(int row);

private:
    // What tells cells that look alike: the same presence, the same kind of value and the same format.
    struct LookKey
    {
        bool exists = false;
        bool number = false;
        int xfIndex = -1;
        Xlsx::Format format;
    };
    // The style roles of such cells.
    struct Look : LookKey
    {
        QColor fill;
        QColor text;
        unsigned alignment = 0;
        QFont font;
        QString numberFormat;
    };

    const Look &lookOf(int row, int column, const LookKey &key);

    SheetDoc &m_doc;
    QVector<Look> m_looks;
    QVector<qint8> m_hiddenColumns; // per column: -1 not asked yet, else whether it is hidden
    QVector<int> m_lastLook; // per column, the look its previous cell had
    Look m_uncached;
};
