#pragma once
// What the tests of the two Word tools share: the tool's catalogue record, a fresh pair of input and output
// folders per test, the two office flavours, and the texts a signal carried.
#include "app/AppInfo.h"
#include "workers/WorkerCom.h"

#include <officetestseam.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace WordFixtures {

inline AppInfo record(int id)
{
    for (const AppInfo &info : appInfoList) {
        if (info.id == id)
            return info;
    }
    return AppInfo();
}

inline QStringList textsOf(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &arguments : spy)
        texts << arguments.at(0).toString();
    return texts;
}

inline QList<int> numbersOf(const QSignalSpy &spy)
{
    QList<int> numbers;
    for (const QList<QVariant> &arguments : spy)
        numbers << arguments.at(0).toInt();
    return numbers;
}

// One data row per flavour: Word with Excel, and WPS (the word processor and the spreadsheet under kwps).
inline void addFlavourRows()
{
    QTest::addColumn<bool>("wps");
    QTest::newRow("Word and Excel") << false;
    QTest::newRow("WPS") << true;
}

inline void useFlavour(bool wps)
{
    WorkerCom::defaultOffice = wps ? QStringLiteral("WPS") : QStringLiteral("Excel");
    if (wps)
        Office::TestSeam::setAvailable(QStringLiteral("Word.Application"), false);
}

// Fresh folders "in<n>" and "out<n>" per test.
struct Folders
{
    QTemporaryDir root;
    int count = 0;
    QString in;
    QString out;

    void next()
    {
        ++count;
        in = root.filePath(QStringLiteral("in%1").arg(count));
        out = root.filePath(QStringLiteral("out%1").arg(count));
        QDir().mkpath(in);
        QDir().mkpath(out);
    }
};

} // namespace WordFixtures
