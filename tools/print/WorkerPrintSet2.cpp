/*
 * Applies one page setup to the sheets a batch loop hands over, fitting the print area and, on
 * request, the orientation to each sheet. The slot configures the loop and runs it; setSheet
 * measures and formats a sheet, stores what it worked out in the shared PageInfo, and
 * writePageSetup then sends that record to the sheet's PageSetup object. A refused property
 * travels back as error text and becomes a loop stop. A cancel, seen through `running`, is not a
 * failure: the methods return early with a good result.
 */
#include "tools/print/WorkerPrintSet2.h"

#include "workers/TextFunctions.h"
#include "workers/WorkbookBatch.h"

#include <QAxObject>
#include <QDebug>
#include <algorithm>
#include <memory>

using WorkbookBatch::Verdict;

namespace {

// Spaces, no-break spaces, tabs and line feeds do not make a cell filled; a carriage return does.
bool isEmptyCell(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    const QString text = value.toString();
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QChar(0x00A0) && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            return false;
    }
    return true;
}

// The used range's values as rows of cells; a single cell comes back as one value.
QVector<QVariantList> rowsOf(const QVariant &value)
{
    QVector<QVariantList> rows;
    if (value.userType() != QMetaType::QVariantList) {
        rows.append(QVariantList{value});
        return rows;
    }
    // A row that is not itself a list becomes a row of one cell.
    for (const QVariant &row : value.toList())
        rows.append(row.userType() == QMetaType::QVariantList ? row.toList() : QVariantList{row});
    return rows;
}

// Gives the text that an error message shows for a refused boolean; the property itself is written
// as a bool.
QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

WorkerPrintSet2::WorkerPrintSet2(QObject *parent)
    : WorkerPrint(parent)
{
}

void WorkerPrintSet2::slotToPrintSet2(QStringList filePathListImport, QStringList filePathListExport,
                                      QString directory, bool isCover, XlsxPrint::PageInfo pageInfo,
                                      XlsxPrint::PageMoreInfo pageMoreInfo)
{
    WorkbookBatch::ComLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, {}});
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    loop.variation.status = QStringLiteral("批量设置");
    loop.variation.activateFirstChosen = true;
    loop.variation.passChartSheets = false; // it names chart sheets itself
    loop.variation.saveLock = WorkbookBatch::SaveLock::SaveAndClose;
    // A cancel keeps what was set on the workbook in hand: it is saved with its sheets done so far.
    loop.variation.cancelSavesWorkbook = true;
    loop.workOnSheet = [&](WorkbookBatch::ComBook &book, QAxObject *sheet, int) {
        return setSheet(loop, book.name, sheet, pageInfo, pageMoreInfo);
    };
    loop.run();
}

