// Cell values and formats of the open sheet, by Qt item role.
#include "SheetDoc.h"

#include "sheetdoc_p.h"
#include "xls.h"

#include <formulaevaluator.h>
#include <xlsxnumberformat.h>
#include <xlsxworkbook.h>

#include <QBrush>
#include <QDateTime>
#include <QFont>

#include <cmath>

using namespace SheetDocPrivate;

namespace {

QVariant roleDefault(int role)
{
    switch (role) {
    case Qt::FontRole:
        return QFont(QStringLiteral("Arial"), 11);
    case Qt::TextAlignmentRole:
        return unsigned(Qt::AlignCenter);
    case Qt::BackgroundRole:
        // No fill: an invalid colour, never white, which a user may have filled a cell with.
        return QColor();
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    default:
        return QVariant();
    }
}

// The date-time a serial number of an xls workbook stands for, as the xlsx reader gives those of xlsx workbooks:
// rounded to the millisecond, serials below 1 as times of day on 1900-01-01; invalid outside the format's days.
QDateTime dateTimeOfSerial(double serial, bool date1904)
{
    constexpr qint64 msPerDay = 86400000;
    constexpr double afterLastDay = 2958466; // 9999-12-31 is the last day a workbook holds
    if (!std::isfinite(serial) || serial < 0 || serial >= afterLastDay)
        return QDateTime();
    const qint64 ms = std::llround(serial * double(msPerDay));
    qint64 days = ms / msPerDay;
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms % msPerDay));
    if (ms == 0 && !date1904)
        return QDateTime(QDate(1899, 12, 31), time); // serial 0, apart from 1900-01-01
    if (days == 0)
        return QDateTime(FirstSerialDay, time);
    if (date1904)
        return QDateTime(QDate(1904, 1, 1).addDays(days), time);
    if (days < 60) // the format counts a 29 February 1900 that never was
        ++days;
    return QDateTime(QDate(1899, 12, 30).addDays(days), time);
}

// A value a hair below a whole second (as computed from a serial number) shows that second.
QTime roundedUp(const QTime &time)
{
    return time.msec() > 500 ? time.addMSecs(1) : time;
}

} // namespace

namespace SheetDocPrivate {

const QDate FirstSerialDay(1900, 1, 1);

bool isNumberValue(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString xlsText(std::string_view text)
{
    // The reader's texts are well-formed UTF-8 of its own making, mostly short: decoded here in one pass into room
    // for one unit a byte. A malformed sequence, which the reader never makes, goes to fromUtf8. Unlike fromUtf8,
    // a leading U+FEFF is kept: it is a character of the cell's text, as an xlsx reader and xlrd read it.
    const int size = int(text.size());
    if (size == 0)
        return QString();
    const auto *p = reinterpret_cast<const uchar *>(text.data());
    const uchar *const end = p + size;
    const auto slow = [&] { return QString::fromUtf8(text.data(), size); };
    QString out(size, Qt::Uninitialized);
    ushort *const begin = reinterpret_cast<ushort *>(out.data());
    ushort *o = begin;
    while (p < end) {
        const uint c = *p;
        if (c < 0x80) {
            *o++ = ushort(c);
            ++p;
        } else if (c >= 0xE0 && c < 0xF0 && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            const uint u = (c & 0x0F) << 12 | uint(p[1] & 0x3F) << 6 | uint(p[2] & 0x3F);
            if (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF))
                return slow();
            *o++ = ushort(u);
            p += 3;
        } else if (c >= 0xC2 && c < 0xE0 && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            *o++ = ushort((c & 0x1F) << 6 | uint(p[1] & 0x3F));
            p += 2;
        } else if (c >= 0xF0 && c < 0xF5 && end - p >= 4 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80
                   && (p[3] & 0xC0) == 0x80) {
            const uint u = (c & 0x07) << 18 | uint(p[1] & 0x3F) << 12 | uint(p[2] & 0x3F) << 6 | uint(p[3] & 0x3F);
            if (u < 0x10000 || u > 0x10FFFF)
                return slow();
            *o++ = ushort(0xD800 + ((u - 0x10000) >> 10));
            *o++ = ushort(0xDC00 + ((u - 0x10000) & 0x3FF));
            p += 4;
        } else {
            return slow();
        }
    }
    out.truncate(int(o - begin));
    return out;
}

QColor xlsPaletteColor(int index, const QColor &fallback)
{
    if (index >= 0 && index < 8)
        return SheetDoc::xls_theme_colors.at(index);
    if (index >= 8 && index < 64)
        return SheetDoc::xls_theme_colors.at(index - 8);
    return fallback;
}

} // namespace SheetDocPrivate

