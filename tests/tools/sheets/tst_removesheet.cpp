// The remove-sheets tool: its workers in normal mode and in call mode under both suites' call forms, and its page
// and dialog as a user drives them offscreen; the files written read back by openpyxl and checked by the lint.
#include "tools/sheets/RemoveSheet.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/support/crosssheetbook.h"
#include "tests/support/stagedreplace.h"
#include "tests/tools/sheets/SheetFixtures.h"
#include "widgets/SheetFilterWidget.h"

#include <officetestseam.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace SheetFixtures;
using TablePageTest::onNextModal;

namespace {

const QStringList Modes{"normal", "Excel", "WPS"};

struct Outcome
{
    QStringList errors;
    QStringList warnings;
    QStringList finished;
    QString target;
    // The item number fetched before each "Delete()" in call mode.
    QList<int> deletedItems;
};

template <typename Task>
Outcome runTask(typename Run<Task>::Slot slot, const QString &mode, const QString &folder, const QString &input,
                const SheetFilterInfo &filter)
{
    const bool callMode = mode != "normal";
    WorkerCom::defaultOffice = callMode ? mode : QString();
    Run<Task> run(folder);
    Office::TestSeam::startTrace();
    run.run(slot, {input}, filter, callMode);
    Outcome outcome{textsOf(run.errors), textsOf(run.warnings), textsOf(run.finished), run.targets.first(), {}};
    int lastItem = 0;
    for (const QString &call : Office::TestSeam::takeTrace()) {
        if (call.startsWith("Sheets.Item("))
            lastItem = call.mid(12).chopped(1).toInt();
        else if (call.contains(".Delete"))
            outcome.deletedItems << lastItem;
    }
    return outcome;
}

Outcome removeSheets(const QString &mode, const QString &folder, const QString &input, const SheetFilterInfo &filter)
{
    return mode == "normal" ? runTask<WorkerRemoveSheetXlsx>(&WorkerRemoveSheetXlsx::slotToRemoveSheet, mode, folder,
                                                             input, filter)
                            : runTask<WorkerRemoveSheetCom>(&WorkerRemoveSheetCom::slotToRemoveSheet, mode, folder,
                                                            input, filter);
}

const AppInfo &removeRecord()
{
    for (const AppInfo &info : appInfoList) {
        if (info.id == 49)
            return info;
    }
    return appInfoList.first();
}

QString checkedChoice(QWidget *dialog)
{
    for (QRadioButton *button : dialog->findChildren<QRadioButton *>()) {
        if (button->isChecked())
            return button->text();
    }
    return QString();
}

} // namespace

class TestRemoveSheet : public QObject
{
    Q_OBJECT

private:
    BookCache m_books;
    TaskFolders m_folders;

private slots:
    void init() { m_folders.next(); }

    void cleanup()
    {
        Office::TestSeam::reset();
        WorkerCom::defaultOffice.clear();
    }

    void removesChosenSheets_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("sheets");
        QTest::addColumn<int>("active");
        QTest::addColumn<SheetFilterInfo>("filter");
        QTest::addColumn<QStringList>("expected"); // empty: skipped, no output
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<int>>("items"); // call mode: the items deleted, in order

