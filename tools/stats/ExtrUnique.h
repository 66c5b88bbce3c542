#pragma once
// "提取唯一值": rows of the shown table that share the values of the key columns fold into the first of them,
// keeping it alone or joining the other columns' differing values into it; then the table is exported.
#include "Base/ExcelBaseView.h"

#include <QHash>
#include <QList>
#include <QRect>
#include <QVector>

class ExtrUnique : public ExcelBaseView
{
    Q_OBJECT

public:
    ExtrUnique(const AppInfo &info, QWidget *parent = nullptr);
    ~ExtrUnique() override;

    // The text a cell is compared by: its value's text, lower-cased and without blanks as the options say.
    QString keyText(int row, int column) const;

    QVector<int> m_priCols;
    int m_otherType = 2;
    bool m_ignoreCase = false;
    bool m_ignoreSpace = false;
    bool m_ignoreLine = true;

private:
    // The view's spans of several cells (x column, y row), by their top-left cells.
    QList<QRect> viewSpans() const;
    // During a fold: per cell inside a merged block below its first row (row << 32 | column), the block's first row.
    QHash<quint64, int> m_mergedTop;

public slots:
    void slotOnPushButtonExportClicked() override;
    void slotOnDialogAccept(QVector<int> priCols, int otherType, bool ignoreCase, bool ignoreSpace, bool ignoreLine);
};
