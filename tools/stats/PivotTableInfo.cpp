/*
 * Registers the pivot layout with Qt's meta-types for queued signals.
 */
#include "tools/stats/PivotTableInfo.h"

void PivotTableInfo::registerMetaTypes()
{
    registerStatTypes();
    qRegisterMetaType<PivotTableInfo>("PivotTableInfo");
    qRegisterMetaType<PivotTableInfo>("PivotTableInfo &");
}
