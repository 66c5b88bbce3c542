/*
 * Builds tool pages from their ids, answers by name whether a tool has a page, and fits a page to
 * a screen. toolHasPage uses createToolPage as a probe: it looks the name up in appInfoList,
 * builds the page, notes whether one came back and deletes it. The answers go into a table shared
 * by all threads behind a mutex, while the building itself stays in the GUI thread. placeToolPage
 * is independent of both and works on a page that is not yet shown.
 */
#include "app/ToolFactory.h"

#include "tools/merge/UnionBook.h"
#include "tools/merge/UnionRows.h"
#include "tools/merge/UnionSheet.h"
#include "tools/cells/HideCell.h"
#include "tools/compare/DiffColumn.h"
#include "tools/compare/DiffSheet.h"
#include "tools/compare/VLookup1.h"
#include "tools/compare/VLookup2.h"
#include "tools/datatools/DataToolBox.h"
#include "tools/cells/InsertCell.h"
#include "tools/cells/InsertHead.h"
#include "tools/cells/RemoveCell.h"
#include "tools/cells/RemoveEmpty.h"
#include "tools/cells/ReplaceCell.h"
#include "tools/cells/ShowCell.h"
#include "tools/cells/TransTable.h"
#include "tools/extract/CreateWord.h"
#include "tools/extract/ExtrCell.h"
#include "tools/extract/ExtrFileInfo.h"
#include "tools/extract/ExtrPos.h"
#include "tools/extract/ExtrWordTable.h"
#include "tools/files/CsvConvert.h"
#include "tools/files/CsvSplit.h"
#include "tools/files/CsvUnion.h"
#include "tools/files/CreateDir.h"
#include "tools/files/CreateExcel.h"
#include "tools/files/LoseWeight.h"
#include "tools/files/RemoveDir.h"
#include "tools/files/PasswordSetup.h"
#include "tools/files/SaveAs.h"
#include "tools/format/DiffColor.h"
#include "tools/format/FontColor.h"
#include "tools/format/FormulaClear.h"
#include "tools/format/FormulaEdit.h"
#include "tools/format/SpanCancel.h"
#include "tools/format/SpanCells.h"
#include "tools/format/SpanSum.h"
#include "tools/print/PrintExcel.h"
#include "tools/print/PrintSet1.h"
#include "tools/print/PrintSet2.h"
#include "tools/sheets/CreateSheet.h"
#include "tools/sheets/ExtrSheetInfo.h"
#include "tools/sheets/HideSheet.h"
#include "tools/sheets/InsertSheet.h"
#include "tools/sheets/RemoveSheet.h"
#include "tools/sheets/RenameSheet.h"
#include "tools/sheets/ShowSheet.h"
#include "tools/split/SplitBook.h"
#include "tools/split/SplitRows.h"
#include "tools/split/SplitSheetArea.h"
#include "tools/split/SplitSheetCol.h"
#include "tools/split/SplitSheetField.h"
#include "tools/split/SplitSheetMult.h"
#include "tools/split/SplitSheetFile.h"
#include "tools/split/SplitSheetRow.h"
#include "tools/split/SplitSheetTotal.h"
#include "tools/stats/AppendSum.h"
#include "tools/stats/ExtrUnique.h"
#include "tools/stats/GroupStat.h"
#include "tools/stats/PivotCancel.h"
#include "tools/stats/PivotTable.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QScreen>
#include <QThread>
#include <QWidget>

