#include "../coerce.h"

namespace Formula {

QVector<FunctionSpec> lookupFunctions()
{
    return {};
}

} // namespace Formula
