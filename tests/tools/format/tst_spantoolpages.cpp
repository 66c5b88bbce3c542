// The merged-cell sum page and the unmerge page as a user drives them, offscreen: the sum dialog's column check
// and statistic box, tasks started from both pages in the modes they offer, and what the pages remember.
#include "tools/format/SpanCancel.h"
#include "tools/format/SpanSum.h"
#include "tools/format/SpanSumDialog.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/tools/format/RangeToolFixtures.h"
#include "widgets/ComboBoxStat.h"
#include "widgets/SheetFilterWidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace RangeFixtures;
using TablePageTest::onNextModal;

namespace {

// Scans the list in order and returns a reference to the first matching record, not a copy. An
// unknown id ends the whole test run in qFatal, so the final return only gives the function a
// value on every path.
const AppInfo &toolRecord(int id)
{
    for (const AppInfo &info : appInfoList) {
        if (info.id == id)
            return info;
    }
    qFatal("no tool %d", id);
    return appInfoList.first();
}

// Searches all descendants by object name and type. findChild gives null when either differs, and
// callers use the result at once, so renaming a widget in a dialog crashes these tests instead of
// failing a comparison.
template <typename Widget>
Widget *child(QWidget *parent, const char *name)
{
    return parent->findChild<Widget *>(QLatin1String(name));
}

// The dialog uses this one label both for the sample formula and for the reason an input was
// refused, so tests read either state through here.
QString exampleOf(QWidget *dialog)
{
    return child<QLabel>(dialog, "labelFormula")->text();
}

} // namespace

// Page tests click the real export button, drive the settings dialog through a hook set
// beforehand, and read the saved workbook back. Dialog tests build the dialog directly and watch
// its accept signal.
class TestSpanToolPages : public QObject
{
    Q_OBJECT

private:
    PageTest::Folders m_in;
    QTemporaryDir m_root;
    // Numbers the output folders so that no test or data row finds files left by an earlier one.
    int m_count = 0;
    QString m_out;

private slots:
    // Qt Test calls this before each test function and again before each data row.
    void init()
    {
        m_in.next();
        m_out = m_root.filePath(QString::number(++m_count));
        QDir().mkpath(m_out);
        // The folder must exist by now, since canonicalFilePath() returns an empty string for a
        // missing path. The resolved form is what the completion prompt is compared with later.
        m_out = QFileInfo(m_out).canonicalFilePath();
    }

    // The default office is static state shared by the whole process. Clearing it here, which also
    // happens after a failed test, keeps one row's mode from reaching the next.
    void cleanup() { WorkerCom::defaultOffice.clear(); }

    void factoryMakesThePages()
    {
        std::unique_ptr<QWidget> sum(createToolPage(toolRecord(60)));
        auto *sumPage = qobject_cast<SpanSum *>(sum.get());
        QVERIFY(sumPage);
        QCOMPARE(sumPage->windowTitle(), QStringLiteral("合并单元格求和"));
        QCOMPARE(sumPage->comboBoxMode->currentText(), QStringLiteral("调用模式"));
        QVERIFY(sumPage->comboBoxMode->isEnabled());
        QCOMPARE(sumPage->suffixList, (QStringList{"xlsx", "xls"}));
        QCOMPARE(sumPage->aboutList.value(0).title, QStringLiteral("功能说明"));
        QCOMPARE(sumPage->sheetFilter.type, SheetFilterType::ActiveSheet);

        std::unique_ptr<QWidget> cancel(createToolPage(toolRecord(59)));
        auto *cancelPage = qobject_cast<SpanCancel *>(cancel.get());
        QVERIFY(cancelPage);
        QCOMPARE(cancelPage->windowTitle(), QStringLiteral("取消合并单元格"));
        QCOMPARE(cancelPage->comboBoxMode->currentText(), QStringLiteral("调用模式"));
        QCOMPARE(cancelPage->suffixList, (QStringList{"xlsx", "xls"}));
        QVERIFY(cancelPage->checkBoxAutoFill->isChecked());
        // Finds the layout that directly holds the cover box, as indexOf() is -1 in the others.
        // The auto-fill box must sit immediately before it in that row.
        QHBoxLayout *row = nullptr;
        for (QHBoxLayout *layout : cancelPage->findChildren<QHBoxLayout *>()) {
            if (layout->indexOf(cancelPage->checkBoxCover) >= 0)
                row = layout;
        }
        QVERIFY(row);
        QCOMPARE(row->indexOf(cancelPage->checkBoxAutoFill) + 1, row->indexOf(cancelPage->checkBoxCover));
    }

