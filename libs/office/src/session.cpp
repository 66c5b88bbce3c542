#include "session.h"

#include "cells.h"
#include "crypto_p.h"
#include "csvbook.h"
#include "docx.h"
#include "xlsobjects.h"

#include <formulaevaluator.h>
#include <xlsxcellreference.h>
#include <xlsxchanges.h>
#include <xlsxdocument.h>
#include <xlsxsheetobjects.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <sheetdoc_results.h>
#include <sheetdoc_xls.h>

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace Office {

Book::~Book() = default;

bool Book::keepsStoredResults() const
{
    return document && !document->workbook()->calculatesOnLoad();
}

bool Book::unchangedSinceRead() const
{
    // The change count goes on past a read that wrote the file into the model (xls, csv): the changes themselves
    // tell.
    if (!keepsStoredResults() || Xlsx::sheetsChanged(*document->workbook()))
        return false;
    const Xlsx::Workbook *workbook = document->workbook();
    for (int i = 0, n = workbook->sheetCount(); i < n; ++i) {
        const auto *sheet = dynamic_cast<const Xlsx::Worksheet *>(workbook->sheet(i));
        if (sheet && !Xlsx::changedBlocks(*sheet).isEmpty())
            return false;
    }
    return true;
}

bool Book::takesSettledCopies()
{
    if (!document)
        return false;
    const Xlsx::Workbook *workbook = document->workbook();
    for (int i = 0, n = workbook->sheetCount(); i < n; ++i) {
        const auto *sheet = dynamic_cast<const Xlsx::Worksheet *>(workbook->sheet(i));
        if (sheet && !copiedFormulaSheets.contains(sheet) && mayHoldFormulas(sheet))
            return false;
    }
    return keepsStoredResults();
}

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

namespace {

// Both paths name one file (an absent target is compared by its absolute path).
bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo first(a), second(b);
    if (first.absoluteFilePath() == second.absoluteFilePath())
        return true;
    return first.exists() && second.exists() && first.canonicalFilePath() == second.canonicalFilePath();
}

int indexOfSheet(const Xlsx::Workbook *workbook, const Xlsx::AbstractSheet *sheet)
{
    for (int i = 0, n = workbook->sheetCount(); i < n; ++i) {
        if (workbook->sheet(i) == sheet)
            return i;
    }
    return -1;
}

QString staleResultsNoteLogged(const QString &book, const QStringList &notComputed)
{
    const QString note = staleResultsNote(book, notComputed);
    qWarning().noquote() << QStringLiteral("Office: ") + note;
    return note;
}

// Why a file cannot be created or replaced at `file`, as the system tells when a new file is tried beside it;
// empty when one can be.
QString systemReason(const QString &file)
{
    QSaveFile probe(file);
    if (probe.open(QIODevice::WriteOnly)) {
        probe.cancelWriting();
        return QString();
    }
    switch (probe.error()) {
    case QFileDevice::PermissionsError:
        return QStringLiteral("没有写入权限（文件夹只读或文件被占用）");
    case QFileDevice::ResourceError:
        return QStringLiteral("磁盘空间不足");
    default:
        return probe.errorString();
    }
}

} // namespace

bool Book::saveTo(const QString &target, Kind format, bool withoutMacros)
{
    if (writeTo(target, format, withoutMacros)) {
        if (format == Kind::Csv)
            saveNotes << chartSheetsLeftOutOfText(target);
        return true;
    }
    // A file the system would not let us create or replace says so.
    if (saveError.isEmpty() && !closed && document)
        saveError = systemReason(QDir::fromNativeSeparators(target));
    return false;
}

