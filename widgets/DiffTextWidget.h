#pragma once
// Edits the text-comparison options of a DiffInfo: four switches and the text to leave out. Whether values become
// texts at all is the embedding dialog's own switch.
#include "widgets/DiffInfo.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;

class DiffTextWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DiffTextWidget(QWidget *parent = nullptr);

    // Shows the four switches and the excluded text; toText is not shown.
    void setDiffInfo(const DiffInfo &info);
    // The options as the controls hold them, with toText always true.
    DiffInfo getDiffInfo() const;
    // Turns the switches and the text field on or off; the label keeps its state.
    void setOptionsEnabled(const bool &enabled);

private:
    QCheckBox *checkBoxCase = nullptr;
    QCheckBox *checkBoxSpace = nullptr;
    QCheckBox *checkBoxLine = nullptr;
    QCheckBox *checkBoxSymbols = nullptr;
    QLabel *labelExclude = nullptr;
    QLineEdit *lineEditExclude = nullptr;
};