QColor SheetDoc::colorOf(const QVariant &value)
{
    if (value.userType() == QMetaType::QColor)
        return value.value<QColor>();
    if (value.userType() == QMetaType::QBrush) {
        // A cleared background is an empty brush; a gradient or a picture has no one colour.
        const QBrush brush = value.value<QBrush>();
        switch (brush.style()) {
        case Qt::NoBrush:
        case Qt::LinearGradientPattern:
        case Qt::RadialGradientPattern:
        case Qt::ConicalGradientPattern:
        case Qt::TexturePattern:
            return QColor();
        default:
            return brush.color();
        }
    }
    if (value.canConvert<QColor>())
        return value.value<QColor>();
    return QColor();
}

QFont SheetDoc::fontOf(const QVariant &value)
{
    return value.canConvert<QFont>() ? value.value<QFont>() : QFont();
}

QString SheetDoc::valueText(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QStringList:
        return value.toStringList().join(QLatin1Char(';'));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return roundedUp(value.toTime()).toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        if (dateTime.time() == QTime(0, 0))
            return dateTime.date().toString(QStringLiteral("yyyy-MM-dd"));
        if (dateTime.date() == FirstSerialDay)
            return roundedUp(dateTime.time()).toString(QStringLiteral("hh:mm:ss"));
        const QDateTime shown = dateTime.time().msec() > 500 ? dateTime.addMSecs(1) : dateTime;
        return shown.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    default:
        return value.toString();
    }
}

// Numbers in a date or time format are read as date-times.
QVariant SheetDoc::xlsCellValue(const Xls::Cell &cell) const
{
    switch (cell.type) {
    case Xls::ValueType::Number:
        if (cell.xfIndex < m_xlsNumberFormats.size() && m_xlsNumberFormats.at(cell.xfIndex).isDateTime) {
            const QDateTime when = dateTimeOfSerial(cell.number, m_xlsBook->isDate1904());
            if (when.isValid())
                return when;
        }
        return cell.number;
    case Xls::ValueType::Boolean:
        return cell.number != 0;
    case Xls::ValueType::Text:
        if (cell.sharedString != Xls::Cell::NoSharedString && m_xlsSheet
            && m_xlsSheet->sharedStringShownOften(cell.sharedString)) {
            auto at = m_xlsRepeatedTexts.constFind(cell.sharedString);
            if (at == m_xlsRepeatedTexts.constEnd())
                at = m_xlsRepeatedTexts.insert(cell.sharedString, SheetDocPrivate::xlsText(cell.text()));
            return *at;
        }
        return SheetDocPrivate::xlsText(cell.text());
    case Xls::ValueType::Error:
        return SheetDocPrivate::xlsText(cell.text());
    default:
        return QVariant(); // a blank cell
    }
}

