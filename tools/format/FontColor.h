#pragma once
// Fonts and colours of many workbooks: the page asks which sheets, which ranges and which properties in its
// dialog, then the export folder, and runs the worker of its mode.
#include "Base/ExcelBaseList.h"
#include "tools/format/FontColorInfo.h"

class FontColor : public ExcelBaseList
{
    Q_OBJECT

public:
    FontColor(const AppInfo &info, QWidget *parent = nullptr);
    ~FontColor() override;

    // The last accepted choices; the dialog opens with them.
    FontColorInfo fontColorInfo;

signals:
    void signalToFontColor(QStringList filePathListImport, QStringList filePathListExport, QString directory,
                           bool isCover, FontColorInfo info);

public slots:
    void slotOnPushButtonExportClicked() override;
    void slotOnDialogAccept(FontColorInfo info);
};
