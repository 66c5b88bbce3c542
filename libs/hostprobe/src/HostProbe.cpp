#include "HostProbe.h"
#include "HostQueries.h"

#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/utsname.h>

QString HostProbe::wmic = QStringLiteral("wmic");
QString HostProbe::cpuName;
qint64 HostProbe::memorySize = 0;

namespace {

constexpr qint64 bytesPerGigabyte = 1073741824;
constexpr int toolTimeoutMs = 1000;

// Kernel architecture names of 64-bit systems: x86_64, aarch64, ppc64le, s390x, riscv64, loongarch64, ...
bool isMachine64Bit(const QString &machine)
{
    return machine.contains(QLatin1String("64")) || machine == QLatin1String("s390x")
        || machine == QLatin1String("alpha");
}

// A tool's output as text: the local 8-bit encoding up to the first NUL, without carriage returns.
QString outputText(const QByteArray &output)
{
    const int end = output.indexOf('\0');
    QString text = QString::fromLocal8Bit(end < 0 ? output : output.left(end));
    text.remove(QLatin1Char('\r'));
    return text;
}

// The value of the first "key : value" line whose key is one of keys, tried in order of keys. Sets found when a
// line with such a key exists, even when its value is blank.
QString valueOfFirstKey(const QString &text, const QStringList &keys, bool *found)
{
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &key : keys) {
        for (const QString &line : lines) {
            const int colon = line.indexOf(QLatin1Char(':'));
            if (colon > 0 && line.left(colon).trimmed() == key) {
                *found = true;
                return line.mid(colon + 1).simplified();
            }
        }
    }
    *found = false;
    return {};
}

double gigabytes(qint64 bytes)
{
    // Two decimals, halves rounded up.
    return std::floor(double(bytes) * 100.0 / double(bytesPerGigabyte) + 0.5) / 100.0;
}

} // namespace

HostProbe::HostProbe(QObject *parent)
    : QObject(parent)
{
    if (wmic == QLatin1String("wmic"))
        wmic = getWmicPath();
}

QString HostProbe::QtVersion()
{
    return QString::fromLatin1(qVersion());
}

int HostProbe::ProgramBit()
{
    return int(sizeof(void *) * 8);
}

int HostProbe::SysBit()
{
    struct utsname info;
    std::memset(&info, 0, sizeof info);
    SafeGetNativeSystemInfo(&info);
    return isMachine64Bit(QString::fromLatin1(info.machine)) ? 64 : 32;
}

void HostProbe::SafeGetNativeSystemInfo(struct utsname *info)
{
    if (info == nullptr)
        return;
    if (HostQueries::current().uname(info) != 0)
        std::memset(info, 0, sizeof *info);
}

bool HostProbe::isRunningAsAdmin()
{
    bool member = false;
    try {
        member = HostQueries::current().isSuperUser();
    } catch (...) {
        emit signalOnError(QStringLiteral("检查管理员权限失败"));
    }
    return member;
}

QString HostProbe::lastError()
{
    const int code = errno; // before any other call can change it
    char buffer[256] = {};
    const char *text = strerror_r(code, buffer, sizeof buffer);
    return QStringLiteral("code:%1, msg:%2").arg(unsigned(code)).arg(QString::fromLocal8Bit(text));
}

QString HostProbe::getWindowsDirectory() const
{
    const QString tree = QStringLiteral("/usr");
    return QFileInfo(tree).isDir() ? tree : QString();
}

QString HostProbe::getSystemDirectory() const
{
    return HostQueries::current().systemLibraryDirectory();
}

void HostProbe::runSoftWindow()
{
    emit signalOnError(QStringLiteral("打开程序列表失败：Linux 没有“程序和功能”面板，已安装的程序请在系统的软件管理器中查看"));
}

QString HostProbe::getWmicPath() const
{
    const HostQueries &queries = HostQueries::current();
    for (const QString &candidate : {QStringLiteral("/usr/bin/lscpu"), QStringLiteral("/bin/lscpu")}) {
        if (queries.isExecutableFile(candidate))
            return candidate;
    }
    return {};
}

QString HostProbe::getCpuName()
{
    if (wmic == QLatin1String("wmic"))
        wmic = getWmicPath();
    if (!cpuName.isEmpty())
        return cpuName;

    const HostQueries &queries = HostQueries::current();
    bool found = false;
    // x86 and 32-bit Arm kernels name the processor in /proc/cpuinfo; other architectures use other keys.
    const QString cpuInfo = QString::fromLocal8Bit(queries.readFile(QStringLiteral("/proc/cpuinfo")));
    cpuName = valueOfFirstKey(cpuInfo,
                              {QStringLiteral("model name"), QStringLiteral("cpu model"), QStringLiteral("Processor"),
                               QStringLiteral("cpu")},
                              &found);
    if (found)
        emit signalOnMessage(QStringLiteral("Cpu名称：") + cpuName);
    if (!cpuName.isEmpty())
        return cpuName;

    // 64-bit Arm kernels give only part numbers there; the management tool knows their names.
    if (!wmic.isEmpty()) {
        const QString output = outputText(queries.runProgram(wmic, {}, toolTimeoutMs));
        cpuName = valueOfFirstKey(output, {QStringLiteral("Model name")}, &found);
        if (found)
            emit signalOnMessage(QStringLiteral("Cpu名称：") + cpuName);
    }
    return cpuName;
}

double HostProbe::getMemorySize()
{
    if (memorySize > bytesPerGigabyte)
        return gigabytes(memorySize);

    const HostQueries &queries = HostQueries::current();
    const auto announce = [this] {
        emit signalOnMessage(QStringLiteral("内存大小：%1GB").arg(gigabytes(memorySize), 0, 'g', 6));
    };

    try {
        qint64 bytes = 0;
        if (queries.totalMemory(&bytes)) {
            memorySize = bytes;
            announce();
        } else {
            emit signalOnError(QStringLiteral("调用API获取内存状态失败"));
        }
    } catch (...) {
        memorySize = 0;
        emit signalOnError(QStringLiteral("调用API获取内存信息失败"));
    }
    if (wmic == QLatin1String("wmic"))
        wmic = getWmicPath();
    if (memorySize != 0)
        return gigabytes(memorySize);

    // The same figure as the kernel gives it in text, in kB.
    const QString memInfo = QString::fromLocal8Bit(queries.readFile(QStringLiteral("/proc/meminfo")));
    bool found = false;
    const QString total = valueOfFirstKey(memInfo, {QStringLiteral("MemTotal")}, &found);
    if (found) {
        const QStringList parts = total.split(QLatin1Char(' '));
        bool ok = false;
        const qint64 kilobytes = parts.value(0).toLongLong(&ok);
        const bool inKilobytes = parts.size() == 1 || parts.value(1).compare(QLatin1String("kB"), Qt::CaseInsensitive) == 0;
        if (ok && kilobytes > 0 && inKilobytes && kilobytes < (qint64(1) << 53))
            memorySize = kilobytes * 1024;
        announce();
    }
    return gigabytes(memorySize);
}
