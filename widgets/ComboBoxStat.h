#pragma once
// The editable choice of the spreadsheet function written into sum formulas. Each item carries its StatType as
// user data; the edit shows the function name ("Sum", "Count"...) or, for "自定义", what the user types.
#include <QComboBox>

class ComboBoxStat : public QComboBox
{
    Q_OBJECT

public:
    explicit ComboBoxStat(QWidget *parent = nullptr);
};