// A formula that brought no result of its own gives the value the formula evaluator computes; one it cannot compute
// reads as empty, with a warning naming file, sheet, cell and formula.
QVariant SheetDoc::read(int row, int col, int role) const
{
    const bool valueRole = role == Qt::DisplayRole || role == Qt::EditRole;
    if (m_fileType == XlsType && valueRole) {
        // The read of every cell of a sheet: the cell made once, its value straight from it.
        Xls::Cell cell;
        if (!m_xlsSheet || !m_xlsSheet->readCell(row - 1, col - 1, cell))
            return QVariant();
        QVariant value = xlsCellValue(cell);
        // A formula that brought no result reads as an empty text: it gives what it computes, or nothing with a
        // warning naming it.
        // The formula's tokens are decoded into the evaluation model only: whether they decode at all is asked when
        // the value cannot be computed.
        if (xlsFormulaWithEmptyResult(cell)) {
            auto &doc = const_cast<SheetDoc &>(*this); // the evaluation model and the warning only
            const QVariant stored = value;
            if (!computedValue(doc, row, col, value)) {
                if (lacksStoredResult(*this, row, col))
                    warnUncomputed(doc, doc, row, col, Fate::ReadEmpty);
                else
                    value = stored;
            }
        }
        return value;
    }
    if (m_fileType == XlsxType || m_fileType == XlsType) {
        QVariant value = m_fileType == XlsxType ? readXlsx(row, col, role) : readXls(row, col, role);
        // A formula that brought no result reads as an xlsx blank or an xls empty text: it gives what it computes,
        // or nothing with a warning naming it.
        const bool maybeUnresulted = m_fileType == XlsxType
            ? !value.isValid() && m_xlsx->currentWorksheet() && m_xlsx->currentWorksheet()->hasCell(row, col)
            : value.userType() == QMetaType::QString && static_cast<const QString *>(value.constData())->isEmpty();
        if (valueRole && maybeUnresulted && lacksStoredResult(*this, row, col)) {
            auto &doc = const_cast<SheetDoc &>(*this); // the evaluation model and the warning only
            if (!computedValue(doc, row, col, value))
                warnUncomputed(doc, doc, row, col, Fate::ReadEmpty);
        } else if (valueRole && m_fileType == XlsxType && !value.isValid()) {
            computedArrayMember(*this, row, col, value);
        }
        return value;
    }
    if (m_fileType == CsvType && (role == Qt::DisplayRole || role == Qt::EditRole))
        return m_csvData.value(row - 1, col - 1);
    return roleDefault(role);
}

QVariant SheetDoc::readXlsx(int row, int col, int role) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_xlsx->read(row, col);
    if (role != Qt::FontRole && role != Qt::TextAlignmentRole && role != Qt::BackgroundRole
        && role != Qt::ForegroundRole)
        return QVariant();
    const Xlsx::Cell *cell = m_xlsx->cellAt(row, col);
    if (!cell)
        return roleDefault(role);
    const Xlsx::Format format = cell->format();
    switch (role) {
    case Qt::FontRole: {
        QFont font = format.font();
        const QString name = format.fontName();
        font.setFamily(name.isEmpty() ? QStringLiteral("Arial") : name);
        font.setPointSizeF(format.fontSize() > 0 ? format.fontSize() : 11);
        return font;
    }
    case Qt::TextAlignmentRole: {
        unsigned flags = 0;
        switch (format.horizontalAlignment()) {
        case Xlsx::Format::AlignHGeneral: {
            // As the sheet shows a cell without an alignment of its own: numbers (a formula's result too) to the
            // right, the rest to the left.
            // A formula without a stored result shows what it computes.
            const int kind = cell->hasFormula() && !cell->value().isValid()
                                 ? read(row, col, Qt::DisplayRole).userType()
                                 : cell->value().userType();
            const bool number = kind == QMetaType::Double || kind == QMetaType::Int || kind == QMetaType::LongLong;
            if (cell->cellType() == Xlsx::Cell::NumberType || number)
                flags = Qt::AlignRight;
            else if (cell->isDateTime())
                flags = Qt::AlignHCenter;
            else
                flags = Qt::AlignLeft;
            break;
        }
        case Xlsx::Format::AlignHCenter:
        case Xlsx::Format::AlignHJustify:
        case Xlsx::Format::AlignHDistributed:
            flags = Qt::AlignHCenter;
            break;
        case Xlsx::Format::AlignRight:
            flags = Qt::AlignRight;
            break;
        default: // left, fill, centre across selection
            flags = Qt::AlignLeft;
            break;
        }
        switch (format.verticalAlignment()) {
        case Xlsx::Format::AlignTop:
            flags |= Qt::AlignTop;
            break;
        case Xlsx::Format::AlignBottom:
            flags |= Qt::AlignBottom;
            break;
        default:
            flags |= Qt::AlignVCenter;
            break;
        }
        return flags;
    }
    case Qt::BackgroundRole:
        // A cell without a fill pattern has no fill colour (an invalid one), unlike one filled white.
        return format.fillPattern() == Xlsx::Format::PatternNone ? QColor() : format.patternBackgroundColor();
    default: {
        const QColor color = format.fontColor();
        return color.isValid() ? color : QColor(Qt::black);
    }
    }
}