QStringList Book::chartSheetsLeftOutOfText(const QString &target)
{
    QStringList lines;
    const QFileInfo file(QDir::fromNativeSeparators(target));
    const QString kindName = file.suffix().toLower().isEmpty() ? QStringLiteral("csv") : file.suffix().toLower();
    // A workbook read from csv had none: every chart sheet it holds was copied in. (A workbook read as a workbook
    // and written sheet by sheet as text is the tool's to name.)
    const Xlsx::Workbook *workbook = document ? document->workbook() : nullptr;
    for (int i = 0; kind == Kind::Csv && workbook && i < workbook->sheetCount(); ++i) {
        if (workbook->sheet(i)->sheetType() != Xlsx::AbstractSheet::ST_ChartSheet)
            continue;
        const QString line = QStringLiteral("图表工作表【%1】无法写成%2，已略过").arg(workbook->sheet(i)->sheetName(), kindName);
        lines << QStringLiteral("【%1】").arg(file.fileName()) + line;
        qWarning().noquote() << QStringLiteral("Office: ") + lines.last();
    }
    return lines;
}

bool Book::writeTo(const QString &target, Kind format, bool withoutMacros)
{
    saveError.clear();
    if (closed || !document)
        return false;
    const QString file = QDir::fromNativeSeparators(target);
    const auto refuse = [this](const QString &why) {
        saveError = why;
        return false;
    };
    if (reserved && sameFile(file, path))
        return refuse(QStringLiteral("工作簿有修改权限密码，未提供该密码时只能以只读方式打开，不能保存到原文件"));
    for (const Xlsx::CopiedSheetCharts::LeftOut &gone : copiedCharts.settle(*document))
        saveNotes << Xlsx::CopiedSheetCharts::leftOutText(gone);
    if (format == Kind::Csv) {
        if (!writeCsvBook(*this, file))
            return false;
    } else if (format == Kind::Xls) {
        if (xlsObjects && xlsFile.isEmpty())
            return refuse(QStringLiteral("图片、图表、批注或宏无法写成xls"));
        const Xlsx::Workbook *workbook = document->workbook();
        QHash<int, QSet<qint64>> errors;
        SheetDocXls::Source source;
        source.file = xlsFile;
        source.xfFormats = xlsXfFormats;
        // The file's chart sheets as the model has them now; those it could not read where they stood.
        source.chartSheetsHeld = true;
        for (auto unread = xlsUnreadChartSheets.cbegin(); unread != xlsUnreadChartSheets.cend(); ++unread)
            source.keptChartSheets.insert(unread.key());
        for (int i = 0, n = workbook->sheetCount(); i < n; ++i) {
            // Formulas kept only as their results: the file's records of them go back where they were.
            if (const QSet<qint64> kept = xlsFormulas.value(workbook->sheet(i)); !kept.isEmpty()) {
                if (xlsFile.isEmpty()) {
                    const qint64 first = *std::min_element(kept.cbegin(), kept.cend());
                    return refuse(QStringLiteral("【%1】%2是只保存了结果的公式（数组公式、模拟运算表或对其他工作簿的引用），"
                                                 "无法写成xls")
                                      .arg(workbook->sheet(i)->sheetName(),
                                           Xlsx::CellReference(int(first >> 16), int(first & 0xFFFF)).toString()));
                }
                source.keptFormulas.insert(i, kept);
            }
            if (const auto chart = xlsChartSheets.constFind(workbook->sheet(i)); chart != xlsChartSheets.constEnd())
                source.chartSheets.insert(i, chart.value());
            if (xlsCopies.contains(workbook->sheet(i)))
                source.copies.insert(i);
            if (const auto from = xlsSheets.constFind(workbook->sheet(i)); from != xlsSheets.constEnd()) {
                source.sheets.insert(i, from.value());
                source.shifts.insert(i, xlsShifts.value(workbook->sheet(i)));
                if (const QSet<int> dropped = xlsDropped.value(workbook->sheet(i)); !dropped.isEmpty())
                    source.droppedObjects.insert(i, dropped);
            }
            const QSet<qint64> sheetErrors = xlsErrors.value(workbook->sheet(i));
            if (!sheetErrors.isEmpty())
                errors.insert(i, sheetErrors);
        }
        // Formulas are written with what they give now: a tool may have changed the cells they read. In a
        // workbook nothing changed, each keeps the result its file stored.
        const bool keepStored = keepsStoredResults();
        // The file has no room for the formulas' new results beyond the cells: those that cannot be brought up to
        // date are named.
        if (keepStored && Xlsx::changeCount(*document->workbook()) > 0) {
            QStringList notComputed;
            if (Formula::refreshResults(*document->workbook(), &notComputed))
                staleResults = true;
            if (!notComputed.isEmpty())
                saveNotes << staleResultsNoteLogged(name, notComputed);
        }
        // The file then asks the suites to compute every formula on opening, as an xlsx does.
        if (staleResults)
            document->workbook()->setCalculatesOnLoad(true);
        const auto results = [workbook, keepStored](int sheet, int row, int column) {
            const auto *worksheet = dynamic_cast<const Xlsx::Worksheet *>(workbook->sheet(sheet));
            return worksheet ? cellValue(worksheet, row, column, 0, false, keepStored) : QVariant();
        };
        // Names keep their sheets by identity: a local name of a sheet deleted since goes with it.
        QVector<SheetDocXls::Extras::Name> names;
        for (const auto &[sheet, name] : xlsNames) {
            const int index = sheet ? indexOfSheet(workbook, sheet) : -1;
            if (!sheet || index >= 0) {
                names.append(name);
                names.last().sheet = index;
            }
        }
        // As the suites do, what the format cannot hold (charts, shapes, macros) is left out and named.
        QString why;
        QStringList leftOut;
        if (!SheetDocXls::xlsx_to_xls(*document, file, &why, errors, results, names, xlsFormatCodes,
                                      xlsFile.isEmpty() ? nullptr : &source, openPassword, &leftOut))
            return refuse(why);
        for (const QString &what : std::as_const(leftOut)) {
            qWarning().noquote() << QStringLiteral("Office: %1%2无法写成xls，已略过").arg(name, what);
            saveNotes << QStringLiteral("【%1】%2无法写成xls，已略过").arg(name, what);
        }
    } else {
        // An xls workbook's defined names, kept beside the model, go into the package with it.
        if (kind == Kind::Xls) {
            Xlsx::Workbook *workbook = document->workbook();
            for (const auto &[sheet, held] : std::as_const(xlsNames)) {
                const int index = sheet ? indexOfSheet(workbook, sheet) : -1;
                if (sheet && index < 0)
                    continue; // its sheet was deleted
                if (held.formula.isEmpty()) {
                    qWarning().noquote() << QStringLiteral("Office: %1 的名称%2无法写成xlsx，已略过").arg(name, held.name);
                    saveNotes << QStringLiteral("【%1】的名称%2无法写成xlsx，已略过").arg(name, held.name);
                } else
                    Xlsx::defineName(*workbook, held.name, held.formula, index, held.hidden);
            }
        }
        const bool current = refreshFormulaResults();
        if (openPassword.isEmpty()) {
            // An xls workbook's pictures and notes go into the xlsx.
            if (!saveXlsObjectsAsXlsx(*this, [&] { return withoutMacros ? document->saveAsWithoutMacros(file) : document->saveAs(file); }))
                return false;
        } else {
            if (withoutMacros && document->workbook()->isMacroEnabled())
                return refuse(QStringLiteral("加密的宏工作簿不能另存为xlsx"));
            // The package goes from memory into the encrypted file; it never reaches the disk in the clear.
            QByteArray package, encrypted;
            if (!document->saveToData(&package) || !Crypto::encryptFile(package, openPassword, &encrypted))
                return refuse(QStringLiteral("加密失败"));
            QSaveFile out(file);
            if (!out.open(QIODevice::WriteOnly) || out.write(encrypted) != encrypted.size() || !out.commit())
                return false;
        }
        // What the file holds now counts as read: its results are current.
        if (current)
            Xlsx::clearChanges(*document->workbook());
    }
    noteUnfinishedXlsCharts(*this);
    path = QFileInfo(file).absoluteFilePath();
    name = QFileInfo(file).fileName();
    return true;
}

