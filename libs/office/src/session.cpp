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
    for (const Xlsx::CellReference &at : sheet->storedCells()) {
        if (sheet->cellAt(at.row(), at.column())->hasFormula()) {
            found = true;
            break;
        }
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
