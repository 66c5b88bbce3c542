#pragma once
// The page setup of one sheet as a plain value, and the table of the three papers the print tools offer. The
// records travel between the page-setup pages, their dialogs and their workers through queued signals.
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVector>

class QAxObject;

namespace XlsxPrint {

// Points in one centimetre.
constexpr double pointsPerCm = 28.346455;

// One field per property of the suite's PageSetup object, each in the property's own type and unit (margins in
// points). The four variants keep the type the suite returned or the dialog produced (an integer, the boolean
// false, or no value), which decides how they are written back.
struct PageInfo
{
    int paperSize = 9;
    int orientation = 1;
    QVariant fitToPagesWide = 1;
    QVariant fitToPagesTall = 0;
    QVariant zoom;
    QVariant printQuality = 600;
    double topMargin = 1.91 * pointsPerCm;
    double bottomMargin = 1.91 * pointsPerCm;
    double leftMargin = 1.78 * pointsPerCm;
    double rightMargin = 1.78 * pointsPerCm;
    double headerMargin = 0.76 * pointsPerCm;
    double footerMargin = 0.76 * pointsPerCm;
    bool centerHorizontally = false;
    bool centerVertically = false;
    QString leftHeader;
    QString leftFooter;
    QString centerHeader;
    QString centerFooter;
    QString rightHeader;
    QString rightFooter;
    bool scaleWithDocHeaderFooter = true;
    bool alignMarginsHeaderFooter = true;
    QString printArea;
    QString printTitleRows;
    QString printTitleColumns;
    bool printGridlines = false;
    bool printHeadings = false;
    // Only written back from a record read from a sheet.
    int order = 0;
};

// The options of the page-setup dialog beyond PageSetup: what the worker decides per sheet (orientation, the print
// area's trimmed bottom rows and right columns), row heights, column widths, wrapping, and which header, footer
// and title texts are written at all.
struct PageMoreInfo
{
    // The worker turns each sheet to landscape when its columns and side margins are wider than the paper.
    bool autoOrientation = true;
    bool autoRowHeight = false;
    // Points for the rows of the print area; 0 sets none.
    int rowHeight = 0;
    bool wrapText = false;
    bool setLeftHeader = false;
    bool setLeftFooter = false;
    bool setCenterHeader = false;
    bool setCenterFooter = false;
    bool setRightHeader = false;
    bool setRightFooter = false;
    bool setTitleRows = false;
    bool setTitleColumns = false;
    // Bottom rows holding at most this many non-empty cells are left out of the print area; 0 keeps them.
    int bottomLimit = 0;
    // Right columns whose first this many cells are empty are left out of the print area; 0 keeps them.
    int rightLimit = 0;
    // Characters, for consecutive columns from the first column of each sheet's used range.
    QVector<double> columnWidths;
};

// One paper: its name, the suite's paper-size code, its portrait width and height in centimetres.
struct PaperInfo
{
    QString name;
    int code = 0;
    double widthCm = 0;
    double heightCm = 0;
};

// A3 (8), A4 (9) and A5 (11), in this order.
const QVector<PaperInfo> &paperList();

// The first paper of the table with that code; null when none has it.
const PaperInfo *paperByCode(int code);

// Registers the records' meta-type names "XlsxPrint::PageInfo" and "XlsxPrint::PageMoreInfo" (again is harmless).
void registerPrintTypes();

// Whether a sheet of the suite's Sheets collection is a chart sheet: it has no cells to print or lay out, and
// the engine keeps no page setup for it.
bool isChartSheet(QAxObject *sheet);

} // namespace XlsxPrint

Q_DECLARE_METATYPE(XlsxPrint::PageInfo)
Q_DECLARE_METATYPE(XlsxPrint::PageMoreInfo)
