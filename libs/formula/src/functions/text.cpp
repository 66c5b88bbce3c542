#include "../coerce.h"

namespace Formula {

QVector<FunctionSpec> textFunctions()
{
    return {};
}

} // namespace Formula
