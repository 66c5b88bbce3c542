// HostProbe on this machine, checked against Python's own reading of the kernel, and on machines we cannot run
// on, through fixed host answers.
#include "HostProbe.h"
#include "HostQueries.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sys/utsname.h>

namespace {

// A machine described by fixed answers; counts what HostProbe asks.
class FixedHost : public HostQueries
{
public:
    // An empty name makes uname() fail, which is how a test describes a machine that gives no
    // answer.
    QString machine;
    bool memoryKnown = false;
    qint64 memory = 0;
    QHash<QString, QByteArray> files;
    QSet<QString> executables;
    QByteArray toolOutput;

    // The counters are mutable because the queries that raise them are const. Tests compare them
    // before and after a call to tell a remembered answer from a fresh one.
    mutable int memoryQueries = 0;
    mutable int fileReads = 0;
    mutable int executableChecks = 0;
    mutable QStringList programsRun;

    int uname(struct utsname *info) const override
    {
        if (machine.isEmpty())
            return -1;
        std::memset(info, 0, sizeof *info);
        // Copying at most one byte less than the field holds keeps the last zero from the memset,
        // so the name is terminated even when it is too long.
        std::strncpy(info->machine, machine.toLatin1().constData(), sizeof info->machine - 1);
        return 0;
    }
    bool totalMemory(qint64 *bytes) const override
    {
        ++memoryQueries;
        // When the size is unknown the caller's variable is left as it was, so only the return
        // value tells whether it may be read.
        if (memoryKnown)
            *bytes = memory;
        return memoryKnown;
    }
    QByteArray readFile(const QString &path) const override
    {
        ++fileReads;
        // A path that was not registered gives an empty array, the same as a registered file
        // without content.
        return files.value(path);
    }
    bool isExecutableFile(const QString &path) const override
    {
        ++executableChecks;
        return executables.contains(path);
    }
    QByteArray runProgram(const QString &program, const QStringList &, int) const override
    {
        // Only the program's path is recorded. The arguments and the number are ignored, and the
        // same output comes back for whichever program is run.
        programsRun << program;
        return toolOutput;
    }
};

// Collects the first argument of each recorded signal as text, in the order they were emitted, so
// that a test can compare all messages at once.
QStringList texts(const QSignalSpy &spy)
{
    QStringList result;
    for (const QList<QVariant> &arguments : spy)
        result << arguments.at(0).toString();
    return result;
}

const QString lscpu = QStringLiteral("/usr/bin/lscpu");

} // namespace

// Tests HostProbe in two ways: against the real machine, with Python reading the same facts, and
// against a FixedHost installed in place of the system queries. HostProbe keeps its findings in
// static members shared by all instances, so init() resets them before each test and cleanup()
// takes the fixed host out again.
class TestHostProbe : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void factsOfThisMachine();
    void lastErrorOfThisThread();

    void operatingSystemBitness_data();
    void operatingSystemBitness();
    void processorName_data();
    void processorName();
    void processorNameIsKeptOnceFound();
    void memorySize_data();
    void memorySize();
    void memoryAboveOneGigabyteIsKept_data();
    void memoryAboveOneGigabyteIsKept();
    void managementToolIsLookedForOnce_data();
    void managementToolIsLookedForOnce();
    void programsPanelIsReportedMissing();
};

void TestHostProbe::init()
{
    // These statics outlive a probe. Without the reset, a processor name or memory size found in
    // one test or data row would answer the next one without asking its host.
    HostProbe::wmic = QStringLiteral("wmic");
    HostProbe::cpuName.clear();
    HostProbe::memorySize = 0;
}

void TestHostProbe::cleanup()
{
    // The installed host is a local variable of the test function and is gone by now. Doing this
    // here covers failing tests too, since a failed check returns from the function at once.
    HostQueries::install(nullptr);
}

