#pragma once
// Hooks for tests of call-mode code: make the office suite refuse to start, make a member fail, and record the
// calls made. Nothing of the program's user interface reaches them; with no hook set they cost one atomic read.
#include "office_global.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

namespace Office {

// The thread set-up that COM needs on Windows. Here it has nothing to do and succeeds, unless a test made the
// member "CoInitializeEx" fail.
OFFICE_EXPORT bool initializeThread();
OFFICE_EXPORT void uninitializeThread();
// The run flag of the task whose calls this thread makes: the engine's long walks over cells read it and give up
// (the call fails) once it is false, so that a cancelled task ends at once. Null watches nothing; the thread's
// uninitializeThread() ends the watch.
OFFICE_EXPORT void watchRunFlag(const std::atomic<bool> *running);

namespace TestSeam {

// The use of `member` (its name as called, ignoring case: "WorkBooks", "Item", "SetValue", "CoInitializeEx",
// "Excel.Application" for a start) after `skip` successful ones fails once: a sub-object comes back null, a call
// or a read gives an invalid QVariant, a write gives false; nothing is changed.
OFFICE_EXPORT void failNext(const QString &member, int skip = 0);
// Takes away (or gives back) the application of one ProgID, as if that suite were not installed.
OFFICE_EXPORT void setAvailable(const QString &progId, bool available);

// Makes every application report this install path ("Path"); an empty text gives back each suite's own.
OFFICE_EXPORT void setInstallPath(const QString &path);

// Records every member use from now on as "<Type>.<Member>" for reads, "<Type>.<Member>=<value>" for writes and
// "<Type>.<Member>(<arguments>)" for calls and sub-objects.
OFFICE_EXPORT void startTrace();
OFFICE_EXPORT QStringList takeTrace();

// Printing: from now on every "PrintOut" that prints a page writes a PDF file into `folder` (print-001.pdf,
// print-002.pdf... in call order) in place of reaching the system's printer; an empty text ends that. With the
// printer made unavailable, "PrintOut" prints nothing and answers false.
struct PrintJob
{
    QString workbook;
    QString sheet;
    int from = 0;            // the first and last page printed, counted from 1
    int to = 0;
    int firstPageNumber = 1; // the number the first page of the sheet carries
    QString file;
};
OFFICE_EXPORT void printToFolder(const QString &folder);
OFFICE_EXPORT void setPrinterAvailable(bool available);
// The jobs printed since the last call (or since printing went to the folder), in order.
OFFICE_EXPORT QList<PrintJob> takePrintJobs();

// Clears every pending failure, gives every suite back, stops the trace and the printing to a folder.
OFFICE_EXPORT void reset();

} // namespace TestSeam
} // namespace Office
