#include "../coerce.h"

namespace Formula {

QVector<FunctionSpec> statisticsFunctions()
{
    return {};
}

} // namespace Formula
