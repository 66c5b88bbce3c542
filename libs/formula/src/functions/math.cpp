#include "../coerce.h"

namespace Formula {

QVector<FunctionSpec> mathFunctions()
{
    return {};
}

} // namespace Formula
