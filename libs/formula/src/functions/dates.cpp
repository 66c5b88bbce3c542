#include "../coerce.h"

namespace Formula {

QVector<FunctionSpec> dateFunctions()
{
    return {};
}

} // namespace Formula
