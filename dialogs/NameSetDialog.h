#pragma once
// Offers a tool's naming choices as radio buttons, the first one preselected, and reports the chosen NameType by
// signal before it closes.
#include "dialogs/NameType.h"

#include <QButtonGroup>
#include <QDialog>
#include <QList>

class NameSetDialog : public QDialog
{
    Q_OBJECT

public:
    NameSetDialog(const QList<NameType> &choices, QWidget *parent = nullptr, const QString &prompt = QString());
    ~NameSetDialog() override;

signals:
    void signalOnNameSetDialogAccept(NameType nameType);

public slots:
    void slotOnPushButtonAcceptClicked();
    void slotOnPushButtonCancelClicked();

private:
    QList<NameType> choices;
    QButtonGroup buttonGroup;
    struct Form;
    Form *ui = nullptr;
};
