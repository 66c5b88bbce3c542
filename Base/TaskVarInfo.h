#pragma once
// One data row of a task table: the output it describes and the values that replace the template's placeholders.
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>

struct TaskVarInfo
{
    // The output's name: the row's "文件名" cell made a valid file name, else the row number.
    QString fileName;
    // "{title}" -> the row's value in that column; an empty cell gives an empty string.
    QMap<QString, QVariant> vars;
};

Q_DECLARE_METATYPE(TaskVarInfo)
Q_DECLARE_METATYPE(QList<TaskVarInfo>)
