#pragma once
// Creates tool pages by tool number.
#include "app/AppInfo.h"

class QWidget;

// The page of the tool `info` describes, without a parent: a window of its own that deletes itself when closed.
// nullptr when that tool is not part of the program yet, or the id is no tool.
QWidget *createToolPage(const AppInfo &info);
