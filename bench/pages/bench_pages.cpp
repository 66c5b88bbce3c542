// A single-table page loading a 100,000 x 10 sheet through its loader worker and exporting it back, against
// SheetDoc reading and writing the same cells alone, in one run.
//
// Usage: bench_pages [WORKBOOK.xlsx]   (without a workbook one is generated in a temporary folder)
#include "Base/ExcelBaseView.h"
#include "Base/Prompt.h"

#include <GridStore.h>
#include <SheetDoc.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Rows = 100000;
constexpr int Columns = 10;

bool generate(const QString &path)
{
    SheetDoc doc(path);
    if (!doc.openSheet(0))
        return false;
    const QStringList words = {QStringLiteral("北京市朝阳区"), QStringLiteral("Zhang San"), QStringLiteral("备注信息")};
    const QDateTime day(QDate(2024, 1, 31), QTime(8, 30));
    for (int col = 1; col <= Columns; ++col)
        doc.write(1, col, QStringLiteral("标题%1").arg(col), doc.m_headFormat);
    for (int row = 2; row <= Rows; ++row) {
        for (int col = 1; col <= Columns; ++col) {
            QVariant value;
            switch (col % 3) {
            case 0: value = words.at((row + col) % words.size()); break;
            case 1: value = row * 1.5 + col; break;
            default: value = day.addDays(row % 1000); break;
            }
            doc.write(row, col, value, doc.m_bodyFormat);
        }
    }
    return doc.save();
}

// SheetDoc alone: open, then the reads the loader makes for every cell.
qint64 bareRead(const QString &path, int &cells)
{
    QElapsedTimer timer;
    timer.start();
    SheetDoc doc(path);
    doc.openSheet(0);
    static const int roles[] = {Qt::DisplayRole, Qt::BackgroundRole, Qt::ForegroundRole, Qt::TextAlignmentRole,
                                Qt::FontRole};
    cells = 0;
    for (int row = 2; row <= doc.m_rows; ++row) {
        for (int col = 1; col <= doc.m_cols; ++col) {
            for (int role : roles)
                doc.read(row, col, role);
            ++cells;
        }
    }
    return timer.elapsed();
}

// SheetDoc alone: the same values written with the body format under a header row, then saved.
qint64 bareWrite(const QString &path, const GridStore *model)
{
    QElapsedTimer timer;
    timer.start();
    SheetDoc doc(path);
    doc.openSheet(0);
    for (int col = 0; col < model->columnCount(); ++col)
        doc.write(1, col + 1, model->headText(col), doc.m_headFormat);
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int col = 0; col < model->columnCount(); ++col)
            doc.write(row + 2, col + 1, model->data(row, col), doc.m_bodyFormat);
    }
    doc.save();
    return timer.elapsed();
}

template <typename Signal>
qint64 timeUntil(WorkerView *worker, Signal signal, const std::function<void()> &start)
{
    QEventLoop loop;
    QObject::connect(worker, signal, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QElapsedTimer timer;
    timer.start();
    start();
    loop.exec();
    return timer.elapsed();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : folder.filePath(QStringLiteral("bench.xlsx"));
    if (argc <= 1) {
        std::printf("generating %d x %d ...\n", Rows, Columns);
        if (!generate(path)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return 1;
        }
    }

    int cells = 0;
    const qint64 readMs = bareRead(path, cells);

    // Boxes would wait for a click: answer them, and name the export file.
    const QString exportPath = folder.filePath(QStringLiteral("export.xlsx"));
    Prompt::setHandler([&](const Prompt::Request &request) {
        Prompt::Answer answer;
        answer.button = QMessageBox::Ok;
        if (request.kind == Prompt::Kind::SaveFile)
            answer.paths = QStringList{exportPath};
        return answer;
    });
    AppInfo info;
    info.name = QStringLiteral("bench");
    auto *page = new ExcelBaseView(info);
    const qint64 loadMs = timeUntil(page->worker, &WorkerView::importFinished, [&] { page->loadFile(path); });
    const qint64 exportMs =
        timeUntil(page->worker, &WorkerView::exportFinished, [&] { page->slotOnPushButtonExportClicked(); });
    const qint64 writeMs = bareWrite(folder.filePath(QStringLiteral("bare.xlsx")), page->model);
    std::printf("cells: %d (%d rows x %d columns)\n", cells, page->model->rowCount(), page->model->columnCount());
    std::printf("bare read  %7lld ms   page load   %7lld ms   ratio %.2f (target <= 2)\n", readMs, loadMs,
                double(loadMs) / qMax<qint64>(readMs, 1));
    std::printf("bare write %7lld ms   page export %7lld ms   ratio %.2f (target <= 2)\n", writeMs, exportMs,
                double(exportMs) / qMax<qint64>(writeMs, 1));
    delete page;
    Prompt::setHandler({});
    return 0;
}
