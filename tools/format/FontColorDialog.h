#pragma once
// The options of the font and colour tool: the sheets and ranges on the left, the five properties on the right.
// The dialog edits a copy of the record it was opened with and hands it back by signal before it closes.
#include "tools/format/FontColorInfo.h"

#include <QDialog>

class QPushButton;

class FontColorDialog : public QDialog
{
    Q_OBJECT

public:
    FontColorDialog(const FontColorInfo &info, QWidget *parent = nullptr);
    ~FontColorDialog() override;

signals:
    void signalOnDialogAccept(FontColorInfo info);

public slots:
    void slotOnPushButtonAcceptClicked();

private:
    // Asks for a colour starting at `color`; a confirmed one replaces it and repaints the button's swatch.
    void chooseColor(QColor &color, QPushButton *button);

    struct Form;
    Form *ui = nullptr;
    FontColorInfo m_info;
};
