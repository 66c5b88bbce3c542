#pragma once
// Edits one sheet choice (SheetFilterInfo): six kinds as radio buttons, a name comparison with its keyword, and a
// list of sheet numbers. Embedding dialogs call checkInput when the user accepts and then read sheetFilter, or
// show message when the check failed.
#include "workers/SheetFilterInfo.h"

#include <QButtonGroup>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QRadioButton;

class SheetFilterWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SheetFilterWidget(QWidget *parent = nullptr);

    // Shows a record and copies it into sheetFilter.
    void setSheetFilterInfo(const SheetFilterInfo &info);
    // Reads the controls into sheetFilter and validates them; on failure message says why.
    bool checkInput();
    // Turns all nine input controls on or off at once, whatever the checked kind.
    void setOptionsEnabled(const bool &enabled);
    // Hides one kind where a dialog has no use for it. Hiding the active or the whole-workbook kind checks the
    // other of the two.
    void hideFilterType(int type);
    void hideFilterType(SheetFilterType type) { hideFilterType(int(type)); }
    // Leaves only "等于" among the name comparisons; checkInput then also accepts only one sheet number.
    void keepOnlyEqualLogic();

    SheetFilterInfo sheetFilter;
    QString message;

    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyType(int type);
    // Widens the number box to its whole hint.
    void fitNumbersHint();

    QButtonGroup typeGroup;
    QList<QRadioButton *> typeButtons;
    QComboBox *comboBoxLogic = nullptr;
    QLineEdit *lineEditKeyword = nullptr;
    QLineEdit *lineEditNumbers = nullptr;
};
