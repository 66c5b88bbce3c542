// The operations of the submenu "汉字转拼音码": the initials or the full pinyin of every cell in a new column right of
// the clicked one. They run on the GUI thread.
#include "tools/datatools/DataToolBox.h"
#include "tools/datatools/DataToolOperations.h"
#include "tools/datatools/PinyinConvert.h"
#include "tools/datatools/ResultCells.h"

#include <GridStore.h>

namespace DataTools {

namespace {

void spell(DataToolBox *page, int col, int rowCount, const QString &header, QString (*convert)(const QString &))
{
    page->isRunning = true;
    page->insertResultColumn(col, header);
    const ResultCells cells(page, col);
    {
        const GridStore::ChangeBatch batch(page->model);
        for (int r = 0; r < rowCount; ++r) {
            const QString text = cells.source(r).toString();
            if (text.isEmpty())
                continue;
            cells.write(r, convert(text));
            cells.copyFont(r);
        }
    }
    page->isRunning = false;
}

QString spacedPinyin(const QString &text)
{
    return getPinyin(text, true);
}

} // namespace

void pinyinInitials(DataToolBox *page, int col, int rowCount)
{
    spell(page, col, rowCount, QStringLiteral("简拼"), getPinyinInitials);
}

void fullPinyin(DataToolBox *page, int col, int rowCount)
{
    spell(page, col, rowCount, QStringLiteral("全拼"), spacedPinyin);
}

} // namespace DataTools
