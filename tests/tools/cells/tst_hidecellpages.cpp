// The hide-rows-and-columns and show-rows-and-columns pages as a user drives them, offscreen: workbooks dropped,
// "执行" pressed, the row and column range dialog read and answered, the export folder picked, the task run in
// normal mode and in call mode under both suites; the files written read back by openpyxl and checked by the xlsx
// lint tool; the choices a page keeps between tasks and forgets when it is closed.
#include "tools/cells/HideCell.h"
#include "tools/cells/ShowCell.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/tools/cells/LineFixtures.h"
#include "widgets/SheetFilterWidget.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using LineFixtures::Sheet;
using LineFixtures::span;
using TablePageTest::onNextModal;

namespace {

const AppInfo &toolRecord(int id)
{
    for (const AppInfo &info : appInfoList) {
        if (info.id == id)
            return info;
    }
    qFatal("no tool %d", id);
    return appInfoList.first();
}

// What the range dialog showed when it opened.
struct DialogSeen
{
    QString title;
    QString sheetChoice;
    QString unit;
    QString positions;
};

// Answers the next range dialog: records what it shows, then chooses the sheets, the line kind and the positions
// typed and presses "提交" (or closes it unanswered when `positions` is null).
void answerRangeDialog(DialogSeen *seen, const SheetFilterInfo &sheets, bool columns, const QString &positions)
{
    onNextModal([=](QWidget *modal) {
        seen->title = modal->windowTitle();
        auto *widget = modal->findChild<SheetFilterWidget *>();
        for (QRadioButton *button : widget->findChildren<QRadioButton *>()) {
            if (button->isChecked())
                seen->sheetChoice = button->text();
        }
        auto *row = modal->findChild<QRadioButton *>(QStringLiteral("radioButtonRow"));
        auto *column = modal->findChild<QRadioButton *>(QStringLiteral("radioButtonCol"));
        seen->unit = row->isChecked() ? row->text() : column->isChecked() ? column->text() : QString();
        auto *edit = modal->findChild<QLineEdit *>(QStringLiteral("lineEditPos1"));
        seen->positions = edit->text();
        if (positions.isNull()) {
            modal->close();
            return;
        }
        widget->setSheetFilterInfo(sheets);
        (columns ? column : row)->click();
        edit->setText(positions);
        modal->findChild<QPushButton *>(QStringLiteral("pushButtonAccept"))->click();
    });
}

SheetFilterInfo ofType(SheetFilterType type)
{
    SheetFilterInfo filter;
    filter.type = type;
    return filter;
}

const QString XlsRefusal = QStringLiteral("提示|Tabulon使用普通模式时，无法获取xls格式文件的活动工作表，建议您使用调用模式，"
                                          "或者先使用批量转换格式功能另存为xlsx格式");

} // namespace

class TestHideCellPages : public QObject
{
    Q_OBJECT

private:
    PageTest::Folders m_in;
    QTemporaryDir m_root;
    int m_count = 0;
    QString m_out;

private slots:
    void init()
    {
        m_in.next();
        m_out = m_root.filePath(QString::number(++m_count));
        QDir().mkpath(m_out);
        m_out = QFileInfo(m_out).canonicalFilePath();
    }

    void cleanup() { WorkerCom::defaultOffice.clear(); }

