// bench_pivot INPUT OUTPUT: a "数据透视" page offscreen as a user drives it: 导入表1 answered with INPUT, 转换
// pressed and its dialog answered (column 1 into 行, column 2 into 列, column 3 into 值, 求和, both totals ticked,
// 提交), then 导出表2 answered with OUTPUT; exits when the export has reported its end. Set BENCH_STEPS=1 for the
// time of each step on the error output. An OUTPUT ending in .tsv gets the right table as tab-separated text in
// place of the export (the form of bench/pivot/write_tsv.py): 20,000 column keys do not fit into a sheet.
#include "../common/PageDriver.h"
#include "app/AppInfo.h"
#include "tools/stats/PivotTable.h"

#include <GridStore.h>
#include <ProcessHeap.h>

#include <QApplication>
#include <QFile>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <cstdio>

namespace {

// Moves the title from "未使用" into the list, as a drag would.
void place(QWidget *dialog, const char *list, const QString &title)
{
    auto *all = dialog->findChild<QListWidget *>(QStringLiteral("listWidgetAll"));
    const QList<QListWidgetItem *> found = all->findItems(title, Qt::MatchExactly);
    if (!found.isEmpty())
        dialog->findChild<QListWidget *>(QLatin1String(list))->addItem(all->takeItem(all->row(found.first())));
}

// Answers the layout dialog: the titles into 行, 列 and 值, 求和, both totals, 提交.
void answerLayout(QWidget *dialog, const QStringList &titles)
{
    place(dialog, "listWidgetRow", titles.value(0));
    place(dialog, "listWidgetCol", titles.value(1));
    place(dialog, "listWidgetVal", titles.value(2));
    dialog->findChild<QComboBox *>(QStringLiteral("comboBox"))->setCurrentText(QStringLiteral("求和"));
    dialog->findChild<QCheckBox *>(QStringLiteral("checkBoxRowSummary"))->setChecked(true);
    dialog->findChild<QCheckBox *>(QStringLiteral("checkBoxColSummary"))->setChecked(true);
    dialog->findChild<QPushButton *>(QStringLiteral("pushButtonAccept"))->click();
}

// The table as write_tsv.py writes it: numbers with 17 significant digits, empty cells empty.
bool writeTsv(const GridStore *model, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray line;
    for (int row = 0; row < model->rowCount(); ++row) {
        line.clear();
        for (int column = 0; column < model->columnCount(); ++column) {
            if (column > 0)
                line += '\t';
            const QVariant value = model->data(row, column, Qt::EditRole);
            if (value.userType() == QMetaType::Double)
                line += QByteArray::number(value.toDouble(), 'g', 17);
            else if (value.isValid())
                line += value.toString().toUtf8();
        }
        line += '\n';
        file.write(line);
    }
    return file.flush();
}

} // namespace

int main(int argc, char **argv)
{
    prepareProcessHeap(); // as the program sets up its heap
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_pivot INPUT OUTPUT\n");
        return 2;
    }
    PageDriver driver({QString::fromLocal8Bit(argv[1])}, QString::fromLocal8Bit(argv[2]), QStringLiteral("导出成功"));
    AppInfo info;
    info.id = 17;
    info.name = QStringLiteral("数据透视");
    PivotTable page(info);
    page.setWindowTitle(info.name);
    driver.step("page");
    page.pushButtonImport_1->click();
    if (driver.waitUntil([&] { return !page.isTransferring() && page.model1->rowCount() > 0; })) {
        driver.step("imported");
        const QStringList titles = page.model1->headList().mid(0, 3);
        PageDriver::onModal("PivotTableDialog", [titles](QWidget *dialog) { answerLayout(dialog, titles); });
        page.pushButtonTodo->click();
        driver.waitUntil([&] { return !page.isRunning(); });
        driver.step("pivot");
        const QString output = QString::fromLocal8Bit(argv[2]);
        if (output.endsWith(QLatin1String(".tsv"))) {
            const bool written = page.model2->rowCount() > 0 && writeTsv(page.model2, output);
            driver.step("written");
            return written ? 0 : 1;
        }
        if (page.model2->rowCount() > 0) {
            page.pushButtonExport_2->click();
            driver.waitForDone();
            driver.step("exported");
        }
    }
    return driver.exitCode();
}
