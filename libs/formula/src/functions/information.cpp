#include "../coerce.h"

namespace Formula {

QVector<FunctionSpec> informationFunctions()
{
    return {};
}

} // namespace Formula
