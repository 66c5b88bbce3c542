// The Tabulon side of the CSV tools benchmark (run.sh times it in fresh processes against a Python csv script).
// Each job drives the tool's page offscreen as a user does: the page opened as the catalogue opens it, the inputs
// added to its list, "执行" pressed, the settings dialog set and submitted, the folder or file chosen, then the task
// waited for until its closing message and the button back to "执行".
//
//   bench_csvtools convert FOLDER INPUT       转换CSV编码: GBK "," read, UTF-8 ";" written, 跳过空行, into FOLDER
//   bench_csvtools split FOLDER INPUT         拆分CSV: GBK "," both ways, 1 title row, parts of 100,000 rows
//                                             (CSVTOOLS_PART_ROWS sets another size for a quick check)
//   bench_csvtools merge OUTPUT INPUT...      合并CSV: GBK "," both ways, 1 title row, into OUTPUT
//
// Prints the seconds from the press to the end of the task; fails on any other message box or a red log line.
#include "../common/PageDriver.h"
#include "../common/pagetask.h"

#include "dialogs/CsvSetDialog.h"
#include "tools/files/CsvConvert.h"
#include "tools/files/CsvSplit.h"
#include "tools/files/CsvUnion.h"
#include "widgets/CsvGroupBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBrowser>

#include <ProcessHeap.h>

#include <cstdio>

namespace {

struct Settings
{
    QString readCodec, readSeparator, writeCodec, writeSeparator;
    int heads = 0;
    int split = 1;
    bool skipEmpty = false;
};

template <class Page>
int run(int id, const QStringList &inputs, const QString &target, const Settings &s)
{
    const auto page = PageTask::create<Page>(id);
    if (!page)
        return 1;
    PageDriver driver({}, target, QStringLiteral("任务完成"));
    page->addFiles(inputs);
    if (page->filePathList.size() != inputs.size()) {
        std::fprintf(stderr, "the page took %d of %d inputs\n", int(page->filePathList.size()), int(inputs.size()));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    const QString idle = page->pushButtonExport->text();
    PageDriver::onModal("CsvSetDialog", [s](QWidget *modal) {
        auto *dialog = static_cast<CsvSetDialog *>(modal);
        dialog->groupBoxRead->setCodecAndSeparator(s.readCodec, s.readSeparator);
        dialog->groupBoxWrite->setCodecAndSeparator(s.writeCodec, s.writeSeparator);
        dialog->spinBoxHead->setValue(s.heads);
        dialog->spinBoxSplit->setValue(s.split);
        dialog->checkBoxEmpty->setChecked(s.skipEmpty);
        dialog->pushButtonAccept->click();
    });
    page->pushButtonExport->click();
    // The closing message comes before the worker's thread has wound down.
    if (driver.waitForDone())
        driver.waitUntil([&] { return page->pushButtonExport->text() == idle; });
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (const int code = driver.exitCode())
        return code;
    // A red line is a file skipped or a part not written.
    if (page->textBrowserLog->toHtml().contains(QStringLiteral("#ff0000"), Qt::CaseInsensitive)) {
        std::fprintf(stderr, "the log shows a failure:\n%s\n", qPrintable(page->textBrowserLog->toPlainText()));
        return 1;
    }
    std::printf("%.3f\n", seconds);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    prepareProcessHeap(); // as the program sets up its heap
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_csvtools convert|split FOLDER INPUT | merge OUTPUT INPUT...\n");
        return 2;
    }
    const QString job = args.at(0);
    const QString target = args.at(1);
    const QStringList inputs = args.mid(2);
    if (job == QLatin1String("convert"))
        return run<CsvConvert>(14, inputs, target, {"GBK", ",", "UTF-8", ";", 0, 1, true});
    if (job == QLatin1String("split")) {
        const int part = qEnvironmentVariableIntValue("CSVTOOLS_PART_ROWS");
        return run<CsvSplit>(12, inputs, target, {"GBK", ",", "GBK", ",", 1, part > 0 ? part : 100000, false});
    }
    if (job == QLatin1String("merge"))
        return run<CsvUnion>(3, inputs, target, {"GBK", ",", "GBK", ",", 1, 1, false});
    std::fprintf(stderr, "unknown job\n");
    return 2;
}