    // The column check: what the example label says, or the columns an accept carries.
    void columnCheck_data()
    {
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("cols");
        QTest::addColumn<QString>("label");       // empty: accepted
        QTest::addColumn<QList<int>>("columns");  // sumCol first, then calcCols
        // Letters become 1-based column numbers whatever their case, and blanks around them are
        // dropped: e is 5, c is 3, d is 4.
        QTest::newRow("lower case and blanks") << "e" << " c , d" << "" << QList<int>{5, 3, 4};
        QTest::newRow("full-width comma") << "E" << "C，D" << "" << QList<int>{5, 3, 4};
        QTest::newRow("two result columns") << "E,F" << "C" << "一次只能填写一个合计列" << QList<int>{};
        QTest::newRow("a number") << "E" << "3" << "输入超出范围：3" << QList<int>{};
        QTest::newRow("empty part") << "E" << "C,,D" << "输入超出范围：" << QList<int>{};
        QTest::newRow("a cell") << "E" << "C1" << "输入有误：C1" << QList<int>{};
        // The last column accepted: A, L, K gives 1*676 + 12*26 + 11 = 999. The next row, ALL,
        // gives 1000 and is refused.
        QTest::newRow("ALK") << "E" << "ALK" << "" << QList<int>{5, 999};
        QTest::newRow("ALL") << "E" << "ALL" << "输入超出范围：ALL" << QList<int>{};
        QTest::newRow("ZZZZ") << "E" << "ZZZZ" << "输入超出范围：ZZZZ" << QList<int>{};
        QTest::newRow("result column among them") << "E" << "C,E" << "参与计算的列不能包含合计列" << QList<int>{};
        // Repeated columns are kept as typed, not merged into one.
        QTest::newRow("a column twice") << "E" << "C,C" << "" << QList<int>{5, 3, 3};
    }

    void columnCheck()
    {
        QFETCH(QString, sum);
        QFETCH(QString, cols);
        QFETCH(QString, label);
        QFETCH(QList<int>, columns);
        SpanSumDialog dialog(ofType(SheetFilterType::AllSheets), SpanSumInfo());
        QCOMPARE(exampleOf(&dialog), QStringLiteral("生成公式示例：=Sum(C1:C9,D1:D9)"));
        // The spy has to be attached before the click, or the signal would be missed.
        QSignalSpy accepted(&dialog, &SpanSumDialog::signalOnDialogAccept);
        Prompt::Script script;
        child<QLineEdit>(&dialog, "lineEditSum")->setText(sum);
        child<QLineEdit>(&dialog, "lineEditCols")->setText(cols);
        child<QPushButton>(&dialog, "pushButtonAccept")->click();
        QCOMPARE(accepted.size(), label.isEmpty() ? 1 : 0);
        // A refused column is reported in the label alone, with no message box.
        QVERIFY(script.requests().isEmpty());
        if (!label.isEmpty()) {
            QCOMPARE(exampleOf(&dialog), label);
            return;
        }
        const SpanSumInfo info = accepted.first().at(1).value<SpanSumInfo>();
        // Puts the result column in front so one list checks both fields, for example {5} + {3, 4}
        // = {5, 3, 4}.
        QCOMPARE(QList<int>{info.sumCol} + info.calcCols, columns);
        QCOMPARE(info.funcName, QStringLiteral("Sum"));
    }

    // The statistic box: a custom statistic asks for its name, the typed name shows in the example and is sent;
    // an empty custom name is refused.
    void customStatistic()
    {
        SpanSumDialog dialog(ofType(SheetFilterType::AllSheets), SpanSumInfo());
        QSignalSpy accepted(&dialog, &SpanSumDialog::signalOnDialogAccept);
        Prompt::Script script;
        auto *box = child<ComboBoxStat>(&dialog, "comboBox");
        box->setCurrentIndex(box->findText(QStringLiteral("自定义")));
        // The label changes as soon as the custom entry is chosen, before any accept.
        QCOMPARE(exampleOf(&dialog), QStringLiteral("请填写函数名"));
        child<QPushButton>(&dialog, "pushButtonAccept")->click();
        QCOMPARE(TablePageTest::messages(script), QStringList{"提示|请填写函数名"});
        box->lineEdit()->setText(QStringLiteral("SUBTOTAL"));
        QCOMPARE(exampleOf(&dialog), QStringLiteral("生成公式示例：=SUBTOTAL(C1:C9,D1:D9)"));
        child<QPushButton>(&dialog, "pushButtonAccept")->click();
        // The count covers both clicks, so it also shows that the refused first click sent
        // nothing.
        QCOMPARE(accepted.size(), 1);
        const SpanSumInfo info = accepted.first().at(1).value<SpanSumInfo>();
        QCOMPARE(info.stat, StatType::Custom);
        QCOMPARE(info.funcName, QStringLiteral("SUBTOTAL"));
    }

    // A sum task from the page in each mode; the next dialog opens with the columns, statistic and sheet choice.
    void spanSumPageRunsTask_data()
    {
        QTest::addColumn<QString>("mode");
        for (const QString mode : {"normal", "Excel", "WPS"})
            QTest::newRow(mode.toUtf8().constData()) << mode;
    }

