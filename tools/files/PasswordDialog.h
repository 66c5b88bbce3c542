#pragma once
// The dialog of the batch password tool: the four passwords, checked for equal pairs, length and characters, and
// handed on as one record. It keeps nothing.
#include "tools/files/PasswordInfo.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;

class PasswordDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PasswordDialog(QWidget *parent = nullptr);

    // Every character an ASCII digit or letter, or one of the permitted symbols; the empty text passes.
    bool checkPassword(const QString &text) const;

    QLineEdit *lineEditOpenOld = nullptr;
    QLineEdit *lineEditOpenNew = nullptr;
    QLineEdit *lineEditEditOld = nullptr;
    QLineEdit *lineEditEditNew = nullptr;
    // Each new password is typed twice: one typo would otherwise lock every workbook of the batch.
    QLineEdit *lineEditOpenAgain = nullptr;
    QLineEdit *lineEditEditAgain = nullptr;
    // Shows the typed passwords while ticked.
    QCheckBox *checkBoxShow = nullptr;
    QPushButton *pushButtonAccept = nullptr;

signals:
    void signalOnDialogAccept(PasswordInfo pwInfo);

public slots:
    void slotOnPushButtonAcceptClicked();

private:
    const QString allowedSymbols = QStringLiteral("!@#$%^&*()+-_=[]{};:,.'\"<>/\\?");
};
