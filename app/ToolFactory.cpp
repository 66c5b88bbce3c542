#include "app/ToolFactory.h"

#include "tools/merge/UnionBook.h"

#include <QWidget>

QWidget *createToolPage(const AppInfo &info)
{
    // Each tool adds its page here when it is built: case <id>: return new <ClassName>(info, nullptr);
    switch (info.id) {
    case 1:
        return new UnionBook(info, nullptr);
    default:
        return nullptr;
    }
}
