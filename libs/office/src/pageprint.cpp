// Printing a sheet: its pages drawn with QPainter and sent through QPrinter to the system's default printer (or,
// for tests, into PDF files). The pages are those of the sheet's page layout, so that what prints is what counts.
#include "cells.h"
#include "pagelayout.h"
#include "pagesetup.h"
#include "seam.h"
#include "worksheet.h"

#include <xlsxcell.h>
#include <xlsxformat.h>
#include <xlsxworksheet.h>

#include <QDateTime>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <climits>

namespace Office {

namespace {

// Margins come from the sheet's page setup in inches, while the paper and the cell sizes are in
// points, so margins are multiplied by this. The same number turns the device resolution into a
// painter scale and undoes it for fonts, so changing one use alone would break text sizes.
constexpr double PointsPerInch = 72;
constexpr double TextPadding = 1.5; // points between a cell's edge and its text

// What the header and footer codes stand for on a sheet's pages.
struct PageTexts
{
    // Filled once per job in printOut, so the pages of one printing share the same date and time.
    // `total` counts the pages of the whole layout, not just those of the range asked for.
    QString fileName;
    QString sheetName;
    QDateTime printed;
    int firstNumber = 1;
    int total = 0;
};

// A header or footer section with its codes replaced: &P, &N, &D, &T, &F, &A and &&; the other codes (fonts,
// sizes, colours, styles, pictures, paths) are left out.
QString expandCodes(const QString &section, const PageTexts &texts, int index)
{
    // `index` is the page's zero-based place in the whole layout. With firstNumber 1, index 2 and
    // total 5, "Page &P of &N" gives "Page 3 of 5".
    QString out;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c != QLatin1Char('&')) {
            out += c;
            continue;
        }
        // The step moves from the ampersand to its code. An ampersand at the very end has no code
        // and is dropped.
        if (++i >= section.size())
            break;
        const QChar code = section.at(i);
        // Codes match in either case, so &p works like &P.
        switch (code.toUpper().unicode()) {
        case '&': out += QLatin1Char('&'); break;
        case 'P': out += QString::number(texts.firstNumber + index); break;
        case 'N': out += QString::number(texts.total); break;
        case 'D': out += texts.printed.date().toString(QStringLiteral("yyyy/M/d")); break;
        case 'T': out += texts.printed.time().toString(QStringLiteral("H:mm")); break;
        case 'F': out += texts.fileName; break;
        case 'A': out += texts.sheetName; break;
        case '"': // a font: &"name,style"
            // Stops on the last character before the closing quote; the step after the loop lands
            // on the quote itself, and the outer loop moves past it. Without a closing quote the
            // rest of the section is swallowed and the outer loop ends.
            while (i + 1 < section.size() && section.at(i + 1) != QLatin1Char('"'))
                ++i;
            ++i;
            break;
        case 'K': // a colour: six hex digits, or a theme colour "tt+sss"
            // For "&KFF0000Total", `i` goes from the K to the last 0 and the outer loop goes on at
            // the T. The minimum keeps `i` inside the section when fewer than six characters are
            // left.
            i += std::min(6, int(section.size()) - i - 1);
            break;
        default:
            // The remaining digits of the size are skipped too: "&14Total" gives "Total", not
            // "4Total".
            if (code.isDigit()) { // a font size
                while (i + 1 < section.size() && section.at(i + 1).isDigit())
                    ++i;
            }
            break;
        }
    }
    return out;
}

