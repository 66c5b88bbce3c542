#include "../coerce.h"

namespace Formula {

QVector<FunctionSpec> aggregateFunctions()
{
    return {};
}

} // namespace Formula
