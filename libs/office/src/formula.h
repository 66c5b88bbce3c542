#pragma once
// The engine computes and moves formulas through the evaluator it shares with SheetDoc.
#include "officeformula.h"

#include <formulaevaluator.h>

namespace Office {

using Formula::evaluateFormula;
using Formula::noteUnknownResult;
using Formula::shiftFormula;
using Formula::transposeFormula;

} // namespace Office
