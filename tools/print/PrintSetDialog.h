#pragma once
// The page-setup dialog of 批量页面设置2: five tabs (page, margins, header and footer, sheet, empty rows and
// columns) editing copies of a PageInfo and a PageMoreInfo. Margins are shown in centimetres and kept in points;
// column widths are typed as one list and kept as numbers. "提交" checks the entries and sends both records.
#include "tools/print/PrintInfo.h"

#include <QButtonGroup>
#include <QDialog>

// Reads a typed list of column widths ("8,10，12；15、20;30"): spaces are dropped, full-width commas and semicolons,
// enumeration commas and semicolons separate like commas. Each width must be a number above 0.1. On failure
// `message` says why (the dialog's own words) and the result is false.
bool parseColumnWidths(const QString &text, QVector<double> &widths, QString &message);

class PrintSetDialog : public QDialog
{
    Q_OBJECT

public:
    PrintSetDialog(const XlsxPrint::PageInfo &pageInfo, const XlsxPrint::PageMoreInfo &pageMoreInfo,
                   QWidget *parent = nullptr);
    ~PrintSetDialog() override;

signals:
    void signalOnDialogAccept(XlsxPrint::PageInfo pageInfo, XlsxPrint::PageMoreInfo pageMoreInfo);

public slots:
    void slotOnPushButtonAcceptClicked();

private:
    void showRecords();
    void connectControls();

    XlsxPrint::PageInfo pageInfo;
    XlsxPrint::PageMoreInfo pageMoreInfo;
    QButtonGroup orientationGroup;
    QButtonGroup scaleGroup;
    struct Form;
    Form *ui = nullptr;
};