void TestHostProbe::factsOfThisMachine()
{
    // The script prints five lines in a fixed order, read below by index: machine name, total
    // memory in kB, processor name, 1 for root or 0, and the folder of the C library mapped into
    // the Python process.
    TABULON_PYTHON(python, QStringLiteral(R"(
import locale, os, sys
def first(path, key):
    for line in open(path, encoding="utf-8", errors="replace"):
        k, sep, v = line.partition(":")
        if sep and k.strip() == key:
            return " ".join(v.split())
    return ""
libc = ""
for line in open("/proc/self/maps"):
    path = line.split()[-1]
    if "/libc.so" in path or "/libc-" in path:
        libc = os.path.dirname(os.path.realpath(path))
        break
print(os.uname().machine)
print(first("/proc/meminfo", "MemTotal").split()[0])
print(first("/proc/cpuinfo", "model name"))
print(1 if os.geteuid() == 0 else 0)
print(libc)
)"));
    const QStringList facts = python.output.split(QLatin1Char('\n'));
    QVERIFY2(facts.size() >= 5, qPrintable(python.output));

    HostProbe probe;
    const QString machine = facts.at(0);
    // Most 64-bit machine names contain "64"; s390x is 64-bit without saying so and needs its own
    // case.
    const int expectedBits = (machine.contains(QLatin1String("64")) || machine == QLatin1String("s390x")) ? 64 : 32;
    QCOMPARE(probe.SysBit(), expectedBits);
    // This is the word size the program was built for, which can be 32 on a 64-bit system.
    QCOMPARE(probe.ProgramBit(), QSysInfo::WordSize);
    QCOMPARE(HostProbe::QtVersion(), QString::fromLatin1(qVersion()));

    // sysinfo and /proc/meminfo report the same figure, one in bytes, the other in kB.
    const double kilobytes = facts.at(1).toDouble();
    QVERIFY(kilobytes > 0);
    // 1048576 kB make one GiB. The probe rounds to two decimals, which moves the figure by up to
    // 0.005; the limit leaves a little room above that.
    QVERIFY(qAbs(probe.getMemorySize() - kilobytes / 1048576.0) <= 0.006);

    // Some architectures have no "model name" line in /proc/cpuinfo, and Python then has nothing
    // to compare with.
    if (!facts.at(2).isEmpty())
        QCOMPARE(probe.getCpuName(), facts.at(2));
    QCOMPARE(probe.isRunningAsAdmin(), facts.at(3) == QLatin1String("1"));

    QVERIFY(!facts.at(4).isEmpty());
    // Both sides are resolved through symbolic links, as /lib is often a link to /usr/lib and the
    // plain paths could differ for the same folder.
    QCOMPARE(QFileInfo(probe.getSystemDirectory()).canonicalFilePath(), facts.at(4));
    QVERIFY(QFileInfo::exists(probe.getSystemDirectory() + QStringLiteral("/libc.so.6")));

    // Follows the probe's own search: /usr/bin first, then /bin, and an empty text if neither has
    // the tool.
    const QString tool = QFileInfo(lscpu).isExecutable() ? lscpu
                         : QFileInfo(QStringLiteral("/bin/lscpu")).isExecutable() ? QStringLiteral("/bin/lscpu")
                                                                                 : QString();
    QCOMPARE(HostProbe::wmic, tool);
    if (!tool.isEmpty()) {
        // Run for real, in the C locale whatever the user's language: the labels read are the English ones.
        qputenv("LC_ALL", "zh_CN.UTF-8");
        const QByteArray output = HostQueries::current().runProgram(tool, {}, 10000);
        // Unset before the check, because a failing check leaves the function and the Chinese
        // locale would then stay for the tests that follow.
        qunsetenv("LC_ALL");
        QVERIFY2(output.startsWith("Architecture:"), output.constData());
    }
}

void TestHostProbe::lastErrorOfThisThread()
{
    // Python takes up the locale of the environment first, so its error texts come in the same
    // language as those the probe is expected to give. The codes 2 and 13 are ENOENT and EACCES on
    // Linux.
    TABULON_PYTHON(python, QStringLiteral("import locale, os\nlocale.setlocale(locale.LC_ALL, '')\n"
                                          "print(os.strerror(2))\nprint(os.strerror(13))"));
    const QStringList messages = python.output.split(QLatin1Char('\n'));
    HostProbe probe;
    // The probe is built before errno is set, since system calls made while building it could
    // overwrite the value.
    errno = ENOENT;
    QCOMPARE(probe.lastError(), QStringLiteral("code:2, msg:") + messages.at(0));
    errno = EACCES;
    QCOMPARE(probe.lastError(), QStringLiteral("code:13, msg:") + messages.at(1));
}

void TestHostProbe::operatingSystemBitness_data()
{
    QTest::addColumn<QString>("machine");
    QTest::addColumn<int>("bits");
    QTest::newRow("x86_64") << "x86_64" << 64;
    QTest::newRow("aarch64") << "aarch64" << 64;
    QTest::newRow("ppc64le") << "ppc64le" << 64;
    QTest::newRow("s390x") << "s390x" << 64;
    QTest::newRow("riscv64") << "riscv64" << 64;
    QTest::newRow("i686") << "i686" << 32;
    QTest::newRow("armv7l") << "armv7l" << 32;
    // The fixed host returns -1 for an empty name, and without a machine name the answer falls
    // back to 32.
    QTest::newRow("uname fails") << "" << 32;
}

void TestHostProbe::operatingSystemBitness()
{
    QFETCH(QString, machine);
    QFETCH(int, bits);
    FixedHost host;
    host.machine = machine;
    HostQueries::install(&host);
    HostProbe probe;
    QCOMPARE(probe.SysBit(), bits);

    struct utsname info;
    // Filled with a non-zero byte so that an untouched structure shows. When uname fails, the name
    // must come back empty and not as the 0x55 bytes left here.
    std::memset(&info, 0x55, sizeof info);
    probe.SafeGetNativeSystemInfo(&info);
    QCOMPARE(QString::fromLatin1(info.machine), machine);
    // A null pointer must be accepted; the check is that the call returns.
    probe.SafeGetNativeSystemInfo(nullptr);
}

void TestHostProbe::processorName_data()
{
    QTest::addColumn<QByteArray>("cpuInfo");
    QTest::addColumn<bool>("toolInstalled");
    QTest::addColumn<QByteArray>("toolOutput");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("toolRuns");

    // The name has repeated and trailing spaces, which must be reduced to single ones, and the
    // second processor carries another name, which must be ignored.
    const QByteArray x86 = "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t:  Intel(R) Core(TM)   i7-8550U "
                           "CPU @ 1.80GHz \nflags\t\t: fpu vme\n\nprocessor\t: 1\nmodel name\t: Other\n";
    const QByteArray arm64 = "processor\t: 0\nBogoMIPS\t: 108.00\nCPU implementer\t: 0x41\nCPU part\t: 0xd08\n";
    // Covers what the parser has to cope with: carriage returns, indented labels, a "Model:" line
    // that is not the name, and two "Model name:" lines of which the first counts.
    const QByteArray lscpuOutput = "Architecture:            aarch64\r\n  Model name:            Cortex-A72\r\n"
                                   "    Model:               3\r\n  Model name:            Cortex-A53\r\n";
    QTest::newRow("x86 names it in cpuinfo")
        << x86 << true << lscpuOutput << "Intel(R) Core(TM) i7-8550U CPU @ 1.80GHz"
        << QStringList{"Cpu名称：Intel(R) Core(TM) i7-8550U CPU @ 1.80GHz"} << 0;
    QTest::newRow("arm64 asks the tool")
        << arm64 << true << lscpuOutput << "Cortex-A72" << QStringList{"Cpu名称：Cortex-A72"} << 1;
    // A "model name" line without a text is still announced, with nothing after the label, but
    // does not end the search: the tool is asked next and a second message follows.
    QTest::newRow("blank name in cpuinfo, then the tool")
        << QByteArray("model name\t: \n") << true << lscpuOutput << "Cortex-A72"
        << QStringList{"Cpu名称：", "Cpu名称：Cortex-A72"} << 1;
    // Here the name stands under "cpu" instead of "model name", and its comma must survive.
    QTest::newRow("powerpc key") << QByteArray("processor\t: 0\ncpu\t\t: POWER9, altivec supported\n") << false
                                 << QByteArray() << "POWER9, altivec supported"
                                 << QStringList{"Cpu名称：POWER9, altivec supported"} << 0;
    // The tool's output is supplied but the tool is not marked executable, so it must not be run.
    QTest::newRow("arm64 without the tool") << arm64 << false << lscpuOutput << "" << QStringList() << 0;
    QTest::newRow("tool without a name") << arm64 << true << QByteArray("Architecture: aarch64\n") << ""
                                         << QStringList() << 1;
    QTest::newRow("nothing readable") << QByteArray() << true << QByteArray() << "" << QStringList() << 1;
}

void TestHostProbe::processorName()
{
    QFETCH(QByteArray, cpuInfo);
    QFETCH(bool, toolInstalled);
    QFETCH(QByteArray, toolOutput);
    QFETCH(QString, name);
    QFETCH(QStringList, messages);
    QFETCH(int, toolRuns);

    FixedHost host;
    host.files.insert(QStringLiteral("/proc/cpuinfo"), cpuInfo);
    if (toolInstalled)
        host.executables << lscpu;
    host.toolOutput = toolOutput;
    HostQueries::install(&host);

    HostProbe probe;
    QSignalSpy said(&probe, &HostProbe::signalOnMessage);
    QCOMPARE(probe.getCpuName(), name);
    QCOMPARE(texts(said), messages);
    // Builds a list with the tool's path repeated toolRuns times: 0 gives an empty list, 1 a
    // single entry. This checks both how often a program ran and which one.
    QCOMPARE(host.programsRun, QStringList(QVector<QString>(toolRuns, lscpu).toList()));

    // Without a name every call asks again.
    if (name.isEmpty()) {
        // An empty name is not remembered, so the second call reads exactly one file again and may
        // succeed later.
        const int reads = host.fileReads;
        QCOMPARE(probe.getCpuName(), QString());
        QCOMPARE(host.fileReads, reads + 1);
    }
}

void TestHostProbe::processorNameIsKeptOnceFound()
{
    FixedHost host;
    host.files.insert(QStringLiteral("/proc/cpuinfo"), "model name : First\n");
    HostQueries::install(&host);
    HostProbe probe;
    QCOMPARE(probe.getCpuName(), QStringLiteral("First"));

    // The source now gives a different name. A second probe that still says "First", reads no file
    // and sends no message shows that the name is shared between instances.
    host.files.insert(QStringLiteral("/proc/cpuinfo"), "model name : Second\n");
    const int reads = host.fileReads;
    HostProbe later;
    QSignalSpy said(&later, &HostProbe::signalOnMessage);
    QCOMPARE(later.getCpuName(), QStringLiteral("First"));
    QCOMPARE(host.fileReads, reads);
    QCOMPARE(said.count(), 0);
}

void TestHostProbe::memorySize_data()
{
    QTest::addColumn<bool>("memoryKnown");
    QTest::addColumn<qint64>("memory");
    QTest::addColumn<QByteArray>("memInfo");
    QTest::addColumn<double>("gigabytes");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("errors");

    const qint64 gib = 1073741824;
    // 16303384 kB divided by 1048576 is 15.548, so the fallback is expected to report 15.55.
    const QByteArray memInfo = "MemTotal:       16303384 kB\nMemFree:         1228800 kB\n";
    // The system call says 16 GiB and the file 15.55; the expected 16 shows that the call goes
    // before the file.
    QTest::newRow("16 GiB") << true << 16 * gib << memInfo << 16.0 << QStringList{"内存大小：16GB"} << QStringList();
    // 15.865 GiB is 17034914037.76 bytes.
    QTest::newRow("just above 15.865") << true << qint64(17034914038) << memInfo << 15.87
                                       << QStringList{"内存大小：15.87GB"} << QStringList();
    // One byte less than in the row above falls below the midpoint between 15.86 and 15.87 and
    // rounds down.
    QTest::newRow("just below 15.865") << true << qint64(17034914037) << memInfo << 15.86
                                       << QStringList{"内存大小：15.86GB"} << QStringList();
    // The failed system call is reported as an error even though the file then supplies the size,
    // so an error signal does not mean that there is no result.
    QTest::newRow("sysinfo fails, meminfo answers")
        << false << qint64(0) << memInfo << 15.55 << QStringList{"内存大小：15.55GB"}
        << QStringList{"调用API获取内存状态失败"};
    QTest::newRow("meminfo without a number")
        << false << qint64(0) << QByteArray("MemTotal: lots kB\n") << 0.0 << QStringList{"内存大小：0GB"}
        << QStringList{"调用API获取内存状态失败"};
    // The number is used only with the unit kB; 16 in another unit gives 0 and not a wrong size.
    QTest::newRow("meminfo in other units") << false << qint64(0) << QByteArray("MemTotal: 16 GB\n") << 0.0
                                            << QStringList{"内存大小：0GB"} << QStringList{"调用API获取内存状态失败"};
    // With no text to read at all the probe sends only the error; unreadable text, as in the two
    // rows above, still produces a message with 0GB.
    QTest::newRow("no source") << false << qint64(0) << QByteArray() << 0.0 << QStringList()
                               << QStringList{"调用API获取内存状态失败"};
}

void TestHostProbe::memorySize()
{
    QFETCH(bool, memoryKnown);
    QFETCH(qint64, memory);
    QFETCH(QByteArray, memInfo);
    QFETCH(double, gigabytes);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, errors);

    FixedHost host;
    host.memoryKnown = memoryKnown;
    host.memory = memory;
    host.files.insert(QStringLiteral("/proc/meminfo"), memInfo);
    HostQueries::install(&host);

    HostProbe probe;
    QSignalSpy said(&probe, &HostProbe::signalOnMessage);
    QSignalSpy failed(&probe, &HostProbe::signalOnError);
    // The comparison allows only a tiny relative difference, so the returned value itself must be
    // rounded to two decimals, not just the text in the message.
    QCOMPARE(probe.getMemorySize(), gigabytes);
    QCOMPARE(texts(said), messages);
    QCOMPARE(texts(failed), errors);
    QVERIFY(host.programsRun.isEmpty());
}

