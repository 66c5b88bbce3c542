// The Tabulon side of the workbook-creation benchmark (run.sh times it in fresh processes against an openpyxl
// script):
//
//   bench_createexcel generate FOLDER [OUTPUTS [formulas]]
//                                                  writes FOLDER/模板.xlsx (50 rows of content, 20 placeholder
//                                                  cells; with `formulas`, a formula beside every row and a total
//                                                  row) and FOLDER/任务.xlsx (one row per output)
//   bench_createexcel create TEMPLATE TASK FOLDER  the whole task as the user waits for it after choosing the
//                                                  folder: the page reads the task table and claims the output
//                                                  paths, then the normal-mode worker writes every output
//   bench_createexcel reads TEMPLATE COUNT         opens the template's first sheet through SheetDoc and COUNT
//                                                  times fills a cell and reads an empty one, as a filling tool
//                                                  reads around the cells it wrote; prints the seconds
#include "tools/files/CreateExcel.h"
#include "tools/files/WorkerCreateExcelXlsx.h"

#include "app/ToolFactory.h"

#include "../common/benchdata.h"

#include <SheetDoc.h>
#include <xlsxdocument.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ProcessHeap.h>

namespace {

constexpr int TemplateRows = 50;
constexpr int TemplateColumns = 8;
constexpr int Fields = 20;

// The template: 50 rows x 8 columns of texts, numbers and dates, in which 20 cells hold placeholders: the even
// fields alone in their cell, the odd ones inside a label.
bool generateTemplate(const QString &path, bool formulas)
{
    Xlsx::Document document;
    if (!document.addSheet(QStringLiteral("登记表")))
        return false;
    const QStringList words = {QStringLiteral("北京市朝阳区"), QStringLiteral("申请单位"), QStringLiteral("备注信息"),
                               QStringLiteral("OK"), QStringLiteral("审核意见"), QStringLiteral("待复核")};
    if (!BenchData::writeTypedRows(document, 1, TemplateRows, TemplateColumns, words))
        return false;
    Xlsx::Format label;
    label.setFontBold(true);
    for (int k = 0; k < Fields; ++k) {
        const int row = 2 + k * 2;
        const int col = 2 + k % 5;
        const QString field = QStringLiteral("{字段%1}").arg(k + 1);
        const QString text = k % 2 == 0 ? field : QStringLiteral("第%1项：").arg(k + 1) + field + QStringLiteral("。");
        if (!document.write(row, col, text, label))
            return false;
    }
    if (formulas) {
        // Each row counted beside it and the counts totalled below: formulas reading the filled cells.
        for (int row = 1; row <= TemplateRows; ++row)
            document.write(row, TemplateColumns + 1, QStringLiteral("=COUNTA(A%1:H%1)").arg(row));
        document.write(TemplateRows + 1, TemplateColumns + 1, QStringLiteral("=SUM(I1:I%1)").arg(TemplateRows));
    }
    document.setColumnWidth(1, 20);
    return document.saveAs(path);
}

// The task table: 文件名 and the 20 fields, one row per output; even fields numbers, odd fields texts.
bool generateTask(const QString &path, int outputs)
{
    Xlsx::Document document;
    if (!document.addSheet(QStringLiteral("任务")))
        return false;
    document.write(1, 1, QStringLiteral("文件名"));
    for (int k = 0; k < Fields; ++k)
        document.write(1, 2 + k, QStringLiteral("字段%1").arg(k + 1));
    for (int i = 0; i < outputs; ++i) {
        const int row = 2 + i;
        if (!document.write(row, 1, QStringLiteral("申请表%1").arg(i + 1, 4, 10, QLatin1Char('0'))))
            return false;
        for (int k = 0; k < Fields; ++k) {
            const QVariant value = k % 2 == 0 ? QVariant(i * 100 + k + 0.25)
                                              : QVariant(QStringLiteral("值%1-%2").arg(i + 1).arg(k + 1));
            if (!document.write(row, 2 + k, value))
                return false;
        }
    }
    return document.saveAs(path);
}

int create(const QString &templatePath, const QString &taskPath, const QString &folder)
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<CreateExcel> page;
    for (const AppInfo &info : appInfoList)
        if (info.id == 26)
            page.reset(qobject_cast<CreateExcel *>(createToolPage(info)));
    if (!page)
        return 1;
    page->templatePath = templatePath;
    page->taskPath = taskPath;
    const QList<TaskVarInfo> tasks = page->readTaskVarList(1);
    QStringList paths;
    if (tasks.isEmpty() || !page->checkExportFiles(folder, tasks, paths)) {
        std::fprintf(stderr, "the task table or the outputs were refused\n");
        return 1;
    }
    const double prepared = timer.nsecsElapsed() / 1e9;

    WorkerCreateExcelXlsx worker;
    QString failure;
    QObject::connect(&worker, &Worker::workerOnError, [&failure](const QString &text) { failure = text; });
    worker.slotToCreateExcel(templatePath, paths, folder, tasks, false);
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "the task failed: %s\n", qPrintable(failure));
        return 1;
    }
    std::printf("task table and paths %.3f s, whole task %.3f s\n", prepared, timer.nsecsElapsed() / 1e9);
    return 0;
}

// Reads after writes on a sheet with formulas: each read of an empty cell asks the formula evaluator whether an
// array formula fills it, on a workbook changed since its last read.
int readsAfterWrites(const QString &templatePath, int count)
{
    SheetDoc document(templatePath);
    if (!document.openSheet(0))
        return 1;
    QElapsedTimer timer;
    timer.start();
    int filled = 0;
    for (int i = 0; i < count; ++i) {
        const int row = 1 + i % TemplateRows;
        document.write(row, TemplateColumns + 2, i, Qt::EditRole);
        filled += document.read(row, TemplateColumns + 3).isValid();
    }
    std::printf("%d writes and empty reads %.3f s (%d read a value)\n", count, timer.nsecsElapsed() / 1e9, filled);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    prepareProcessHeap(); // as the program sets up its heap
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args.at(0) == QLatin1String("generate")) {
        const QDir folder(args.at(1));
        if (!QDir().mkpath(folder.path()) || !generateTemplate(folder.filePath(QStringLiteral("模板.xlsx")), args.value(3) == QLatin1String("formulas"))
            || !generateTask(folder.filePath(QStringLiteral("任务.xlsx")), args.value(2, QStringLiteral("1000")).toInt()))
            return 1;
        return 0;
    }
    if (args.size() >= 3 && args.at(0) == QLatin1String("reads"))
        return readsAfterWrites(args.at(1), args.at(2).toInt());
    if (args.size() >= 4 && args.at(0) == QLatin1String("create"))
        return create(args.at(1), args.at(2), args.at(3));
    std::fprintf(stderr, "usage: bench_createexcel generate FOLDER [OUTPUTS [formulas]] | reads TEMPLATE COUNT | create TEMPLATE TASK FOLDER\n");
    return 2;
}
