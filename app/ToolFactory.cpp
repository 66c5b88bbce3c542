#include "app/ToolFactory.h"

#include "tools/merge/UnionBook.h"
#include "tools/merge/UnionRows.h"
#include "tools/cells/TransTable.h"
#include "tools/format/DiffColor.h"
#include "tools/format/SpanCells.h"
#include "tools/sheets/HideSheet.h"
#include "tools/sheets/ShowSheet.h"
#include "tools/split/SplitRows.h"
#include "tools/split/SplitSheetFile.h"
#include "tools/split/SplitSheetRow.h"

#include <QWidget>

QWidget *createToolPage(const AppInfo &info)
{
    // Each tool adds its page here when it is built: case <id>: return new <ClassName>(info, nullptr);
    switch (info.id) {
    case 1:
        return new UnionBook(info, nullptr);
    case 7:
        return new SplitSheetRow(info, nullptr);
    case 8:
        return new SplitSheetFile(info, nullptr);
    case 15:
        return new UnionRows(info, nullptr);
    case 16:
        return new SplitRows(info, nullptr);
    case 19:
        return new TransTable(info, nullptr);
    case 50:
        return new HideSheet(info, nullptr);
    case 51:
        return new ShowSheet(info, nullptr);
    case 58:
        return new SpanCells(info, nullptr);
    case 61:
        return new DiffColor(info, nullptr);
    default:
        return nullptr;
    }
}
