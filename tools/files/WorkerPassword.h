#pragma once
// The work of the batch password tool: each workbook opened in the office suite with the current passwords and
// saved over itself, in its own format, with the new ones.
#include "tools/files/PasswordInfo.h"
#include "workers/WorkerCom.h"

#include <QStringList>

class WorkerPassword : public WorkerCom
{
    Q_OBJECT

public:
    using WorkerCom::WorkerCom;

public slots:
    void slotToPassword(QStringList filePathList, PasswordInfo pwInfo);

private:
    // Opens, saves and closes one workbook; the error that ends the task, empty when it was rewritten.
    QString changePasswords(const QString &filePath, const PasswordInfo &info);
};