QVariant SheetDoc::readXls(int row, int col, int role) const
{
    Xls::Cell stored;
    if (!m_xlsSheet || !m_xlsSheet->readCell(row - 1, col - 1, stored))
        return roleDefault(role);
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return xlsCellValue(stored);
    const Xls::Cell *const cell = &stored;
    const Xls::ExtendedFormat *xf = m_xlsBook->xf(cell->xfIndex);
    const Xls::Font *font = xf && xf->fontIndex != 0 ? m_xlsBook->font(xf->fontIndex) : nullptr;
    switch (role) {
    case Qt::FontRole: {
        if (!font)
            return QFont(QStringLiteral("Arial"), 11);
        QFont qfont(QString::fromStdString(font->name), font->height / 20, font->weight > 400 ? 75 : 50,
                    font->isItalic());
        qfont.setUnderline(font->underline != 0);
        return qfont;
    }
    case Qt::TextAlignmentRole: {
        if (!xf)
            return roleDefault(role);
        unsigned flags = 0;
        switch (xf->verticalAlignment()) {
        case 0:
            flags = Qt::AlignTop;
            break;
        case 2:
            flags = Qt::AlignBottom;
            break;
        default:
            flags = Qt::AlignVCenter;
            break;
        }
        switch (xf->horizontalAlignment()) {
        case 1:
            flags |= Qt::AlignLeft;
            break;
        case 2:
            flags |= Qt::AlignHCenter;
            break;
        case 3:
            flags |= Qt::AlignRight;
            break;
        default: // general and the rest follow the value
            flags |= cell->type == Xls::ValueType::Number ? Qt::AlignRight : Qt::AlignLeft;
            break;
        }
        return flags;
    }
    case Qt::BackgroundRole: // a cell without a fill pattern has no fill colour (an invalid one)
        return xf && xf->fillPattern() != 0 ? xlsPaletteColor(xf->fillColorIndex(), Qt::white) : QColor();
    case Qt::ForegroundRole:
        return font ? xlsPaletteColor(font->colorIndex, Qt::black) : QColor(Qt::black);
    default:
        return QVariant();
    }
}

QString SheetDoc::readText(int row, int col) const
{
    return valueText(read(row, col, Qt::DisplayRole));
}

QString SheetDoc::readShown(int row, int col) const
{
    const bool date1904 = m_fileType == XlsxType ? m_xlsx->workbook()->isDate1904()
                          : m_fileType == XlsType && m_xlsBook ? m_xlsBook->isDate1904()
                                                               : false;
    return shownText(read(row, col, Qt::DisplayRole), Xlsx::NumberFormats::shownCode(getCellFormat(row, col)),
                     date1904);
}

QString SheetDoc::shownText(const QVariant &value, const QString &formatCode, bool date1904)
{
    // A date without a format of its own shows as a table shows dates.
    const QString code = !formatCode.isEmpty() ? formatCode
                         : numberFormatFor(value).isEmpty() ? QStringLiteral("General")
                                                            : numberFormatFor(value);
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime: {
        const double serial = Xlsx::Workbook::serialInDateSystem(Formula::dateToSerial(value), false, date1904);
        return Xlsx::NumberFormats::formatNumber(serial, code, date1904).text;
    }
    case QMetaType::QString:
        return Xlsx::NumberFormats::formatText(value.toString(), code).text;
    default:
        if (isNumberValue(value))
            return Xlsx::NumberFormats::formatNumber(value.toDouble(), code, date1904).text;
        return valueText(value);
    }
}