// Each call constructs a new page, and the caller has to dispose of one it never shows, as
// toolHasPage does. For toolHasPage to find a tool, its id needs a case here and its name an entry
// in appInfoList.
QWidget *createToolPage(const AppInfo &info)
{
    // Each tool adds its page here when it is built: case <id>: return new <ClassName>(info, nullptr);
    switch (info.id) {
    // The cases cover ids 1 to 61 without a gap but not in numerical order: 39 comes after 41, and
    // 17, 18 and 20 stand near the end. Search for the id before adding a case, since a duplicate
    // label does not compile.
    case 1:
        return new UnionBook(info, nullptr);
    case 2:
        return new UnionSheet(info, nullptr);
    case 3:
        return new CsvUnion(info, nullptr);
    case 4:
        return new SplitBook(info, nullptr);
    case 5:
        return new SplitSheetField(info, nullptr);
    case 6:
        return new SplitSheetMult(info, nullptr);
    case 7:
        return new SplitSheetRow(info, nullptr);
    case 8:
        return new SplitSheetFile(info, nullptr);
    case 9:
        return new SplitSheetCol(info, nullptr);
    case 10:
        return new SplitSheetTotal(info, nullptr);
    case 11:
        return new SplitSheetArea(info, nullptr);
    case 12:
        return new CsvSplit(info, nullptr);
    case 13:
        return new SaveAs(info, nullptr);
    case 14:
        return new CsvConvert(info, nullptr);
    case 15:
        return new UnionRows(info, nullptr);
    case 16:
        return new SplitRows(info, nullptr);
    case 19:
        return new TransTable(info, nullptr);
    case 21:
        return new DiffColumn(info, nullptr);
    case 22:
        return new DiffSheet(info, nullptr);
    case 23:
        return new VLookup::VLookup1(info, nullptr);
    case 24:
        return new VLookup::VLookup2(info, nullptr);
    case 31:
        return new PrintSet1(info, nullptr);
    case 32:
        return new PrintSet2(info, nullptr);
    case 33:
        return new PrintExcel(info, nullptr);
    case 35:
        return new RemoveEmpty(info, nullptr);
    case 36:
        return new ReplaceCell(info, nullptr);
    case 37:
        return new FormulaEdit(info, nullptr);
    case 38:
        return new FormulaClear(info, nullptr);
    case 41:
        return new InsertCell(info, nullptr);
    case 39:
        return new InsertHead(info, nullptr);
    case 42:
        return new RemoveCell(info, nullptr);
    case 43:
        return new HideCell(info, nullptr);
    case 44:
        return new ShowCell(info, nullptr);
    case 45:
        return new PasswordSetup(info, nullptr);
    case 46:
        return new FontColor(info, nullptr);
    case 28:
        return new CreateSheet(info, nullptr);
    case 47:
        return new InsertSheet(info, nullptr);
    case 53:
        return new ExtrSheetInfo(info, nullptr);
    case 48:
        return new RenameSheet(info, nullptr);
    case 49:
        return new RemoveSheet(info, nullptr);
    case 50:
        return new HideSheet(info, nullptr);
    case 51:
        return new ShowSheet(info, nullptr);
    case 54:
        return new ExtrPos(info, nullptr);
    case 55:
        return new ExtrCell(info, nullptr);
    case 58:
        return new SpanCells(info, nullptr);
    case 59:
        return new SpanCancel(info, nullptr);
    case 60:
        return new SpanSum(info, nullptr);
    case 61:
        return new DiffColor(info, nullptr);
    case 40:
        return new AppendSum(info, nullptr);
    case 17:
        return new PivotTable(info, nullptr);
    case 25:
        return new GroupStat(info, nullptr);
    case 20:
        return new DataToolBox(info, nullptr);
    case 18:
        return new PivotCancel(info, nullptr);
    case 56:
        return new ExtrUnique(info, nullptr);
    case 26:
        return new CreateExcel(info, nullptr);
    case 29:
        return new CreateDir(info, nullptr);
    case 30:
        return new RemoveDir(info, nullptr);
    case 34:
        return new LoseWeight(info, nullptr);
    case 52:
        return new ExtrFileInfo(info, nullptr);
    case 27:
        return new CreateWord(info, nullptr);
    case 57:
        return new ExtrWordTable(info, nullptr);
    // An unknown id is an ordinary answer, not an error: toolHasPage turns the null into false.
    default:
        return nullptr;
    }
}

// Looks in the table first and builds a page only for a name not yet in it. A name that
// appInfoList does not contain ends up stored as false.
bool toolHasPage(const QString &name)
{
    // Both live until the program ends and entries are not dropped, so a stored answer holds for
    // the whole run.
    static QMutex mutex;
    static QHash<QString, bool> known;
    {
        // The inner block releases the lock before the page is built. QMutex is not recursive, so
        // a page constructor that calls toolHasPage would otherwise deadlock on its own thread.
        QMutexLocker locker(&mutex);
        const auto found = known.constFind(name);
        if (found != known.constEnd())
            return found.value();
        // Widgets may be created only in the GUI thread and with an application object. This false
        // is not stored, so a later call from the GUI thread can still find the real answer.
        if (!qApp || QThread::currentThread() != qApp->thread())
            return false;
        // Taken as missing while the page is being made, so a page that names its own tool asks no further.
        known.insert(name, false);
    }
    bool made = false;
    // Only the first entry with this name is tried.
    for (const AppInfo &info : appInfoList) {
        if (info.name != name)
            continue;
        QWidget *page = createToolPage(info);
        made = page != nullptr;
        // The page was never shown, so no close event would delete it. Deleting null does nothing.
        delete page;
        break;
    }
    // Replaces the provisional false with the result: for a tool with a page the entry goes from
    // false to true.
    QMutexLocker locker(&mutex);
    known.insert(name, made);
    return made;
}

void placeToolPage(QWidget *page, const QWidget *near)
{
    QScreen *screen = near ? near->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!page || !screen)
        return;
    const QRect available = screen->availableGeometry();
    // The frame the window system adds is not known before the page is shown: leave room for a usual one.
    const QSize frame(16, 40);
    // On an available area of 1920 x 1040 this leaves 1904 x 1000 for the page. The lower bound of
    // 1 x 1 keeps the size positive when the area is smaller than the frame allowance.
    const QSize room = (available.size() - frame).expandedTo(QSize(1, 1));
    // Caps the page at the room, then raises it to its minimum size, with that minimum capped as
    // well so that it cannot push the requested size back over the limit. In a room of 1904 x
    // 1000, a page of 2000 x 700 with a smaller minimum becomes 1904 x 700.
    const QSize size = page->size().boundedTo(room).expandedTo(page->minimumSize().boundedTo(room));
    page->resize(size);
    const QSize outer = size + frame;
    // move() positions a window by its frame, so the centring uses the outer size. The 1904 x 700
    // page has an outer size of 1920 x 740 and lands at offset 0, 150. Adding the area's own
    // origin keeps it on the right screen when that screen does not start at 0, 0.
    page->move(available.x() + (available.width() - outer.width()) / 2,
               available.y() + (available.height() - outer.height()) / 2);
}
