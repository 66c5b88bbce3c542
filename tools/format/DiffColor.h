#pragma once
// "隔行背景色": one sheet of one workbook gets its title rows in one colour pair and its data rows in two pairs
// taken in turn, row by row or, in group mode, by the merged groups of a chosen column. The page shows the first
// rows coloured as the result will look; "导出" colours the real sheet through the worker of the working mode.
#include "Base/ExcelBaseView.h"
#include "tools/format/TableStyle.h"

#include <QColor>
#include <QList>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QSpinBox;

class DiffColor : public ExcelBaseView
{
    Q_OBJECT

public:
    DiffColor(const AppInfo &info, QWidget *parent = nullptr);
    ~DiffColor() override;

    void loadFile(const QString &path) override;
    bool checkBeforeExport(const bool &checkWritable);
    bool chooseExportFile(QString &outPath, bool copyFile);

    QList<TableStyle> tableStyles;
    QColor headFont;
    QColor headBack;
    QColor dataFont1;
    QColor dataBack1;
    QColor dataFont2;
    QColor dataBack2;
    int headRows = 1;
    bool isSpan = false;
    int spanColumn = 1;
    // What converting an xls input for the task left out, shown in the task's log.
    QStringList conversionWarnings;

    QComboBox *comboBoxStyle = nullptr;
    QSpinBox *spinBoxHeadRows = nullptr;
    QCheckBox *checkBoxSpan = nullptr;
    QSpinBox *spinBoxSpanColumn = nullptr;

signals:
    void signalToDiffColor(QString filePath, int sheetIndex, int headRows, bool isSpan, QList<RowTeam> rowTeams,
                           TableStyle style);

public slots:
    void slotOnHeadFontColorBtnClicked();
    void slotOnHeadBackGroundColorBtnClicked();
    void slotOnDataFontColorBtn1Clicked();
    void slotOnDataBackGroundColorBtn1Clicked();
    void slotOnDataFontColorBtn2Clicked();
    void slotOnDataBackGroundColorBtn2Clicked();
    void slotOnComboBoxIndexChanged(int index);
    void slotOnPushButtonImportClicked() override;
    void slotOnPushButtonExportClicked() override;

protected:
    void dropEvent(QDropEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QGroupBox *createColorGroupBox();
    QHBoxLayout *createStyleBar();
    QColor chooseColor(QColor current);
    void pickColor(QColor &color);
    void updatePreviewColors();
    TableStyle currentStyle() const;
    void applyStyle(const TableStyle &style);
    void setRowColors(int row, const ColorPair &pair);
    // A stopped task leaves no prepared file behind: what the export copied or converted is removed again.
    void stopTask();

    QPointer<Worker> task;
    // The working copy the task colours, and the file it takes the place of once saved.
    QString preparedFile;
    QString exportTarget;
};
