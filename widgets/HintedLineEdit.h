#pragma once
// A line edit that is never narrower than its placeholder text in the font it is drawn with. The style sheet's font
// reaches a widget when it is polished, after construction, so a width measured in the constructor is the default
// font's and cuts the hint ("输入关键词，按回车..."); this one measures again whenever its font or style changes.
#include <QLineEdit>

class HintedLineEdit : public QLineEdit
{
public:
    explicit HintedLineEdit(const QString &placeholder, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
};
