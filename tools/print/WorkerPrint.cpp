/*
 * Copies print settings between a PageInfo record and a COM page-setup object. Reading fills the
 * record one property at a time; writing goes through the same properties in a fixed order and
 * stops at the first one reported as failed. Scaling takes its own path because a zoom percentage
 * and a fit-to-pages count exclude each other, and that choice depends on the variant types the
 * reader left unconverted. Read errors are emitted as signals, while write errors come back as
 * false plus a log text.
 */
#include "tools/print/WorkerPrint.h"

#include <QAxObject>

namespace {

// Tests the stored type, not convertibility: a bool false would convert to 0 and a double 1.0 to
// 1, yet neither counts as an integer here.
bool isInteger(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Six significant digits, for failure texts only: 56.692913 reads "56.6929", while the property
// itself receives the full double.
QString marginText(double points)
{
    return QString::number(points, 'g', 6);
}

} // namespace

WorkerPrint::WorkerPrint(QObject *parent)
    : WorkerCom(parent)
{
}

// Both pointers are checked before the first read, so on either error the record keeps its old
// contents.
void WorkerPrint::getPageInfo(XlsxPrint::PageInfo *pageInfo, QAxObject *pageSetup)
{
    if (!pageSetup) {
        emit workerOnError(QStringLiteral("获取页面设置失败"));
        return;
    }
    if (!pageInfo) {
        emit workerOnError(QStringLiteral("getPageInfo::pageInfo is null"));
        return;
    }
    // Given a bare property name, dynamicCall returns that property's value.
    const auto read = [pageSetup](const char *name) { return pageSetup->dynamicCall(name); };
    XlsxPrint::PageInfo &info = *pageInfo;
    info.paperSize = read("PaperSize").toInt();
    info.orientation = read("Orientation").toInt();
    // These four stay QVariant because each may hold either a number or false; converting them
    // here would lose the type that setPageScare tests.
    info.fitToPagesWide = read("FitToPagesWide");
    info.fitToPagesTall = read("FitToPagesTall");
    info.zoom = read("Zoom");
    info.printQuality = read("PrintQuality");
    info.topMargin = read("TopMargin").toDouble();
    info.bottomMargin = read("BottomMargin").toDouble();
    info.leftMargin = read("LeftMargin").toDouble();
    info.rightMargin = read("RightMargin").toDouble();
    info.headerMargin = read("HeaderMargin").toDouble();
    info.footerMargin = read("FooterMargin").toDouble();
    info.centerHorizontally = read("CenterHorizontally").toBool();
    info.centerVertically = read("CenterVertically").toBool();
    info.leftHeader = read("LeftHeader").toString();
    info.leftFooter = read("LeftFooter").toString();
    info.centerHeader = read("CenterHeader").toString();
    info.centerFooter = read("CenterFooter").toString();
    info.rightHeader = read("RightHeader").toString();
    info.rightFooter = read("RightFooter").toString();
    info.alignMarginsHeaderFooter = read("AlignMarginsHeaderFooter").toBool();
    info.scaleWithDocHeaderFooter = read("ScaleWithDocHeaderFooter").toBool();
    info.printArea = read("PrintArea").toString();
    info.printTitleRows = read("PrintTitleRows").toString();
    info.printTitleColumns = read("PrintTitleColumns").toString();
    info.printHeadings = read("PrintHeadings").toBool();
    info.printGridlines = read("PrintGridlines").toBool();
    info.order = read("Order").toInt();
}

// Expects a non-null pageSetup; setPageInfo checks it beforehand.
bool WorkerPrint::setPageScare(QAxObject *pageSetup, const QVariant &wide, const QVariant &tall, const QVariant &zoom)
{
    // Fit-to-pages needs zoom to be a real bool false and at least one integer count, with one
    // above zero. Zoom false, wide 1, tall false qualifies: one page wide, any height. Zoom 85
    // does not, so only Zoom is written and the counts are ignored. Counts stored as doubles or
    // strings also end there.
    const bool fitToPages = zoom.userType() == QMetaType::Bool && !zoom.toBool()
        && (isInteger(wide) || isInteger(tall)) && (wide.toInt() > 0 || tall.toInt() > 0);
    if (!fitToPages)
        return setComProperty(pageSetup, "Zoom", zoom);

    // Written on the object itself under both suites; WPS takes the page counts as unsigned integers.
    if (!pageSetup->setProperty("Zoom", false))
        emit workerWarning(QStringLiteral("setPageScare Zoom Failed"));
    // Under WPS a count of false is sent as 0.
    const auto pages = [](const QVariant &count) { return isWps ? QVariant(count.toUInt()) : count; };
    if (!pageSetup->setProperty("FitToPagesWide", pages(wide)))
        emit workerWarning(QStringLiteral("setPageScare FitToPagesWide Failed"));
    if (!pageSetup->setProperty("FitToPagesTall", pages(tall))) {
        emit workerWarning(QStringLiteral("setPageScare FitToPagesTall Failed"));
        return false;
    }
    return true;
}

bool WorkerPrint::setPageInfo(QAxObject *pageSetup, const XlsxPrint::PageInfo &pageInfo, QString &log)
{
    if (!pageSetup) {
        log = QStringLiteral("setPageInfo::PageSetup is null");
        return false;
    }
    const XlsxPrint::PageInfo &p = pageInfo;
    // Every write below passes through here, so log holds the text of the failed property and
    // stays untouched when all succeed.
    const auto write = [&](const char *name, const QVariant &value, const QString &failure) {
        if (setComProperty(pageSetup, name, value))
            return true;
        log = failure;
        return false;
    };
    const auto named = [](const char *name, const QString &value) {
        return QString::fromLatin1(name) + QStringLiteral(" : ") + value;
    };
    // A failed left margin of 50.4 logs "LeftMargin : 50.4".
    const auto margin = [&](const char *name, double points) {
        return write(name, points, named(name, marginText(points)));
    };
    const auto flag = [&](const char *name, bool on) { return write(name, on, QString::fromLatin1(name)); };
    const auto text = [&](const char *name, const QString &value) { return write(name, value, named(name, value)); };

    if (!write("PaperSize", p.paperSize, named("PaperSize", QString::number(p.paperSize))))
        return false;
    if (!write("Orientation", p.orientation, named("Orientation", QString::number(p.orientation))))
        return false;
    // A quality that is empty or not convertible to a number becomes 0 and is skipped, leaving the
    // sheet's current setting.
    const double quality = p.printQuality.toDouble();
    if (quality != 0 && !write("PrintQuality", quality, named("PrintQuality", p.printQuality.toString())))
        return false;
    if (!setPageScare(pageSetup, p.fitToPagesWide, p.fitToPagesTall, p.zoom)) {
        log = named("FitToPagesWide", p.fitToPagesWide.toString());
        return false;
    }
    // The && chain runs left to right and ends at the first failure; properties already written
    // are not rolled back.
    return margin("HeaderMargin", p.headerMargin) && margin("FooterMargin", p.footerMargin)
        && margin("TopMargin", p.topMargin) && margin("BottomMargin", p.bottomMargin)
        && margin("LeftMargin", p.leftMargin) && margin("RightMargin", p.rightMargin)
        && flag("CenterHorizontally", p.centerHorizontally) && flag("CenterVertically", p.centerVertically)
        && text("LeftHeader", p.leftHeader) && text("LeftFooter", p.leftFooter)
        && text("CenterHeader", p.centerHeader) && text("CenterFooter", p.centerFooter)
        && text("RightHeader", p.rightHeader) && text("RightFooter", p.rightFooter)
        && flag("AlignMarginsHeaderFooter", p.alignMarginsHeaderFooter)
        && flag("ScaleWithDocHeaderFooter", p.scaleWithDocHeaderFooter) && text("PrintArea", p.printArea)
        && text("PrintTitleRows", p.printTitleRows) && text("PrintTitleColumns", p.printTitleColumns)
        && flag("PrintHeadings", p.printHeadings) && flag("PrintGridlines", p.printGridlines)
        && write("Order", p.order, named("Order", QString::number(p.order)));
}