// A font for the painter, whose units are points: Qt turns point sizes into device pixels at the device's
// resolution, which the painter's scale then applies again.
QFont paintFont(const Xlsx::Format &format, double deviceDpi)
{
    QFont font = format.font();
    if (format.fontName().isEmpty())
        font.setFamily(QStringLiteral("Calibri"));
    const double size = format.fontSize() > 0 ? format.fontSize() : 11;
    // An 11 point font on a 1200 dpi device is set to 0.66 points, which Qt turns into 11 device
    // pixels. The painter's scale of 1200/72 then makes them about 183 pixels, which is 11 points
    // on paper. Without the division the resolution would count twice.
    font.setPointSizeF(size * PointsPerInch / deviceDpi);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Widths are in points before the page's scale, so borders shrink and grow with the cells. Styles
// without a case of their own, thin among them, take a plain 0.75 point line.
QPen borderPen(Xlsx::Format::BorderStyle style, const QColor &color)
{
    QPen pen(color.isValid() ? color : QColor(Qt::black));
    // Flat ends stop the line exactly at the cell's corners; Qt's default square cap would push
    // thick lines half their width beyond them.
    pen.setCapStyle(Qt::FlatCap);
    switch (style) {
    case Xlsx::Format::BorderHair: pen.setWidthF(0.5); pen.setStyle(Qt::DotLine); break;
    case Xlsx::Format::BorderMedium: pen.setWidthF(1.5); break;
    case Xlsx::Format::BorderThick: pen.setWidthF(2.25); break;
    case Xlsx::Format::BorderDouble: pen.setWidthF(2.25); break;
    case Xlsx::Format::BorderDashed: pen.setWidthF(0.75); pen.setStyle(Qt::DashLine); break;
    case Xlsx::Format::BorderDotted: pen.setWidthF(0.75); pen.setStyle(Qt::DotLine); break;
    case Xlsx::Format::BorderMediumDashed: pen.setWidthF(1.5); pen.setStyle(Qt::DashLine); break;
    case Xlsx::Format::BorderDashDot: pen.setWidthF(0.75); pen.setStyle(Qt::DashDotLine); break;
    case Xlsx::Format::BorderMediumDashDot:
    case Xlsx::Format::BorderSlantDashDot: pen.setWidthF(1.5); pen.setStyle(Qt::DashDotLine); break;
    case Xlsx::Format::BorderDashDotDot: pen.setWidthF(0.75); pen.setStyle(Qt::DashDotDotLine); break;
    case Xlsx::Format::BorderMediumDashDotDot: pen.setWidthF(1.5); pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setWidthF(0.75); break;
    }
    return pen;
}

// Pattern brushes carry just the foreground colour and leave their gaps transparent, so drawPage
// paints the background colour beneath them first. A solid fill takes the background colour, then
// the foreground, then black.
QBrush fillBrush(const Xlsx::Format &format)
{
    const QColor foreground = format.patternForegroundColor();
    const QColor background = format.patternBackgroundColor();
    switch (format.fillPattern()) {
    case Xlsx::Format::PatternNone: return QBrush();
    case Xlsx::Format::PatternSolid:
        return QBrush(background.isValid() ? background : foreground.isValid() ? foreground : QColor(Qt::black));
    // Qt's dense patterns get lighter as their number rises, so the greys run from Dense3 for the
    // darkest to Dense7 for the lightest.
    case Xlsx::Format::PatternMediumGray: return QBrush(foreground.isValid() ? foreground : Qt::black, Qt::Dense4Pattern);
    case Xlsx::Format::PatternDarkGray: return QBrush(foreground.isValid() ? foreground : Qt::black, Qt::Dense3Pattern);
    case Xlsx::Format::PatternLightGray: return QBrush(foreground.isValid() ? foreground : Qt::black, Qt::Dense5Pattern);
    case Xlsx::Format::PatternGray125: return QBrush(foreground.isValid() ? foreground : Qt::black, Qt::Dense6Pattern);
    case Xlsx::Format::PatternGray0625: return QBrush(foreground.isValid() ? foreground : Qt::black, Qt::Dense7Pattern);
    case Xlsx::Format::PatternDarkHorizontal:
    case Xlsx::Format::PatternLightHorizontal: return QBrush(foreground.isValid() ? foreground : Qt::black, Qt::HorPattern);
    case Xlsx::Format::PatternDarkVertical:
    case Xlsx::Format::PatternLightVertical: return QBrush(foreground.isValid() ? foreground : Qt::black, Qt::VerPattern);
    case Xlsx::Format::PatternDarkDown:
    case Xlsx::Format::PatternLightDown: return QBrush(foreground.isValid() ? foreground : Qt::black, Qt::FDiagPattern);
    case Xlsx::Format::PatternDarkUp:
    case Xlsx::Format::PatternLightUp: return QBrush(foreground.isValid() ? foreground : Qt::black, Qt::BDiagPattern);
    default: return QBrush(foreground.isValid() ? foreground : Qt::black, Qt::CrossPattern);
    }
}

// One cell of a page as it prints.
struct PageCell
{
    // Stays empty for cells the sheet does not store and for the covered cells of a merged area.
    // An empty text makes the text pass skip the cell and, outside merged areas, lets a
    // neighbour's text run over it.
    QString text;
    QColor sectionColor;       // the colour the number format's chosen section names ([Red]...), over the font's
    Xlsx::Format format;
    int align = Qt::AlignLeft; // the horizontal alignment in force (general turned into left, right or centre)
    // The sheet holds this cell, so `format` was read from it. The fill and border passes skip
    // cells where this is false.
    bool stored = false;
    bool number = false;       // a number or date: it never runs over its neighbours
    int merge = -1;            // the merged area it lies in, as an index into the page's merges
};

// Returns one horizontal Qt flag, to be combined with verticalFlag's. An alignment set in the
// format wins; otherwise the kind of value decides. `keepStored` is handed on to cellValue, so
// that a formula's alignment is judged from the same result as its text.
int horizontalFlag(const Xlsx::Format &format, const Xlsx::Worksheet *sheet, int row, int column, bool keepStored)
{
    switch (format.horizontalAlignment()) {
    case Xlsx::Format::AlignLeft:
    case Xlsx::Format::AlignHFill: return Qt::AlignLeft;
    case Xlsx::Format::AlignHCenter:
    case Xlsx::Format::AlignHMerge:
    case Xlsx::Format::AlignHDistributed: return Qt::AlignHCenter;
    case Xlsx::Format::AlignRight: return Qt::AlignRight;
    case Xlsx::Format::AlignHJustify: return Qt::AlignJustify;
    default: break;
    }
    // General: numbers and dates to the right, truth values and errors centred, texts to the left.
    const Xlsx::Cell *cell = sheet->cellAt(row, column);
    if (!cell)
        return Qt::AlignLeft;
    if (cell->hasFormula()) {
        // The cell type is not used for a formula; its result decides. True or false is centred,
        // text goes left, and text starting with "#", as "#DIV/0!" does, is centred like an error.
        // Other valid results go right, and an invalid one goes left.
        const QVariant value = cellValue(sheet, row, column, 0, true, keepStored);
        if (value.userType() == QMetaType::Bool)
            return Qt::AlignHCenter;
        if (value.userType() == QMetaType::QString)
            return value.toString().startsWith(QLatin1Char('#')) ? Qt::AlignHCenter : Qt::AlignLeft;
        return value.isValid() ? Qt::AlignRight : Qt::AlignLeft;
    }
    switch (cell->cellType()) {
    case Xlsx::Cell::NumberType: return Qt::AlignRight;
    case Xlsx::Cell::BooleanType:
    case Xlsx::Cell::ErrorType: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

// Whether the cell shows a number (dates and times are numbers too).
bool showsNumber(const Xlsx::Worksheet *sheet, int row, int column, bool keepStored)
{
    const Xlsx::Cell *cell = sheet->cellAt(row, column);
    if (!cell)
        return false;
    // A plain cell is judged by its stored type alone; a formula has to be judged by the type of
    // its result. Truth values and texts fall to the default below and count as no number.
    if (!cell->hasFormula())
        return cell->cellType() == Xlsx::Cell::NumberType;
    switch (cellValue(sheet, row, column, 0, true, keepStored).userType()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime: return true;
    default: return false;
    }
}

// Justified and distributed text is placed as centred. Cells without one of the listed alignments
// sit at the bottom.
int verticalFlag(const Xlsx::Format &format)
{
    switch (format.verticalAlignment()) {
    case Xlsx::Format::AlignTop: return Qt::AlignTop;
    case Xlsx::Format::AlignVCenter:
    case Xlsx::Format::AlignVJustify:
    case Xlsx::Format::AlignVDistributed: return Qt::AlignVCenter;
    default: return Qt::AlignBottom;
    }
}

// Runs before drawPage moves and scales the painter, so headers and footers are placed in points
// from the paper's corner and keep their size whatever scale the cells print at.
void drawHeaderFooter(QPainter &painter, const PageLayout &layout, const PageTexts &texts, int index, double dpi)
{
    const Xlsx::PageSetup &setup = layout.setup;
    const QFont font = paintFont(Xlsx::Format(), dpi);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The side margins follow the sheet's when alignWithMargins is set, else half an inch, which
    // is 36 points.
    const double left = setup.alignWithMargins ? setup.leftMargin * PointsPerInch : 0.5 * PointsPerInch;
    const double right =
        layout.paper.width() - (setup.alignWithMargins ? setup.rightMargin * PointsPerInch : 0.5 * PointsPerInch);
    const auto draw = [&](const QString &text, bool header) {
        if (text.isEmpty())
            return;
        const Xlsx::HeaderFooterSections sections = Xlsx::HeaderFooterSections::split(text);
        // A header box runs from the header margin down to the foot of the paper, and a footer box
        // from the top of the paper to the footer margin. With top and bottom alignment, several
        // lines thus grow into the page from the edge they belong to.
        const double top = header ? setup.headerMargin * PointsPerInch : 0;
        const double bottom =
            header ? layout.paper.height() : layout.paper.height() - setup.footerMargin * PointsPerInch;
        // Wide margins could give a negative width or height; the box is held at zero and
        // TextDontClip still lets the text show.
        const QRectF box(left, top, std::max(0.0, right - left), std::max(0.0, bottom - top));
        const int vertical = header ? Qt::AlignTop : Qt::AlignBottom;
        const QString parts[] = {sections.left, sections.center, sections.right};
        const int aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        for (int i = 0; i < 3; ++i) {
            const QString shown = expandCodes(parts[i], texts, index);
            if (!shown.isEmpty())
                painter.drawText(box, aligns[i] | vertical | Qt::TextDontClip, shown);
        }
    };
    draw(setup.oddHeader, true);
    draw(setup.oddFooter, false);
}

// Draws one page in points from the paper's top-left corner.
void drawPage(QPainter &painter, const Xlsx::Worksheet *sheet, const PageLayout &layout, int index,
              const PageTexts &texts, bool keepStored, double dpi)
{
    // Draws in layers, each over the one before: header and footer, fills, gridlines, headings,
    // texts, borders, pictures. The order matters, as a fill painted later would cover the texts
    // and lines.
    const PageLayout::Page &page = layout.pages.at(index);
    const Xlsx::PageSetup &setup = layout.setup;
    drawHeaderFooter(painter, layout, texts, index, dpi);

    const int rowCount = page.rows.size(), columnCount = page.columns.size();
    // Cell edges in points before scaling, one more than there are cells: column j lies between
    // xs[j] and xs[j + 1]. With a heading width of 16.5 and columns of 48 and 60, xs is 16.5,
    // 64.5, 124.5. The start leaves room for headings, and is 0 without them.
    QVector<double> xs(columnCount + 1), ys(rowCount + 1);
    xs[0] = layout.headingWidth;
    ys[0] = layout.headingHeight;
    for (int j = 0; j < columnCount; ++j)
        xs[j + 1] = xs[j] + page.columnWidths.at(j);
    for (int i = 0; i < rowCount; ++i)
        ys[i + 1] = ys[i] + page.rowHeights.at(i);
    const double scale = page.scale;
    // The origin is in paper points, so the sizes in xs and ys must be multiplied by the scale
    // before they are compared with the printable area. A page 400 wide at scale 0.5 takes 200 of
    // a printable 500 and moves right by 150. One too wide stays at the margin.
    double originX = setup.leftMargin * PointsPerInch, originY = setup.topMargin * PointsPerInch;
    if (setup.horizontalCentered)
        originX += std::max(0.0, (layout.printableWidth() - xs.last() * scale) / 2);
    if (setup.verticalCentered)
        originY += std::max(0.0, (layout.printableHeight() - ys.last() * scale) / 2);
    painter.save();
    // The move comes before the scale, so the origin itself is not scaled. From here to the
    // restore at the end, coordinates are unscaled cell points.
    painter.translate(originX, originY);
    painter.scale(scale, scale);

    QHash<int, int> rowIndex, columnIndex;
    for (int i = 0; i < rowCount; ++i)
        rowIndex.insert(page.rows.at(i), i);
    for (int j = 0; j < columnCount; ++j)
        columnIndex.insert(page.columns.at(j), j);

    // The cells of the page, and the merged areas that reach it (drawn as one cell from their top-left one).
    QVector<PageCell> cells(rowCount * columnCount);
    // Cells are stored row after row and addressed by page index, not sheet number: with sheet
    // rows 1, 2 and 40 on the page, row 40 has index 2.
    const auto at = [&](int i, int j) -> PageCell & { return cells[i * columnCount + j]; };
    struct Merge
    {
        Xlsx::CellRange area;
        QRectF rect;
        // The starting values let min and max take the first match, and a last index still at -1
        // means the area has no row or no column on this page.
        int firstRow = INT_MAX, firstColumn = INT_MAX, lastRow = -1, lastColumn = -1; // page indexes
    };
    QVector<Merge> merges;
    for (const Xlsx::CellRange &area : sheet->mergedCells()) {
        Merge merge;
        merge.area = area;
        // Page rows can have gaps from hidden rows or repeated titles, so each is tested by its
        // sheet number. An area over rows 3 to 5 with row 4 hidden covers just the page indexes of
        // rows 3 and 5.
        for (int i = 0; i < rowCount; ++i) {
            if (page.rows.at(i) >= area.firstRow() && page.rows.at(i) <= area.lastRow()) {
                merge.firstRow = std::min(merge.firstRow, i);
                merge.lastRow = std::max(merge.lastRow, i);
            }
        }
        for (int j = 0; j < columnCount; ++j) {
            if (page.columns.at(j) >= area.firstColumn() && page.columns.at(j) <= area.lastColumn()) {
                merge.firstColumn = std::min(merge.firstColumn, j);
                merge.lastColumn = std::max(merge.lastColumn, j);
            }
        }
        if (merge.lastRow < 0 || merge.lastColumn < 0)
            continue;
        // Covers the part of the area that is on this page, so an area cut by a page break gets a
        // smaller rectangle on each side of it.
        merge.rect = QRectF(QPointF(xs[merge.firstColumn], ys[merge.firstRow]),
                            QPointF(xs[merge.lastColumn + 1], ys[merge.lastRow + 1]));
        // The area is appended right after this loop, so the current size of `merges` is the index
        // it will get. Areas that miss the page have left already and take no index.
        for (int i = merge.firstRow; i <= merge.lastRow; ++i)
            for (int j = merge.firstColumn; j <= merge.lastColumn; ++j)
                at(i, j).merge = merges.size();
        merges.append(merge);
    }
    for (int i = 0; i < rowCount; ++i) {
        for (int j = 0; j < columnCount; ++j) {
            const int row = page.rows.at(i), column = page.columns.at(j);
            if (!sheet->hasCell(row, column))
                continue;
            PageCell &cell = at(i, j);
            cell.stored = true;
            // The format is read before the merge test because the covered cells of a merged area
            // still need theirs: their borders along the area's edge are drawn from it.
            cell.format = sheet->cellFormat(row, column);
            if (cell.merge >= 0) {
                const Xlsx::CellRange &area = merges.at(cell.merge).area;
                // The covered cells keep their empty text, so the area's text is drawn once, from
                // its top-left cell.
                if (row != area.firstRow() || column != area.firstColumn())
                    continue;
            }
            Xlsx::ShownValue shown = shownCellValue(sheet, row, column, keepStored);
            cell.text = std::move(shown.text);
            cell.sectionColor = shown.color;
            // The text pass alone reads the alignment and the number flag, and it skips empty
            // texts, so a cell that shows nothing is spared both lookups.
            if (!cell.text.isEmpty()) {
                cell.align = horizontalFlag(cell.format, sheet, row, column, keepStored);
                cell.number = showsNumber(sheet, row, column, keepStored);
            }
        }
    }
    const auto cellRect = [&](int i, int j) { return QRectF(QPointF(xs[j], ys[i]), QPointF(xs[j + 1], ys[i + 1])); };

    // Fills.
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < rowCount; ++i) {
        for (int j = 0; j < columnCount; ++j) {
            const PageCell &cell = at(i, j);
            if (!cell.stored || cell.format.fillPattern() == Xlsx::Format::PatternNone)
                continue;
            // A merged area takes the fill of its top-left cell.
            QRectF rect = cellRect(i, j);
            if (cell.merge >= 0) {
                const Merge &merge = merges.at(cell.merge);
                if (page.rows.at(i) != merge.area.firstRow() || page.columns.at(j) != merge.area.firstColumn())
                    continue;
                rect = merge.rect;
            }
            const QBrush brush = fillBrush(cell.format);
            // The pattern's gaps are transparent; without this first coat the paper would show
            // through them instead of the background colour.
            if (cell.format.fillPattern() != Xlsx::Format::PatternSolid && cell.format.patternBackgroundColor().isValid())
                painter.fillRect(rect, cell.format.patternBackgroundColor());
            painter.fillRect(rect, brush);
        }
    }
    // Gridlines: every cell edge that is not inside a merged area.
    if (setup.gridLines) {
        QPen grid(QColor(0x80, 0x80, 0x80));
        grid.setWidthF(0.5);
        painter.setPen(grid);
        for (int i = 0; i < rowCount; ++i) {
            for (int j = 0; j < columnCount; ++j) {
                const QRectF rect = cellRect(i, j);
                const int merge = at(i, j).merge;
                // Each cell draws its right and bottom edges, and the first column and row add the
                // left and top ones, so a shared edge is drawn once. In a merged area just the
                // cells at its last column or row on the page draw these edges.
                if (merge < 0 || j == merges.at(merge).lastColumn)
                    painter.drawLine(rect.topRight(), rect.bottomRight());
                if (merge < 0 || i == merges.at(merge).lastRow)
                    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
                if (j == 0)
                    painter.drawLine(rect.topLeft(), rect.bottomLeft());
                if (i == 0)
                    painter.drawLine(rect.topLeft(), rect.topRight());
            }
        }
    }
    // Headings: column letters above, row numbers at the left.
    if (layout.headingWidth > 0) {
        // The headings fill the strips left of xs[0] and above ys[0]. They show the sheet's own
        // row numbers and column names, so numbers skip where rows are hidden.
        QPen line(QColor(0x80, 0x80, 0x80));
        line.setWidthF(0.5);
        painter.setFont(paintFont(Xlsx::Format(), dpi));
        // The box needs the grey pen and the letters the black one, hence the change of pen in
        // each round.
        for (int j = 0; j < columnCount; ++j) {
            const QRectF rect(xs[j], 0, xs[j + 1] - xs[j], layout.headingHeight);
            painter.setPen(line);
            painter.drawRect(rect);
            painter.setPen(Qt::black);
            painter.drawText(rect, Qt::AlignCenter, Xlsx::CellReference::columnName(page.columns.at(j)));
        }
        for (int i = 0; i < rowCount; ++i) {
            const QRectF rect(0, ys[i], layout.headingWidth, ys[i + 1] - ys[i]);
            painter.setPen(line);
            painter.drawRect(rect);
            painter.setPen(Qt::black);
            painter.drawText(rect, Qt::AlignCenter, QString::number(page.rows.at(i)));
        }
    }
    // Texts: a merged area's in the whole area; a text that does not wrap runs on over empty neighbours.
    for (int i = 0; i < rowCount; ++i) {
        for (int j = 0; j < columnCount; ++j) {
            const PageCell &cell = at(i, j);
            if (cell.text.isEmpty())
                continue;
            // Widened below to the free neighbours the text may run over; it then serves both as
            // the box for alignment and as the clip.
            QRectF rect = cell.merge >= 0 ? merges.at(cell.merge).rect : cellRect(i, j);
            const bool wrap = cell.format.textWrap();
            // A cell in a merged area blocks the run even when it is empty, since the area is
            // drawn as one cell.
            const auto isFree = [&](int k) { return at(i, k).text.isEmpty() && at(i, k).merge < 0; };
            if (!wrap && !cell.number && cell.merge < 0
                && cell.format.horizontalAlignment() != Xlsx::Format::AlignHFill) {
                // With text in B, nothing in C and D, and text in E, the rectangle grows to D's
                // right edge. It also ends at the page's last column. Centred text is not widened
                // and stays within its own cell.
                if (cell.align == Qt::AlignLeft) {
                    for (int k = j + 1; k < columnCount && isFree(k); ++k)
                        rect.setRight(xs[k + 1]);
                } else if (cell.align == Qt::AlignRight && cell.format.horizontalAlignment() != Xlsx::Format::AlignHGeneral) {
                    // The mirror case: text set to the right grows leftwards over free cells, down
                    // to the page's first column.
                    for (int k = j - 1; k >= 0 && isFree(k); --k)
                        rect.setLeft(xs[k]);
                }
            }
            // The painter's font and pen change only when the cell's differ.
            const QFont font = paintFont(cell.format, dpi);
            if (font != painter.font())
                painter.setFont(font);
            // A colour named by the number format goes before the font's colour, and black is used
            // when neither is valid.
            QColor color = cell.sectionColor.isValid() ? cell.sectionColor : cell.format.fontColor();
            if (!color.isValid())
                color = Qt::black;
            // The style is tested as well because the fill pass leaves a NoPen, whose colour is
            // black: by colour alone, black text would keep that pen and not show.
            if (painter.pen().color() != color || painter.pen().style() != Qt::SolidLine)
                painter.setPen(color);
            const QRectF inner = rect.adjusted(TextPadding, 0, -TextPadding, 0);
            int flags = cell.align | verticalFlag(cell.format);
            QString text = cell.text;
            if (cell.number) {
                // A number cut short would read as another number: one too wide prints as "#" across its cell.
                const QFontMetricsF metrics(font, painter.device());
                // The reduced font measured on the painter's own device gives widths in points
                // before scaling, the same unit as `inner`, so the two can be compared directly.
                if (metrics.horizontalAdvance(text) > inner.width()) {
                    const double hash = metrics.horizontalAdvance(QLatin1Char('#'));
                    // As many marks as fit whole: 45 points of room and marks 5.6 wide give 8. A
                    // mark without width, or a cell narrower than its padding, gives none, and the
                    // empty text is then not drawn.
                    text = QString(hash > 0 ? int(std::max(0.0, inner.width()) / hash) : 0, QLatin1Char('#'));
                }
            } else if (wrap) {
                flags |= Qt::TextWordWrap;
            }
            // Clipped to the cell (or the cells it runs over) when it does not fit.
            if (!text.isEmpty())
                painter.drawText(inner, flags, text);
        }
    }
    // Borders: a cell's own sides, for a cell inside a merged area only the sides on the area's edge.
    for (int i = 0; i < rowCount; ++i) {
        for (int j = 0; j < columnCount; ++j) {
            const PageCell &cell = at(i, j);
            // Runs over cells with borders even when they have no text, and after the text pass,
            // so lines lie over texts. Where two neighbours both set their shared side, the cell
            // drawn later covers the earlier one.
            if (!cell.stored || !cell.format.hasBorderData())
                continue;
            const QRectF rect = cellRect(i, j);
            const Merge *merge = cell.merge >= 0 ? &merges.at(cell.merge) : nullptr;
            // `edge` tells whether this side may show; it is false for a side that lies inside a
            // merged area.
            const auto side = [&](Xlsx::Format::BorderStyle style, const QColor &color, bool edge, QPointF a, QPointF b) {
                if (style == Xlsx::Format::BorderNone || !edge)
                    return;
                painter.setPen(borderPen(style, color));
                painter.drawLine(a, b);
            };
            const Xlsx::Format &f = cell.format;
            // Each cell along the edge of a merged area draws its own stretch from its own format,
            // so the outline is made up of pieces that can differ in style.
            side(f.leftBorderStyle(), f.leftBorderColor(), !merge || j == merge->firstColumn, rect.topLeft(), rect.bottomLeft());
            side(f.rightBorderStyle(), f.rightBorderColor(), !merge || j == merge->lastColumn, rect.topRight(), rect.bottomRight());
            side(f.topBorderStyle(), f.topBorderColor(), !merge || i == merge->firstRow, rect.topLeft(), rect.topRight());
            side(f.bottomBorderStyle(), f.bottomBorderColor(), !merge || i == merge->lastRow, rect.bottomLeft(), rect.bottomRight());
        }
    }
    // Pictures over the cells they cover, the part on this page.
    for (int k = 0; k < sheet->imageCount(); ++k) {
        QImage image;
        Xlsx::CellRange anchor;
        if (!sheet->image(k, image, anchor) || image.isNull() || !anchor.isValid())
            continue;
        int firstRow = -1, lastRow = -1, firstColumn = -1, lastColumn = -1;
        // Repeated titles are left out of the search, so a picture in a title row prints where
        // that row has its normal place and not again with each repeat. On that page titleRows is
        // 0 and the search starts at the first row.
        for (int i = page.titleRows; i < rowCount; ++i) {
            if (page.rows.at(i) >= anchor.firstRow() && page.rows.at(i) <= anchor.lastRow()) {
                firstRow = firstRow < 0 ? i : firstRow;
                lastRow = i;
            }
        }
        for (int j = page.titleColumns; j < columnCount; ++j) {
            if (page.columns.at(j) >= anchor.firstColumn() && page.columns.at(j) <= anchor.lastColumn()) {
                firstColumn = firstColumn < 0 ? j : firstColumn;
                lastColumn = j;
            }
        }
        if (firstRow < 0 || firstColumn < 0)
            continue;
        if (anchor.rowCount() == 1 && anchor.columnCount() == 1) {
            // Anchored at one cell: the picture keeps its own size (its pixels at 96 dpi), within the page's cells.
            painter.save();
            painter.setClipRect(QRectF(QPointF(xs[0], ys[0]), QPointF(xs.last(), ys.last())));
            // The picture's pixels are turned into points at 0.75 each, so 100 pixels take 75
            // points before the page's scale.
            painter.drawImage(QRectF(xs[firstColumn], ys[firstRow], image.width() * 0.75, image.height() * 0.75), image);
            painter.restore();
            continue;
        }
        // For a picture spread over cells, sums the size of its whole anchor and the part lying
        // before this page's first anchored row and column. Both are needed to find the slice of
        // the image that belongs here. Hidden rows and columns have size 0 and add nothing.
        double height = 0, above = 0, width = 0, before = 0;
        for (int row = anchor.firstRow(); row <= anchor.lastRow(); ++row) {
            const double size = rowPoints(sheet, row);
            height += size;
            above += row < page.rows.at(firstRow) ? size : 0;
        }
        for (int column = anchor.firstColumn(); column <= anchor.lastColumn(); ++column) {
            const double size = columnPoints(sheet, column, layout.digitWidth);
            width += size;
            before += column < page.columns.at(firstColumn) ? size : 0;
        }
        // Both totals are divisors below.
        if (height <= 0 || width <= 0)
            continue;
        const QRectF target(QPointF(xs[firstColumn], ys[firstRow]), QPointF(xs[lastColumn + 1], ys[lastRow + 1]));
        // Maps the page's share of the anchor onto image pixels. With an anchor 200 points high,
        // 80 of them on an earlier page and 120 here, an image 400 pixels high is read from pixel
        // 160 for 240 pixels. The pieces on neighbouring pages thus join up.
        const QRectF source(image.width() * before / width, image.height() * above / height,
                            image.width() * target.width() / width, image.height() * target.height() / height);
        painter.drawImage(target, image, source);
    }
    // Undoes the move and the scale set before the cells were drawn.
    painter.restore();
}

// Numbers without a case become A4. The layout takes its paper from PageSetup::paperSize instead,
// so a size changed here has to match the one given there, or the pages no longer fit the paper.
QPageSize pageSizeOf(int paper)
{
    switch (paper) {
    case 1: return QPageSize(QPageSize::Letter);
    case 3: return QPageSize(QPageSize::Tabloid);
    case 5: return QPageSize(QPageSize::Legal);
    case 7: return QPageSize(QPageSize::Executive);
    case 8: return QPageSize(QPageSize::A3);
    case 11: return QPageSize(QPageSize::A5);
    case 12: return QPageSize(QPageSize::JisB4);
    case 13: return QPageSize(QPageSize::JisB5);
    default: return QPageSize(QPageSize::A4);
    }
}

} // namespace

// Takes the first and last page as its first two arguments and ignores the others. It checks them,
// finds a target, lays out the pages, then draws the wanted ones. A missing sheet or an argument
// that is no whole number gives a failed reply; a missing printer or a printing error gives the
// value false; success gives true.
Reply Worksheet::printOut(const QVariantList &args)
{
    Xlsx::Worksheet *sheet = workSheet();
    if (!sheet)
        return Reply::failed();
    // Missing arguments keep these values, which stand for the whole sheet once `to` is cut down
    // to the page count.
    int from = 1, to = INT_MAX;
    if ((argument(args, 0).isValid() && !toInteger(argument(args, 0), from)) ||
        (argument(args, 1).isValid() && !toInteger(argument(args, 1), to)))
        return Reply::failed();
    // The system's default printer, or the folder a test prints into; without either nothing prints.
    const Seam::PrintTarget target = Seam::printTarget();
    // Tested before any printer object is made, as Qt's printing classes need a running
    // application object.
    if (!target.available || !QGuiApplication::instance())
        return Reply(QVariant(false));
    QPrinterInfo printerInfo;
    if (!target.toFolder) {
        printerInfo = QPrinterInfo::defaultPrinter();
        if (printerInfo.isNull())
            return Reply(QVariant(false));
    }
    // Laid out before the printer is set up, so that a range with no pages starts no print job.
    const PageLayout layout = layOutPages(sheet);
    const int count = layout.pages.size();
    // With 7 pages, from 3 and no end prints 3 to 7, and from 0 starts at 1. From 9, or a sheet
    // with no pages, leaves nothing to do and still counts as success.
    from = std::max(from, 1);
    to = std::min(to, count);
    if (from > to)
        return Reply::done();

    QPrinter printer(QPrinter::HighResolution);
    QString file;
    if (target.toFolder) {
        file = Seam::printFile();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    } else {
        printer.setPrinterName(printerInfo.printerName());
    }
    printer.setDocName(m_book->name + QStringLiteral(" - ") + sheet->sheetName());
    // Puts the painter's origin at the paper's corner instead of the printable area's. Together
    // with the zero margins set below, this keeps the sheet's margins, which drawPage adds itself,
    // from being counted twice.
    printer.setFullPage(true);
    printer.setPageSize(pageSizeOf(layout.setup.paperSize));
    printer.setPageOrientation(layout.setup.orientation == Xlsx::PageSetup::Landscape ? QPageLayout::Landscape
                                                                                      : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    QPainter painter;
    if (!painter.begin(&printer))
        return Reply(QVariant(false));
    // Read after the printer is set up and opened, as the painter's scale and the font sizes both
    // depend on it.
    const double dpi = printer.resolution();
    PageTexts texts;
    texts.fileName = m_book->name;
    texts.sheetName = sheet->sheetName();
    texts.printed = QDateTime::currentDateTime();
    // The page number shown is this plus the index in the whole layout, so printing from page 3
    // shows 3, or 12 when the sheet's numbering starts at 10.
    texts.firstNumber = layout.setup.useFirstPageNumber ? layout.setup.firstPageNumber : 1;
    texts.total = count;
    // Read once and handed to each page, so that texts, alignments and number checks treat formula
    // results the same way throughout the job.
    const bool keepStored = m_book->keepsStoredResults();
    for (int page = from; page <= to; ++page) {
        // Opening the painter has already started the first page, so a new one is asked for just
        // between pages; asking before the first would put out a blank sheet.
        if (page > from && !printer.newPage()) {
            painter.end();
            return Reply(QVariant(false));
        }
        // Saved and restored around each page so that the scale does not pile up. At 1200 dpi it
        // is 1200/72, about 16.7 device pixels a point, after which drawPage works in points.
        painter.save();
        painter.scale(dpi / PointsPerInch, dpi / PointsPerInch);
        drawPage(painter, sheet, layout, page - 1, texts, keepStored, dpi);
        painter.restore();
    }
    // The job counts as printed just when closing the painter succeeds, so the notice below is not
    // sent for a failed one.
    if (!painter.end())
        return Reply(QVariant(false));
    // Passes on the range after it was cut to the pages there are; `file` is empty when the output
    // went to a printer.
    Seam::printed(m_book->name, sheet->sheetName(), from, to, texts.firstNumber, file);
    return Reply::done();
}

} // namespace Office
