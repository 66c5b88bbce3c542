#pragma once
#include "xlsxformat.h"
#include <QSharedData>

namespace Xlsx {

// The properties of a Format, group by group. `origin` remembers the style record a format was read from, so an
// unchanged format written back to its own workbook reuses that record (with everything we do not model in it).
class FormatPrivate : public QSharedData
{
public:
    enum Group : quint8 { NumFmt = 1, Font = 2, Fill = 4, Border = 8, Alignment = 16 };

    quint8 groups = 0;

    int numFmtId = -1; // -1: given by text only
    QString numFmtText;

    QString fontName;
    double fontSize = 0;
    bool bold = false, italic = false, strikeOut = false, outline = false;
    Format::FontUnderline underline = Format::FontUnderlineNone;
    Format::FontScript script = Format::FontScriptNormal;
    QColor fontColor;

    Format::FillPattern pattern = Format::PatternNone;
    QColor patternForeground; // as the API names them: for a solid fill the background is the visible colour
    QColor patternBackground;

    Format::BorderStyle borderStyle[4] = {Format::BorderNone, Format::BorderNone, Format::BorderNone,
                                          Format::BorderNone}; // left, right, top, bottom
    QColor borderColor[4];

    Format::HorizontalAlignment horizontal = Format::AlignHGeneral;
    Format::VerticalAlignment vertical = Format::AlignBottom;
    bool wrap = false, shrink = false;
    int rotation = 0, indent = 0;

    // Where the format came from: a style table's serial and one of its cell style records.
    quint64 originTable = 0;
    int originXf = -1;
    // Cache of the last lookup in a style table, kept while the format is unchanged.
    mutable quint64 cachedTable = 0;
    mutable int cachedXf = -1;

    void touched(Group group)
    {
        groups |= group;
        originTable = 0;
        originXf = -1;
        cachedTable = 0;
        cachedXf = -1;
    }
    static const FormatPrivate *of(const Format &format) { return format.d.constData(); }
    static FormatPrivate *edit(Format &format) { return format.d.data(); }
};

} // namespace Xlsx
