// Saving, saving under another path, and turning an opened xls workbook into a new xlsx file.
#include "SheetDoc.h"
#include "sheetdoc_p.h"
#include "sheetdoc_replace.h"
#include "sheetdoc_results.h"

#include "csvwriter.h"
#include "formulaevaluator.h"
#include "sheetdoc_xls.h"
#include "xls.h"

#include <xlsxchanges.h>
#include <xlsxsaveerror.h>
#include <xlsxworkbook.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextCodec>

void refreshFormulaResults(Xlsx::Workbook &workbook, QStringList *notComputed)
{
    if (Xlsx::changeCount(workbook) > 0 && Formula::refreshResults(workbook, notComputed))
        workbook.setCalculatesOnLoad(true);
}

QString staleResultsNote(const QString &fileName, const QStringList &notComputed)
{
    // A workbook full of one function the evaluator does not know names a few cells, then counts them all.
    constexpr int named = 10;
    QStringList cells;
    for (int i = 0; i < notComputed.size() && i < named; ++i)
        cells << notComputed.at(i).section(QStringLiteral(": "), 0, 0);
    QString note = QStringLiteral("【%1】的公式无法计算，结果可能已过期：%2").arg(fileName, cells.join(QLatin1Char(' ')));
    if (notComputed.size() > named)
        note += QStringLiteral(" 等%1个").arg(notComputed.size());
    return note;
}

bool SheetDocPrivate::saveXlsx(SheetDoc &doc, const QString &path)
{
    Xlsx::Document *xlsx = doc.m_xlsx;
    // Formulas reading cells that changed store what they give now; every other stored result is written as it
    // was read.
    Xlsx::Workbook &workbook = *xlsx->workbook();
    QStringList notComputed;
    refreshFormulaResults(workbook, &notComputed);
    if (!notComputed.isEmpty())
        emit doc.signExcelWarning(staleResultsNote(doc.m_fileName, notComputed));
    bool saved;
    // A document made from memory or converted from xls may still name another file than the one it stands for.
    if (path.isEmpty())
        saved = xlsx->path() == doc.m_filePath ? xlsx->save() : xlsx->saveAs(doc.m_filePath);
    // A macro workbook keeps its VBA project only under an .xlsm name: a package named .xlsx that carries one
    // is a file the suites refuse.
    else if (workbook.isMacroEnabled() && QFileInfo(path).suffix().toLower() != QLatin1String("xlsm"))
        saved = xlsx->saveAsWithoutMacros(path);
    else
        saved = xlsx->saveAs(path);
    if (!saved && !Xlsx::saveError(*xlsx).isEmpty())
        emit doc.signExcelError(QStringLiteral("保存失败：%1\n%2").arg(Xlsx::saveError(*xlsx), path.isEmpty() ? doc.savedPath() : path));
    return saved;
}

void SheetDoc::replaceOnSave(const QString &target, const std::function<bool(const QString &)> &putAside)
{
    m_replaceTarget = target;
    m_putAside = putAside;
    const QFileInfo info(target);
    m_baseName = info.completeBaseName();
    m_fileName = info.fileName();
}

namespace {

// Puts the complete file at `temporary` in the place of `target`, the old one going to `putAside`; false after
// telling `doc`'s error signal why not. An old file that would not go is told with `occupiedName`, or left to the
// caller's `putAside` to tell when that is empty.
bool commitReplacement(SheetDoc &doc, const QString &temporary, const QString &target,
                       const std::function<bool(const QString &)> &putAside, const QString &occupiedName)
{
    QString reason;
    bool putAsideRefused = false;
    const auto aside = [&](const QString &old) {
        putAsideRefused = !(putAside ? putAside(old) : true);
        return !putAsideRefused;
    };
    if (FileReplace::commit(temporary, target, aside, &reason))
        return true;
    if (!putAsideRefused)
        emit doc.signExcelError(QStringLiteral("保存失败：") + reason);
    else if (!occupiedName.isEmpty())
        emit doc.signExcelError(QStringLiteral("另存失败(文件已存在且被占用中)：") + occupiedName);
    return false;
}

} // namespace

