#pragma once
// The stored results of an xlsx workbook's formulas brought up to date before it is written, for writers that save
// a workbook of SheetDoc's kind by other means than SheetDoc::save (into memory, over a copy).
#include "sheetdoc_global.h"

#include <QString>
#include <QStringList>

namespace Xlsx {
class Workbook;
}

// Every formula reading cells that changed since the workbook was read stores what it gives now, as SheetDoc's own
// saves do; every other stored result stays. One the evaluator cannot compute keeps its result and makes the
// workbook ask to be recalculated on opening, and is listed in `notComputed` when given ("Sheet1!B2: =FORMULA()").
// Nothing to do when no cell changed.
SHEETDOC_EXPORT void refreshFormulaResults(Xlsx::Workbook &workbook, QStringList *notComputed = nullptr);

// The log line of a save that left results it could not bring up to date, naming the first cells of
// `notComputed` (as refreshFormulaResults lists them); both modes give it.
SHEETDOC_EXPORT QString staleResultsNote(const QString &fileName, const QStringList &notComputed);
