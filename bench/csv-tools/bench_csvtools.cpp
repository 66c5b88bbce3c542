// The Tabulon side of the CSV tools benchmark (run.sh times it in fresh processes against a Python csv script).
// Each job drives the tool's page offscreen as a user does: the inputs dropped on the page, "执行" pressed, the
// settings dialog set and submitted, the folder or file chosen, then the task waited for until the button reads
// "执行" again.
//
//   bench_csvtools convert FOLDER INPUT       转换CSV编码: GBK "," read, UTF-8 ";" written, 跳过空行, into FOLDER
//   bench_csvtools split FOLDER INPUT         拆分CSV: GBK "," both ways, 1 title row, parts of 100,000 rows
//                                             (CSVTOOLS_PART_ROWS sets another size for a quick check)
//   bench_csvtools merge OUTPUT INPUT...      合并CSV: GBK "," both ways, 1 title row, into OUTPUT
//
// Prints the seconds from the press to the end of the task; fails when the log shows a red line or no finish.
#include "Base/ExcelBaseList.h"
#include "Base/Prompt.h"
#include "app/AppInfo.h"
#include "dialogs/CsvSetDialog.h"
#include "tools/files/CsvConvert.h"
#include "tools/files/CsvSplit.h"
#include "tools/files/CsvUnion.h"
#include "widgets/CsvGroupBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <memory>

namespace {

AppInfo tool(int id, const QString &className, const QString &name)
{
    AppInfo info;
    info.id = id;
    info.className = className;
    info.name = name;
    return info;
}

void drop(QWidget *page, const QStringList &paths)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &enter);
    QDropEvent event(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &event);
}

struct Settings
{
    QString readCodec, readSeparator, writeCodec, writeSeparator;
    int heads = 0;
    int split = 1;
    bool skipEmpty = false;
};

// Sets the settings dialog as soon as it opens and submits it.
void answerDialog(const Settings &s)
{
    auto *timer = new QTimer;
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, s] {
        auto *dialog = qobject_cast<CsvSetDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        dialog->groupBoxRead->setCodecAndSeparator(s.readCodec, s.readSeparator);
        dialog->groupBoxWrite->setCodecAndSeparator(s.writeCodec, s.writeSeparator);
        dialog->spinBoxHead->setValue(s.heads);
        dialog->spinBoxSplit->setValue(s.split);
        dialog->checkBoxEmpty->setChecked(s.skipEmpty);
        dialog->pushButtonAccept->click();
    });
    timer->start();
}

int run(ExcelBaseList *page, const QStringList &inputs, const QString &target, const Settings &settings)
{
    Prompt::setHandler([target](const Prompt::Request &request) {
        Prompt::Answer answer{QMessageBox::Ok, {}, {}};
        if (request.kind == Prompt::Kind::ExistingFolder || request.kind == Prompt::Kind::SaveFile)
            answer.paths = QStringList{target};
        return answer;
    });
    drop(page, inputs);
    if (page->filePathList.size() != inputs.size()) {
        std::fprintf(stderr, "the page took %d of %d inputs\n", int(page->filePathList.size()), int(inputs.size()));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    answerDialog(settings);
    page->pushButtonExport->click();
    while (page->pushButtonExport->text() != QStringLiteral("执行"))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = timer.nsecsElapsed() / 1e9;
    // A red line is a file skipped or a failure; a task that ran through says "任务完成".
    if (page->textBrowserLog->toHtml().contains(QStringLiteral("#ff0000"), Qt::CaseInsensitive)
        || !page->textBrowserLog->toPlainText().contains(QStringLiteral("任务完成"))) {
        std::fprintf(stderr, "the log shows a failure:\n%s\n", qPrintable(page->textBrowserLog->toPlainText()));
        return 1;
    }
    std::printf("%.3f\n", seconds);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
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
    if (job == QLatin1String("convert")) {
        CsvConvert page(tool(14, QStringLiteral("CsvConvert"), QStringLiteral("转换CSV编码")));
        return run(&page, inputs, target, {"GBK", ",", "UTF-8", ";", 0, 1, true});
    }
    if (job == QLatin1String("split")) {
        CsvSplit page(tool(12, QStringLiteral("CsvSplit"), QStringLiteral("拆分CSV")));
        const int part = qEnvironmentVariableIntValue("CSVTOOLS_PART_ROWS");
        return run(&page, inputs, target, {"GBK", ",", "GBK", ",", 1, part > 0 ? part : 100000, false});
    }
    if (job == QLatin1String("merge")) {
        CsvUnion page(tool(3, QStringLiteral("CsvUnion"), QStringLiteral("合并CSV")));
        return run(&page, inputs, target, {"GBK", ",", "GBK", ",", 1, 1, false});
    }
    std::fprintf(stderr, "unknown job\n");
    return 2;
}
