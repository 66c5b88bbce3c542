#pragma once
// The formula table of the formula filling tool: one row per target (ranges, the text to write, six rules of cells
// to leave alone), the choice of writing formulas or their computed values, and a window of examples.
#include "tools/format/FormulaInfo.h"

#include <QDialog>
#include <QList>

class QButtonGroup;

class FormulaEditDialog : public QDialog
{
    Q_OBJECT

public:
    FormulaEditDialog(const QList<FormulaInfo> &set, bool writeFormula, QWidget *parent = nullptr);
    ~FormulaEditDialog() override;

signals:
    void signalOnDialogAccept(QList<FormulaInfo> set, bool writeFormula);

public slots:
    void slotToAddRows(FormulaInfo info);
    void slotOnPushButtonAcceptClicked();
    void slotOnPushButtonFormulaClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Form;
    Form *ui = nullptr;
    QList<FormulaInfo> m_set;
    QButtonGroup *m_group = nullptr;
    bool m_writeFormula = true;
};
