// The table pages on a sheet with one formatted empty cell far from its data (XFD1048576, XFD1, A1048576): each
// loads exactly the clean sheet's cells and writes the clean sheet's result, with the test's address space capped
// so that work growing with the formatted rectangle fails instead of exhausting the machine. The oracle is the
// same page's output on the sheet without the stray cell, read back by openpyxl.
#include "tools/stats/ExtrUnique.h"
#include "tools/stats/GroupStat.h"
#include "tools/stats/PivotCancel.h"
#include "tools/stats/PivotTable.h"

#include "Base/ExcelBaseView.h"
#include "farcellbook.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "testsupport.h"

#include <GridStore.h>

#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

using namespace TablePageTest;
using PageTest::toolRecord;

namespace {

// Every cell of every row, the merges and the formats of the written workbook, as one comparable text.
const char *readBack = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(ws.title, ws.max_row, ws.max_column)
for row in ws.iter_rows():
    print([(c.value, c.data_type, c.number_format) for c in row])
print(sorted(str(r) for r in ws.merged_cells.ranges))
)";

} // namespace

class TablePageFarCellTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(fixtures.isValid());
        for (const QString &far : {"none", "XFD1048576", "XFD1", "A1048576"}) {
            QVERIFY(FarCellBook::write(book(far, 2000), far, 2000));
            QVERIFY(FarCellBook::write(book(far, 6000), far, 6000));
        }
        FarCellBook::limitMemory();
    }

    void sameAsClean_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("far");
        QTest::addColumn<int>("records");
        for (const char *far : {"XFD1048576", "XFD1", "A1048576"}) {
            for (const char *page : {"导出", "数据透视", "分组统计", "提取唯一值", "二维转一维"})
                QTest::addRow("%s %s", page, far) << page << far << 2000;
            // Past the rows the window's thread copies itself: the loader worker's path.
            QTest::addRow("导出 %s worker", far) << "导出" << far << 6000;
        }
    }

    void sameAsClean()
    {
        QFETCH(QString, page);
        QFETCH(QString, far);
        QFETCH(int, records);
        const QString clean = run(page, book("none", records), QStringLiteral("clean"));
        QVERIFY(!clean.isEmpty());
        const QString stray = run(page, book(far, records), QStringLiteral("far"));
        QVERIFY(!stray.isEmpty());
        TABULON_VERIFY_LINT(stray);
        TABULON_PYTHON(expected, QString::fromUtf8(readBack), {clean});
        TABULON_PYTHON(actual, QString::fromUtf8(readBack), {stray});
        QCOMPARE(actual.output.count(QLatin1Char('\n')), expected.output.count(QLatin1Char('\n')));
        QCOMPARE(actual.output, expected.output);
    }

    // A result wider than a sheet is refused before a file is asked for or written, never "导出成功".
    void pivotWiderThanASheet()
    {
        PivotTable pivot(toolRecord(17));
        pivot.resize(1024, 600);
        const QString input = fixtures.filePath(QStringLiteral("wide.xlsx"));
        TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook(write_only=True); ws = wb.create_sheet('宽')
ws.append(['区域', '编号', '金额'])
for i in range(16400):
    ws.append(['东' if i % 2 else '西', 'k%05d' % i, i])
wb.save(sys.argv[1])
)"),
                       {input});
        Q_UNUSED(made);
        PageTest::drop(&pivot, {input}, QPoint(100, 300));
        QTRY_VERIFY_WITH_TIMEOUT(!pivot.isTransferring(), 60000);
        QCOMPARE(pivot.model1->rowCount(), 16400);
        pivot.titleList = pivot.model1->headList();
        PivotTableInfo info;
        info.rowTitles = QStringList{"区域"};
        info.colTitles = QStringList{"编号"};
        info.valueTitles = QStringList{"金额"};
        info.colTotal = false;
        pivot.slotOnDialogAccept(info);
        QTRY_VERIFY_WITH_TIMEOUT(!pivot.isRunning(), 60000);
        QCOMPARE(pivot.model2->columnCount(), 16402);
        const QString path = output.filePath(QStringLiteral("wide-out.xlsx"));
        Prompt::Script script;
        script.answerPath(path);
        pivot.pushButtonExport_2->click();
        QCOMPARE(messages(script),
                 QStringList{"提示|导出的表格共4行、16402列，超出工作表的最大行数1048576或最大列数16384，无法导出"});
        QVERIFY(!QFileInfo::exists(path));
    }