        const QStringList abc{"A", "B", "C"};
        const QString allChosen = "【a.xlsx】中的所有工作表都满足匹配条件，无法删除全部工作表，跳过该文件";
        for (const QString &mode : Modes) {
            const auto row = [&mode](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", qPrintable(mode), name);
            };
            row("numbers 1 and 3") << mode << abc << 0 << byNumbers({1, 3}) << QStringList{"B"} << QStringList()
                                   << "" << QList<int>{1, 2};
            row("numbers beyond the workbook dropped first")
                << mode << abc << 0 << byNumbers({2, 4, 9}) << QStringList{"A", "C"}
                << QStringList{"输入的工作表编号：4，大于当前文件的工作表个数：3", "输入的工作表编号：9，大于当前文件的工作表个数：3"}
                << "" << QList<int>{2};
            row("every number") << mode << abc << 0 << byNumbers({1, 2, 3}) << QStringList()
                                << QStringList{allChosen} << "" << QList<int>();
            row("every name contains the keyword")
                << mode << QStringList{"月报1", "月报2"} << 0 << byName("月报", 2) << QStringList()
                << QStringList{allChosen} << "" << QList<int>();
            row("one sheet") << mode << QStringList{"A"} << 0 << byName("zz") << QStringList()
                             << QStringList{"【a.xlsx】仅有一个工作表，跳过该文件"} << "" << QList<int>();
            row("the active sheet") << mode << QStringList{"A", "B"} << 1 << ofType(SheetFilterType::ActiveSheet)
                                    << QStringList{"A"} << QStringList() << "" << QList<int>{2};
        }
        // The last shown sheet beside a hidden one: the suites refuse to delete it; normal mode deletes it and the
        // saved workbook shows the sheet that is left.
        QTest::newRow("normal: the last shown sheet")
            << "normal" << QStringList{"A", "~B"} << 0 << byNumbers({1}) << QStringList{"B"} << QStringList() << ""
            << QList<int>();
        for (const QString office : {"Excel", "WPS"}) {
            QTest::addRow("%s: the last shown sheet", qPrintable(office))
                << office << QStringList{"A", "~B"} << 0 << byNumbers({1}) << QStringList() << QStringList()
                << "【a.xlsx】删除工作表【A】失败！" << QList<int>{1};
        }
    }

    void removesChosenSheets()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, sheets);
        QFETCH(int, active);
        QFETCH(SheetFilterInfo, filter);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, warnings);
        QFETCH(QString, error);
        QFETCH(QList<int>, items);

        const QString input = m_folders.in + "/a.xlsx";
        m_books.place({{input, sheets, active}});
        const Outcome outcome = removeSheets(mode, m_folders.out, input, filter);

        QCOMPARE(outcome.warnings, warnings);
        if (mode != "normal")
            QCOMPARE(outcome.deletedItems, items);
        if (!error.isEmpty()) {
            QCOMPARE(outcome.errors, QStringList{error});
            QVERIFY(outcome.finished.isEmpty());
            return;
        }
        if (expected.isEmpty()) {
            // The only workbook refused: the task ends as an error naming it, nothing in the export folder.
            QCOMPARE(outcome.errors.size(), 1);
            QVERIFY2(outcome.errors.first().startsWith("没有处理任何文件\n未处理的文件1个：\na.xlsx："),
                     qPrintable(outcome.errors.first()));
            QVERIFY(outcome.finished.isEmpty());
            QVERIFY(!QFileInfo::exists(outcome.target));
            return;
        }
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        QCOMPARE(outcome.finished.size(), 1);
        QCOMPARE(outcome.finished.first().section('\n', 0, 0), "任务完成，导出位置：" + m_folders.out);
        TABULON_VERIFY_LINT(outcome.target);
        const Seen seen = readBook(outcome.target);
        QCOMPARE(seen.sheets, expected);
        QCOMPARE(seen.firstCells, expected);
    }

    void referencesBecomeErrors_data()
    {
        QTest::addColumn<QString>("mode");
        for (const QString &mode : Modes)
            QTest::newRow(qPrintable(mode)) << mode;
    }

    // Everything pointing into the deleted sheet becomes #REF! in every mode, as the suites write it: formulas,
    // the defined name, the list validation, the conditional format, the hyperlink and the chart.
    void referencesBecomeErrors()
    {
        QFETCH(QString, mode);
        const QString input = m_folders.in + "/refs.xlsx";
        QVERIFY(CrossSheetBook::make(input));
        const Outcome outcome = removeSheets(mode, m_folders.out, input, byName("Lists"));
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        TABULON_VERIFY_LINT(outcome.target);
        const QString wrong =
            CrossSheetBook::differences(CrossSheetBook::readBack(outcome.target), CrossSheetBook::deleted());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // The dialog: no "所有工作表", opens on 工作表名称 with 等于 and no keyword, refuses an empty keyword and stays
    // open; the accepted choice runs the task in call mode.
    void dialogAndCallModeTask()
    {
        WorkerCom::defaultOffice = "Excel";
        const QString a = m_folders.in + "/a.xlsx";
        m_books.place({{a, {"A", "B", "C"}}});
        std::unique_ptr<ExcelBaseList> page(static_cast<ExcelBaseList *>(createToolPage(removeRecord())));
        QVERIFY(qobject_cast<RemoveSheet *>(page.get()));
        QCOMPARE(page->comboBoxMode->currentText(), QStringLiteral("调用模式"));
        QVERIFY(page->comboBoxMode->isEnabled());
        QCOMPARE(page->suffixList, (QStringList{"xlsx", "xls"}));
        QCOMPARE(page->aboutList.first().title, QStringLiteral("普通模式和调用模式有何区别？"));
        PageTest::drop(page.get(), {a});

        // Answers are taken in order by whatever is asked: the folder answer is queued only once the refusal box
        // has been answered with its default.
        Prompt::Script script;
        QString title, question, checked, logic, keyword;
        bool allOffered = true;
        QStringList refusals;
        onNextModal([&](QWidget *modal) {
            title = modal->windowTitle();
            question = modal->findChild<QLabel *>("label")->text();
            checked = checkedChoice(modal);
            logic = modal->findChild<QComboBox *>()->currentText();
            keyword = modal->findChildren<QLineEdit *>().first()->text();
            for (QRadioButton *button : modal->findChildren<QRadioButton *>()) {
                if (button->text() == "所有工作表")
                    allOffered = !button->isHidden();
            }
            auto *accept = modal->findChild<QPushButton *>("pushButtonAccept");
            accept->click();
            refusals = PageTest::promptTexts(script);
            QVERIFY(modal->isVisible());
            modal->findChild<SheetFilterWidget *>()->setSheetFilterInfo(byNumbers({1, 3}));
            script.answerPath(m_folders.out);
            accept->click();
        });
        page->pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 60000);

        QCOMPARE(title, QStringLiteral("选项设置"));
        QCOMPARE(question, QStringLiteral("从每个文件中删除哪些工作表？"));
        QCOMPARE(checked, QStringLiteral("工作表名称"));
        QCOMPARE(logic, QStringLiteral("等于"));
        QCOMPARE(keyword, QString());
        QVERIFY(!allOffered);
        QCOMPARE(refusals, QStringList{"提示|未填写工作表名关键词"});
        QCOMPARE(PageTest::promptTexts(script).last(), "提示|任务完成，导出位置：" + m_folders.out);
        QCOMPARE(readBook(m_folders.out + "/a.xlsx").sheets, QStringList{"B"});
    }

    // An old output of the same name in the chosen folder stays byte for byte until the new one is saved whole,
    // then goes to the recycle bin; a skipped workbook, a refused save or an old file that will not go leave it,
    // with no working copy beside it. Both modes, from the page.
    void oldOutputStaysUnlessDone_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("ending");
        for (const char *mode : {"普通模式", "调用模式"}) {
            for (const char *ending : {"done", "skipped", "save refused", "trash refused"})
                QTest::addRow("%s, %s", mode, ending) << QString(mode) << QString(ending);
        }
    }

    void oldOutputStaysUnlessDone()
    {
        QFETCH(QString, mode);
        QFETCH(QString, ending);
        WorkerCom::defaultOffice = "Excel";
        const QString a = m_folders.in + "/a.xlsx";
        m_books.place({{a, {"A", "B", "C"}}});
        const QString old = m_folders.out + "/a.xlsx";
        {
            QFile file(old);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old output");
        }
        RemoveSheet page(removeRecord());
        page.comboBoxMode->setCurrentText(mode);
        PageTest::drop(&page, {a});
        StagedReplace staged(ending == "save refused", ending == "trash refused");
        Prompt::Script script;
        script.answerPath(m_folders.out);
        const SheetFilterInfo answer = byName(ending == "skipped" ? "Z" : "B");
        onNextModal([answer](QWidget *modal) {
            modal->findChild<SheetFilterWidget *>()->setSheetFilterInfo(answer);
            modal->findChild<QPushButton *>("pushButtonAccept")->click();
        });
        page.pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(page.pushButtonExport->text(), QStringLiteral("执行"), 60000);

        const QString box = PageTest::promptTexts(script).last();
        QCOMPARE(QDir(m_folders.out).entryList(QDir::Files | QDir::Hidden), QStringList{"a.xlsx"});
        if (ending == "done") {
            QCOMPARE(box, "提示|任务完成，导出位置：" + m_folders.out);
            QCOMPARE(staged.trashed, QStringList{"a.xlsx"});
            TABULON_VERIFY_LINT(old);
            QCOMPARE(readBook(old).sheets, (QStringList{"A", "C"}));
            return;
        }
        QVERIFY2(!box.contains("任务完成"), qPrintable(box));
        const QString cause = ending == "skipped" ? QStringLiteral("没有匹配到满足条件的工作表")
                            : ending == "save refused" ? QStringLiteral("保存失败")
                                                       : QStringLiteral("导出位置存在同名文件且无法删除");
        QVERIFY2(box.contains(cause), qPrintable(box));
        QFile kept(old);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old output"));
    }

    // Normal mode, 活动工作表 and an xls among the inputs: refused before the folder is asked; in call mode the
    // same choice starts. Closing the dialog starts nothing.
    void activeSheetWithXls_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("refused");
        QTest::newRow("normal") << "普通模式" << true;
        QTest::newRow("call") << "调用模式" << false;
    }

    void activeSheetWithXls()
    {
        QFETCH(QString, mode);
        QFETCH(bool, refused);
        WorkerCom::defaultOffice = "Excel";
        const QString a = m_folders.in + "/a.xlsx";
        const QString b = m_folders.in + "/b.xls";
        m_books.place({{a, {"A", "B"}, 1}, {b, {"A", "B"}}});
        RemoveSheet page(removeRecord());
        page.comboBoxMode->setCurrentText(mode);
        PageTest::drop(&page, {a, b});

        Prompt::Script script;
        script.answerPath(m_folders.out);
        onNextModal([](QWidget *modal) {
            modal->findChild<SheetFilterWidget *>()->setSheetFilterInfo(ofType(SheetFilterType::ActiveSheet));
            modal->findChild<QPushButton *>("pushButtonAccept")->click();
        });
        page.pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(page.pushButtonExport->text(), QStringLiteral("执行"), 60000);
        const QStringList prompts = PageTest::promptTexts(script);
        if (refused) {
            QCOMPARE(prompts, QStringList{"提示|Tabulon使用普通模式时，无法获取xls格式文件的活动工作表，建议您使用调用模式，"
                                          "或者先使用批量转换格式功能另存为xlsx格式"});
            return;
        }
        QVERIFY2(prompts.size() >= 2, qPrintable(PageTest::joined(prompts)));
        QCOMPARE(prompts.first(), QStringLiteral("选择位置|"));
        QCOMPARE(readBook(m_folders.out + "/a.xlsx").sheets, QStringList{"A"});

        // Closed unanswered: nothing asked, nothing started.
        script.clearRequests();
        onNextModal([](QWidget *modal) { modal->close(); });
        page.pushButtonExport->click();
        QVERIFY(script.requests().isEmpty());
        QCOMPARE(page.pushButtonExport->text(), QStringLiteral("执行"));
    }

    // A report keeps everything its other sheets hold, in every mode: pictures, notes, charts, the chart sheet,
    // hidden, very hidden and protected sheets as they were. With 数据 gone, the charts on 图 and the chart sheet read
    // #REF!, as the suites leave them, not a sheet the workbook no longer holds.
    void reportKeepsItsObjects_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<SheetFilterInfo>("filter");
        QTest::addColumn<QStringList>("expected"); // describe_objects.py's lines
        const QString data = QStringLiteral("'数据'!");
        const QStringList rest{"藏 hidden 0 - - -", "密 veryHidden 0 - - -"};
        const QStringList guarded{"保护 visible 0 - - CC1A", "明细 visible 0 - - -"};
        for (const QString &mode : Modes) {
            QTest::addRow("%s: 保护 and 明细", qPrintable(mode))
                << mode << byNumbers({6, 7})
                << QStringList{"数据 visible 1 B2,E9 " + data + "$B$2:$B$6," + data + "B1 -",
                               "图 visible 0 - " + data + "$A$2:$A$6," + data + "$B$2:$B$6," + data + "B1 -",
                               "图表 visible 0 - " + data + "$B$2:$B$6 -"}
                       + rest;
            QTest::addRow("%s: 数据", qPrintable(mode))
                << mode << byName("数据")
                << QStringList{"图 visible 0 - #REF!$A$2:$A$6,#REF!$B$2:$B$6,#REF!B1 -", "图表 visible 0 - #REF!$B$2:$B$6 -"}
                       + rest + guarded;
        }
    }

    void reportKeepsItsObjects()
    {
        QFETCH(QString, mode);
        QFETCH(SheetFilterInfo, filter);
        QFETCH(QStringList, expected);
        const QString input = m_folders.in + "/report.xlsx";
        QVERIFY(writeReport(input));
        const Outcome outcome = removeSheets(mode, m_folders.out, input, filter);
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        QCOMPARE(outcome.warnings, QStringList());
        TABULON_VERIFY_LINT(outcome.target);
        QCOMPARE(objectLines(outcome.target), expected);
    }
};

QTEST_MAIN(TestRemoveSheet)
#include "tst_removesheet.moc"