bool Book::refreshFormulaResults()
{
    // Only the formulas whose inputs changed since the file was read (or that hold no result) are computed again;
    // every other stored result is written back as it was. One that cannot be computed keeps its result, and the
    // file asks the suite to compute everything on opening; one that asked so when it was read still does.
    Xlsx::Workbook &workbook = *document->workbook();
    const bool asked = workbook.calculatesOnLoad();
    if (asked) {
        // Those that cannot be brought up to date are named, as in a workbook that does not ask.
        QStringList notComputed;
        if (Xlsx::changeCount(workbook) > 0)
            Formula::refreshResults(workbook, &notComputed);
        if (!notComputed.isEmpty())
            saveNotes << staleResultsNoteLogged(name, notComputed);
        // Its results were not to be trusted when it was read: each formula is stored with what it gives now,
        // as it was shown, where that can be computed.
        for (int i = 0, n = workbook.sheetCount(); i < n; ++i) {
            auto *sheet = dynamic_cast<Xlsx::Worksheet *>(workbook.sheet(i));
            if (!sheet || !sheet->hasFormulas())
                continue;
            for (const Xlsx::CellReference &at : sheet->storedCells()) {
                const Xlsx::Cell *cell = sheet->cellAt(at.row(), at.column());
                if (!cell || !cell->hasFormula() || cell->formula().formulaText().isEmpty())
                    continue;
                const QVariant before = cell->value();
                const QVariant now = cellValue(sheet, at.row(), at.column(), 0, false, false);
                if (now.isValid() && now != before)
                    sheet->setFormulaResult(at.row(), at.column(), now);
            }
        }
        logCircularReferences();
        return false;
    }
    QStringList notComputed;
    if (Formula::refreshResults(workbook, &notComputed))
        staleResults = true;
    if (!notComputed.isEmpty())
        saveNotes << staleResultsNoteLogged(name, notComputed);
    logCircularReferences();
    workbook.setCalculatesOnLoad(staleResults);
    return !staleResults;
}

