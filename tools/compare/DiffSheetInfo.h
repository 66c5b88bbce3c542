#pragma once
// The settings of the sheet comparison: how template and compared sheets pair, the block of cells compared, how
// cell texts are normalised before they are compared, and the colours of differing cells.
#include <xlsxcellrange.h>

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

struct DiffSheetInfo
{
    // 1: the n-th sheet of the template with the n-th of the compared workbook; 2: by sheet name.
    int matchMode = 1;
    Xlsx::CellRange range = Xlsx::CellRange(1, 1, 1048576, 16384);
    bool ignoreCase = false;
    bool ignoreSpace = false;
    bool ignoreLine = true;
    bool ignoreSymbols = false;
    QColor fontColor = QColor(Qt::black);
    QColor backColor = QColor(Qt::red);
    // Each entry: [text before, text after], applied in order.
    QList<QStringList> replaceList;
    // Texts removed from both cell texts, in order.
    QStringList deleteList;

    // The settings as lines, for the debug stream.
    QString toString() const;
    // A cell text as it is compared: blanks, punctuation, the replacements, then the deletions, the last two in
    // the case mode.
    QString normalize(QString text) const;
};

Q_DECLARE_METATYPE(DiffSheetInfo)
