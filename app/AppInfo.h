#pragma once
// The tool catalogue: one record per tool the program offers, built before main() runs and never changed.
#include <QList>
#include <QString>
#include <QStringList>

struct AppInfo {
    int id = 0;             // 1 to 61, the position in the catalogue; 0 means no tool (the group rows of the tree)
    QString className;      // the tool page class; also names the tool's icon
    QString name;           // display name: tree row, tab and window title, prefix of the example pictures
    QString group;          // the group the tool is listed under
    QStringList descriptions;
};

// The 61 tools in id order.
extern const QList<AppInfo> appInfoList;
