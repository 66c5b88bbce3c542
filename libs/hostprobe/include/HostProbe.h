#pragma once
// Facts about the host: the bitness of the operating system and of this build, the Qt version, the system
// folders, root rights, the last system error, the processor's name and the installed memory.
// Facts that are costly to find are kept in the static members for the whole process.
#include "hostprobe_global.h"

#include <QObject>
#include <QString>

struct utsname;

class HOSTPROBE_EXPORT HostProbe : public QObject
{
    Q_OBJECT

public:
    // The first instance of a process looks for the management tool (see wmic).
    explicit HostProbe(QObject *parent = nullptr);

    // The version of the Qt library loaded at run time.
    static QString QtVersion();
    // The bitness of this build: the width of a pointer in bits.
    int ProgramBit();
    // The bitness of the operating system, from the kernel's processor architecture: 64 or 32.
    int SysBit();
    // Fills info with the kernel's own description (uname); does nothing for a null pointer.
    void SafeGetNativeSystemInfo(struct utsname *info);
    // Whether the process runs with root rights (effective user id 0).
    bool isRunningAsAdmin();
    // The calling thread's last system error (errno) as "code:%1, msg:%2".
    QString lastError();
    // The operating system's installation tree ("/usr"); empty when there is none.
    QString getWindowsDirectory() const;
    // The system's library folder, where the C library was loaded from; empty when unknown.
    QString getSystemDirectory() const;
    // There is no programs-and-features panel on Linux: reports so through signalOnError.
    void runSoftWindow();
    // The full path of the management tool (lscpu), or empty when it is not installed.
    QString getWmicPath() const;
    // The processor's name, white space simplified; empty when no source gives one.
    QString getCpuName();
    // The installed memory in GB of 1073741824 bytes, rounded to two decimals; 0 when no source gives it.
    double getMemorySize();

    // The management tool: "wmic" until the first instance is built, then its full path, or empty when it is
    // not installed (then it is never used).
    static QString wmic;
    // The processor's name, once found.
    static QString cpuName;
    // The installed memory in bytes; kept once it exceeds 1 GiB, asked again on every call before that.
    static qint64 memorySize;

signals:
    // Results found: "Cpu名称：..." and "内存大小：%1GB".
    void signalOnMessage(const QString &msg);
    // Failures and missing services.
    void signalOnError(const QString &msg);
};
