#pragma once
// The options of the merged-cell sum tool: the sheets, the result column, the calculation columns and the
// statistic, with an example formula that also shows what is wrong with the typed columns.
#include "tools/format/SpanSumInfo.h"
#include "workers/SheetFilterInfo.h"

#include <QDialog>

class SpanSumDialog : public QDialog
{
    Q_OBJECT

public:
    SpanSumDialog(const SheetFilterInfo &sheetFilter, const SpanSumInfo &spanSumInfo, QWidget *parent = nullptr);
    ~SpanSumDialog() override;

    // Reads the two column fields into the record (sumCol, calcCols); on failure the example label says why (or
    // keeps its text when a field is empty) and the result is false.
    bool checkColumns();

signals:
    void signalOnDialogAccept(SheetFilterInfo sheetFilter, SpanSumInfo spanSumInfo);

public slots:
    void slotOnPushButtonAcceptClicked();

private:
    // "=name(C1:C9,D1:D9)" over the record's calculation columns.
    QString exampleFormula(const QString &name) const;
    void showExample(const QString &name);
    void onStatChanged(int index);
    void onFunctionTextChanged(const QString &text);

    struct Form;
    Form *ui = nullptr;
    SheetFilterInfo m_sheetFilter;
    SpanSumInfo m_info;
};