bool SheetDoc::save()
{
    switch (m_fileType) {
    case XlsxType:
        settleCopiedCharts();
        if (m_replaceTarget.isEmpty())
            return m_xlsx && SheetDocPrivate::saveXlsx(*this);
        if (!m_xlsx || !SheetDocPrivate::saveXlsx(*this)) {
            QFile::remove(m_filePath);
            return false;
        }
        if (!commitReplacement(*this, m_filePath, m_replaceTarget, m_putAside, QString()))
            return false;
        // Later saves replace this task's own file.
        m_putAside = nullptr;
        return true;
    case XlsType:
        emit signExcelError(QStringLiteral("xls格式不支持保存：") + m_fileName);
        return false;
    case CsvType: {
        // Written back in the encoding it was read in, with its byte-order mark when it had one.
        const QByteArray codecName = m_csvRead.codecName.isEmpty() ? m_csvCodec.toLatin1() : m_csvRead.codecName;
        QTextCodec *codec = QTextCodec::codecForName(codecName);
        if (!codec) {
            emit signExcelError(QStringLiteral("保存失败，不支持的编码：%1\n%2").arg(QString::fromLatin1(codecName), m_filePath));
            return false;
        }
        // No text delimiter: the writer still quotes a field holding the separator, a quote or a line break,
        // so the file reads back with the same rows and fields.
        QString reason;
        if (Csv::Writer::write(m_filePath, m_csvData, m_csvSplit, QString(), Csv::Writer::REWRITE, {}, {}, codec,
                               m_csvRead.byteOrderMark, &reason))
            return true;
        emit signExcelError(QStringLiteral("保存失败：%1\n%2").arg(m_filePath, reason));
        return false;
    }
    default:
        return false;
    }
}

bool SheetDoc::saveAs(const QString &path)
{
    if (m_fileType == XlsxType) {
        settleCopiedCharts();
        return m_xlsx && SheetDocPrivate::saveXlsx(*this, path);
    }
    // Only an xls workbook can be written elsewhere (as xlsx); anything else must not cost the file at `path`.
    const bool convertible = m_fileType == XlsType && m_xlsBook && !m_xlsx
        && QFileInfo(path).suffix().toLower() == QLatin1String("xlsx");
    if (!convertible)
        return false;
    return xls_to_xlsx(path);
}