bool SheetDoc::write(int row, int col, const QVariant &value, int role)
{
    if (!m_xlsx) {
        emit signExcelError(QStringLiteral("当前文件类型(%1)不支持write方法").arg(m_suffix));
        return false;
    }
    // A value keeps the cell's whole format (an empty format leaves it as it is).
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_xlsx->write(row, col, value, Xlsx::Format());

    // A property changes that one part of the cell's format and nothing else: the value, its kind and the
    // formula stay, and so do the other parts of the format (a patterned fill keeps its pattern).
    Xlsx::Worksheet *sheet = m_xlsx->currentWorksheet();
    if (!sheet)
        return false;
    Xlsx::Format format = sheet->cellFormat(row, col);
    switch (role) {
    case Qt::BackgroundRole:
        format.setPatternBackgroundColor(colorOf(value));
        break;
    case Qt::ForegroundRole:
        format.setFontColor(colorOf(value));
        break;
    case Qt::TextAlignmentRole: {
        bool ok = false;
        unsigned flags = value.toUInt(&ok);
        if (!ok)
            flags = 0;
        format.setHorizontalAlignment(getHorAlignment(flags, m_xlsx->read(row, col)));
        format.setVerticalAlignment(getVerAlignment(flags));
        break;
    }
    case Qt::FontRole:
        format.setFont(fontOf(value));
        break;
    default:
        return false;
    }
    return sheet->setCellFormat(row, col, format);
}

bool SheetDoc::write(int row, int col, const QVariant &value, const Xlsx::Format &format)
{
    return m_xlsx ? m_xlsx->write(row, col, value, format) : false;
}

Xlsx::Format::HorizontalAlignment SheetDoc::getHorAlignment(unsigned flags, const QVariant &value)
{
    if (isNumberValue(value))
        return Xlsx::Format::AlignRight;
    switch (value.userType()) {
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return Xlsx::Format::AlignHCenter;
    default:
        break;
    }
    if (flags & Qt::AlignLeft)
        return Xlsx::Format::AlignLeft;
    if (flags & Qt::AlignRight)
        return Xlsx::Format::AlignRight;
    if (flags & Qt::AlignCenter)
        return Xlsx::Format::AlignHCenter;
    if (flags & Qt::AlignJustify)
        return Xlsx::Format::AlignHJustify;
    return Xlsx::Format::AlignLeft;
}

Xlsx::Format::VerticalAlignment SheetDoc::getVerAlignment(unsigned flags)
{
    if (flags & Qt::AlignVCenter)
        return Xlsx::Format::AlignVCenter;
    if (flags & Qt::AlignTop)
        return Xlsx::Format::AlignTop;
    if (flags & Qt::AlignBottom)
        return Xlsx::Format::AlignBottom;
    return Xlsx::Format::AlignVCenter;
}

Xlsx::Format SheetDoc::getCellFormat(int row, int col) const
{
    if (m_fileType == XlsxType)
        return cellFormatCopy(row, col);
    if (m_fileType == XlsType)
        return xlsCellFormat(row, col);
    return Xlsx::Format();
}

Xlsx::Format SheetDoc::xlsCellFormat(int row, int col) const
{
    const std::optional<Xls::Cell> cell = m_xlsSheet ? m_xlsSheet->cell(row - 1, col - 1) : std::nullopt;
    if (!cell || cell->xfIndex >= m_xlsNumberFormats.size())
        return xlsXfFormat(-1);
    const XlsNumberFormat &known = m_xlsNumberFormats.at(cell->xfIndex);
    if (!known.cellFormatMade) {
        known.cellFormat = xlsXfFormat(cell->xfIndex);
        known.cellFormatMade = true;
    }
    return known.cellFormat;
}

