#pragma once
// What the data toolbox tests share: the page loaded with a workbook written by openpyxl, its header menu opened
// on a column as a user right-clicks it, and ID numbers given their check character.
#include "tools/datatools/DataToolBox.h"

#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "testsupport.h"

#include <GridStore.h>

#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>

namespace DataToolTest {

// The 17 leading digits followed by their GB 11643 check character.
inline QString withCheck(const QString &digits17)
{
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += digits17.at(i).digitValue() * weights[i];
    return digits17 + QString(QStringLiteral("10X98765432").at(sum % 11));
}

// Writes a one-sheet workbook at `path`: the titles, then the rows given as JSON values (null for an empty cell).
inline bool writeBook(const QString &path, const QStringList &titles, const QJsonArray &rows)
{
    static const char *script = R"(
import sys, json, openpyxl
path, titles, rows = sys.argv[1], json.loads(sys.argv[2]), json.loads(sys.argv[3])
wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
ws.append(titles)
for row in rows:
    ws.append(row)
wb.save(path)
)";
    const TestSupport::ProcessResult result = TestSupport::runPython(
        QString::fromUtf8(script),
        {path, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(titles)).toJson(QJsonDocument::Compact)),
         QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))});
    return result.exitCode == 0;
}

// Drops the workbook on the page and waits until its table is shown.
inline bool load(DataToolBox *page, const QString &path)
{
    PageTest::drop(page, {path});
    return QTest::qWaitFor([page] { return !page->isTransferring() && page->model->rowCount() > 0; }, 10000);
}

// A new page of the tool, shown, holding the workbook at `path`; null when it does not load.
inline DataToolBox *openPage(const QString &path)
{
    auto *page = new DataToolBox(PageTest::toolRecord(20));
    page->resize(1200, 600);
    page->show();
    if (!QTest::qWaitForWindowExposed(page) || !load(page, path)) {
        delete page;
        return nullptr;
    }
    return page;
}

inline QVariant valueOf(const GridStore *model, int row, int column)
{
    return model->data(model->index(row, column), Qt::EditRole);
}

inline int alignmentOf(const GridStore *model, int row, int column)
{
    return model->data(model->index(row, column), Qt::TextAlignmentRole).toInt();
}

inline QFont fontOf(const GridStore *model, int row, int column)
{
    return model->data(model->index(row, column), Qt::FontRole).value<QFont>();
}

inline QString headerOf(const GridStore *model, int column)
{
    return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

// Right-clicks the header of `column`; the menu that opened, or null.
inline QMenu *openHeaderMenu(DataToolBox *page, int column)
{
    QHeaderView *header = page->tableView->horizontalHeader();
    const int before = header->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly).size();
    page->slotOnHeadViewMenu(QPoint(header->sectionViewportPosition(column) + 5, 5));
    const QList<QMenu *> menus = header->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
    return menus.size() > before ? menus.last() : nullptr;
}

// Chooses the entry `label` of `submenu` in the header menu of `column`; false when there is no such entry.
inline bool choose(DataToolBox *page, int column, const QString &submenu, const QString &label)
{
    QMenu *menu = openHeaderMenu(page, column);
    if (!menu)
        return false;
    QAction *action = TablePageTest::findAction(menu, submenu, label);
    if (action)
        action->trigger();
    menu->close();
    return action != nullptr;
}

// The frame of a page test: a folder of fixtures and the page under test.
class PageCase : public QObject
{
protected:
    QTemporaryDir dir;
    DataToolBox *page = nullptr;

    QString path(const QString &name) const { return dir.filePath(name); }

    // A fresh page showing the workbook `name` of the folder.
    bool open(const QString &name)
    {
        page = openPage(path(name));
        return page != nullptr;
    }
};

} // namespace DataToolTest
