#include "tools/cells/RemoveEmpty.h"

#include "tools/cells/RemoveEmptyDialog.h"
#include "tools/sheets/SheetToolPage.h"
#include "workers/ComUnion.h"
#include "workers/WorkbookBatch.h"
#include "workers/TextFunctions.h"

#include <SheetDoc.h>
#include <sheetdoc_xls.h>
#include <xlsxcellrange.h>
#include <xlsxdocument.h>
#include <xlsxformulasources.h>
#include <xlsxformulatext.h>
#include <xlsxsheetobjects.h>
#include <xlsxworkbook.h>
#include <xlsxworksheet.h>

#include <QAxObject>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <memory>

bool isBlankText(const QVariant &text);

namespace {

// The rows and the columns that references name, as spans of line numbers.
struct ReferencedLines
{
    QVector<QPair<int, int>> rows;
    QVector<QPair<int, int>> columns;
};

int columnNumber(const QString &letters)
{
    int number = 0;
    for (const QChar c : letters)
        number = number * 26 + (c.toUpper().unicode() - 'A' + 1);
    return number;
}

// Adds what `formula` (without "=") names of the sheet `sheetName`: its references naming that sheet, and, when
// the formula lies on that sheet (`own`), those naming no sheet. Texts in quotes and other workbooks' sheets
// ([1]Sheet1!A1) name nothing here.
void addReferences(const QString &formula, bool own, const QString &sheetName, ReferencedLines &lines)
{
    static const QRegularExpression quoted(QStringLiteral("\"(?:[^\"]|\"\")*\""));
    static const QRegularExpression reference(
        QStringLiteral("(?<![\\w.$\\]'!])(?:('(?:[^']|'')+'|[^\\s!'\"(),:;=<>+\\-*/&^%{}\\[\\]#@]+)!)?"
                       "(?:(\\$?[A-Za-z]{1,3})\\$?(\\d+)(?::(\\$?[A-Za-z]{1,3})\\$?(\\d+))?"
                       "|(\\$?[A-Za-z]{1,3}):(\\$?[A-Za-z]{1,3})|\\$?(\\d+):\\$?(\\d+))(?![\\w(!.])"),
        QRegularExpression::UseUnicodePropertiesOption);
    QString text = formula;
    text.replace(quoted, QStringLiteral(" "));
    for (auto it = reference.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QString sheet = match.captured(1);
        if (sheet.startsWith(QLatin1Char('\'')))
            sheet = sheet.mid(1, sheet.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        if (sheet.isEmpty() ? !own : sheet.compare(sheetName, Qt::CaseInsensitive) != 0)
            continue;
        const auto letters = [&match](int group) { return match.captured(group).remove(QLatin1Char('$')); };
        if (!match.captured(2).isEmpty()) {
            const int firstColumn = columnNumber(letters(2));
            const int firstRow = match.captured(3).toInt();
            const int lastColumn = match.captured(4).isEmpty() ? firstColumn : columnNumber(letters(4));
            const int lastRow = match.captured(5).isEmpty() ? firstRow : match.captured(5).toInt();
            if (firstColumn > Xlsx::MaxColumns || lastColumn > Xlsx::MaxColumns || firstRow < 1
                || lastRow > Xlsx::MaxRows)
                continue;
            lines.rows.append({std::min(firstRow, lastRow), std::max(firstRow, lastRow)});
            lines.columns.append({std::min(firstColumn, lastColumn), std::max(firstColumn, lastColumn)});
        } else if (!match.captured(6).isEmpty()) {
            const int first = columnNumber(letters(6));
            const int last = columnNumber(letters(7));
            if (first <= Xlsx::MaxColumns && last <= Xlsx::MaxColumns)
                lines.columns.append({std::min(first, last), std::max(first, last)});
        } else {
            const int first = match.captured(8).toInt();
            const int last = match.captured(9).toInt();
            if (first >= 1 && last >= 1)
                lines.rows.append({std::min(first, last), std::max(first, last)});
        }
    }
}

// What the formulas of the workbook (every sheet's, and its defined names) name of the sheet `sheetName`.
ReferencedLines referencedLines(const Xlsx::Document &book, const QString &sheetName)
{
    ReferencedLines lines;
    const Xlsx::Workbook *workbook = book.workbook();
    for (int i = 0; i < workbook->sheetCount(); ++i) {
        const auto *sheet = dynamic_cast<const Xlsx::Worksheet *>(workbook->sheet(i));
        if (!sheet || !sheet->hasFormulas())
            continue;
        QVector<QPair<int, int>> cells;
        sheet->visitStoredRows([&cells](int row, const Xlsx::Worksheet::StoredCell *stored, int count) {
            for (int k = 0; k < count; ++k)
                if (stored[k].hasFormula)
                    cells.append({row, stored[k].column});
            return true;
        });
        const bool own = workbook->sheetNames().value(i).compare(sheetName, Qt::CaseInsensitive) == 0;
        for (const auto &cell : qAsConst(cells))
            addReferences(Xlsx::formulaTextAt(sheet, cell.first, cell.second), own, sheetName, lines);
    }
    for (const Xlsx::DefinedNameInfo &name : Xlsx::definedNames(*workbook))
        addReferences(name.formula, false, sheetName, lines);
    return lines;
}

// The runs (first and last line, the last run first) without the lines of every reference that lies wholly
// inside one of them: deleting those would leave the reference pointing at nothing (#REF!). `kept` gets them.
QVector<QPair<int, int>> withoutReferenced(const QVector<QPair<int, int>> &runs,
                                           const QVector<QPair<int, int>> &references, QVector<int> &kept)
{
    QSet<int> keep;
    for (const auto &span : references) {
        const bool inside = std::any_of(runs.cbegin(), runs.cend(), [&span](const QPair<int, int> &run) {
            return run.first <= span.first && span.second <= run.second;
        });
        if (inside)
            for (int line = span.first; line <= span.second; ++line)
                keep.insert(line);
    }
    if (keep.isEmpty())
        return runs;
    QVector<QPair<int, int>> left;
    for (const auto &run : runs) {
        // Pieces from the bottom up, as the runs come.
        int last = run.second;
        for (int line = run.second; line >= run.first - 1; --line) {
            if (line >= run.first && !keep.contains(line))
                continue;
            if (line < last)
                left.append({line + 1, last});
            if (line >= run.first)
                kept.append(line);
            last = line - 1;
        }
    }
    std::sort(kept.begin(), kept.end());
    return left;
}

// "3, 7-9" for the lines kept, as numbers or column letters.
QString linesText(const QVector<int> &lines, bool rows)
{
    QStringList parts;
    for (int i = 0; i < lines.size();) {
        int j = i;
        while (j + 1 < lines.size() && lines.at(j + 1) == lines.at(j) + 1)
            ++j;
        const auto name = [rows](int line) { return rows ? QString::number(line) : columnToLetters(line); };
        parts.append(i == j ? name(lines.at(i)) : name(lines.at(i)) + QLatin1Char('-') + name(lines.at(j)));
        i = j + 1;
    }
    return parts.join(QStringLiteral(", "));
}

// A note of the sheet: the name its cell had in the file as it was, and where that cell is now.
struct HeldNote
{
    QString name;
    int row = 0;
    int column = 0;
};

// The notes of sheet `index` of the file as it was, by rows: an xlsx sheet's from the open sheet of `doc`, an xls
// sheet's from the file's bytes `xlsFile`.
QVector<HeldNote> notesOf(const SheetDoc &doc, const QByteArray &xlsFile, int index)
{
    QVector<HeldNote> notes;
    const auto add = [&notes](int row, int column) {
        notes.append({columnToLetters(column) + QString::number(row), row, column});
    };
    if (doc.m_fileType == SheetDoc::XlsType) {
        for (const SheetDocXls::ObjectList::Note &note : SheetDocXls::xlsObjectList(xlsFile, index).notes)
            add(note.row, note.column);
    } else if (const Xlsx::Worksheet *sheet = doc.currentWorksheet()) {
        for (const Xlsx::Note &note : Xlsx::sheetNotes(sheet))
            add(note.row, note.column);
    }
    std::sort(notes.begin(), notes.end(), [](const HeldNote &a, const HeldNote &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    return notes;
}

// The notes follow the deletion of the runs (lines as they are now, apart from one another): those on a run go
// from `notes` to `gone`, the others move up (left) by the lines deleted before them.
void followDeletion(QVector<HeldNote> &notes, const QVector<QPair<int, int>> &runs, bool rows, QStringList &gone)
{
    for (auto it = notes.begin(); it != notes.end();) {
        int &line = rows ? it->row : it->column;
        int before = 0;
        bool deleted = false;
        for (const auto &run : runs) {
            if (run.first <= line && line <= run.second)
                deleted = true;
            else if (run.second < line)
                before += run.second - run.first + 1;
        }
        if (deleted) {
            gone.append(it->name);
            it = notes.erase(it);
        } else {
            line -= before;
            ++it;
        }
    }
}

} // namespace

RemoveEmpty::RemoveEmpty(const AppInfo &info, QWidget *parent)
    : ExcelBaseList(info, parent)
    , rmInfo{true, true, false, false}
{
    setAttribute(Qt::WA_DeleteOnClose);
    comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    comboBoxMode->setEnabled(false);
    pushButtonAbout->hide();
    suffixList << QStringLiteral("xlsx") << QStringLiteral("xls") << QStringLiteral("xlsm");
}

RemoveEmpty::~RemoveEmpty() = default;

void RemoveEmpty::slotOnPushButtonExportClicked()
{
    if (!SheetToolPage::cancelOrCheck(this))
        return;
    auto *dialog = new RemoveEmptyDialog(rmInfo, this);
    connect(dialog, &RemoveEmptyDialog::signalOnDialogAccept, this, &RemoveEmpty::slotOnDialogAccept);
    dialog->exec();
    dialog->deleteLater();
}

void RemoveEmpty::slotOnDialogAccept(SheetFilterInfo sheetFilter, RemoveEmptyInfo info)
{
    rmInfo = info;
    QString directory;
    QStringList exportList;
    if (!chooseExportFolder(directory, exportList))
        return;
    launchWorker(&RemoveEmpty::signalToRemoveEmpty, &WorkerRemoveEmptyCom::slotToRemoveEmpty, filePathList,
                 exportList, directory, isCover, sheetFilter, rmInfo);
}

WorkerRemoveEmptyCom::WorkerRemoveEmptyCom(QObject *parent)
    : WorkerCom(parent)
{
}

void WorkerRemoveEmptyCom::slotToRemoveEmpty(QStringList filePathListImport, QStringList filePathListExport,
                                             QString directory, bool isCover, SheetFilterInfo sheetFilter,
                                             RemoveEmptyInfo rmInfo)
{
    WorkbookBatch::ComLoop loop(this, {filePathListImport, filePathListExport, directory, isCover, sheetFilter});
    loop.variation.openLineAfterOpen = false;
    loop.variation.activateFirstChosen = true;
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    // The file as it was before the suite changed it, for each sheet's valid area.
    std::unique_ptr<SheetDoc> doc;
    QString suffix;
    QByteArray xlsFile; // an xls file's bytes, for its notes
    loop.preCheck = [&](WorkbookBatch::ComBook &book) {
        suffix = QFileInfo(book.source).suffix().toLower();
        doc = std::make_unique<SheetDoc>(book.working, nullptr, QStringLiteral("UTF-8"), QStringLiteral(","));
        xlsFile.clear();
        if (doc->m_fileType == SheetDoc::XlsType) {
            QFile file(book.working);
            if (file.open(QIODevice::ReadOnly))
                xlsFile = file.readAll();
        }
        return WorkbookBatch::Verdict::Go;
    };
    loop.atEnd = [&] {
        doc.reset();
        xlsFile.clear();
    };
    // The runs of empty rows (columns) from `last` up to the first, as first and last line, the last run first.
    // A line is read up to `span` (the last column or row holding a value): formatted blanks beyond the data hold
    // nothing, and reading the whole line would read every one of them.
    const auto emptyRuns = [&](QAxObject *sheet, bool rows, int last, int span) {
        const auto isEmpty = [&](int line) {
            const Xlsx::CellRange part = rows ? Xlsx::CellRange(line, 1, line, span) : Xlsx::CellRange(1, line, span, line);
            std::unique_ptr<QAxObject> fetched(sheet->querySubObject("Range(const QString&)", part.toString()));
            return fetched && isBlankText(fetched->dynamicCall("Text"));
        };
        QVector<QPair<int, int>> runs;
        for (int line = last; line >= 1 && running; --line) {
            if (!isEmpty(line))
                continue;
            int first = line;
            for (; first > 1 && running; --first) {
                if (!isEmpty(first - 1))
                    break;
            }
            runs.append({first, line});
            line = first;
        }
        return runs;
    };
    // Deletes the runs (the last first) in one call of their union, so the workbook's formulas move once. Should
    // the suite refuse that, they go one by one from the last, which leaves the runs still to come where they were.
    // False when a cancel came first.
    const auto deleteRuns = [&](QAxObject *sheet, bool rows, const QVector<QPair<int, int>> &runs) {
        const auto lineName = [rows](int line) { return rows ? QString::number(line) : columnToLetters(line); };
        std::vector<std::unique_ptr<QAxObject>> ranges;
        std::vector<QAxObject *> each;
        for (const QPair<int, int> &run : runs) {
            if (!running)
                return false;
            std::unique_ptr<QAxObject> lines(
                run.first == run.second
                    ? sheet->querySubObject(rows ? "Rows(int)" : "Columns(int)", run.first)
                    : sheet->querySubObject(rows ? "Rows(const QString&)" : "Columns(const QString&)",
                                            lineName(run.first) + QLatin1Char(':') + lineName(run.second)));
            if (lines) {
                each.push_back(lines.get());
                ranges.push_back(std::move(lines));
            }
        }
        if (each.size() > 1) {
            const std::unique_ptr<QAxObject> joined = comUnion(excelApp, each);
            if (joined && joined->dynamicCall("Delete()").toBool())
                return true;
        }
        for (QAxObject *lines : each) {
            if (!running)
                return false;
            lines->dynamicCall("Delete()");
        }
        return true;
    };
    // The same read through the suite, for workbooks read here without their formulas (xls): each sheet's used
    // block, when one call can give its formulas.
    const auto referencedLinesCom = [&](WorkbookBatch::ComBook &book, const QString &sheetName) {
        ReferencedLines lines;
        for (int i = 0; i < book.sheetNames.size() && running; ++i) {
            std::unique_ptr<QAxObject> other(book.sheets->querySubObject("Item(int)", i + 1));
            std::unique_ptr<QAxObject> used(other ? other->querySubObject("UsedRange") : nullptr);
            if (!used)
                continue;
            const QVariant formulas = used->dynamicCall("Formula");
            const QVariantList rows = formulas.userType() == QMetaType::QVariantList ? formulas.toList()
                                                                                     : QVariantList{QVariantList{formulas}};
            const bool own = book.sheetNames.at(i).compare(sheetName, Qt::CaseInsensitive) == 0;
            for (const QVariant &row : rows) {
                for (const QVariant &cell : row.toList()) {
                    const QString text = cell.toString();
                    if (text.startsWith(QLatin1Char('=')))
                        addReferences(text.mid(1), own, sheetName, lines);
                }
            }
        }
        return lines;
    };
    loop.workOnSheet = [&](WorkbookBatch::ComBook &book, QAxObject *sheet, int number) {
        const QString name = sheet->dynamicCall("Name").toString();
        int rows = 0;
        int cols = 0;
        getUsedRange(sheet, rows, cols, false);
        if (rows < 1 || cols < 1) {
            loop.passBlankSheet(name, QStringLiteral("跳过空白的工作表【%1】\n").arg(name));
            return WorkbookBatch::Verdict::Go;
        }
        emit workerShowLog(QStringLiteral("【%1】总行数：%2，总列数：%3").arg(name, QString::number(rows), QString::number(cols)));
        // A sheet where nothing is deleted is passed, not counted as done: its workbook alone is not written again.
        const auto nothingToDo = [&] {
            emit workerShowLog(QStringLiteral("【%1】无需处理\n").arg(name));
            loop.passSheet(QStringLiteral("【%1】无需处理").arg(name));
            return WorkbookBatch::Verdict::Go;
        };
        if (rows == 1 && cols == 1)
            return nothingToDo();
        emit workerShowLog(QStringLiteral("开始检测底部空行和右侧空列"));
        int validRows = 0;
        int validCols = 0;
        const bool readable = (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm")
                               || suffix == QLatin1String("xls"))
            && doc->openSheet(number - 1);
        if (readable) {
            validRows = doc->lastValidRow();
            validCols = doc->lastValidCol();
        }
        // The lines formulas point at, read from the file as it was (no line of this sheet moved yet).
        const ReferencedLines referenced = readable && doc->m_xlsx ? referencedLines(*doc->m_xlsx, name)
                                                                   : referencedLinesCom(book, name);
        // Runs of lines to delete without the lines a formula names, the lines kept said in the log.
        const auto keepReferenced = [&](const QVector<QPair<int, int>> &runs, bool rows) {
            QVector<int> kept;
            const QVector<QPair<int, int>> left
                = withoutReferenced(runs, rows ? referenced.rows : referenced.columns, kept);
            if (!kept.isEmpty())
                emit workerShowLog(QStringLiteral("【%1】第%2%3有公式引用，保留不删除")
                                       .arg(name, linesText(kept, rows), rows ? QStringLiteral("行") : QStringLiteral("列")));
            return left;
        };
        if (validRows == 0 || validCols == 0)
            getUsedRange(sheet, validRows, validCols, true);
        emit workerShowLog(
            QStringLiteral("【%1】有效区域：总行数：%2，总列数：%3").arg(name, QString::number(validRows), QString::number(validCols)));
        // A sheet without blank tail lines may still hold empty lines inside its data: the middle passes, when
        // asked, still run.
        if (rows == validRows && cols == validCols && !rmInfo.middleRows && !rmInfo.middleCols)
            return nothingToDo();
        bool deletedAny = false;
        // The notes go with the lines their cells lie on: the log names them, by their cells as they were.
        QVector<HeldNote> notes = readable ? notesOf(*doc, xlsFile, number - 1) : QVector<HeldNote>();
        QStringList notesGone;
        const auto done = [&] {
            if (!deletedAny && running)
                return nothingToDo();
            if (!notesGone.isEmpty())
                emit workerShowLog(QStringLiteral("【%1】%2的批注随空白行列删除").arg(name, notesGone.join(QStringLiteral("、"))));
            emit workerShowLog(QStringLiteral("完成：【%1】\n").arg(name));
            return WorkbookBatch::Verdict::Go;
        };
        const auto deleteSome = [&](bool rows, const QVector<QPair<int, int>> &runs) {
            deletedAny = deletedAny || !runs.isEmpty();
            if (!deleteRuns(sheet, rows, runs))
                return false;
            followDeletion(notes, runs, rows, notesGone);
            return true;
        };
        if (!running)
            return done();
        if (rmInfo.bottomRows && rows > validRows) {
            emit workerShowLog(QStringLiteral("删除底部空行"));
            deleteSome(true, keepReferenced({{validRows + 1, rows}}, true));
            rows = validRows;
            if (!running)
                return done();
        }
        if (rmInfo.rightCols && cols > validCols) {
            emit workerShowLog(QStringLiteral("删除右侧空列"));
            deleteSome(false, keepReferenced({{validCols + 1, cols}}, false));
            cols = validCols;
            if (!running)
                return done();
        }
        // The empty lines inside the valid area are found first, from the last up, then deleted.
        if (rmInfo.middleRows) {
            emit workerShowLog(QStringLiteral("检测并删除中间空行"));
            // Blank rows below the last value are no middle rows: a formatted blank far below stays where it is.
            const QVector<QPair<int, int>> runs = keepReferenced(emptyRuns(sheet, true, validRows, validCols), true);
            if (!running || !deleteSome(true, runs))
                return done();
        }
        if (rmInfo.middleCols) {
            emit workerShowLog(QStringLiteral("检测并删除中间空列"));
            const QVector<QPair<int, int>> runs = keepReferenced(emptyRuns(sheet, false, validCols, validRows), false);
            if (!running || !deleteSome(false, runs))
                return done();
        }
        return done();
    };
    loop.run();
}
