#include "../coerce.h"

namespace Formula {

QVector<FunctionSpec> logicFunctions()
{
    return {};
}

} // namespace Formula
