#pragma once
// The pictures, notes and charts of an xls or xlsx sheet in a split's pieces: each picture or note goes with the
// cells it sits on, each chart into the piece holding the cells it reads; what goes into no piece, or cannot be
// converted, is named in the log.
#include <sheetdoc_objects.h>
#include <sheetdoc_xls.h>

#include <QString>

#include <memory>

class QAxObject;
class SheetDoc;
class Worker;

namespace Xlsx {
class Document;
}

class SplitObjects
{
public:
    // What of the sheet a block's copy takes: the objects on its rows or on its columns (whatever their column or
    // row), or only those inside it (the suites' own copy of a range).
    enum class Along { Rows, Columns, Block };

    SplitObjects(Worker *worker, const SheetDoc &source, const QString &sheetName);
    // Call mode, where the suite's copy carries them: those of sheet `sheet` (from 0) `sheetName` of the xls or
    // xlsx file at `path`, only counted here; none for a file of another format.
    SplitObjects(Worker *worker, const QString &path, int sheet, const QString &sheetName);
    ~SplitObjects();
    // Carries the objects `along` `block` to where the block was written, its top-left cell at (row, column) of the
    // target's current sheet; without a target they are only counted. `piece` (from 1) numbers the sheet of the
    // piece being written, each once: a chart comes along once the blocks written for that piece (its head rows and
    // data, say) hold every cell it reads.
    void carry(const Xlsx::CellRange &block, Along along, int row, int column, SheetDoc *target, int piece = 0);
    // Call mode: the kinds the suite's save of a piece left out of the sheet's copy (it could not convert them).
    // finish() names each kind once, however many pieces left it out, and not again when it is named as in no
    // piece already.
    void leftOut(const QStringList &kinds);
    // Call mode, an xlsx sheet: deletes from `piece`, the suite's copy of the sheet, the charts reading a sheet
    // not among `held` (the sheets of the piece's workbook, by their names in the input), which would read #REF!
    // there. They are named by finish() as in no piece, as a chart reading another sheet never goes into one.
    void dropChartsReadingOthers(QAxObject *piece, const QStringList &held);
    // Names the objects no piece took.
    void finish();
    const QString &sheetName() const { return m_sheetName; }

private:
    void warn(const QStringList &kinds, const QString &why);
    // Those of `kinds` not named yet as not converted, now marked as named.
    QStringList fresh(const QStringList &kinds);

    Worker *m_worker;
    std::unique_ptr<Xlsx::Document> m_xlsxBook; // an xlsx file read for its sheet's objects in call mode
    // The sheet's objects, decoded once whatever the file's format; never null.
    std::unique_ptr<SheetDocObjects::ObjectCarrier> m_carrier;
    QString m_filePath;
    QString m_sheetName;
    QStringList m_named;   // the kinds named as not converted
    QStringList m_leftOut; // the kinds the suite's saves left out
    int m_sheet = -1;      // the sheet's index in the file, in call mode
    int m_piece = 0;     // the piece whose blocks the carrier holds
};
