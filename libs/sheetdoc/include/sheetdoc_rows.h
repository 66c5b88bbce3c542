#pragma once
// Reading the open sheet of a SheetDoc a row at a time, for filling a table: each cell as SheetDoc::read gives its
// value and its four style roles, without working the styles out again for every cell.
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
    // FontRole, and its number format code (empty for General). Cells of one look share one font.
    struct Cell
    {
        QVariant value;
        QColor fill;
        QColor text;
        unsigned alignment = 0;
        QFont font;
        QString numberFormat;
    };

    // Reads the sheet open in `doc` now; the document stays open and on that sheet while the reader is used.
    explicit SheetRowReader(const SheetDoc &doc);

    // Cells (row, 1) to (row, cells.size()) into `cells`, whose values are replaced.
    void read(int row, QVector<Cell> &cells);

private:
    // The style roles of cells that look alike: the same presence, the same kind of value and the same format.
    struct Look
    {
        bool exists = false;
        bool number = false;
        int xfIndex = -1;
        Xlsx::Format format;
        QColor fill;
        QColor text;
        unsigned alignment = 0;
        QFont font;
        QString numberFormat;
    };

    const Look &lookOf(int row, int column, Look &key);

    const SheetDoc &m_doc;
    QVector<Look> m_looks;
    QVector<int> m_lastLook; // per column, the look its previous cell had
    Look m_uncached;
};
