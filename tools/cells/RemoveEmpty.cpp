#include "tools/cells/RemoveEmpty.h"

#include "tools/cells/RemoveEmptyDialog.h"
#include "tools/sheets/SheetToolPage.h"
#include "workers/WorkbookBatch.h"
#include "workers/TextFunctions.h"

#include <SheetDoc.h>

#include <QAxObject>
#include <QFileInfo>

#include <memory>

bool isBlankText(const QVariant &text);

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
    // The file as it was before the suite changed it, for each sheet's valid area.
    std::unique_ptr<SheetDoc> doc;
    QString suffix;
    loop.preCheck = [&](WorkbookBatch::ComBook &book) {
        suffix = QFileInfo(book.source).suffix().toLower();
        doc = std::make_unique<SheetDoc>(book.target, nullptr, QStringLiteral("UTF-8"), QStringLiteral(","));
        return WorkbookBatch::Verdict::Go;
    };
    loop.atEnd = [&] { doc.reset(); };
    const auto isEmpty = [](QAxObject *line) { return line && isBlankText(line->dynamicCall("Text")); };
    // The runs of empty rows (columns) from `last` up to the first, as first and last line, the last run first.
    const auto emptyRuns = [&](QAxObject *sheet, bool rows, int last) {
        const char *one = rows ? "Rows(int)" : "Columns(int)";
        QVector<QPair<int, int>> runs;
        for (int line = last; line >= 1 && running; --line) {
            std::unique_ptr<QAxObject> fetched(sheet->querySubObject(one, line));
            if (!isEmpty(fetched.get()))
                continue;
            int first = line;
            for (; first > 1 && running; --first) {
                std::unique_ptr<QAxObject> before(sheet->querySubObject(one, first - 1));
                if (!isEmpty(before.get()))
                    break;
            }
            runs.append({first, line});
            line = first;
        }
        return runs;
    };
    // Deletes the runs (the last first): as many runs in one call as an address the suites take can name, so the
    // workbook's formulas move once per call rather than once per run. The runs above a call keep their numbers.
    // False when a cancel came between calls.
    const auto deleteRuns = [&](QAxObject *sheet, bool rows, const QVector<QPair<int, int>> &runs) {
        constexpr int LongestAddress = 255;
        const auto lineName = [rows](int line) { return rows ? QString::number(line) : columnToLetters(line); };
        for (int next = 0; next < runs.size();) {
            if (!running)
                return false;
            QStringList areas;
            int length = -1;
            for (; next < runs.size(); ++next) {
                const QString area = lineName(runs.at(next).first) + QLatin1Char(':') + lineName(runs.at(next).second);
                if (!areas.isEmpty() && length + 1 + area.size() > LongestAddress)
                    break;
                areas.prepend(area);
                length += 1 + area.size();
            }
            std::unique_ptr<QAxObject> lines;
            if (areas.size() > 1) {
                lines.reset(sheet->querySubObject("Range(const QString&)", areas.join(QLatin1Char(','))));
            } else {
                const QPair<int, int> &run = runs.at(next - 1);
                lines.reset(run.first == run.second
                                ? sheet->querySubObject(rows ? "Rows(int)" : "Columns(int)", run.first)
                                : sheet->querySubObject(rows ? "Rows(const QString&)" : "Columns(const QString&)",
                                                        areas.first()));
            }
            if (lines)
                lines->dynamicCall("Delete()");
        }
        return true;
    };
    loop.workOnSheet = [&](WorkbookBatch::ComBook &, QAxObject *sheet, int number) {
        const QString name = sheet->dynamicCall("Name").toString();
        int rows = 0;
        int cols = 0;
        getUsedRange(sheet, rows, cols, false);
        if (rows < 1 || cols < 1) {
            emit workerWarning(QStringLiteral("跳过空白的工作表【%1】\n").arg(name));
            return WorkbookBatch::Verdict::Go;
        }
        emit workerShowLog(QStringLiteral("【%1】总行数：%2，总列数：%3").arg(name, QString::number(rows), QString::number(cols)));
        const QString nothingToDo = QStringLiteral("【%1】无需处理\n").arg(name);
        if (rows == 1 && cols == 1) {
            emit workerShowLog(nothingToDo);
            return WorkbookBatch::Verdict::Go;
        }
        emit workerShowLog(QStringLiteral("开始检测底部空行和右侧空列"));
        int validRows = 0;
        int validCols = 0;
        if ((suffix == QLatin1String("xlsx") || suffix == QLatin1String("xls")) && doc->openSheet(number - 1)) {
            validRows = doc->lastValidRow();
            validCols = doc->lastValidCol();
        }
        if (validRows == 0 || validCols == 0)
            getUsedRange(sheet, validRows, validCols, true);
        emit workerShowLog(
            QStringLiteral("【%1】有效区域：总行数：%2，总列数：%3").arg(name, QString::number(validRows), QString::number(validCols)));
        // A sheet without blank tail lines may still hold empty lines inside its data: the middle passes, when
        // asked, still run.
        if (rows == validRows && cols == validCols && !rmInfo.middleRows && !rmInfo.middleCols) {
            emit workerShowLog(nothingToDo);
            return WorkbookBatch::Verdict::Go;
        }
        const auto done = [&] {
            emit workerShowLog(QStringLiteral("完成：【%1】\n").arg(name));
            return WorkbookBatch::Verdict::Go;
        };
        if (!running)
            return done();
        if (rmInfo.bottomRows && rows > validRows) {
            emit workerShowLog(QStringLiteral("删除底部空行"));
            std::unique_ptr<QAxObject> tail(
                sheet->querySubObject("Rows(const QString&)", QStringLiteral("%1:%2").arg(validRows + 1).arg(rows)));
            if (tail)
                tail->dynamicCall("Delete()");
            rows = validRows;
            if (!running)
                return done();
        }
        if (rmInfo.rightCols && cols > validCols) {
            emit workerShowLog(QStringLiteral("删除右侧空列"));
            std::unique_ptr<QAxObject> tail(sheet->querySubObject(
                "Columns(const QString&)", columnToLetters(validCols + 1) + QLatin1Char(':') + columnToLetters(cols)));
            if (tail)
                tail->dynamicCall("Delete()");
            cols = validCols;
            if (!running)
                return done();
        }
        // The empty lines inside the valid area are found first, from the last up, then deleted.
        if (rmInfo.middleRows) {
            emit workerShowLog(QStringLiteral("检测并删除中间空行"));
            const QVector<QPair<int, int>> runs = emptyRuns(sheet, true, rmInfo.bottomRows ? validRows : rows);
            if (!running || !deleteRuns(sheet, true, runs))
                return done();
        }
        if (rmInfo.middleCols) {
            emit workerShowLog(QStringLiteral("检测并删除中间空列"));
            const QVector<QPair<int, int>> runs = emptyRuns(sheet, false, validCols);
            if (!running || !deleteRuns(sheet, false, runs))
                return done();
        }
        return done();
    };
    loop.run();
}
