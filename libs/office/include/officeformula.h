#pragma once
// What the engine's formula parser accepts, for code that writes formulas into files without the engine: a text
// with or without "=" that parses as a formula (known functions or not).
#include "office_global.h"

#include <QString>

namespace Office {

OFFICE_EXPORT bool isValidFormula(const QString &formula);

} // namespace Office
