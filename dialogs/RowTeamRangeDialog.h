#pragma once
// Asks a row-and-column tool which sheets of every file it touches and which rows or columns of them: the sheet
// filter above, the five locate modes below. Captions follow the record's verb and line kind, so one dialog serves
// extracting, hiding, deleting and showing. A valid "提交" emits both records and closes.
#include "workers/RowTeamRange.h"
#include "workers/SheetFilterInfo.h"

#include <QButtonGroup>
#include <QDialog>

class RowTeamRangeDialog : public QDialog
{
    Q_OBJECT

public:
    RowTeamRangeDialog(const SheetFilterInfo &sheetFilter, const RowTeamRange &set, QWidget *parent = nullptr);
    ~RowTeamRangeDialog() override;

    // Rewrites every caption, placeholder and tool tip that depends on the verb and the line kind.
    void updateUnitTexts();

signals:
    void signalOnDialogAccept(SheetFilterInfo sheetFilter, RowTeamRange set);

public slots:
    void slotOnPushButtonAcceptClicked();
    void slotOnPushButtonAbout1Clicked();
    void slotOnPushButtonAbout2Clicked();
    void slotToSetEndTypeWidget();

private:
    void onUnitClicked(int id);
    void onPosTypeClicked(int id);
    bool refuse(const QString &message);
    bool readPositions();
    bool readKeywordFilter();
    bool readKeywordBlocks();
    bool readCellTypes();

    SheetFilterInfo m_sheetFilter;
    RowTeamRange m_set;
    QButtonGroup unitGroup;
    QButtonGroup posGroup;
    QButtonGroup endGroup;
    struct Form;
    Form *ui = nullptr;
};
