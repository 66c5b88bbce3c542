#pragma once
// How a work sheet falls into printed pages. One layout serves both the page count and the printing, so that the
// pages counted are the pages printed.
#include <xlsxcellrange.h>
#include <xlsxpagesetup.h>

#include <QSizeF>
#include <QVector>

namespace Xlsx {
class Worksheet;
} // namespace Xlsx

namespace Office {

// A column's width on the page in points (0 when it is hidden): its width in characters turned into whole pixels
// of `digitWidth` (the max digit width of the default font), at 0.75 points a pixel.
double columnPoints(const Xlsx::Worksheet *sheet, int column, int digitWidth);
// A row's height on the page in points (0 when it is hidden): its own, else the sheet's default.
double rowPoints(const Xlsx::Worksheet *sheet, int row);

struct PageLayout
{
    struct Page
    {
        // The rows and columns printed, repeated titles first, with their sizes in points before scaling.
        QVector<int> rows;
        QVector<int> columns;
        QVector<double> rowHeights;
        QVector<double> columnWidths;
        int titleRows = 0;    // how many of `rows` are repeated title rows
        int titleColumns = 0;
        double scale = 1;     // the factor the cells print at
    };

    Xlsx::PageSetup setup;
    QSizeF paper;             // points, as the orientation turns it
    int digitWidth = 7;
    // Space the row numbers and column letters take when headings print (points before scaling), else 0.
    double headingWidth = 0;
    double headingHeight = 0;
    QVector<Page> pages;      // in printing order

    // The printable part of the paper: the paper less the margins (points).
    double printableWidth() const;
    double printableHeight() const;
};

// The pages of the print area (its blocks one after another), else of the used range, less the pages that show
// nothing of their own (no value, fill, border or picture); none for a sheet with nothing to print. Hidden rows and columns take no space, title rows and columns repeat, manual breaks start a
// page, scaling follows the zoom or the fit to pages across and down, and pages follow the page order.
PageLayout layOutPages(const Xlsx::Worksheet *sheet);

} // namespace Office
