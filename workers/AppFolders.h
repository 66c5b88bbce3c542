#pragma once
// Where the program keeps its files: the program folder, and the folder of "config.ini".
#include <QString>

// The program folder: the executable's folder, or the first folder above it whose path no longer contains
// "build", so a program run from a build tree finds the tree above its build folders.
QString appRootPath();

// Replaces the folder appRootPath() reports; an empty path goes back to the rule above. Tests use it to run in a
// folder of their own.
void setAppRootPath(const QString &folder);

// The folder that holds "config.ini": "config" under the program folder, or, when the program folder cannot be
// written (an installed program), "config" under the per-user configuration folder. Not created here.
QString configFolderPath();
