#pragma once
// Workbooks holding chart sheets, the inputs that show whether a loop over a workbook's sheets takes a chart sheet
// (no cells) for a sheet it can open.
#include "testsupport.h"

#include <QDir>
#include <QFile>

namespace ChartSheetBook {

// Into the folder `dir`: for "xls", chartsheets.xls (tests/data/xls/make_chartsheets.py), whose first tab is the
// chart sheet 趋势, then the sheet Data, chart sheets (one hidden) and the sheet Plain; otherwise chartsheet01.xlsx,
// a workbook Excel wrote with a chart sheet. Its path; empty when it could not be made.
inline QString place(const QString &format, const QString &dir)
{
    QDir().mkpath(dir);
    if (format == QLatin1String("xls"))
        return TestSupport::runDataScript(QStringLiteral("xls/make_chartsheets.py"), {dir}).ok()
            ? QDir(dir).filePath(QStringLiteral("chartsheets.xls"))
            : QString();
    const QString path = QDir(dir).filePath(QStringLiteral("chartsheet01.xlsx"));
    return QFile::copy(TestSupport::excelCorpusDir() + QStringLiteral("/chartsheet01.xlsx"), path) ? path : QString();
}

} // namespace ChartSheetBook
