// The heap set-up main() makes for large tables: the heap grows once by its reserve, the reserve is marked for
// huge pages and stays so while large tables come and go, other threads allocate from it too, and a second call
// changes nothing. Runs in its own
// process, the set-up made first.
#include <GridStore.h>
#include <ProcessHeap.h>

#include <QFile>
#include <QtTest>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <thread>

class TestProcessHeap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reservedAndAdvised();
    void otherThreadsShareTheHeap();
    void freedMemoryGivenBack();

private:
    std::uintptr_t m_breakAfterSetup = 0;
};

namespace {

struct HeapArea
{
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    bool hugePages = false;
};

// The process's heap areas (a heap advised in part is listed as several areas), from /proc/self/smaps.
QVector<HeapArea> heapAreas()
{
    QVector<HeapArea> areas;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return areas;
    bool inHeap = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        if (dash > 0 && space > dash && !line.contains(':' + QByteArray(" "))) {
            // A mapping's first line: "start-end perms offset dev inode [name]".
            inHeap = line.endsWith("[heap]");
            if (inHeap)
                areas.append({line.left(dash).toULongLong(nullptr, 16),
                              line.mid(dash + 1, space - dash - 1).toULongLong(nullptr, 16), false});
        } else if (inHeap && line.startsWith("VmFlags:")) {
            areas.last().hugePages = line.split(' ').contains("hg");
        }
    }
    return areas;
}

// The bytes of the heap marked for huge pages.
std::uintptr_t advisedBytes()
{
    std::uintptr_t advised = 0;
    for (const HeapArea &area : heapAreas()) {
        if (area.hugePages)
            advised += area.end - area.start;
    }
    return advised;
}

} // namespace

void TestProcessHeap::initTestCase()
{
    prepareProcessHeap();
    m_breakAfterSetup = reinterpret_cast<std::uintptr_t>(sbrk(0));
}

void TestProcessHeap::reservedAndAdvised()
{
    // A second call neither grows the heap again nor changes the advice.
    prepareProcessHeap();
    QCOMPARE(reinterpret_cast<std::uintptr_t>(sbrk(0)), m_breakAfterSetup);
    QVERIFY(!heapAreas().isEmpty());
    if (!QFile::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled")))
        QSKIP("the kernel has no transparent huge pages");
    // Nearly all of the 256 MiB reserve (less what lies before its first huge-page boundary).
    const std::uintptr_t atStart = advisedBytes();
    QVERIFY2(atStart >= std::uintptr_t(250) << 20, qPrintable(QString::number(atStart >> 20) + " MiB advised"));

    // A large table built and emptied twice: the freed memory at the heap's top is kept, so the heap is not
    // given back and grown again without the advice.
    const int rows = 300000;
    for (int round = 0; round < 2; ++round) {
        GridStore model;
        model.setColumnCount(2);
        model.setRowCount(rows);
        for (int r = 0; r < rows; ++r) {
            model.item(r, 0)->value = QString::number(r).repeated(40);
            model.item(r, 1)->value = r * 0.5;
        }
        QCOMPARE(model.data(rows - 1, 0).toString().size(), QString::number(rows - 1).size() * 40);
        model.clear();
        QVERIFY2(advisedBytes() >= atStart,
                 qPrintable(QString::number(advisedBytes() >> 20) + " MiB advised after round " + QString::number(round)));
    }
}

// Memory another thread frees and allocates lies in the process's heap, not in a heap of that thread's own: what
// one task leaves, the next takes up whichever thread it runs on.
void TestProcessHeap::otherThreadsShareTheHeap()
{
    const auto inHeap = [](const void *block) {
        const auto at = reinterpret_cast<std::uintptr_t>(block);
        for (const HeapArea &area : heapAreas()) {
            if (at >= area.start && at < area.end)
                return true;
        }
        return false;
    };
    void *here = std::malloc(100000);
    QVERIFY(inHeap(here));
    std::free(here);
    void *there = nullptr;
    std::thread worker([&there] {
        void *some = std::malloc(4000);
        there = std::malloc(100000);
        std::free(some);
    });
    worker.join();
    QVERIFY(there);
    QVERIFY(inHeap(there));
    std::free(there);
}

namespace {

// The process's resident memory in KiB.
qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

// What a large table's texts and row lists took goes back to the system once the table is freed and the heap is
// released, also where blocks still in use lie between them; the reserve stays advised.
void TestProcessHeap::freedMemoryGivenBack()
{
    const std::uintptr_t advised = advisedBytes();
    releaseFreeHeap(); // what the tests before left
    const qint64 before = residentKiB();
    const int rows = 300000;
    QVector<QString> kept; // every thousandth text outlives the table, scattered through what it took
    {
        GridStore model;
        model.setColumnCount(2);
        model.setRowCount(rows);
        for (int r = 0; r < rows; ++r) {
            model.item(r, 0)->value = QString::number(r).repeated(20);
            if (r % 1000 == 0)
                kept.append(QString::number(r).repeated(3));
        }
        model.clear();
    }
    const qint64 freed = residentKiB();
    QVERIFY2(freed - before > 40 * 1024, qPrintable(QString::number(freed - before) + " KiB held"));
    releaseFreeHeap();
    const qint64 after = residentKiB();
    QVERIFY2(after - before < 8 * 1024, qPrintable(QString::number(after - before) + " KiB still held"));
    QCOMPARE(kept.last(), QString::number(299000).repeated(3));
    QVERIFY2(advisedBytes() >= advised, qPrintable(QString::number(advisedBytes() >> 20) + " MiB advised, was " + QString::number(advised >> 20)));
}

// The set-up comes first, as in the program's main: the test library starts a thread of its own before the first
// test function, and a thread that allocates before the set-up gets a heap of its own, which later threads may then
// be handed too.
int main(int argc, char *argv[])
{
    prepareProcessHeap();
    QCoreApplication app(argc, argv);
    TestProcessHeap test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_processheap.moc"