namespace {

// Whether the formula uses one of the names, as a word outside quoted text.
bool namesDefinedName(const QString &formula, const QStringList &names)
{
    if (names.isEmpty())
        return false;
    const QStringList parts = formula.split(QLatin1Char('"'));
    for (int i = 0; i < parts.size(); i += 2) {
        for (const QString &name : names) {
            const QRegularExpression word(QStringLiteral("(?<![\\w.'!])%1(?![\\w.(!])").arg(QRegularExpression::escape(name)),
                                          QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
            if (word.match(parts.at(i)).hasMatch())
                return true;
        }
    }
    return false;
}

} // namespace

bool SheetDoc::xls_to_xlsx(const QString &path)
{
    if (m_fileType != XlsType || !m_xlsBook || m_xlsx || QFileInfo(path).suffix().toLower() != QLatin1String("xlsx"))
        return false;

    auto fail = [this](const char *step) {
        emit signExcelError(QStringLiteral("转换格式(xls to xlsx)(%1)失败：").arg(QString::fromUtf8(step)) + m_filePath);
        return false;
    };

    const int openIndex = m_sheetIndex;
    // A new, empty document: a file already at `path` is replaced by the save, never loaded into it. It counts
    // dates as the xls workbook does, so every number keeps its serial and every date its day.
    m_xlsx = new Xlsx::Document(this);
    m_xlsx->workbook()->setDate1904(m_xlsBook->isDate1904());
    SheetDocPrivate::protectAsXlsWorkbook(m_xlsBook->workbookProtection(), *m_xlsx->workbook());
    const QStringList names = sheetNames();
    // The xlsx copy holds no defined names: a formula using one is written as its result.
    QStringList definedNames;
    for (const Xls::Workbook::DefinedName &defined : m_xlsBook->definedNames())
        definedNames.append(QString::fromStdString(defined.name));
    struct Unworked
    {
        QString sheet;
        int row, col;
    };
    QVector<Unworked> unworked;
    for (int i = 0; i < names.size(); ++i) {
        const QString name = sheetName(i);
        if (isChartSheet(i)) // built below, from the file's chart records
            continue;
        if (!openSheet(i))
            return fail("读取工作表");
        if (!m_xlsx->addSheet(name))
            return fail("添加工作表");
        if (!m_xlsx->selectSheet(name))
            return fail("选择工作表");
        // Hidden and very hidden sheets stay so, protected ones protected.
        const Xls::SheetVisibility state = m_xlsBook->sheets()[size_t(m_xlsSheetIndex)].visibility;
        if (state != Xls::SheetVisibility::Visible)
            m_xlsx->currentWorksheet()->setSheetState(state == Xls::SheetVisibility::VeryHidden
                                                          ? Xlsx::AbstractSheet::SS_VeryHidden
                                                          : Xlsx::AbstractSheet::SS_Hidden);
        SheetDocPrivate::protectAsXlsSheet(m_xlsSheet->protection(), *m_xlsx->currentWorksheet());
        // Only cells with records can hold anything: a sparse sheet is not walked cell by cell. A formula the
        // reader decodes stays a formula, an array formula an array formula; any other keeps its stored result
        // of its kind (an error stays that error) and is named.
        QVector<Xlsx::CellRange> arrays;
        struct ArrayAnchor {
            Xlsx::CellFormula formula;
            Xlsx::Format format;
            QVariant value;
        };
        QVector<ArrayAnchor> arrayAnchors;
        const auto inArray = [&arrays](int row, int col) {
            return std::any_of(arrays.cbegin(), arrays.cend(), [&](const Xlsx::CellRange &array) {
                return array.firstRow() <= row && row <= array.lastRow() && array.firstColumn() <= col
                    && col <= array.lastColumn();
            });
        };
        for (int row = 1; row <= m_rows; ++row)
            for (const Xls::Cell &cell : m_xlsSheet->cellsInRow(row - 1)) {
                if (cell.column >= m_cols)
                    continue;
                const int col = cell.column + 1;
                QVariant value = xlsStoredValue(row, col);
                std::string formula;
                int lastRow = 0, lastCol = 0;
                bool ok = false;
                const bool isFormula = cell.recordType == Xls::RecordType::Formula;
                if (isFormula && m_xlsSheet->arrayFormula(row - 1, cell.column, formula, lastRow, lastCol)
                    && !namesDefinedName(QString::fromStdString(formula), definedNames)) {
                    // Written once the cells it covers hold their parts of its result: writing into an array
                    // afterwards would break it.
                    const Xlsx::CellRange range(row, col, lastRow + 1, lastCol + 1);
                    arrays.append(range);
                    arrayAnchors.append({Xlsx::CellFormula(QString::fromStdString(formula), range, Xlsx::CellFormula::ArrayType),
                                         getCellFormat(row, col), value});
                    ok = true;
                } else if (isFormula && m_xlsSheet->formula(row - 1, cell.column, formula)
                    && !namesDefinedName(QString::fromStdString(formula), definedNames)) {
                    // An empty text is what scripts (xlwt) store for a result they never computed.
                    if (value.userType() == QMetaType::QString && value.toString().isEmpty()) {
                        value = QVariant();
                        unworked.append({name, row, col});
                    }
                    ok = m_xlsx->currentWorksheet()->writeFormula(row, col,
                                                                  Xlsx::CellFormula(QString::fromStdString(formula)),
                                                                  getCellFormat(row, col), value);
                } else {
                    if (isFormula && !inArray(row, col))
                        emit signExcelWarning(QStringLiteral("<%1>的工作表<%2>中%3的公式无法转换，已保留其结果")
                                                  .arg(m_filePath, name, Xlsx::CellReference(row, col).toString()));
                    ok = cell.type == Xls::ValueType::Error
                        ? m_xlsx->currentWorksheet()->writeError(row, col, value.toString(), getCellFormat(row, col))
                        : m_xlsx->write(row, col, value, getCellFormat(row, col));
                }
                if (!ok)
                    return fail("同步数据");
            }
        for (const ArrayAnchor &array : std::as_const(arrayAnchors)) {
            const Xlsx::CellRange range = array.formula.reference();
            if (!m_xlsx->currentWorksheet()->writeFormula(range.firstRow(), range.firstColumn(), array.formula,
                                                          array.format, array.value))
                return fail("同步数据");
        }
        for (const Xlsx::CellRange &range : mergedCells())
            if (!m_xlsx->mergeCells(range, Xlsx::Format()))
                return fail("合并单元格");
        for (int row = 1; row <= m_rows; ++row)
            m_xlsx->setRowHeight(row, rowHeight(row));
        for (int col = 1; col <= m_cols; ++col)
            m_xlsx->setColumnWidth(col, columnWidth(col));
        if (m_xlsSheet->hasObjects())
            for (const QString &kind : SheetDocXls::copyXlsObjects(*m_xlsSheet, *m_xlsx->currentWorksheet()))
                emit signExcelWarning(QStringLiteral("<%1>的工作表<%2>中的%3无法转换，已略过").arg(m_filePath, name, kind));
        // Hidden lines stay hidden, also those past the last cell.
        for (int row = 0; row <= m_xlsSheet->lastRow(); ++row)
            if (m_xlsSheet->rowInfo(row).isHidden())
                m_xlsx->currentWorksheet()->setRowHidden(row + 1, true);
        for (const Xls::ColumnInfo &info : m_xlsSheet->columnInfos())
            if (info.isHidden() && info.firstColumn <= info.lastColumn && info.firstColumn < 256)
                m_xlsx->currentWorksheet()->setColumnHidden(info.firstColumn + 1, std::min<int>(info.lastColumn, 255) + 1,
                                                            true);
        // The whole workbook is written once, at the end: a staging save per sheet would change nothing a user
        // sees and cost one whole write per sheet.
    }

    // Chart sheets go between the sheets as they were; one that cannot be built is named, never dropped without a
    // word.
    const auto sheetOf = [this](int index) {
        return m_xlsx->workbook()->sheet(QString::fromStdString(m_xlsBook->sheetName(index)));
    };
    for (const QString &chart : SheetDocXls::addXlsChartSheets(*m_xlsBook, *m_xlsx->workbook(), sheetOf))
        emit signExcelWarning(QStringLiteral("<%1>的图表工作表<%2>无法转换，已略过").arg(m_filePath, chart));

    // Formulas without results get the ones the evaluator computes once every sheet is there to read.
    for (const Unworked &cell : qAsConst(unworked)) {
        Xlsx::Worksheet *sheet = dynamic_cast<Xlsx::Worksheet *>(m_xlsx->sheet(cell.sheet));
        const Xlsx::Cell *written = sheet ? sheet->cellAt(cell.row, cell.col) : nullptr;
        if (!written)
            continue;
        const Xlsx::CellFormula formula = written->formula();
        const Xlsx::Format format = written->format();
        QVariant value;
        if (formulaValue(sheet, m_fileName, cell.row, cell.col, value, true))
            sheet->writeFormula(cell.row, cell.col, formula, format, value);
    }

    // The open sheet keeps its place by name: chart sheets before it moved it along.
    m_sheetIndex = m_xlsx->sheetNames().indexOf(names.value(openIndex >= 0 ? openIndex : m_sheetIndex));
    if (openIndex >= 0) {
        if (!m_xlsx->selectSheet(names.value(openIndex)))
            return fail("选择工作表");
        m_rows = m_xlsx->lastValidRow();
        m_cols = m_rows > 0 ? m_xlsx->lastValidCol() : 0;
    }
    // Written beside `path` first: a file already there stays as it was unless the whole workbook was written,
    // and then goes to the recycle bin.
    const QString temporary = FileReplace::temporaryPath(path);
    if (!m_xlsx->saveAs(temporary)) {
        QFile::remove(temporary);
        return fail("保存");
    }
    if (!commitReplacement(*this, temporary, path, FileReplace::moveToTrash,
                           m_filePath)) {
        // Still the xls workbook it was, with the sheet it had open.
        delete m_xlsx;
        m_xlsx = nullptr;
        if (openIndex >= 0)
            openSheet(openIndex);
        return false;
    }

    const QFileInfo target(path);
    m_baseName = target.completeBaseName();
    m_fileName = m_baseName + QLatin1Char('.') + target.suffix().toLower();
    m_filePath = path;
    m_fileType = XlsxType;
    m_sheetCount = m_xlsx->sheetNames().size();
    closeXlsSheet();
    closeXlsBook();
    return true;
}
