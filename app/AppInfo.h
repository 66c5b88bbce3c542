#pragma once
// The tool catalogue: one record per tool the program offers, built before main() runs and never changed.
#include "Base/ToolInfo.h"

#include <QList>

// The 61 tools in id order.
extern const QList<AppInfo> appInfoList;
