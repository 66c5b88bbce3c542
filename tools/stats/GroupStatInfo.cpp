/*
 * Registers the options type by name for queued signals.
 */
#include "tools/stats/GroupStatInfo.h"

void GroupStatInfo::registerMetaTypes()
{
    qRegisterMetaType<GroupStatInfo>("GroupStatInfo");
}