void TestHostProbe::memoryAboveOneGigabyteIsKept_data()
{
    QTest::addColumn<qint64>("memory");
    QTest::addColumn<bool>("kept");
    QTest::newRow("8 GiB") << qint64(8) * 1073741824 << true;
    // The size must be above 1 to be remembered; exactly 1 is measured again on the next call.
    QTest::newRow("exactly 1 GiB") << qint64(1073741824) << false;
    QTest::newRow("512 MiB") << qint64(536870912) << false;
}

void TestHostProbe::memoryAboveOneGigabyteIsKept()
{
    QFETCH(qint64, memory);
    QFETCH(bool, kept);
    FixedHost host;
    host.memoryKnown = true;
    host.memory = memory;
    HostQueries::install(&host);

    HostProbe probe;
    const double first = probe.getMemorySize();
    QCOMPARE(host.memoryQueries, 1);

    HostProbe later;
    QSignalSpy said(&later, &HostProbe::signalOnMessage);
    QCOMPARE(later.getMemorySize(), first);
    // The first probe asked once. If the size was kept, the second adds no query and sends no
    // message; otherwise it measures again, for two queries in all and one message of its own.
    QCOMPARE(host.memoryQueries, kept ? 1 : 2);
    QCOMPARE(said.count(), kept ? 0 : 1);
}

