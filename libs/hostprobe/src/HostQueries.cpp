/*
 * Answers questions about the running host from system calls, files and a child process, reporting
 * failures as false, -1 or an empty value. Callers reach the virtual methods through current(),
 * which picks the installed object or, without one, the instance built here. Only the pointer is
 * stored, so a subclass takes over from install() until the next install().
 */
#include "HostQueries.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <dlfcn.h>
#include <string.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// /proc/cpuinfo of a machine with hundreds of cores stays well below this.
constexpr qint64 maximumFileSize = 8 * 1024 * 1024;

const HostQueries systemQueries;
const HostQueries *installedQueries = nullptr;

} // namespace

HostQueries::~HostQueries() = default;

int HostQueries::uname(struct utsname *info) const
{
    return ::uname(info);
}

bool HostQueries::totalMemory(qint64 *bytes) const
{
    struct sysinfo info;
    // The kernel counts memory in units of mem_unit bytes: 4194304 units of 4096 make 17179869184
    // bytes. On failure *bytes keeps its old value.
    if (::sysinfo(&info) != 0)
        return false;
    *bytes = qint64(info.totalram) * qint64(info.mem_unit);
    return true;
}

QByteArray HostQueries::readFile(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Files in /proc report size 0: read until the end, within a bound.
    QByteArray content;
    // Checked before each read, so the result can pass the bound by less than one chunk.
    while (content.size() < maximumFileSize) {
        const QByteArray chunk = file.read(65536);
        if (chunk.isEmpty())
            break;
        content += chunk;
    }
    return content;
}

bool HostQueries::isSuperUser() const
{
    return ::geteuid() == 0;
}

QString HostQueries::systemLibraryDirectory() const
{
    Dl_info info;
    // strlen serves as an address inside the C library; a file /usr/lib/libc.so.6 gives /usr/lib.
    if (::dladdr(reinterpret_cast<void *>(&::strlen), &info) == 0 || info.dli_fname == nullptr)
        return {};
    const QString library = QFile::decodeName(info.dli_fname);
    if (!library.startsWith(QLatin1Char('/')))
        return {};
    return QFileInfo(library).path();
}

bool HostQueries::isExecutableFile(const QString &path) const
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QByteArray HostQueries::runProgram(const QString &program, const QStringList &arguments, int timeoutMs) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.setProgram(program);
    process.setArguments(arguments);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(timeoutMs))
        return {};
    // Start and finish each get the full timeout: with 1000 ms, a call can block about 3 seconds,
    // counting the wait after the kill.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
    }
    return process.readAllStandardOutput();
}

const HostQueries &HostQueries::current()
{
    return installedQueries ? *installedQueries : systemQueries;
}

void HostQueries::install(const HostQueries *queries)
{
    installedQueries = queries;
}