private:
    QString book(const QString &far, int records) const
    {
        return fixtures.filePath(QStringLiteral("%1-%2.xlsx").arg(far).arg(records));
    }

    // Runs the page on the workbook as a user would and returns the file it wrote (empty when none).
    QString run(const QString &kind, const QString &input, const QString &tag)
    {
        const QString path = output.filePath(QStringLiteral("%1-%2-%3").arg(kind, tag, QFileInfo(input).fileName()));
        QFile::remove(path);
        Prompt::Script script;
        // The statistic's "完成" box would take an answer queued before it: the path is queued when it is asked.
        if (kind != QStringLiteral("分组统计"))
            script.answerPath(path);
        if (kind == QStringLiteral("数据透视")) {
            PivotTable page(toolRecord(17));
            page.resize(1024, 600);
            PageTest::drop(&page, {input}, QPoint(100, 300));
            if (!waitLoaded(&page, page.model1))
                return QString();
            page.titleList = page.model1->headList();
            PivotTableInfo info;
            info.rowTitles = QStringList{"部门"};
            info.colTitles = QStringList{"备注"};
            info.valueTitles = QStringList{"金额"};
            page.slotOnDialogAccept(info);
            if (!QTest::qWaitFor([&] { return !page.isRunning(); }, 60000))
                return QString();
            page.pushButtonExport_2->click();
        } else {
            std::unique_ptr<ExcelBaseView> page;
            if (kind == QStringLiteral("分组统计"))
                page.reset(new GroupStat(toolRecord(25)));
            else if (kind == QStringLiteral("提取唯一值"))
                page.reset(new ExtrUnique(toolRecord(56)));
            else if (kind == QStringLiteral("二维转一维"))
                page.reset(new PivotCancel(toolRecord(18)));
            else
                page.reset(new ExcelBaseView(toolRecord(56)));
            PageTest::drop(page.get(), {input});
            if (!waitLoaded(page.get(), page->model))
                return QString();
            if (auto *groups = qobject_cast<GroupStat *>(page.get())) {
                groups->model->sort(2, Qt::AscendingOrder);
                groups->groupCols = {2};
                groups->info.sorted = true;
                groups->info.mergeCells = true;
                groups->slotOnMenuClicked(StatType::SumIf, 3, QStringLiteral("分组求和"));
                if (!QTest::qWaitFor([&] { return messages(script).contains("提示|完成"); }, 60000))
                    return QString();
                script.answerPath(path);
                groups->slotOnPushButtonExportClicked();
            } else if (auto *unique = qobject_cast<ExtrUnique *>(page.get())) {
                unique->slotOnDialogAccept({2}, 2, false, false, true);
            } else if (auto *unpivot = qobject_cast<PivotCancel *>(page.get())) {
                PivotCancelInfo info;
                info.firstCol = 4;
                info.lastCol = 5;
                info.newTitles = QStringList{"项目", "值"};
                unpivot->slotOnDialogAccept(info);
                // The result is written on the page's worker.
                if (!QTest::qWaitFor([&] { return !unpivot->isBusy(); }, 60000))
                    return QString();
            } else {
                page->pushButtonExport->click();
            }
            if (!QTest::qWaitFor([&] { return !page->isTransferring(); }, 60000))
                return QString();
        }
        const QStringList said = messages(script);
        if (said.isEmpty() || !said.last().startsWith(QStringLiteral("提示|导出成功")) || !QFileInfo::exists(path)) {
            qWarning() << kind << input << said;
            return QString();
        }
        return path;
    }

    bool waitLoaded(ExcelBaseView *page, GridStore *model)
    {
        return QTest::qWaitFor([&] { return !page->isTransferring() && model->rowCount() > 0; }, 60000);
    }
    bool waitLoaded(ExcelBaseTwo *page, GridStore *model)
    {
        return QTest::qWaitFor([&] { return !page->isTransferring() && model->rowCount() > 0; }, 60000);
    }

    QTemporaryDir fixtures;
    QTemporaryDir output;
};

QTEST_MAIN(TablePageFarCellTest)
#include "tst_tablepagefarcell.moc"
