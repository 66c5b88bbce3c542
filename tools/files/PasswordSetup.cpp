/*
 * Opens the password dialog from the export button and passes its record to the worker. While a
 * task runs the same button cancels it. No destination is asked for, because the listed workbooks
 * themselves are changed.
 */
#include "tools/files/PasswordSetup.h"

#include "tools/files/PasswordDialog.h"
#include "tools/files/WorkerPassword.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

PasswordSetup::PasswordSetup(const AppInfo &info, QWidget *parent)
    : ExcelBaseList(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    comboBoxMode->setEnabled(false);
    checkBoxCover->setChecked(false);
    checkBoxCover->hide();
    suffixList << QStringLiteral("xlsm") << QStringLiteral("xlsx") << QStringLiteral("xls");
    // The record crosses to the worker in a signal, and a queued signal can carry only registered
    // types.
    qRegisterMetaType<PasswordInfo>("PasswordInfo");
    aboutList.append({QStringLiteral("功能说明"),
                      {QStringLiteral("1、本功能通过后台调用办公软件批量作业。"),
                       QStringLiteral("2、可以批量设置表格打开密码和表格修改密码。")}});
    ExcelBaseList::getAboutList();
}

void PasswordSetup::slotOnPushButtonExportClicked()
{
    if (pushButtonExport->text() == QStringLiteral("取消")) {
        emit signalToQuitWorker();
        return;
    }
    if (!checkBeforeStart())
        return;
    auto *dialog = new PasswordDialog(this);
    connect(dialog, &PasswordDialog::signalOnDialogAccept, this, &PasswordSetup::slotOnDialogAccept);
    // exec blocks until the dialog closes; slotOnDialogAccept runs within it, and closing without
    // submitting starts nothing.
    dialog->exec();
    dialog->deleteLater();
}

void PasswordSetup::slotOnDialogAccept(PasswordInfo pwInfo)
{
    launchWorker(&PasswordSetup::signalToPassword, &WorkerPassword::slotToPassword, filePathList, pwInfo);
}
