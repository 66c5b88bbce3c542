#pragma once
// Where HostProbe gets its answers: the running system, through a handful of system calls and /proc files.
// Tests install a subclass with fixed answers to show what HostProbe makes of machines they cannot run on.
#include "hostprobe_global.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct utsname;

class HOSTPROBE_EXPORT HostQueries
{
public:
    HostQueries() = default;
    virtual ~HostQueries();

    // uname(2): kernel name, release and processor architecture. 0 on success, -1 on failure.
    virtual int uname(struct utsname *info) const;
    // sysinfo(2): the physical memory the kernel manages, in bytes. False when the call fails.
    virtual bool totalMemory(qint64 *bytes) const;
    // The content of a small system file such as /proc/cpuinfo; empty when it cannot be read.
    virtual QByteArray readFile(const QString &path) const;
    // Whether the effective user id is 0 (root).
    virtual bool isSuperUser() const;
    // The folder from which the C library was loaded: the system's library folder.
    virtual QString systemLibraryDirectory() const;
    // Whether path names an executable regular file.
    virtual bool isExecutableFile(const QString &path) const;
    // Runs the program named by its full path with the arguments, never through a shell, in the C locale so its
    // labels are not translated. Gives what it wrote to standard output within timeoutMs; the program is ended
    // if it runs longer. Empty when it cannot start.
    virtual QByteArray runProgram(const QString &program, const QStringList &arguments, int timeoutMs) const;

    // The queries in force: the system's unless others were installed.
    static const HostQueries &current();
    // Installs other queries (not owned; they must outlive their use); nullptr puts the system's back.
    static void install(const HostQueries *queries);

private:
    Q_DISABLE_COPY(HostQueries)
};
