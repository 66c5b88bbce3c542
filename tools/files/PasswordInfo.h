#pragma once
// The four passwords of one batch, typed once in the password dialog: the current and the new password to open
// a workbook, and the current and the new password to modify it. It has no text form on purpose: nothing of it
// may reach a log or the debug output.
#include <QMetaType>
#include <QString>

struct PasswordInfo
{
    QString openOld;
    QString openNew;
    QString modifyOld;
    QString modifyNew;
};

Q_DECLARE_METATYPE(PasswordInfo)