void TestHostProbe::managementToolIsLookedForOnce_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("found");
    // Both paths are executable, and the one in /usr/bin must win.
    QTest::newRow("in /usr/bin") << QStringList{lscpu, "/bin/lscpu"} << lscpu;
    QTest::newRow("in /bin only") << QStringList{"/bin/lscpu"} << "/bin/lscpu";
    QTest::newRow("not installed") << QStringList() << "";
}

void TestHostProbe::managementToolIsLookedForOnce()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, found);
    FixedHost host;
    for (const QString &path : installed)
        host.executables << path;
    HostQueries::install(&host);

    HostProbe probe;
    // init() had set the text "wmic", so finding the path here, before any method was called,
    // shows that building the probe does the search.
    QCOMPARE(HostProbe::wmic, found);
    QCOMPARE(probe.getWmicPath(), found);
    const int checks = host.executableChecks;
    HostProbe later;
    later.getCpuName();
    later.getMemorySize();
    // A second probe, including calls that may want the tool, makes no further check. This holds
    // for the row without a tool as well: the empty path is itself a remembered result, not a
    // request to search again.
    QCOMPARE(host.executableChecks, checks);
    QCOMPARE(HostProbe::wmic, found);
}

void TestHostProbe::programsPanelIsReportedMissing()
{
    HostProbe probe;
    QSignalSpy failed(&probe, &HostProbe::signalOnError);
    probe.runSoftWindow();
    QCOMPARE(failed.count(), 1);
    // Only the beginning of the message is fixed; what follows may differ without failing the
    // test.
    QVERIFY(failed.at(0).at(0).toString().startsWith(QStringLiteral("打开程序列表失败")));
}

QTEST_GUILESS_MAIN(TestHostProbe)
#include "tst_hostprobe.moc"
