/*
 * Lets the record travel as an argument of queued signals.
 */
#include "tools/format/FontColorInfo.h"

void FontColorInfo::registerMetaTypes()
{
    qRegisterMetaType<FontColorInfo>("FontColorInfo");
    qRegisterMetaType<FontColorInfo>("FontColorInfo &");
}
