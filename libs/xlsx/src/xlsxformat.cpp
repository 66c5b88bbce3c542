/*
 * Holds a cell format as five groups of properties (number format, font, fill, border, alignment)
 * in a FormatPrivate. A setter first calls touched, which marks its group as given and forgets the
 * style record the format came from, then stores the value; the getters only read. The group bits
 * decide what counts: the has...Data methods and isValid report them, and equality compares just
 * the values of marked groups. A property at its default in a marked group is therefore a
 * statement, not a gap.
 */
#include "xlsxformat.h"
#include "xlsxformat_p.h"
#include "xlsxnumberformat_p.h"

namespace Xlsx {

namespace {
// Indexes into borderStyle and borderColor, so the order has to stay that of the arrays in
// FormatPrivate.
enum Side { Left, Right, Top, Bottom };
}

Format::Format() : d(new FormatPrivate) {}
Format::Format(const Format &other) = default;
Format &Format::operator=(const Format &other) = default;
Format::~Format() = default;

int Format::numberFormatIndex() const
{
    return d->numFmtId;
}

// Sets id and code together, so that no code of an earlier format stays beside the new id. A
// negative index is ignored and leaves the format unmarked, as -1 is kept for formats given by
// text alone.
void Format::setNumberFormatIndex(int index)
{
    if (index < 0)
        return;
    d->touched(FormatPrivate::NumFmt);
    d->numFmtId = index;
    d->numFmtText = NumberFormats::builtInCode(index);
}

QString Format::numberFormat() const
{
    return d->numFmtText;
}

void Format::setNumberFormat(const QString &format)
{
    // An empty code says nothing: it never clears a format given by index (the CJK date ids have no code).
    if (format.isEmpty())
        return;
    d->touched(FormatPrivate::NumFmt);
    d->numFmtText = format;
    // The id is looked up again from the text, so an index set earlier cannot outlive its code.
    d->numFmtId = NumberFormats::builtInId(format);
}

// Decides by id where the id is a built-in one, since some of those have no code to look at. With
// id -1, or one from FirstCustomId up, the code text decides. Without the group bit the answer is
// false before either is looked at.
bool Format::isDateTimeFormat() const
{
    if (!(d->groups & FormatPrivate::NumFmt))
        return false;
    if (d->numFmtId >= 0 && d->numFmtId < NumberFormats::FirstCustomId)
        return NumberFormats::isDateTimeId(d->numFmtId);
    return NumberFormats::isDateTimeCode(d->numFmtText);
}

QString Format::fontName() const { return d->fontName; }
void Format::setFontName(const QString &name) { d->touched(FormatPrivate::Font); d->fontName = name; }
double Format::fontSize() const { return d->fontSize; }
// A size of zero or less is dropped without marking the font group, since 0 is the stored sign for
// no size given.
void Format::setFontSize(double size) { if (size > 0) { d->touched(FormatPrivate::Font); d->fontSize = size; } }
bool Format::fontBold() const { return d->bold; }
void Format::setFontBold(bool bold) { d->touched(FormatPrivate::Font); d->bold = bold; }
bool Format::fontItalic() const { return d->italic; }
void Format::setFontItalic(bool italic) { d->touched(FormatPrivate::Font); d->italic = italic; }
bool Format::fontStrikeOut() const { return d->strikeOut; }
void Format::setFontStrikeOut(bool strikeOut) { d->touched(FormatPrivate::Font); d->strikeOut = strikeOut; }
Format::FontUnderline Format::fontUnderline() const { return d->underline; }
void Format::setFontUnderline(FontUnderline underline) { d->touched(FormatPrivate::Font); d->underline = underline; }
bool Format::fontOutline() const { return d->outline; }
void Format::setFontOutline(bool outline) { d->touched(FormatPrivate::Font); d->outline = outline; }
Format::FontScript Format::fontScript() const { return d->script; }
void Format::setFontScript(FontScript script) { d->touched(FormatPrivate::Font); d->script = script; }
QColor Format::fontColor() const { return d->fontColor; }
void Format::setFontColor(const QColor &color) { d->touched(FormatPrivate::Font); d->fontColor = color; }

// An empty name or a size of 0 leaves QFont's own default in place. Every underline style becomes
// a plain underline, and outline, script and colour are not carried over.
QFont Format::font() const
{
    QFont font;
    if (!d->fontName.isEmpty())
        font.setFamily(d->fontName);
    if (d->fontSize > 0)
        font.setPointSizeF(d->fontSize);
    font.setBold(d->bold);
    font.setItalic(d->italic);
    font.setStrikeOut(d->strikeOut);
    font.setUnderline(d->underline != FontUnderlineNone);
    return font;
}

// Takes over what font() gives out and leaves outline, script and colour as they were. A font
// sized in pixels has a point size of -1, so the earlier size stays.
void Format::setFont(const QFont &font)
{
    d->touched(FormatPrivate::Font);
    d->fontName = font.family();
    if (font.pointSizeF() > 0)
        d->fontSize = font.pointSizeF();
    d->bold = font.bold();
    d->italic = font.italic();
    d->strikeOut = font.strikeOut();
    // QFont knows only underlined or not, so a more specific style already set survives an
    // underlined font. Only a change between none and some alters the value, which keeps a round
    // trip through font() from flattening it.
    if (font.underline() && d->underline == FontUnderlineNone)
        d->underline = FontUnderlineSingle;
    else if (!font.underline())
        d->underline = FontUnderlineNone;
}

Format::FillPattern Format::fillPattern() const { return d->pattern; }
void Format::setFillPattern(FillPattern pattern) { d->touched(FormatPrivate::Fill); d->pattern = pattern; }
QColor Format::patternForegroundColor() const { return d->patternForeground; }

// A valid colour on a format without a pattern makes the fill solid, as the colour would not show
// otherwise. A pattern chosen before stays, and an invalid colour clears the stored one without
// changing the pattern. Calling setFillPattern(PatternNone) afterwards does remove the pattern
// again, so the order of calls matters.
void Format::setPatternForegroundColor(const QColor &color)
{
    if (color.isValid() && d->pattern == PatternNone)
        d->pattern = PatternSolid;
    d->touched(FormatPrivate::Fill);
    d->patternForeground = color;
}

QColor Format::patternBackgroundColor() const { return d->patternBackground; }

// Follows the same rule as the foreground: whichever colour comes first turns PatternNone into
// PatternSolid, and the second finds a pattern and leaves it.
void Format::setPatternBackgroundColor(const QColor &color)
{
    if (color.isValid() && d->pattern == PatternNone)
        d->pattern = PatternSolid;
    d->touched(FormatPrivate::Fill);
    d->patternBackground = color;
}

// Overwrites all four sides, so a side that should differ has to be set after this call. The
// colours stay as they are.
void Format::setBorderStyle(BorderStyle style)
{
    d->touched(FormatPrivate::Border);
    for (auto &side : d->borderStyle)
        side = style;
}

void Format::setBorderColor(const QColor &color)
{
    d->touched(FormatPrivate::Border);
    for (auto &side : d->borderColor)
        side = color;
}

// Each side's setter marks the border group as a whole: after setLeftBorderStyle alone, the other
// three sides count as given with BorderNone.
Format::BorderStyle Format::leftBorderStyle() const { return d->borderStyle[Left]; }
void Format::setLeftBorderStyle(BorderStyle style) { d->touched(FormatPrivate::Border); d->borderStyle[Left] = style; }
QColor Format::leftBorderColor() const { return d->borderColor[Left]; }
void Format::setLeftBorderColor(const QColor &color) { d->touched(FormatPrivate::Border); d->borderColor[Left] = color; }
Format::BorderStyle Format::rightBorderStyle() const { return d->borderStyle[Right]; }
void Format::setRightBorderStyle(BorderStyle style) { d->touched(FormatPrivate::Border); d->borderStyle[Right] = style; }
QColor Format::rightBorderColor() const { return d->borderColor[Right]; }
void Format::setRightBorderColor(const QColor &color) { d->touched(FormatPrivate::Border); d->borderColor[Right] = color; }
Format::BorderStyle Format::topBorderStyle() const { return d->borderStyle[Top]; }
void Format::setTopBorderStyle(BorderStyle style) { d->touched(FormatPrivate::Border); d->borderStyle[Top] = style; }
QColor Format::topBorderColor() const { return d->borderColor[Top]; }
void Format::setTopBorderColor(const QColor &color) { d->touched(FormatPrivate::Border); d->borderColor[Top] = color; }
Format::BorderStyle Format::bottomBorderStyle() const { return d->borderStyle[Bottom]; }
void Format::setBottomBorderStyle(BorderStyle style) { d->touched(FormatPrivate::Border); d->borderStyle[Bottom] = style; }
QColor Format::bottomBorderColor() const { return d->borderColor[Bottom]; }
void Format::setBottomBorderColor(const QColor &color) { d->touched(FormatPrivate::Border); d->borderColor[Bottom] = color; }

// One alignment setter likewise states the whole group, so setTextWrap(true) on a new format also
// gives AlignHGeneral and AlignBottom.
Format::HorizontalAlignment Format::horizontalAlignment() const { return d->horizontal; }
void Format::setHorizontalAlignment(HorizontalAlignment alignment) { d->touched(FormatPrivate::Alignment); d->horizontal = alignment; }
Format::VerticalAlignment Format::verticalAlignment() const { return d->vertical; }
void Format::setVerticalAlignment(VerticalAlignment alignment) { d->touched(FormatPrivate::Alignment); d->vertical = alignment; }
bool Format::textWrap() const { return d->wrap; }
void Format::setTextWrap(bool wrap) { d->touched(FormatPrivate::Alignment); d->wrap = wrap; }
int Format::rotation() const { return d->rotation; }
void Format::setRotation(int rotation) { d->touched(FormatPrivate::Alignment); d->rotation = rotation; }
int Format::indent() const { return d->indent; }
void Format::setIndent(int indent) { d->touched(FormatPrivate::Alignment); d->indent = indent; }
bool Format::shrinkToFit() const { return d->shrink; }
void Format::setShrinkToFit(bool shrink) { d->touched(FormatPrivate::Alignment); d->shrink = shrink; }

// Tests one bit of the mask. With font and border given, groups is 2 | 8 = 10, so 10 & 2 is set
// and 10 & 4 is 0.
bool Format::hasNumFmtData() const { return d->groups & FormatPrivate::NumFmt; }
bool Format::hasFontData() const { return d->groups & FormatPrivate::Font; }
bool Format::hasFillData() const { return d->groups & FormatPrivate::Fill; }
bool Format::hasBorderData() const { return d->groups & FormatPrivate::Border; }
bool Format::hasAlignmentData() const { return d->groups & FormatPrivate::Alignment; }
bool Format::isValid() const { return d->groups != 0; }

// Where the format was read from and the cached lookup are left out, so formats from different
// workbooks can be equal.
bool Format::operator==(const Format &other) const
{
    const FormatPrivate &a = *d, &b = *other.d;
    // Copies that still share their data are equal without comparing the fields.
    if (&a == &b)
        return true;
    // From here on both have the same groups, so testing the bits of one is enough. A format with
    // setFontBold(false) differs from an untouched one, though both are not bold.
    if (a.groups != b.groups)
        return false;
    if ((a.groups & FormatPrivate::NumFmt) && (a.numFmtId != b.numFmtId || a.numFmtText != b.numFmtText))
        return false;
    if ((a.groups & FormatPrivate::Font)
        && (a.fontName != b.fontName || a.fontSize != b.fontSize || a.bold != b.bold || a.italic != b.italic
            || a.strikeOut != b.strikeOut || a.outline != b.outline || a.underline != b.underline
            || a.script != b.script || a.fontColor != b.fontColor))
        return false;
    if ((a.groups & FormatPrivate::Fill)
        && (a.pattern != b.pattern || a.patternForeground != b.patternForeground
            || a.patternBackground != b.patternBackground))
        return false;
    if (a.groups & FormatPrivate::Border)
        for (int i = 0; i < 4; ++i)
            if (a.borderStyle[i] != b.borderStyle[i] || a.borderColor[i] != b.borderColor[i])
                return false;
    if ((a.groups & FormatPrivate::Alignment)
        && (a.horizontal != b.horizontal || a.vertical != b.vertical || a.wrap != b.wrap || a.shrink != b.shrink
            || a.rotation != b.rotation || a.indent != b.indent))
        return false;
    return true;
}

} // namespace Xlsx