    void spanSumPageRunsTask()
    {
        QFETCH(QString, mode);
        const bool normal = mode == QLatin1String("normal");
        // "normal" is a word of this test only; the other two mode names are passed on as the
        // default office.
        WorkerCom::defaultOffice = normal ? QString() : mode;
        const QString a = m_in.path + "/a.xlsx";
        writeBook(a, {{QStringLiteral("Sheet1"), 6, 6, [](Xlsx::Worksheet *sheet) {
                           sheet->mergeCells(Xlsx::CellRange("F2:F5"));
                       }}});
        SpanSum page(toolRecord(60));
        // The page starts in call mode, so only the normal row has to switch.
        if (normal)
            page.comboBoxMode->setCurrentText(QStringLiteral("普通模式"));
        PageTest::drop(&page, {a});
        Prompt::Script script;
        script.answerPath(m_out);
        QString title;
        // The hook must be in place before the export click, because that click opens the modal
        // dialog.
        onNextModal([&title](QWidget *dialog) {
            title = dialog->windowTitle();
            child<QLineEdit>(dialog, "lineEditSum")->setText(QStringLiteral("F"));
            child<QLineEdit>(dialog, "lineEditCols")->setText(QStringLiteral("A,B"));
            auto *box = child<ComboBoxStat>(dialog, "comboBox");
            box->setCurrentIndex(box->findText(QStringLiteral("最大值")));
            child<QPushButton>(dialog, "pushButtonAccept")->click();
        });
        page.pushButtonExport->click();
        // The button showing its idle text again marks the end of the task; the wait is limited to
        // 60 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(page.pushButtonExport->text(), QStringLiteral("执行"), 60000);
        // The title stays empty if no dialog came up, so this also proves that the hook ran.
        QCOMPARE(title, QStringLiteral("设置窗口"));
        QCOMPARE(PageTest::promptTexts(script).last(), QStringLiteral("提示|任务完成，导出位置：") + m_out);
        const QString target = m_out + "/a.xlsx";
        TABULON_VERIFY_LINT(target);
        // The merged area F2:F5 supplies rows 2 to 5, and the typed columns A and B supply the
        // ranges.
        QCOMPARE(cellsOf(describe(target), "Sheet1").value("F2").toObject().value("v").toString(),
                 QStringLiteral("=Max(A2:A5,B2:B5)"));

        QString sum, cols, stat, example;
        onNextModal([&](QWidget *dialog) {
            sum = child<QLineEdit>(dialog, "lineEditSum")->text();
            cols = child<QLineEdit>(dialog, "lineEditCols")->text();
            stat = child<ComboBoxStat>(dialog, "comboBox")->currentText();
            example = exampleOf(dialog);
            // Closing without accepting keeps a second task from starting.
            dialog->close();
        });
        page.pushButtonExport->click();
        // These checks follow without a wait, relying on the click to return only after the dialog
        // has closed.
        QCOMPARE(sum, QStringLiteral("F"));
        QCOMPARE(cols, QStringLiteral("A,B"));
        // The box was set by its Chinese entry but reopens showing the function name.
        QCOMPARE(stat, QStringLiteral("Max"));
        // The sample uses rows 1 to 9, unlike the rows 2 to 5 written to the workbook.
        QCOMPARE(example, QStringLiteral("生成公式示例：=Max(A1:A9,B1:B9)"));
    }

    // An unmerge task from the page without "自动填充数据": the areas are unmerged and nothing is filled.
    void spanCancelPageRunsTask_data() { spanSumPageRunsTask_data(); }

    void spanCancelPageRunsTask()
    {
        QFETCH(QString, mode);
        const bool normal = mode == QLatin1String("normal");
        WorkerCom::defaultOffice = normal ? QString() : mode;
        const QString a = m_in.path + "/a.xlsx";
        writeBook(a, {{QStringLiteral("Sheet1"), 0, 0, [](Xlsx::Worksheet *sheet) {
                           sheet->write(1, 1, 1);
                           // This 7 in B2, the top-left cell of the merge, is what a fill would
                           // copy into C3.
                           sheet->write(2, 2, 7);
                           sheet->mergeCells(Xlsx::CellRange("B2:C3"));
                       }}});
        SpanCancel page(toolRecord(59));
        if (normal)
            page.comboBoxMode->setCurrentText(QStringLiteral("普通模式"));
        // The box starts checked, so it must be cleared before the export; the next line checks
        // that the page's flag follows it.
        page.checkBoxAutoFill->setChecked(false);
        QVERIFY(!page.isAutoFill);
        PageTest::drop(&page, {a});
        Prompt::Script script;
        script.answerPath(m_out);
        page.pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(page.pushButtonExport->text(), QStringLiteral("执行"), 60000);
        QCOMPARE(PageTest::promptTexts(script).last(), QStringLiteral("提示|任务完成，导出位置：") + m_out);
        const QString target = m_out + "/a.xlsx";
        TABULON_VERIFY_LINT(target);
        const QJsonObject book = describe(target);
        QCOMPARE(book.value("merged").toObject().value("Sheet1").toArray().size(), 0);
        // A missing key reads as undefined, for which isNull() is false, so C3 has to be listed
        // with an explicit null value.
        QVERIFY(cellsOf(book, "Sheet1").value("C3").toObject().value("v").isNull());
    }
};

// Creates the application object the widgets need and runs the private slots as tests. The moc
// include after it is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestSpanToolPages)
#include "tst_spantoolpages.moc"
