#include "tools/stats/AppendSumInfo.h"

void AppendSumInfo::registerMetaTypes()
{
    registerStatTypes();
    qRegisterMetaType<AppendSumInfo>("AppendSumInfo");
    qRegisterMetaType<AppendSumInfo>("AppendSumInfo &");
    qRegisterMetaType<QList<StatInfo>>("QList<StatInfo> &");
}
