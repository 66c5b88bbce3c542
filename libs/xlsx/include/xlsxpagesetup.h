#pragma once
#include "xlsx_global.h"
#include <QList>
#include <QString>

namespace Xlsx {

// How a work sheet prints: its <pageSetup>, the fit-to-page flag of <sheetPr>, <pageMargins> (inches),
// <printOptions>, the odd-page texts of <headerFooter> and the manual page breaks. The defaults are what a sheet
// that states nothing prints with.
struct XLSX_EXPORT PageSetup
{
    int paperSize = 0;        // the paper code; 0 when the sheet states none
    enum Orientation { DefaultOrientation, Portrait, Landscape };
    Orientation orientation = DefaultOrientation;
    int scale = 100;          // percent
    int fitToWidth = 1;       // pages across when fitting; 0: no limit
    int fitToHeight = 1;      // pages down when fitting; 0: no limit
    int horizontalDpi = 0;    // 0 when the sheet states none
    int verticalDpi = 0;
    int firstPageNumber = 1;
    bool useFirstPageNumber = false;
    bool overThenDown = false; // page order; down then over by default
    bool fitToPage = false;    // scale by fitToWidth and fitToHeight instead of `scale`

    double leftMargin = 0.7;
    double rightMargin = 0.7;
    double topMargin = 0.75;
    double bottomMargin = 0.75;
    double headerMargin = 0.3;
    double footerMargin = 0.3;

    bool gridLines = false;
    bool headings = false;
    bool horizontalCentered = false;
    bool verticalCentered = false;

    QString oddHeader;         // with its codes: "&Ltext&C&P&Rmore"
    QString oddFooter;
    bool alignWithMargins = true;
    bool scaleWithDoc = true;

    // Manual breaks: the rows (columns) after which a new page starts. Read only: setPageSetup leaves them.
    QList<int> rowBreaks;
    QList<int> columnBreaks;

    bool operator==(const PageSetup &other) const;
    bool operator!=(const PageSetup &other) const { return !(*this == other); }
};

// The three sections of a header or footer text ("&L", "&C", "&R"); text before any section code is centred.
// "&&" is a literal ampersand and never starts a section; other codes stay in their section's text.
struct XLSX_EXPORT HeaderFooterSections
{
    QString left;
    QString center;
    QString right;

    static HeaderFooterSections split(const QString &text);
    QString join() const; // empty sections are left out
};

} // namespace Xlsx