void Book::logCircularReferences() const
{
    if (!document)
        return;
    for (const Formula::CircularReference &circular : Formula::takeCircularReferences(*document->workbook()))
        qWarning().noquote() << QStringLiteral("Office: %1【%2】%3 的公式 %4 是循环引用，取保存的结果（没有时为0）")
                                    .arg(name, circular.sheet, circular.cell, circular.formula);
}

bool Book::mayHoldFormulas(const Xlsx::Worksheet *sheet)
{
    const auto known = formulaSheets.constFind(sheet);
    if (known != formulaSheets.constEnd())
        return known.value();
    const bool found = sheet->hasFormulas();
    formulaSheets.insert(sheet, found);
    return found;
}

int Book::xlsMarks(const Xlsx::AbstractSheet *sheet, int row, int column) const
{
    const qint64 key = SheetDocXls::cellKey(row, column);
    const auto has = [&](const QHash<const Xlsx::AbstractSheet *, QSet<qint64>> &positions) {
        const auto at = positions.constFind(sheet);
        return at != positions.constEnd() && at.value().contains(key);
    };
    return (has(xlsFormulas) ? XlsFormula : 0) | (has(xlsErrors) ? XlsError : 0);
}

void Book::setXlsMarks(const Xlsx::AbstractSheet *sheet, int row, int column, int marks)
{
    const qint64 key = SheetDocXls::cellKey(row, column);
    const auto set = [&](QHash<const Xlsx::AbstractSheet *, QSet<qint64>> &positions, bool on) {
        if (on) {
            positions[sheet].insert(key);
        } else if (const auto at = positions.find(sheet); at != positions.end()) {
            at.value().remove(key);
        }
    };
    set(xlsFormulas, marks & XlsFormula);
    set(xlsErrors, marks & XlsError);
}

void Session::closeAll()
{
    for (const BookPtr &book : books) {
        book->closed = true;
        forgetXlsTargets(*book);
        book->document.reset();
    }
    books.clear();
    for (const std::shared_ptr<Docx::Package> &document : documentsOpen)
        document->closed = true;
    documentsOpen.clear();
}

} // namespace Office