// The order of steps matters. The used range is trimmed first, because the print area, row
// heights, column widths and orientation all work on the rows and columns that are left. Column
// widths are set before the orientation is chosen, which measures them. PageSetup is written last,
// once the print area and orientation are in `pageInfo`.
Verdict WorkerPrintSet2::setSheet(WorkbookBatch::LoopBase &loop, const QString &fileName, QAxObject *sheet,
                                  XlsxPrint::PageInfo &pageInfo, const XlsxPrint::PageMoreInfo &more)
{
    const QString sheetName = sheet->property("Name").toString();
    if (XlsxPrint::isChartSheet(sheet)) {
        emit workerShowLog(QStringLiteral("【%1】是图表工作表，跳过").arg(sheetName));
        return Verdict::Go;
    }
    // Shared by three checks: the used range with its rows and columns, the corner cells, and the
    // PageSetup object.
    const auto noPageSetup = [&] {
        return loop.stop(QStringLiteral("获取页面设置失败：\n%1\n%2").arg(fileName, sheetName));
    };
    std::unique_ptr<QAxObject> used(sheet->querySubObject("UsedRange"));
    std::unique_ptr<QAxObject> usedRows(used ? used->querySubObject("Rows") : nullptr);
    std::unique_ptr<QAxObject> usedColumns(used ? used->querySubObject("Columns") : nullptr);
    if (!usedRows || !usedColumns)
        return noPageSetup();
    int rowCount = usedRows->property("Count").toInt();
    int columnCount = usedColumns->property("Count").toInt();
    if (rowCount < 1 || columnCount < 1) {
        loop.passBlankSheet(sheetName);
        return Verdict::Go;
    }

    if (more.wrapText)
        setComProperty(used.get(), "WrapText", true);

    // Thinly filled bottom rows and empty right columns are left out, judged on the values read in one call;
    // at least one row and one column stay.
    if (more.bottomLimit + more.rightLimit > 0) {
        const QVector<QVariantList> values = rowsOf(used->property("Value"));
        // Takes 1-based positions relative to the used range, not to the sheet. A position outside
        // the values read gives an invalid QVariant, which counts as an empty cell.
        const auto cell = [&values](int row, int column) {
            return row <= values.size() ? values.at(row - 1).value(column - 1) : QVariant();
        };
        if (more.bottomLimit > 0) {
            while (running && rowCount > 1) {
                int filled = 0;
                for (int column = 1; column <= columnCount; ++column)
                    filled += isEmptyCell(cell(rowCount, column)) ? 0 : 1;
                // The limit itself still counts as thin: with bottomLimit 2, a last row with 2
                // filled cells is dropped and one with 3 ends the search. Thin rows further up,
                // above a row that stays, are not looked at.
                if (filled > more.bottomLimit)
                    break;
                --rowCount;
            }
        }
        if (more.rightLimit > 0) {
            // Only the top rows that survived the trimming above are examined, at most rightLimit
            // of them.
            const int examined = std::min(more.rightLimit, rowCount);
            while (running && columnCount > 1) {
                int empty = 0;
                for (int row = 1; row <= examined; ++row)
                    empty += isEmptyCell(cell(row, columnCount)) ? 1 : 0;
                // A column goes only when rightLimit empty cells are found in it: with a limit of
                // 3, two empty cells and a filled one give 2, and the column stays. When fewer
                // than rightLimit rows are left the count cannot reach the limit, so no column is
                // dropped.
                if (empty < more.rightLimit)
                    break;
                --columnCount;
            }
        }
    }

    // Item counts from the used range's own corner, so the corners are asked for their sheet
    // positions. A used range starting at B3, trimmed to 10 rows and 4 columns, ends at row 12,
    // column 5, which gives B3:E12.
    std::unique_ptr<QAxObject> first(used->querySubObject("Item(int,int)", 1, 1));
    std::unique_ptr<QAxObject> last(used->querySubObject("Item(int,int)", rowCount, columnCount));
    if (!first || !last)
        return noPageSetup();
    const int firstRow = first->property("Row").toInt();
    const int firstColumn = first->property("Column").toInt();
    const int lastRow = last->property("Row").toInt();
    const int lastColumn = last->property("Column").toInt();
    pageInfo.printArea = columnToLetters(firstColumn) + QString::number(firstRow) + QLatin1Char(':')
        + columnToLetters(lastColumn) + QString::number(lastRow);

    if (more.autoRowHeight) {
        std::unique_ptr<QAxObject> rows(sheet->querySubObject("Rows"));
        if (rows)
            rows->dynamicCall("AutoFit()");
    } else if (more.rowHeight > 0) {
        // Sheet row numbers: the used range need not start at row 1, and trimmed bottom rows keep
        // their height.
        for (int row = firstRow; row < firstRow + rowCount; ++row)
            setRowHeight(sheet, row, more.rowHeight);
    }
    // Widths go by position from the first used column, not from column A. Surplus widths are
    // ignored, and columns without one keep theirs.
    for (int k = 0; k < more.columnWidths.size() && k < columnCount; ++k)
        setColumnWidth(sheet, firstColumn + k, more.columnWidths.at(k));

    // Landscape when the columns and the side margins are wider than the paper's portrait width.
    if (more.autoOrientation) {
        double total = 0;
        for (int k = 1; k <= columnCount; ++k) {
            std::unique_ptr<QAxObject> column(used->querySubObject("Columns(int)", k));
            if (column)
                total += column->property("Width").toDouble();
        }
        // Column Width and the PageSetup margins are both in points, so they add up directly and
        // the paper's centimetres are converted to match. Columns of 540 with margins of 50 each
        // make 640, which on paper 595 points wide gives 2, landscape.
        total += pageInfo.leftMargin + pageInfo.rightMargin;
        const XlsxPrint::PaperInfo *paper = XlsxPrint::paperByCode(pageInfo.paperSize);
        const double paperWidth = paper ? paper->widthCm * XlsxPrint::pointsPerCm : 0.0;
        qDebug().noquote() << QStringLiteral("纸张宽度") << paperWidth << QStringLiteral("列宽") << total
                           << QStringLiteral("左边距") << pageInfo.leftMargin << QStringLiteral("右边距")
                           << pageInfo.rightMargin;
        pageInfo.orientation = total > paperWidth ? 2 : 1;
    }

    std::unique_ptr<QAxObject> pageSetup(sheet->querySubObject("PageSetup"));
    if (!pageSetup)
        return noPageSetup();
    // A cancel may have cut the trimming short, so the print area worked out above is not written.
    if (!running)
        return Verdict::Go;
    QString error;
    return writePageSetup(pageSetup.get(), pageInfo, more, error) ? Verdict::Go : loop.stop(error);
}

