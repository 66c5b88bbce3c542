#pragma once
#include "xlsx_global.h"
#include <QColor>
#include <QFont>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>

namespace Xlsx {

class FormatPrivate;

// How a cell looks: number format, font, fill, borders and alignment. A value type; a default Format carries
// nothing (isValid() false), and each group is carried only once something of it is set. Colours are plain RGB:
// theme and indexed colours of a workbook are resolved when its formats are handed out.
class XLSX_EXPORT Format
{
public:
    enum FontScript { FontScriptNormal, FontScriptSuper, FontScriptSub };
    enum FontUnderline {
        FontUnderlineNone,
        FontUnderlineSingle,
        FontUnderlineDouble,
        FontUnderlineSingleAccounting,
        FontUnderlineDoubleAccounting
    };
    enum HorizontalAlignment {
        AlignHGeneral,
        AlignLeft,
        AlignHCenter,
        AlignRight,
        AlignHFill,
        AlignHJustify,
        AlignHMerge, // centre across the selection
        AlignHDistributed
    };
    enum VerticalAlignment { AlignTop, AlignVCenter, AlignBottom, AlignVJustify, AlignVDistributed };
    enum BorderStyle {
        BorderNone,
        BorderThin,
        BorderMedium,
        BorderDashed,
        BorderDotted,
        BorderThick,
        BorderDouble,
        BorderHair,
        BorderMediumDashed,
        BorderDashDot,
        BorderMediumDashDot,
        BorderDashDotDot,
        BorderMediumDashDotDot,
        BorderSlantDashDot
    };
    enum FillPattern {
        PatternNone,
        PatternSolid,
        PatternMediumGray,
        PatternDarkGray,
        PatternLightGray,
        PatternDarkHorizontal,
        PatternDarkVertical,
        PatternDarkDown,
        PatternDarkUp,
        PatternDarkGrid,
        PatternDarkTrellis,
        PatternLightHorizontal,
        PatternLightVertical,
        PatternLightDown,
        PatternLightUp,
        PatternLightGrid,
        PatternLightTrellis,
        PatternGray125,
        PatternGray0625
    };

    Format();
    Format(const Format &other);
    Format &operator=(const Format &other);
    ~Format();

    // Number format. Built-in formats are known by index (0..163; the CJK date ids have no text);
    // a custom one by its code.
    int numberFormatIndex() const;
    void setNumberFormatIndex(int index);
    QString numberFormat() const;
    void setNumberFormat(const QString &format);
    bool isDateTimeFormat() const;

    // Font.
    QString fontName() const;
    void setFontName(const QString &name);
    double fontSize() const; // points; 0 when not set
    void setFontSize(double size);
    bool fontBold() const;
    void setFontBold(bool bold);
    bool fontItalic() const;
    void setFontItalic(bool italic);
    bool fontStrikeOut() const;
    void setFontStrikeOut(bool strikeOut);
    FontUnderline fontUnderline() const;
    void setFontUnderline(FontUnderline underline);
    bool fontOutline() const;
    void setFontOutline(bool outline);
    FontScript fontScript() const;
    void setFontScript(FontScript script);
    QColor fontColor() const;
    void setFontColor(const QColor &color);
    // A QFont of the font group (family, point size, bold, italic, strike-out, underline).
    QFont font() const;
    // Takes family, point size (when set), bold, italic, strike-out and underline from a QFont.
    void setFont(const QFont &font);

    // Fill. For a solid fill, patternBackgroundColor() is the colour a user sees; setting it on a format
    // without a pattern makes the fill solid.
    FillPattern fillPattern() const;
    void setFillPattern(FillPattern pattern);
    QColor patternForegroundColor() const;
    void setPatternForegroundColor(const QColor &color);
    QColor patternBackgroundColor() const;
    void setPatternBackgroundColor(const QColor &color);

    // Borders.
    void setBorderStyle(BorderStyle style); // all four sides
    void setBorderColor(const QColor &color); // all four sides
    BorderStyle leftBorderStyle() const;
    void setLeftBorderStyle(BorderStyle style);
    QColor leftBorderColor() const;
    void setLeftBorderColor(const QColor &color);
    BorderStyle rightBorderStyle() const;
    void setRightBorderStyle(BorderStyle style);
    QColor rightBorderColor() const;
    void setRightBorderColor(const QColor &color);
    BorderStyle topBorderStyle() const;
    void setTopBorderStyle(BorderStyle style);
    QColor topBorderColor() const;
    void setTopBorderColor(const QColor &color);
    BorderStyle bottomBorderStyle() const;
    void setBottomBorderStyle(BorderStyle style);
    QColor bottomBorderColor() const;
    void setBottomBorderColor(const QColor &color);

    // Alignment.
    HorizontalAlignment horizontalAlignment() const;
    void setHorizontalAlignment(HorizontalAlignment alignment);
    VerticalAlignment verticalAlignment() const; // bottom when not set, as spreadsheet programs show it
    void setVerticalAlignment(VerticalAlignment alignment);
    bool textWrap() const;
    void setTextWrap(bool wrap);
    int rotation() const;
    void setRotation(int rotation);
    int indent() const;
    void setIndent(int indent);
    bool shrinkToFit() const;
    void setShrinkToFit(bool shrink);

    // Which groups this format carries.
    bool hasNumFmtData() const;
    bool hasFontData() const;
    bool hasFillData() const;
    bool hasBorderData() const;
    bool hasAlignmentData() const;
    bool isValid() const; // carries any group
    bool isEmpty() const { return !isValid(); }

    // Equal in every property (where a format came from does not count).
    bool operator==(const Format &other) const;
    bool operator!=(const Format &other) const { return !(*this == other); }

private:
    friend class FormatPrivate;
    friend class StyleTable;
    QSharedDataPointer<FormatPrivate> d;
};

} // namespace Xlsx

Q_DECLARE_METATYPE(Xlsx::Format)