    void factoryMakesPages_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("title");
        QTest::newRow("hide") << 43 << "批量隐藏行列";
        QTest::newRow("show") << 44 << "批量显示行列";
    }

    // Call mode to start with, which the user may leave; xlsx and xls only; the page kind's help alone.
    void factoryMakesPages()
    {
        QFETCH(int, id);
        QFETCH(QString, title);
        std::unique_ptr<QWidget> made(createToolPage(toolRecord(id)));
        QVERIFY(id == 43 ? qobject_cast<HideCell *>(made.get()) != nullptr
                         : qobject_cast<ShowCell *>(made.get()) != nullptr);
        auto *page = static_cast<ExcelBaseList *>(made.get());
        QCOMPARE(page->windowTitle(), title);
        QVERIFY(page->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(page->comboBoxMode->currentText(), QStringLiteral("调用模式"));
        QVERIFY(page->comboBoxMode->isEnabled());
        QVERIFY(page->isCom);
        QCOMPARE(page->suffixList, (QStringList{"xlsx", "xls"}));
        // The list page kind's own entries come first: the page has none before them.
        QVERIFY(!page->aboutList.isEmpty());
        QCOMPARE(page->aboutList.first().title, QStringLiteral("进度条完全不动，速度慢到离谱？"));

        const QStringList files{PageTest::makeFile(m_in.path + "/a.csv"), PageTest::makeFile(m_in.path + "/b.xlsm")};
        PageTest::drop(page, files);
        QCOMPARE(page->filePathList, QStringList());
    }

    // A whole task from each page in each mode: the dialog's first choices, the files written, the closing box;
    // the next dialog opens on the choices accepted last.
    void pageRunsTask_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("mode"); // "普通模式" or the suite of call mode
        QTest::addColumn<QString>("firstUnit");
        QTest::addColumn<QString>("firstPositions");
        for (const QString mode : {"普通模式", "Excel", "WPS"}) {
            QTest::addRow("hide, %s", qPrintable(mode)) << 43 << mode << "隐藏行" << "1-10,30,50-60";
            QTest::addRow("show, %s", qPrintable(mode)) << 44 << mode << "取消隐藏行" << "";
        }
    }

    void pageRunsTask()
    {
        QFETCH(int, id);
        QFETCH(QString, mode);
        QFETCH(QString, firstUnit);
        QFETCH(QString, firstPositions);
        const bool normal = mode == QStringLiteral("普通模式");
        const bool hide = id == 43;
        if (!normal)
            WorkerCom::defaultOffice = mode;

        Sheet sheet{QStringLiteral("Sheet1")};
        if (!hide)
            sheet.hiddenColumns = {2, 3, 4, 6};
        QStringList inputs{m_in.path + "/a.xlsx", m_in.path + "/b.xlsx"};
        LineFixtures::writeBook(inputs.at(0), {sheet});
        LineFixtures::writeBook(inputs.at(1), {sheet, sheet.withName("Sheet2")});
        if (normal) {
            inputs.append(m_in.path + "/old.xls");
            LineFixtures::writeBook(inputs.last(), {Sheet{QStringLiteral("Sheet1")}});
        }
        std::unique_ptr<ExcelBaseList> page(static_cast<ExcelBaseList *>(createToolPage(toolRecord(id))));
        if (normal)
            page->comboBoxMode->setCurrentText(mode);
        PageTest::drop(page.get(), inputs);
        QCOMPARE(page->filePathList.size(), inputs.size());

        Prompt::Script script;
        script.answerPath(m_out);
        DialogSeen seen;
        answerRangeDialog(&seen, ofType(SheetFilterType::AllSheets), true, QStringLiteral("B-C"));
        page->pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 60000);

        QCOMPARE(seen.title, (hide ? QStringLiteral("隐藏") : QStringLiteral("取消隐藏")) + QStringLiteral("行列设置"));
        QCOMPARE(seen.sheetChoice, QStringLiteral("活动工作表"));
        QCOMPARE(seen.unit, firstUnit);
        QCOMPARE(seen.positions, firstPositions);
        QCOMPARE(PageTest::promptTexts(script).last(), QStringLiteral("提示|任务完成，导出位置：") + m_out);
        const QList<int> expected = hide ? span(2, 3) : QList<int>{4, 6};
        for (const QString &input : inputs) {
            const QString target = m_out + "/" + QFileInfo(input).completeBaseName() + ".xlsx";
            TABULON_VERIFY_LINT(target);
            const LineFixtures::Seen book = LineFixtures::readBook(target);
            QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
            for (const LineFixtures::Lines &lines : book.sheets)
                QCOMPARE(lines.hiddenColumns, input.endsWith(".xls") && !hide ? QList<int>() : expected);
        }
        const QString verb = hide ? QStringLiteral("隐藏") : QStringLiteral("取消隐藏");
        QCOMPARE(PageTest::logLines(page->textBrowserLog).filter(verb + "第 2-3 列成功").size(), normal ? 4 : 3);

        // Again: the dialog shows the last choices; closing it starts nothing.
        DialogSeen again;
        answerRangeDialog(&again, {}, false, QString());
        script.clearRequests();
        page->pushButtonExport->click();
        QCOMPARE(again.sheetChoice, QStringLiteral("所有工作表"));
        QCOMPARE(again.unit, verb + QStringLiteral("列"));
        QCOMPARE(again.positions, QStringLiteral("B-C"));
        QVERIFY(script.requests().isEmpty());
    }

    // Normal mode refuses the active sheet of an xls input before asking for a folder; the choice is kept for the
    // next dialog of the same page, and a page opened anew starts from its defaults again.
    void refusedStartKeepsChoiceUntilClosed_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("hide") << 43;
        QTest::newRow("show") << 44;
    }

    void refusedStartKeepsChoiceUntilClosed()
    {
        QFETCH(int, id);
        const QString xlsx = m_in.path + "/a.xlsx";
        const QString xls = m_in.path + "/b.xls";
        LineFixtures::writeBook(xlsx, {Sheet{QStringLiteral("Sheet1")}});
        LineFixtures::writeBook(xls, {Sheet{QStringLiteral("Sheet1")}});
        auto *page = static_cast<ExcelBaseList *>(createToolPage(toolRecord(id)));
        page->comboBoxMode->setCurrentText(QStringLiteral("普通模式"));
        PageTest::drop(page, {xlsx, xls});

        Prompt::Script script;
        DialogSeen seen;
        answerRangeDialog(&seen, ofType(SheetFilterType::ActiveSheet), false, QStringLiteral("4"));
        page->pushButtonExport->click();
        QCOMPARE(PageTest::promptTexts(script), QStringList{XlsRefusal});
        QCOMPARE(page->pushButtonExport->text(), QStringLiteral("执行"));
        QCOMPARE(QDir(m_out).entryList(QDir::Files), QStringList());

        DialogSeen again;
        answerRangeDialog(&again, {}, false, QString());
        page->pushButtonExport->click();
        QCOMPARE(again.positions, QStringLiteral("4"));

        // The same choice in call mode starts the task.
        WorkerCom::defaultOffice = QStringLiteral("Excel");
        page->comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
        script.answerPath(m_out);
        DialogSeen called;
        answerRangeDialog(&called, ofType(SheetFilterType::ActiveSheet), false, QStringLiteral("4"));
        page->pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 60000);
        QVERIFY(QFile::exists(m_out + "/a.xlsx"));

        QPointer<QWidget> closed(page);
        page->close();
        QTRY_VERIFY(!closed);
        std::unique_ptr<QWidget> reopened(createToolPage(toolRecord(id)));
        PageTest::drop(reopened.get(), {xlsx});
        DialogSeen fresh;
        answerRangeDialog(&fresh, {}, false, QString());
        static_cast<ExcelBaseList *>(reopened.get())->pushButtonExport->click();
        QCOMPARE(fresh.sheetChoice, QStringLiteral("活动工作表"));
        QCOMPARE(fresh.positions, id == 43 ? QStringLiteral("1-10,30,50-60") : QString());
    }
};

QTEST_MAIN(TestHideCellPages)
#include "tst_hidecellpages.moc"
