#pragma once
// One entry of the tool catalogue, as a page receives it: the page takes what it shows (its title, the help and
// the rules that depend on the tool) from here, never from the catalogue itself.
#include <QString>
#include <QStringList>

struct AppInfo {
    int id = 0;             // 1 to 61, the position in the catalogue; 0 means no tool (the group rows of the tree)
    QString className;      // the tool page class; also names the tool's icon
    QString name;           // display name: tree row, tab and window title, prefix of the example pictures
    QString group;          // the group the tool is listed under
    QStringList descriptions;
};
