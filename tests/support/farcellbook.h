#pragma once
// A table sheet with one formatted empty cell far from its data (tests/data/support/far_cell_book.py), the input
// that shows whether a tool's work follows the cells a sheet holds or the rectangle its formats reach.
#include "testsupport.h"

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

} // namespace FarCellBook
