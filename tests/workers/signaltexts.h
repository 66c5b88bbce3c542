#pragma once
// The worker tests compare what a worker said (warnings, log lines, errors) as lists of texts.
#include <QList>
#include <QSignalSpy>
#include <QStringList>
#include <QVariant>

// The first argument of every signal the spy caught, in order.
inline QStringList texts(const QSignalSpy &spy)
{
    QStringList list;
    for (const QList<QVariant> &arguments : spy)
        list.append(arguments.at(0).toString());
    return list;
}