// The format of the cells of one XF of the open workbook; -1 (or an XF the workbook lacks) for a cell without one.
Xlsx::Format SheetDoc::xlsXfFormat(int xfIndex) const
{
    const Xls::ExtendedFormat *xf = m_xlsBook->xf(xfIndex);
    const Xls::Font *font = xf && xf->fontIndex != 0 ? m_xlsBook->font(xf->fontIndex) : nullptr;

    // What the cell's XF holds, and nothing it does not: a cell without borders or a fill gets none, a general
    // alignment stays general (numbers stay right-aligned), and the number format comes along.
    Xlsx::Format format;
    if (xf && xfIndex < m_xlsNumberFormats.size())
        format = m_xlsNumberFormats.at(xfIndex).format;

    static const Xlsx::Format::HorizontalAlignment horizontal[] = {
        Xlsx::Format::AlignHGeneral, Xlsx::Format::AlignLeft,    Xlsx::Format::AlignHCenter,
        Xlsx::Format::AlignRight,    Xlsx::Format::AlignHFill,   Xlsx::Format::AlignHJustify,
        Xlsx::Format::AlignHMerge,   Xlsx::Format::AlignHDistributed};
    static const Xlsx::Format::VerticalAlignment vertical[] = {
        Xlsx::Format::AlignTop, Xlsx::Format::AlignVCenter, Xlsx::Format::AlignBottom, Xlsx::Format::AlignVJustify,
        Xlsx::Format::AlignVDistributed};
    if (xf) {
        format.setHorizontalAlignment(horizontal[xf->horizontalAlignment()]);
        const int v = xf->verticalAlignment();
        format.setVerticalAlignment(v < 5 ? vertical[v] : Xlsx::Format::AlignBottom);
        format.setTextWrap(xf->alignment & 0x08);
        if (xf->rotation != 0)
            format.setRotation(xf->rotation);
        if (xf->indentAndShrink & 0x0F)
            format.setIndent(xf->indentAndShrink & 0x0F);
        if (xf->indentAndShrink & 0x10)
            format.setShrinkToFit(true);

        // Line styles share their numbering with the xlsx ones; colour 64 is the automatic colour.
        auto side = [this](int style, int colorIndex, void (Xlsx::Format::*setStyle)(Xlsx::Format::BorderStyle),
                           void (Xlsx::Format::*setColor)(const QColor &), Xlsx::Format &target) {
            if (style <= 0 || style > Xlsx::Format::BorderSlantDashDot)
                return;
            (target.*setStyle)(Xlsx::Format::BorderStyle(style));
            const QColor color = xlsPaletteColor(colorIndex, QColor());
            if (color.isValid())
                (target.*setColor)(color);
        };
        const uint32_t lines = xf->borderLines;
        const uint32_t colors = xf->borderColors;
        side(lines & 0x0F, (lines >> 16) & 0x7F, &Xlsx::Format::setLeftBorderStyle, &Xlsx::Format::setLeftBorderColor,
             format);
        side((lines >> 4) & 0x0F, (lines >> 23) & 0x7F, &Xlsx::Format::setRightBorderStyle,
             &Xlsx::Format::setRightBorderColor, format);
        side((lines >> 8) & 0x0F, colors & 0x7F, &Xlsx::Format::setTopBorderStyle, &Xlsx::Format::setTopBorderColor,
             format);
        side((lines >> 12) & 0x0F, (colors >> 7) & 0x7F, &Xlsx::Format::setBottomBorderStyle,
             &Xlsx::Format::setBottomBorderColor, format);
    }

    if (font) {
        format.setFontName(QString::fromStdString(font->name));
        format.setFontBold(font->isBold());
        format.setFontItalic(font->isItalic());
        format.setFontStrikeOut(font->flags & 0x08);
        switch (font->underline) {
        case 0:
            break;
        case 2:
            format.setFontUnderline(Xlsx::Format::FontUnderlineDouble);
            break;
        case 0x21:
            format.setFontUnderline(Xlsx::Format::FontUnderlineSingleAccounting);
            break;
        case 0x22:
            format.setFontUnderline(Xlsx::Format::FontUnderlineDoubleAccounting);
            break;
        default:
            format.setFontUnderline(Xlsx::Format::FontUnderlineSingle);
            break;
        }
        format.setFontSize(font->height / 20.0);
    } else {
        format.setFontName(QStringLiteral("Arial"));
        format.setFontBold(false);
        format.setFontItalic(false);
        format.setFontSize(11);
    }

    const QColor text = font ? xlsPaletteColor(font->colorIndex, QColor()) : QColor();
    const int pattern = xf ? xf->fillPattern() : 0;
    if (pattern == 0 || pattern > Xlsx::Format::PatternGray0625) {
        if (text.isValid())
            format.setFontColor(text);
        return format;
    }
    const QColor fill = xlsPaletteColor(xf->fillColorIndex(), Qt::white);
    if (pattern == 1 && fill == (text.isValid() ? text : QColor(Qt::black))) {
        // Text in the colour of its fill could not be read: show it black on white.
        format.setFontColor(Qt::black);
        format.setPatternBackgroundColor(Qt::white);
        return format;
    }
    if (text.isValid())
        format.setFontColor(text);
    if (pattern == 1) { // solid: the fill's colour is the one a user sees
        format.setPatternBackgroundColor(fill);
    } else {
        format.setFillPattern(Xlsx::Format::FillPattern(pattern));
        format.setPatternForegroundColor(fill);
        format.setPatternBackgroundColor(xlsPaletteColor(xf->fillBackgroundColorIndex(), Qt::white));
    }
    return format;
}

