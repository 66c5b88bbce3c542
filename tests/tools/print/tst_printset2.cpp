// The page of 批量页面设置2 as a user drives it offscreen under both suites' call forms: workbooks dropped, "执行",
// the page-setup dialog filled and submitted, the export folder chosen; then the next dialog opens with that choice,
// the title-bar close keeps it, and overwriting changes the inputs in place.
#include "tools/print/PrintSet2.h"

#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/tools/print/PrintSet2Fixtures.h"
#include "tests/tools/sheets/SheetFixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextBrowser>
#include <QtTest>

using namespace PrintSet2Fixtures;

// One data-driven slot plays the whole scenario once per office: an export into a folder, a dialog
// closed unsubmitted, then an overwrite. The three steps share one page and one prompt script, so
// their order matters: the second reads the choice the first left, and the third rewrites inputs
// the first only read.
class PrintSet2Test : public QObject
{
    Q_OBJECT

private:
    PrintFixtures::Maker m_maker{fixtureScript};
    SheetFixtures::TaskFolders m_folders;

private slots:
    // QtTest calls init() before each data row, so the folders advance between the Excel and the
    // WPS run, whose last step alters the input files.
    void init() { m_folders.next(); }

    void pageRunsTheTask_data()
    {
        QTest::addColumn<QString>("office");
        QTest::newRow("Excel") << "Excel";
        QTest::newRow("WPS") << "WPS";
    }
    void pageRunsTheTask()
    {
        QFETCH(QString, office);
        // A static setting that outlives the row, so it is assigned at the start of each one,
        // before the page exists.
        WorkerCom::defaultOffice = office;
        const QString b3 = m_maker.place("b3", m_folders.in + "/b3.xlsx");
        const QString old = m_maker.place("2", m_folders.in + "/old.xls");
        const QString macro = m_folders.in + "/m.xlsm";
        QVERIFY(QFile::copy(TestSupport::excelCorpusDir() + "/macro01.xlsm", macro));

        std::unique_ptr<PrintSet2> page(qobject_cast<PrintSet2 *>(createToolPage(PageTest::toolRecord(32))));
        QVERIFY(page);
        QVERIFY(page->testAttribute(Qt::WA_DeleteOnClose));
        // The unique_ptr owns the page; were the attribute left on, closing the page would delete
        // it a second time.
        page->setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(page->comboBoxMode->currentText(), QStringLiteral("调用模式"));
        QVERIFY(!page->comboBoxMode->isEnabled());
        QCOMPARE(page->suffixList, (QStringList{"xlsx", "xls", "xlsm"}));
        QCOMPARE(page->aboutList.first().title, QStringLiteral("功能说明"));
        QCOMPARE(page->aboutList.first().lines.size(), 3);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        // The drop order returns in the overwrite message, which names b3.xlsx, old.xls and m.xlsm
        // in this sequence.
        PageTest::drop(page.get(), {b3, old, macro});
        QCOMPARE(page->filePathList.size(), 3);

        // The dialog as the user fills it: fixed row height 20, widths for three columns, a centred footer.
        Prompt::Script script;
        // Registered before the click, because the dialog opens while that click is being handled.
        TablePageTest::onNextModal([](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("页面设置"));
            dialog->findChild<QCheckBox *>("checkBoxRowHeight")->setChecked(true);
            dialog->findChild<QCheckBox *>("checkBoxColWidth")->setChecked(true);
            // Full-width separators on purpose: the widths reach columns B, C and D as 8, 10 and
            // 15, and the reopened dialog shows them as "8,10,15".
            dialog->findChild<QLineEdit *>("lineEditColWidth")->setText(QStringLiteral("8，10；15"));
            dialog->findChild<QCheckBox *>("checkBoxCenterFooter")->setChecked(true);
            dialog->findChild<QLineEdit *>("lineEditCenterFooter")->setText(QStringLiteral("第 &P 页"));
            dialog->findChild<QRadioButton *>("radioButtonOriHor")->click();
            dialog->findChild<QPushButton *>("pushButtonAccept")->click();
        });
        script.answerPath(m_folders.out);
        page->pushButtonExport->click();
        // The button's text is the completion signal: the event loop spins until it reads "执行"
        // again, or the check fails after 60000 ms. Output files can be read only after this.
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 60000);
        QCOMPARE(PageTest::promptTexts(script).last(), "提示|任务完成，导出位置：" + m_folders.out);
        QCOMPARE(page->progressBar->value(), 100);
        // The handler ticked the box without touching its number, so 20 is the value the dialog
        // offers by default.
        QCOMPARE(page->pageMoreInfo.rowHeight, 20);
        QCOMPARE(page->pageInfo.orientation, 2);

        const QJsonArray out = dump(m_folders.out + "/b3.xlsx");
        // section() keeps what precedes the first comma, hence the unclosed bracket: only the
        // first name is compared.
        QCOMPARE(field(out, 0, "names").section(',', 0, 0), QStringLiteral("[\"$B$3:$E$12\""));
        QCOMPARE(out.at(0).toObject().value("page").toArray().at(1).toString(), QStringLiteral("landscape"));
        QCOMPARE(field(out, 0, "widths"), QStringLiteral("{\"B\":8,\"C\":10,\"D\":15}"));
        // Row 12 is the last row of B3:E12, so the list of heights has to end with it.
        QVERIFY(field(out, 0, "heights").endsWith(QStringLiteral("\"12:20\"]")));
        QCOMPARE(out.at(0).toObject().value("texts").toArray().at(4).toString(), QStringLiteral("第 &P 页"));
        TABULON_VERIFY_LINT(m_folders.out + "/b3.xlsx");
        QVERIFY(QFileInfo::exists(m_folders.out + "/old.xls"));
        QCOMPARE(dump(m_folders.out + "/m.xlsm").at(0).toObject().value("page").toArray().at(1).toString(),
                 QStringLiteral("landscape"));

        // The next dialog shows the last choice; closing it by its title bar starts nothing and keeps it.
        script.clearRequests();
        TablePageTest::onNextModal([](QWidget *dialog) {
            QVERIFY(dialog->findChild<QRadioButton *>("radioButtonOriHor")->isChecked());
            QVERIFY(dialog->findChild<QCheckBox *>("checkBoxRowHeight")->isChecked());
            QCOMPARE(dialog->findChild<QLineEdit *>("lineEditColWidth")->text(), QStringLiteral("8,10,15"));
            // This change must be lost: the page still holds row height 20 after the close.
            dialog->findChild<QCheckBox *>("checkBoxRowHeight")->setChecked(false);
            dialog->close();
        });
        page->pushButtonExport->click();
        QCOMPARE(page->pushButtonExport->text(), QStringLiteral("执行"));
        QVERIFY(script.requests().isEmpty());
        QCOMPARE(page->pageMoreInfo.rowHeight, 20);

        // Overwriting: no folder asked, the inputs change in place, "任务完成" naming them.
        page->checkBoxCover->setChecked(true);
        TablePageTest::onNextModal([](QWidget *dialog) {
            dialog->findChild<QRadioButton *>("radioButtonOriVer")->click();
            dialog->findChild<QPushButton *>("pushButtonAccept")->click();
        });
        page->pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 60000);
        // The requests were cleared and the closed dialog added none, so the full list is this
        // run's single prompt.
        QCOMPARE(PageTest::promptTexts(script), QStringList{"提示|任务完成\n已覆盖原文件3个：\nb3.xlsx\nold.xls\nm.xlsm"});
        // The first run wrote to the output folder, so portrait in the input file can come only
        // from the overwrite.
        const QJsonArray inPlace = dump(b3);
        QCOMPARE(field(inPlace, 0, "names").section(',', 0, 0), QStringLiteral("[\"$B$3:$E$12\""));
        QCOMPARE(inPlace.at(0).toObject().value("page").toArray().at(1).toString(), QStringLiteral("portrait"));
        TABULON_VERIFY_LINT(b3);
    }
};

QTEST_MAIN(PrintSet2Test)
#include "tst_printset2.moc"