bool WorkerPrintSet2::writePageSetup(QAxObject *pageSetup, const XlsxPrint::PageInfo &p,
                                     const XlsxPrint::PageMoreInfo &more, QString &error)
{
    // Each refusal fills `error` with the property's name and the value tried. The calls below are
    // chained with short-circuit operators, so nothing after the first refusal is sent and its
    // text is not overwritten.
    const auto write = [&](const char *name, const QVariant &value, const QString &shown) {
        if (setComProperty(pageSetup, name, value))
            return true;
        error = QString::fromLatin1(name) + QStringLiteral(" : ") + shown;
        return false;
    };
    const auto margin = [&](const char *name, double points) {
        return write(name, points, QString::number(points, 'g', 6));
    };
    const auto flag = [&](const char *name, bool on) { return write(name, on, flagText(on)); };
    // A text that was not chosen counts as success without a call, so the sheet keeps its own.
    const auto text = [&](const char *name, const QString &value, bool chosen) {
        return !chosen || write(name, value, value);
    };

    if (!write("PaperSize", p.paperSize, QString::number(p.paperSize))
        || !write("Orientation", p.orientation, QString::number(p.orientation)))
        return false;
    // True here means "not refused": the caller goes on as usual, and the properties already
    // written stay.
    if (!running)
        return true;
    // A quality of 0 is not sent, which leaves this property of the sheet alone.
    const bool qualityZero = p.printQuality.isValid() && p.printQuality.toDouble() == 0;
    if (!qualityZero && !write("PrintQuality", p.printQuality, p.printQuality.toString()))
        return false;
    // The scaling takes up to two page counts or a zoom, so its error text shows all three values.
    if (!setPageScare(pageSetup, p.fitToPagesWide, p.fitToPagesTall, p.zoom)) {
        error = QStringLiteral("setPageScare : %1 %2 %3")
                    .arg(p.fitToPagesWide.toString(), p.fitToPagesTall.toString(), p.zoom.toString());
        return false;
    }
    if (!margin("TopMargin", p.topMargin) || !margin("BottomMargin", p.bottomMargin)
        || !margin("LeftMargin", p.leftMargin) || !margin("RightMargin", p.rightMargin)
        || !margin("HeaderMargin", p.headerMargin) || !margin("FooterMargin", p.footerMargin)
        || !flag("CenterHorizontally", p.centerHorizontally) || !flag("CenterVertically", p.centerVertically))
        return false;
    if (!running)
        return true;
    if (!text("LeftHeader", p.leftHeader, more.setLeftHeader) || !text("LeftFooter", p.leftFooter, more.setLeftFooter)
        || !text("CenterHeader", p.centerHeader, more.setCenterHeader)
        || !text("CenterFooter", p.centerFooter, more.setCenterFooter)
        || !text("RightHeader", p.rightHeader, more.setRightHeader)
        || !text("RightFooter", p.rightFooter, more.setRightFooter)
        || !flag("ScaleWithDocHeaderFooter", p.scaleWithDocHeaderFooter)
        || !flag("AlignMarginsHeaderFooter", p.alignMarginsHeaderFooter))
        return false;
    if (!running)
        return true;
    // The print area has no switch of its own: setSheet works it out for the sheet in hand, so it
    // is written each time.
    return text("PrintArea", p.printArea, true) && text("PrintTitleRows", p.printTitleRows, more.setTitleRows)
        && text("PrintTitleColumns", p.printTitleColumns, more.setTitleColumns)
        && flag("PrintGridlines", p.printGridlines) && flag("PrintHeadings", p.printHeadings);
}
