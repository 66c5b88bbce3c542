#pragma once
// Lets the user tick one sheet of a workbook. Reports the ticked row's position in the given names, or -1 when the
// dialog ends without an accepted choice.
#include <QDialog>
#include <QStringList>

class QHBoxLayout;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

class SelectSheetDialog : public QDialog
{
    Q_OBJECT

public:
    SelectSheetDialog(QWidget *parent, const QStringList &sheetNames);
    ~SelectSheetDialog() override;

signals:
    void signalOnSelectDialogAccept(int sheetIndex);

public slots:
    void slotOnPushButtonAcceptClicked();
    void slotOnPushButtonCancelClicked();
    void slotToCheckTableWidgetState(int row, int col);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Form;
    Form *ui = nullptr;
    int sheetIndex = -1;
    bool accepted = false;
};
