#pragma once
// The dialog "合并模式设置" of the merge-sheets tool: the direction, how title lines are treated, the merge mode
// and five options. "确定" emits the edited record and closes; the close button emits nothing.
#include "tools/merge/UnionInfo.h"

#include <QButtonGroup>
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

class UnionSetDialog : public QDialog
{
    Q_OBJECT

public:
    // "提取公式" is offered only when isCom is true.
    UnionSetDialog(const UnionInfo &info, const bool &isCom, QWidget *parent = nullptr);

signals:
    void signalOnDialogAccept(UnionInfo uionInfo);

public slots:
    void slotOnAcceptButtonClicked();

private:
    void buildForm();
    void showDirection(int direction);
    void onTitleButtonClicked(int id);
    void showAbout();

    UnionInfo info;
    QButtonGroup directionGroup;
    QButtonGroup titleGroup;
    QButtonGroup modeGroup;
    QRadioButton *radioButtonVertical = nullptr;
    QRadioButton *radioButtonHorizontal = nullptr;
    QRadioButton *radioButtonNotAuto1 = nullptr;
    QRadioButton *radioButtonNotAuto2 = nullptr;
    QRadioButton *radioButtonAuto = nullptr;
    QRadioButton *radioButtonType1 = nullptr;
    QRadioButton *radioButtonType2 = nullptr;
    QRadioButton *radioButtonType3 = nullptr;
    QLabel *label = nullptr;
    QLabel *labelHeadName1 = nullptr;
    QLabel *labelHeadName2 = nullptr;
    QLabel *labelVertical = nullptr;
    QLabel *labelHorizontal = nullptr;
    QLabel *labelType1 = nullptr;
    QLabel *labelType2 = nullptr;
    QLabel *labelType3 = nullptr;
    QSpinBox *spinBoxHeadSize1 = nullptr;
    QSpinBox *spinBoxHeadSize2 = nullptr;
    QCheckBox *checkBoxMaxHeight = nullptr;
    QCheckBox *checkBoxMaxWidth = nullptr;
    QCheckBox *checkBoxHaveSpan = nullptr;
    QCheckBox *checkBoxFormula = nullptr;
    QCheckBox *checkBoxShowSource = nullptr;
    QPushButton *pushButtonAbout = nullptr;
    QPushButton *pushButtonAccept = nullptr;
};
