#pragma once
// One line of text (the status beside a page's progress bar, a table's title) that takes whatever width its row
// leaves it, never widens the window, cuts a text too long for it with "…", and shows the whole text as its tooltip.
#include <QLabel>

class ElidedLabel : public QLabel
{
public:
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Never narrower than `least` at the label's font (a table's title "表1" stays whole when its pane is squeezed).
    void setLeastText(const QString &least);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // QLabel::setText is not virtual: the tooltip follows the text whenever the label is drawn or asked for it. A
    // tooltip set with a new text (a fuller account of it) is kept until the text changes again.
    void followText();

    void followFont();

    QString m_syncedText;
    QString m_syncedTip;
    QString m_least;
};
