#pragma once
// The check every table page running a step on its loader's thread passes: while the step runs, slowed down, a timer
// of the window's thread keeps firing; the action button reads "取消", and its click ends the step within a second.
#include "Base/TableRun.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace TableRunTest {

// `start` begins the step (a menu entry, a button); `busy` tells whether it runs. The caller then checks that the
// tables are as before the step.
inline void keepsWindowAliveAndCancels(const std::function<void()> &start, const std::function<bool()> &busy,
                                       QPushButton *button)
{
    struct Slowed
    {
        Slowed() { TableRun::stepSeam = [] { QThread::msleep(20); }; }
        ~Slowed() { TableRun::stepSeam = nullptr; }
    } slowed;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start();
    start();
    QVERIFY(busy());
    const QString text = button->text();
    QCOMPARE(text, QStringLiteral("取消"));
    QTest::qWait(400);
    QVERIFY(busy());
    QVERIFY2(ticks >= 10, qPrintable(QStringLiteral("%1 ticks").arg(ticks)));
    QElapsedTimer clock;
    clock.start();
    button->click();
    QTRY_VERIFY_WITH_TIMEOUT(!busy(), 1000);
    QVERIFY(clock.elapsed() < 1000);
    QVERIFY(button->text() != QStringLiteral("取消"));
}

// A table of `rows` rows of a key (in runs of two) and a text to split.
inline QList<QVariantList> slowTable(int rows)
{
    QList<QVariantList> table;
    table.reserve(rows);
    for (int r = 0; r < rows; ++r)
        table.append({QStringLiteral("k%1").arg(r / 2), QStringLiteral("a;b")});
    return table;
}

} // namespace TableRunTest
