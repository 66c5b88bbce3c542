#pragma once
// The stored results of an xlsx workbook's formulas brought up to date before it is written, for writers that save
// a workbook of SheetDoc's kind by other means than SheetDoc::save (into memory, over a copy).
#include "sheetdoc_global.h"

namespace Xlsx {
class Workbook;
}

// Every formula reading cells that changed since the workbook was read stores what it gives now, as SheetDoc's own
// saves do; every other stored result stays. One the evaluator cannot compute keeps its result and makes the
// workbook ask to be recalculated on opening. Nothing to do when no cell changed.
SHEETDOC_EXPORT void refreshFormulaResults(Xlsx::Workbook &workbook);
