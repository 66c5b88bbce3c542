// Cell values and formats of the open sheet, by Qt item role.
#include "SheetDoc.h"

#include "sheetdoc_p.h"
#include "xls.h"

#include <QBrush>
#include <QDateTime>
#include <QFont>

using namespace SheetDocPrivate;

namespace {

const QDate FirstSerialDay(1900, 1, 1);

QVariant roleDefault(int role)
{
    switch (role) {
    case Qt::FontRole:
        return QFont(QStringLiteral("Arial"), 11);
    case Qt::TextAlignmentRole:
        return unsigned(Qt::AlignCenter);
    case Qt::BackgroundRole:
        return QColor(Qt::white);
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    default:
        return QVariant();
    }
}

// A value a hair below a whole second (as computed from a serial number) shows that second.
QTime roundedUp(const QTime &time)
{
    return time.msec() > 500 ? time.addMSecs(1) : time;
}

} // namespace

namespace SheetDocPrivate {

QColor colorOf(const QVariant &value)
{
    if (value.userType() == QMetaType::QColor)
        return value.value<QColor>();
    if (value.userType() == QMetaType::QBrush)
        return value.value<QBrush>().color();
    if (value.canConvert<QColor>())
        return value.value<QColor>();
    return QColor();
}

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

QColor xlsPaletteColor(int index, const QColor &fallback)
{
    if (index >= 0 && index < 8)
        return SheetDoc::xls_theme_colors.at(index);
    if (index >= 8 && index < 64)
        return SheetDoc::xls_theme_colors.at(index - 8);
    return fallback;
}

} // namespace SheetDocPrivate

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

QVariant SheetDoc::read(int row, int col, int role) const
{
    if (m_fileType == XlsxType)
        return readXlsx(row, col, role);
    if (m_fileType == XlsType)
        return readXls(row, col, role);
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
        case Xlsx::Format::AlignHGeneral:
            if (cell->cellType() == Xlsx::Cell::NumberType)
                flags = Qt::AlignRight;
            else if (cell->isDateTime())
                flags = Qt::AlignHCenter;
            else
                flags = Qt::AlignLeft;
            break;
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
    case Qt::BackgroundRole: {
        const QColor color = format.patternBackgroundColor();
        return color.isValid() ? color : QColor(Qt::white);
    }
    default: {
        const QColor color = format.fontColor();
        return color.isValid() ? color : QColor(Qt::black);
    }
    }
}

QVariant SheetDoc::readXls(int row, int col, int role) const
{
    const Xls::Cell *cell = m_xlsSheet ? m_xlsSheet->cell(row - 1, col - 1) : nullptr;
    if (!cell)
        return roleDefault(role);
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (cell->type) {
        case Xls::ValueType::Number:
            return cell->number;
        case Xls::ValueType::Boolean:
            return cell->number != 0;
        case Xls::ValueType::Text:
        case Xls::ValueType::Error:
            return QString::fromStdString(cell->text());
        default:
            return QVariant(); // a blank cell
        }
    }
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
    case Qt::BackgroundRole:
        return xf ? xlsPaletteColor(xf->fillColorIndex(), Qt::white) : QColor(Qt::white);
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

bool SheetDoc::write(int row, int col, const QVariant &value, int role)
{
    if (!m_xlsx) {
        emit signExcelError(QStringLiteral("当前文件类型(%1)不支持write方法").arg(m_suffix));
        return false;
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_xlsx->write(row, col, value, cellFormatCopy(row, col));

    Xlsx::Format format = cellFormatCopy(row, col);
    const QVariant current = m_xlsx->read(row, col);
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
        format.setHorizontalAlignment(getHorAlignment(flags, current));
        format.setVerticalAlignment(getVerAlignment(flags));
        break;
    }
    case Qt::FontRole:
        format.setFont(value.canConvert<QFont>() ? value.value<QFont>() : QFont());
        break;
    default:
        return false;
    }
    return m_xlsx->write(row, col, current, format);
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
    const Xls::Cell *cell = m_xlsSheet ? m_xlsSheet->cell(row - 1, col - 1) : nullptr;
    const Xls::ExtendedFormat *xf = cell ? m_xlsBook->xf(cell->xfIndex) : nullptr;
    const Xls::Font *font = xf && xf->fontIndex != 0 ? m_xlsBook->font(xf->fontIndex) : nullptr;

    Xlsx::Format format;
    format.setBorderStyle(Xlsx::Format::BorderThin);
    switch (xf ? xf->horizontalAlignment() : 0) {
    case 2:
        format.setHorizontalAlignment(Xlsx::Format::AlignHCenter);
        break;
    case 3:
        format.setHorizontalAlignment(Xlsx::Format::AlignRight);
        break;
    default:
        format.setHorizontalAlignment(Xlsx::Format::AlignLeft);
        break;
    }
    format.setVerticalAlignment(getVerAlignment(read(row, col, Qt::TextAlignmentRole).toUInt()));
    if (font) {
        format.setFontName(QString::fromStdString(font->name));
        format.setFontBold(font->isBold());
        format.setFontItalic(font->isItalic());
        format.setFontUnderline(font->underline != 0 ? Xlsx::Format::FontUnderlineSingle
                                                     : Xlsx::Format::FontUnderlineNone);
        format.setFontSize(font->height / 20.0);
    } else {
        format.setFontName(QStringLiteral("Arial"));
        format.setFontBold(false);
        format.setFontItalic(false);
        format.setFontSize(11);
    }
    const QColor fill = read(row, col, Qt::BackgroundRole).value<QColor>();
    const QColor text = read(row, col, Qt::ForegroundRole).value<QColor>();
    if (fill == text) { // unreadable: show black on white
        format.setFontColor(Qt::black);
        format.setPatternForegroundColor(Qt::black);
        format.setPatternBackgroundColor(Qt::white);
    } else {
        format.setFontColor(text);
        format.setPatternForegroundColor(text);
        format.setPatternBackgroundColor(fill);
    }
    return format;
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
