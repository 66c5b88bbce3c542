#pragma once
// A table sheet with one formatted empty cell far from its data (tests/data/support/far_cell_book.py), the input
// that shows whether a tool's work follows the cells a sheet holds or the rectangle its formats reach.
#include "testsupport.h"

#include <QTest>

#include <sys/resource.h>

namespace FarCellBook {

// Sheet "数据": header row, `records` rows in A-F; `far` ("XFD1048576", "XFD1", "A1048576", ...) gets a yellow
// fill and a border and no value; "none" leaves it out.
inline bool write(const QString &path, const QString &far, int records = 2000)
{
    const TestSupport::ProcessResult made = TestSupport::runDataScript(
        QStringLiteral("support/far_cell_book.py"), {path, far, QString::number(records)});
    if (!made.ok())
        qWarning("%s", qPrintable(made.errors));
    return made.ok();
}

// Caps the test process's address space, so work that grows with the formatted rectangle fails the test instead
// of exhausting the machine. Call it once all fixtures are written (python runs in a child process).
inline void limitMemory(rlim_t bytes = rlim_t(2) << 30)
{
    struct rlimit limit;
    limit.rlim_cur = bytes;
    limit.rlim_max = RLIM_INFINITY;
    setrlimit(RLIMIT_AS, &limit);
}

// The rows of a test run once per far cell, column "far": the clean sheet and the three far corners.
inline void addFarRows()
{
    QTest::addColumn<QString>("far");
    for (const char *far : {"none", "XFD1", "XFD1048576", "A1048576"})
        QTest::newRow(far) << QString::fromLatin1(far);
}

// The workbook of the current row of addFarRows, written as `path` with `records` rows; the address space is
// capped afterwards. Empty when it could not be written.
inline QString writeForRow(const QString &path, int records)
{
    QFETCH(QString, far);
    if (!write(path, far, records))
        return QString();
    limitMemory();
    return path;
}

} // namespace FarCellBook
