#pragma once
// Creates tool pages by tool number.
#include "app/AppInfo.h"

class QWidget;

// The page of the tool `info` describes, without a parent: a window of its own that deletes itself when closed.
// nullptr when that tool is not part of the program yet, or the id is no tool.
QWidget *createToolPage(const AppInfo &info);

// True when the tool of this display name has a page (the factory makes one). Found once per tool, in the GUI
// thread, by making the page and throwing it away; elsewhere only an answer already found counts.
bool toolHasPage(const QString &name);

class QWidget;

// Sizes and places a new tool page within the available area of the screen that shows `near` (the start page's
// window; the primary screen when null): never larger than that area, centred on it.
void placeToolPage(QWidget *page, const QWidget *near);
