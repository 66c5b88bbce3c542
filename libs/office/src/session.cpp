#include "session.h"

#include <xlsxdocument.h>
#include <xlsxworksheet.h>

#include <QDir>
#include <QFileInfo>

namespace Office {

Book::~Book() = default;

bool Book::holds(const Xlsx::AbstractSheet *sheet) const
{
    if (!document || !sheet)
        return false;
    const Xlsx::Workbook *workbook = document->workbook();
    for (int i = 0, n = workbook->sheetCount(); i < n; ++i) {
        if (workbook->sheet(i) == sheet)
            return true;
    }
    return false;
}

bool Book::saveTo(const QString &target)
{
    if (closed || !document)
        return false;
    const QString file = QDir::fromNativeSeparators(target);
    if (!document->saveAs(file))
        return false;
    path = QFileInfo(file).absoluteFilePath();
    name = QFileInfo(file).fileName();
    return true;
}

bool Book::mayHoldFormulas(const Xlsx::Worksheet *sheet)
{
    const auto known = formulaSheets.constFind(sheet);
    if (known != formulaSheets.constEnd())
        return known.value();
    bool found = false;
    const Xlsx::CellRange used = sheet->dimension();
    if (used.isValid()) {
        for (int r = used.firstRow(); r <= used.lastRow() && !found; ++r)
            for (int c = used.firstColumn(); c <= used.lastColumn() && !found; ++c)
                if (const Xlsx::Cell *cell = sheet->cellAt(r, c))
                    found = cell->hasFormula();
    }
    formulaSheets.insert(sheet, found);
    return found;
}

void Session::closeAll()
{
    for (const BookPtr &book : books) {
        book->closed = true;
        book->document.reset();
    }
    books.clear();
}

} // namespace Office
