#pragma once
// The choices of the font and colour tool: which sheets, which ranges, and five properties, each applied only
// when its flag is set (bold and italic travel together).
#include "workers/SheetFilterInfo.h"

#include <xlsxcellrange.h>

#include <QColor>
#include <QFont>
#include <QList>
#include <QMetaType>

struct FontColorInfo
{
    SheetFilterInfo sheetFilter;
    // Never empty once the dialog has accepted (the whole sheet for an empty range box).
    QList<Xlsx::CellRange> ranges;
    bool setFont = false;
    QFont font{QStringLiteral("宋体")}; // only its family is applied
    bool setFontStyle = false;
    bool bold = false;
    bool italic = false;
    bool setFontSize = false;
    int fontSize = 11;
    bool setFontColor = false;
    QColor fontColor{Qt::black};
    bool setBackgroundColor = false;
    QColor backgroundColor{Qt::white};

    // True when at least one property is ticked.
    bool anySet() const { return setFont || setFontStyle || setFontSize || setFontColor || setBackgroundColor; }
    // Registers the record with the meta-type system ("FontColorInfo" and "FontColorInfo &").
    static void registerMetaTypes();
};

Q_DECLARE_METATYPE(FontColorInfo)
