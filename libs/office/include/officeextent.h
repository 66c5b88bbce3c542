#pragma once
// What a sheet holds, as the office engine knows it from its stored cells: the suites' UsedRange counts formatted
// blank cells too, so a single filled cell at XFD1048576 makes it the whole sheet.
#include "office_global.h"

class QAxObject;

namespace Office {

// The last row and column holding a value or a formula of a "Worksheet" object (0 and 0 when it holds none);
// false for any other object, and then the caller keeps the used range.
OFFICE_EXPORT bool valueExtent(const QAxObject *worksheet, int *rows, int *columns);

} // namespace Office
