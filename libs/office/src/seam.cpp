/*
 * Keeps test hooks in one mutex-guarded state shared by all threads: tests set them through
 * TestSeam, and the engine asks about them through Seam. Queued failures, unavailable ids, a
 * running trace and an install path raise an atomic flag, which lets the engine's questions about
 * them return without locking. The print settings do not raise it, so the print functions take the
 * lock at once. Apart from that state, each thread may watch a run flag that tells its work to
 * stop.
 */
#include "seam.h"

#include "object.h"

#include <officetestseam.h>

#include <QColor>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStringList>

#include <atomic>

namespace Office {

namespace {

struct PendingFailure
{
    QString member;
    // Matching uses still let through before the one that fails; zero or less fails the next one.
    int skip;
};

struct SeamState
{
    QMutex mutex;
    QList<PendingFailure> failures;
    QSet<QString> unavailable;
    bool tracing = false;
    QStringList trace;
    QString installPath;
    QString printFolder;
    bool printerAvailable = true;
    int printFiles = 0;
    QList<TestSeam::PrintJob> printJobs;
};

SeamState &state()
{
    // Built on the first call, which the language makes safe when several threads arrive together.
    static SeamState seam;
    return seam;
}

// Set while any hook is in place, so that untested runs never take the lock.
std::atomic<bool> hooksActive{false};

// The caller holds the mutex, since the containers are read here. Call it after every change to a
// failure, an unavailable id, the tracing switch or the install path, or the flag goes stale.
void updateActive(const SeamState &seam)
{
    hooksActive = !seam.failures.isEmpty() || !seam.unavailable.isEmpty() || seam.tracing || !seam.installPath.isEmpty();
}

QString argumentText(const QVariant &value)
{
    // Objects are tried first and shown by type name; a list shows only its size, so three
    // elements give "[3]".
    if (const ObjectPtr object = objectOf(value))
        return QString::fromLatin1(object->typeName());
    switch (value.userType()) {
    case QMetaType::UnknownType: return QString();
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QColor: return value.value<QColor>().name();
    case QMetaType::QVariantList: return QStringLiteral("[%1]").arg(value.toList().size());
    default: return value.toString();
    }
}

} // namespace

namespace Seam {

bool active()
{
    return hooksActive;
}

bool failing(const QString &member)
{
    if (!hooksActive)
        return false;
    SeamState &seam = state();
    QMutexLocker lock(&seam.mutex);
    for (int i = 0; i < seam.failures.size(); ++i) {
        PendingFailure &failure = seam.failures[i];
        if (failure.member.compare(member, Qt::CaseInsensitive) != 0)
            continue;
        // Only the first entry for a member counts down; later ones for the same name wait until
        // it is removed. With skip 2 the first two uses pass (2 to 1, 1 to 0) and the third fails.
        if (failure.skip-- > 0)
            return false;
        seam.failures.removeAt(i);
        // Removing the last failure may leave no hook in place, so the flag is worked out again.
        updateActive(seam);
        return true;
    }
    return false;
}

bool available(const QString &progId)
{
    if (!hooksActive)
        return true;
    SeamState &seam = state();
    QMutexLocker lock(&seam.mutex);
    // Trimmed and lowered just as setAvailable() stores the ids, or the lookup would miss.
    return !seam.unavailable.contains(progId.trimmed().toLower());
}

QString installPath()
{
    if (!hooksActive)
        return QString();
    SeamState &seam = state();
    QMutexLocker lock(&seam.mutex);
    return seam.installPath;
}

PrintTarget printTarget()
{
    SeamState &seam = state();
    QMutexLocker lock(&seam.mutex);
    PrintTarget target;
    target.available = seam.printerAvailable;
    target.toFolder = !seam.printFolder.isEmpty();
    return target;
}

QString printFile()
{
    SeamState &seam = state();
    QMutexLocker lock(&seam.mutex);
    if (seam.printFolder.isEmpty())
        return QString();
    // The count rises before it is used, and three digits are a minimum: the first name is
    // print-001.pdf, the thousandth print-1000.pdf.
    return QDir(seam.printFolder).filePath(QStringLiteral("print-%1.pdf").arg(++seam.printFiles, 3, 10, QLatin1Char('0')));
}

void printed(const QString &workbook, const QString &sheet, int from, int to, int firstPageNumber,
             const QString &file)
{
    SeamState &seam = state();
    QMutexLocker lock(&seam.mutex);
    if (seam.printFolder.isEmpty())
        return;
    seam.printJobs.append({workbook, sheet, from, to, firstPageNumber, file});
}

void record(Use use, const char *type, const QString &member, const QVariantList &args)
{
    if (!hooksActive)
        return;
    SeamState &seam = state();
    QMutexLocker lock(&seam.mutex);
    // Another hook may have raised the flag, so tracing is checked on its own.
    if (!seam.tracing)
        return;
    QString line = QString::fromLatin1(type) + QLatin1Char('.') + member;
    if (use == Use::Write) {
        // value(0) gives an invalid variant for an empty list, so the line then ends at "=".
        line += QLatin1Char('=') + argumentText(args.value(0));
    } else if (use == Use::Call) {
        // Passwords never reach the trace: the fifth and sixth arguments of "Open" and the third and fourth of
        // "SaveAs" are shown as a mark only.
        const int secretsFrom = member.compare(QLatin1String("Open"), Qt::CaseInsensitive) == 0 ? 4
            : member.compare(QLatin1String("SaveAs"), Qt::CaseInsensitive) == 0            ? 2
                                                                                            : args.size();
        QStringList texts;
        // For "Open" indexes 4 and 5 become "*". For other members the start equals the argument
        // count, which no index reaches.
        for (int i = 0; i < args.size(); ++i)
            texts.append(i >= secretsFrom && i < secretsFrom + 2 ? QStringLiteral("*") : argumentText(args.at(i)));
        line += QLatin1Char('(') + texts.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    seam.trace.append(line);
}

} // namespace Seam

bool initializeThread()
{
    // Fails only when a test queued a failure under this name.
    return !Seam::failing(QStringLiteral("CoInitializeEx"));
}

namespace {
// Not owned: the flag must outlive the watch, which ends with uninitializeThread() or another
// watchRunFlag() on the same thread.
thread_local const std::atomic<bool> *watchedRunFlag = nullptr;
} // namespace

void uninitializeThread()
{
    watchedRunFlag = nullptr;
}

void watchRunFlag(const std::atomic<bool> *running)
{
    watchedRunFlag = running;
}

bool runStopped()
{
    // A thread that watches nothing never counts as stopped. Relaxed order is enough because only
    // the flag's own value matters here.
    return watchedRunFlag && !watchedRunFlag->load(std::memory_order_relaxed);
}

namespace TestSeam {

void failNext(const QString &member, int skip)
{
    SeamState &seam = state();
    QMutexLocker lock(&seam.mutex);
    // Entries add up: queuing a member twice makes two of its uses fail.
    seam.failures.append({member, skip});
    updateActive(seam);
}

void setAvailable(const QString &progId, bool available)
{
    SeamState &seam = state();
    QMutexLocker lock(&seam.mutex);
    if (available)
        seam.unavailable.remove(progId.trimmed().toLower());
    else
        seam.unavailable.insert(progId.trimmed().toLower());
    updateActive(seam);
}

void setInstallPath(const QString &path)
{
    SeamState &seam = state();
    QMutexLocker lock(&seam.mutex);
    seam.installPath = path;
    updateActive(seam);
}

void startTrace()
{
    SeamState &seam = state();
    QMutexLocker lock(&seam.mutex);
    seam.tracing = true;
    seam.trace.clear();
    updateActive(seam);
}

QStringList takeTrace()
{
    SeamState &seam = state();
    QMutexLocker lock(&seam.mutex);
    QStringList trace;
    // Swapping empties the stored trace while tracing stays on, so later uses start a fresh list.
    trace.swap(seam.trace);
    return trace;
}

void printToFolder(const QString &folder)
{
    SeamState &seam = state();
    QMutexLocker lock(&seam.mutex);
    seam.printFolder = folder;
    // Numbering restarts with each call, so giving the same folder again repeats earlier file
    // names. An empty folder turns printing to files off.
    seam.printFiles = 0;
    seam.printJobs.clear();
}

void setPrinterAvailable(bool available)
{
    SeamState &seam = state();
    QMutexLocker lock(&seam.mutex);
    seam.printerAvailable = available;
}

QList<PrintJob> takePrintJobs()
{
    SeamState &seam = state();
    QMutexLocker lock(&seam.mutex);
    QList<PrintJob> jobs;
    jobs.swap(seam.printJobs);
    return jobs;
}

void reset()
{
    SeamState &seam = state();
    QMutexLocker lock(&seam.mutex);
    seam.printFolder.clear();
    seam.printerAvailable = true;
    seam.printFiles = 0;
    seam.printJobs.clear();
    seam.failures.clear();
    seam.unavailable.clear();
    seam.tracing = false;
    seam.trace.clear();
    seam.installPath.clear();
    // Comes last, once every hook is cleared; earlier it could leave the flag raised.
    updateActive(seam);
}

} // namespace TestSeam

} // namespace Office
