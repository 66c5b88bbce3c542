#pragma once
// The hyperlinks of a work sheet, for tools that move cells around (a pasted or transposed block takes its links
// along). Everything else keeps them as the file holds them.
#include "xlsx_global.h"
#include "xlsxcellrange.h"

#include <QList>
#include <QString>

namespace Xlsx {

class Worksheet;

struct Hyperlink {
    CellRange range; // the cells that carry it
    QString target; // an address outside the workbook (web page, file, mail); empty for a place inside it
    QString location; // a place inside the workbook ("Sheet2!A1", a defined name) or inside the target
    QString display;
    QString tooltip;
    bool operator==(const Hyperlink &other) const
    {
        return range == other.range && target == other.target && location == other.location
            && display == other.display && tooltip == other.tooltip;
    }
};

// The sheet's links in the order it keeps them; one that leads nowhere is left out.
XLSX_EXPORT QList<Hyperlink> hyperlinks(const Worksheet &sheet);
// Replaces the sheet's links with `links` (none removes them), each outside address getting a relationship of its
// own; relationships of the links replaced are dropped. Links with an invalid range, or with neither a target nor
// a location, are refused: false, nothing changed.
XLSX_EXPORT bool setHyperlinks(Worksheet &sheet, const QList<Hyperlink> &links);

} // namespace Xlsx