QVariant SheetDoc::xlsStoredValue(int row, int col) const
{
    // A number as the cell stores it (a date keeps its serial number, which its date format shows).
    const std::optional<Xls::Cell> cell = m_xlsSheet ? m_xlsSheet->cell(row - 1, col - 1) : std::nullopt;
    if (cell && cell->type == Xls::ValueType::Number)
        return cell->number;
    return read(row, col, Qt::DisplayRole);
}

Xlsx::Format SheetDoc::cellFormatCopy(int row, int col) const
{
    const Xlsx::Cell *cell = m_xlsx->cellAt(row, col);
    if (!cell)
        return Xlsx::Format();
    const Xlsx::Format source = cell->format();
    Xlsx::Format format;
    if (source.hasNumFmtData()) {
        // A format known only by its built-in id (the CJK dates) has no text: keep the id then.
        const QString code = source.numberFormat();
        if (!source.isDateTimeFormat() || code.isEmpty())
            format.setNumberFormatIndex(source.numberFormatIndex());
        if (!code.isEmpty())
            format.setNumberFormat(code);
    }
    if (source.hasFontData()) {
        format.setFont(source.font());
        format.setFontName(source.fontName());
        format.setFontBold(source.fontBold());
        format.setFontItalic(source.fontItalic());
        format.setFontStrikeOut(source.fontStrikeOut());
        if (source.fontSize() > 0)
            format.setFontSize(source.fontSize());
        if (source.fontColor().isValid())
            format.setFontColor(source.fontColor());
        format.setFontUnderline(source.fontUnderline());
        format.setFontOutline(source.fontOutline());
    }
    if (source.hasBorderData()) {
        format.setLeftBorderStyle(source.leftBorderStyle());
        format.setRightBorderStyle(source.rightBorderStyle());
        format.setTopBorderStyle(source.topBorderStyle());
        format.setBottomBorderStyle(source.bottomBorderStyle());
        const QColor colors[] = {source.leftBorderColor(), source.rightBorderColor(), source.topBorderColor(),
                                 source.bottomBorderColor()};
        if (colors[0].isValid())
            format.setLeftBorderColor(colors[0]);
        if (colors[1].isValid())
            format.setRightBorderColor(colors[1]);
        if (colors[2].isValid())
            format.setTopBorderColor(colors[2]);
        if (colors[3].isValid())
            format.setBottomBorderColor(colors[3]);
    }
    if (source.hasFillData() && source.patternBackgroundColor() != source.patternForegroundColor()) {
        format.setPatternForegroundColor(source.patternForegroundColor());
        format.setPatternBackgroundColor(source.patternBackgroundColor());
    }
    if (source.hasAlignmentData()) {
        format.setHorizontalAlignment(source.horizontalAlignment());
        format.setVerticalAlignment(source.verticalAlignment());
        format.setTextWrap(source.textWrap());
        format.setRotation(source.rotation());
        format.setIndent(source.indent());
        format.setShrinkToFit(source.shrinkToFit());
    }
    return format;
}
