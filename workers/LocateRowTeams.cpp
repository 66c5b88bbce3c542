// The row and column locate rules of normal mode: the rules read the sheet open in a SheetDoc.
#include "workers/Worker.h"

#include "workers/LocateRules.h"

#include <SheetDoc.h>
#include <xlsxcell.h>
#include <xlsxdocument.h>
#include <xlsxworksheet.h>

namespace {

class SheetDocCellReader : public LocateCellReader
{
public:
    SheetDocCellReader(Worker &worker, SheetDoc &doc) : worker(worker), doc(doc) {}

    int rowCount() const override { return doc.m_rows; }
    int columnCount() const override { return doc.m_cols; }

    QString text(int row, int column) override
    {
        // A block rule may search index 0 or below: there is no such cell.
        if (row < 1 || column < 1)
            return QString();
        return doc.readText(row, column);
    }

    QVariant value(int row, int column) override { return doc.read(row, column, 0); }

    // Only an xlsx file keeps the number format that makes a number a date.
    bool numberIsDate(int row, int column, const QVariant &) override
    {
        if (doc.m_fileType != SheetDoc::XlsxType || !doc.m_xlsx)
            return false;
        const Xlsx::Cell *cell = doc.m_xlsx->cellAt(row, column);
        return cell && cell->isDateTime();
    }

    void warn(const QString &message) override { emit worker.workerWarning(message); }

private:
    Worker &worker;
    SheetDoc &doc;
};

} // namespace

QList<RowTeam> Worker::locateRowTeams(SheetDoc *doc, const RowTeamRange &range)
{
    if (!doc)
        return {};
    SheetDocCellReader reader(*this, *doc);
    return locateLines(reader, range);
}
