// The font and colour page and the formula clearing page as a user drives them, offscreen: workbooks dropped,
// the dialog filled in, the export folder chosen, the task run in the modes each page has under both suites; the
// dialogs' refusals and what they remember. Outputs are read back by openpyxl and checked by the xlsx lint tool.
#include "tools/format/FontColor.h"
#include "tools/format/FontColorDialog.h"
#include "tools/format/FormulaClear.h"

#include "app/AppInfo.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/tools/format/RangeToolFixtures.h"
#include "workers/CellRangeText.h"
#include "tests/support/awkwardbook.h"
#include "widgets/SheetFilterWidget.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace RangeFixtures;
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

template <typename Widget>
Widget *child(QWidget *parent, const char *name)
{
    return parent->findChild<Widget *>(QLatin1String(name));
}

void click(QWidget *parent, const char *name)
{
    child<QPushButton>(parent, name)->click();
}

// What a dialog showed when it opened.
struct Seen
{
    QString title;
    QString question;
    QString rangeText;
    QStringList ticked;
};

Seen seenIn(QWidget *dialog)
{
    Seen seen;
    seen.title = dialog->windowTitle();
    seen.question = child<QLabel>(dialog, "label_2")->text();
    seen.rangeText = child<QLineEdit>(dialog, "lineEditRange")->text();
    for (QCheckBox *box : dialog->findChildren<QCheckBox *>()) {
        if (box->isChecked())
            seen.ticked.append(box->objectName());
    }
    return seen;
}

// Answers the next dialog of a range tool: records what it shows, types the range text, ticks the boxes named,
// sets the sheet choice, then presses "提交" (or closes it with `accept` false).
void answerDialog(Seen *seen, const QString &rangeText, const QStringList &tick, const SheetFilterInfo &filter,
                  bool accept = true)
{
    onNextModal([=](QWidget *dialog) {
        *seen = seenIn(dialog);
        if (!accept) {
            dialog->close();
            return;
        }
        child<QLineEdit>(dialog, "lineEditRange")->setText(rangeText);
        for (const QString &name : tick)
            dialog->findChild<QCheckBox *>(name)->setChecked(true);
        dialog->findChild<SheetFilterWidget *>()->setSheetFilterInfo(filter);
        click(dialog, "pushButtonAccept");
    });
}

void runPage(ExcelBaseList *page)
{
    page->pushButtonExport->click();
    QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 60000);
}

} // namespace

class TestRangeToolPages : public QObject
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

    void factoryMakesThePages()
    {
        std::unique_ptr<QWidget> fonts(createToolPage(toolRecord(46)));
        auto *fontPage = qobject_cast<FontColor *>(fonts.get());
        QVERIFY(fontPage);
        QCOMPARE(fontPage->windowTitle(), QStringLiteral("批量字体颜色"));
        QVERIFY(fontPage->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(fontPage->comboBoxMode->currentText(), QStringLiteral("调用模式"));
        QVERIFY(fontPage->comboBoxMode->isEnabled());
        QCOMPARE(fontPage->suffixList, (QStringList{"xlsx", "xls"}));
        QCOMPARE(fontPage->aboutList.value(0).title, QStringLiteral("普通模式和调用模式有何区别？"));
        QCOMPARE(fontPage->aboutList.value(1).title, QStringLiteral("选项解释"));
        QCOMPARE(fontPage->aboutList.value(1).lines.value(1), QStringLiteral("左下角：比如只设置F列和G列的字体颜色，填 F:G"));

        std::unique_ptr<QWidget> clearing(createToolPage(toolRecord(38)));
        auto *clearPage = qobject_cast<FormulaClear *>(clearing.get());
        QVERIFY(clearPage);
        QCOMPARE(clearPage->windowTitle(), QStringLiteral("批量清除公式"));
        QCOMPARE(clearPage->comboBoxMode->currentText(), QStringLiteral("调用模式"));
        QVERIFY(!clearPage->comboBoxMode->isEnabled());
        QVERIFY(clearPage->isCom);
        QCOMPARE(clearPage->suffixList, (QStringList{"xlsm", "xlsx", "xls"}));
    }

    // A whole font task from the page in each mode: only "文字颜色" ticked on a new page applies black to the
    // typed columns; the next dialog opens with the accepted range and box.
    void fontPageRunsTask_data()
    {
        QTest::addColumn<QString>("mode");
        for (const QString mode : {"normal", "Excel", "WPS"})
            QTest::newRow(mode.toUtf8().constData()) << mode;
    }

    void fontPageRunsTask()
    {
        QFETCH(QString, mode);
        const bool normal = mode == QLatin1String("normal");
        WorkerCom::defaultOffice = normal ? QString() : mode;
        const QString a = m_in.path + "/a.xlsx";
        writeBook(a, {{QStringLiteral("Sheet1"), 5, 8}});
        FontColor page(toolRecord(46));
        if (normal)
            page.comboBoxMode->setCurrentText(QStringLiteral("普通模式"));
        PageTest::drop(&page, {a});

        Prompt::Script script;
        script.answerPath(m_out);
        Seen seen;
        answerDialog(&seen, QStringLiteral("F:G"), {"checkBoxColor1"}, ofType(SheetFilterType::AllSheets));
        runPage(&page);
        QCOMPARE(seen.title, QStringLiteral("选项设置"));
        QCOMPARE(seen.question, QStringLiteral("批量处理文件中的哪些工作表？"));
        QCOMPARE(seen.rangeText, QString());
        QCOMPARE(seen.ticked, QStringList());
        QCOMPARE(PageTest::promptTexts(script).last(), QStringLiteral("提示|任务完成，导出位置：") + m_out);

        const QString target = m_out + "/a.xlsx";
        TABULON_VERIFY_LINT(target);
        const QJsonObject cells = cellsOf(describe(target), QStringLiteral("Sheet1"));
        QCOMPARE(cellsWhere(cells, QStringLiteral("fc"), QStringLiteral("000000")),
                 cellsOfRanges(QStringLiteral("F1:G5")));

        Seen again;
        answerDialog(&again, QString(), {}, {}, false);
        script.clearRequests();
        page.pushButtonExport->click();
        QCOMPARE(again.rangeText, QStringLiteral("F:G"));
        QCOMPARE(again.ticked, QStringList{"checkBoxColor1"});
        QVERIFY(script.requests().isEmpty());
    }

    // The awkward workbook through the font page in each mode: the colour changes and nothing a user keeps does
    // (kinds, values, the 1904 dates, formats, formulas without results, hidden rows, columns and sheets).
    void fontPageKeepsTheRest_data() { fontPageRunsTask_data(); }

    void fontPageKeepsTheRest()
    {
        QFETCH(QString, mode);
        const bool normal = mode == QLatin1String("normal");
        WorkerCom::defaultOffice = normal ? QString() : mode;
        const QString input = m_in.path + "/awkward.xlsx";
        QVERIFY(AwkwardBook::write(input));
        const QStringList before = AwkwardBook::content(input);
        FontColor page(toolRecord(46));
        if (normal)
            page.comboBoxMode->setCurrentText(QStringLiteral("普通模式"));
        PageTest::drop(&page, {input});
        Prompt::Script script;
        script.answerPath(m_out);
        Seen seen;
        answerDialog(&seen, QStringLiteral("A:H"), {"checkBoxColor1"}, ofType(SheetFilterType::AllSheets));
        runPage(&page);
        QCOMPARE(PageTest::promptTexts(script).last(), QStringLiteral("提示|任务完成，导出位置：") + m_out);
        const QString target = m_out + "/awkward.xlsx";
        TABULON_VERIFY_LINT(target);
        AWKWARD_COMPARE(AwkwardBook::content(target), before);
        QCOMPARE(cellsWhere(cellsOf(describe(target), QStringLiteral("数据")), QStringLiteral("fc"),
                            QStringLiteral("000000")),
                 cellsOfRanges(QStringLiteral("A1:H4")));
    }

    // The font dialog's refusals keep it open; colours: white background by default, a confirmed colour replaces
    // the old one and its swatch, a cancelled choice keeps both; an empty range box sends the whole sheet.
    void fontDialogChecksAndColours()
    {
        FontColorDialog dialog{FontColorInfo()};
        QSignalSpy accepted(&dialog, &FontColorDialog::signalOnDialogAccept);
        Prompt::Script script;

        child<QLineEdit>(&dialog, "lineEditRange")->setText(QStringLiteral("A1;:A1"));
        child<QCheckBox>(&dialog, "checkBoxColor2")->setChecked(true);
        click(&dialog, "pushButtonAccept");
        child<QLineEdit>(&dialog, "lineEditRange")->clear();
        child<QCheckBox>(&dialog, "checkBoxColor2")->setChecked(false);
        click(&dialog, "pushButtonAccept");
        QCOMPARE(TablePageTest::messages(script),
                 (QStringList{"提示|范围解析失败请检查：\nA1;:A1\n\n" + rangeFormatHint, "提示|至少勾选一个要设置的项目"}));
        QCOMPARE(accepted.size(), 0);

        auto *fontButton = child<QPushButton>(&dialog, "pushButtonColor1");
        QVERIFY(!fontButton->isEnabled());
        child<QCheckBox>(&dialog, "checkBoxColor1")->setChecked(true);
        QVERIFY(fontButton->isEnabled());
        QCOMPARE(fontButton->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::black));
        QString title;
        onNextModal([&title](QWidget *modal) {
            auto *colours = qobject_cast<QColorDialog *>(modal);
            title = modal->windowTitle();
            colours->setCurrentColor(QColor(Qt::blue));
            colours->accept();
        });
        fontButton->click();
        QCOMPARE(title, QStringLiteral("选择颜色"));
        onNextModal([](QWidget *modal) {
            qobject_cast<QColorDialog *>(modal)->setCurrentColor(QColor(Qt::green));
            qobject_cast<QColorDialog *>(modal)->reject();
        });
        fontButton->click();
        QCOMPARE(fontButton->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));

        child<QCheckBox>(&dialog, "checkBoxColor2")->setChecked(true);
        click(&dialog, "pushButtonAccept");
        QCOMPARE(accepted.size(), 1);
        const FontColorInfo info = accepted.first().first().value<FontColorInfo>();
        QCOMPARE(info.fontColor, QColor(Qt::blue));
        QCOMPARE(info.backgroundColor, QColor(Qt::white));
        QVERIFY(info.setFontColor && info.setBackgroundColor && !info.setFont && !info.setFontStyle);
        QCOMPARE(info.ranges, QList<Xlsx::CellRange>{wholeSheetRange});

        // Reopened with what was accepted: the colour and an empty range box.
        FontColorDialog reopened(info);
        QCOMPARE(child<QLineEdit>(&reopened, "lineEditRange")->text(), QString());
        QCOMPARE(child<QPushButton>(&reopened, "pushButtonColor1")->icon().pixmap(16, 16).toImage().pixelColor(8, 8),
                 QColor(Qt::blue));
    }

    // Normal mode cannot find the active sheet of an xls workbook: the page refuses to start; call mode starts.
    void activeSheetOfXlsInNormalMode()
    {
        const QString c = m_in.path + "/c.xls";
        SheetFixtures::writeBooks({{c, {"S1"}}});
        for (const bool normal : {true, false}) {
            FontColor page(toolRecord(46));
            page.comboBoxMode->setCurrentText(normal ? QStringLiteral("普通模式") : QStringLiteral("调用模式"));
            PageTest::drop(&page, {c});
            Prompt::Script script; // the export folder is cancelled
            Seen seen;
            answerDialog(&seen, QString(), {"checkBoxSize"}, ofType(SheetFilterType::ActiveSheet));
            page.pushButtonExport->click();
            QTRY_VERIFY(!script.requests().isEmpty());
            const Prompt::Request first = script.requests().first();
            if (normal) {
                QCOMPARE(first.text, QStringLiteral("Tabulon使用普通模式时，无法获取xls格式文件的活动工作表，建议您使用调用模式，"
                                                    "或者先使用批量转换格式功能另存为xlsx格式"));
                QCOMPARE(script.requests().size(), 1);
            } else {
                QCOMPARE(first.kind, Prompt::Kind::ExistingFolder);
            }
            QCOMPARE(page.fontColorInfo.sheetFilter.type, SheetFilterType::ActiveSheet);
            QVERIFY(page.fontColorInfo.setFontSize);
        }
    }

    // A whole clearing task from the page under each suite: the dialog's question, a range that does not parse
    // refused, the formulas of the typed columns turned into values; the next dialog opens on the same range.
    void clearPageRunsTask_data()
    {
        QTest::addColumn<QString>("office");
        for (const QString office : {"Excel", "WPS"})
            QTest::newRow(office.toUtf8().constData()) << office;
    }

    void clearPageRunsTask()
    {
        QFETCH(QString, office);
        WorkerCom::defaultOffice = office;
        const QString a = m_in.path + "/a.xlsx";
        writeBook(a, {{QStringLiteral("Sheet1"), 0, 0, [](Xlsx::Worksheet *sheet) {
                           for (int column = 1; column <= 3; ++column) {
                               sheet->write(1, column, column);
                               sheet->writeFormula(2, column, Xlsx::CellFormula(
                                   Xlsx::CellReference(1, column).toString() + QStringLiteral("*10")));
                           }
                       }}});
        FormulaClear page(toolRecord(38));
        PageTest::drop(&page, {a});
        Prompt::Script script;
        script.answerButton(QMessageBox::Ok); // the refused range
        script.answerPath(m_out);
        Seen seen;
        onNextModal([&seen](QWidget *dialog) {
            seen = seenIn(dialog);
            auto *box = child<QLineEdit>(dialog, "lineEditRange");
            box->setText(QStringLiteral(":A1"));
            click(dialog, "pushButtonAccept");
            box->setText(QStringLiteral("A:B"));
            click(dialog, "pushButtonAccept");
        });
        runPage(&page);
        QCOMPARE(seen.title, QStringLiteral("选项设置"));
        QCOMPARE(seen.question, QStringLiteral("清除每个文件中哪些工作表的公式？"));
        const QStringList prompts = PageTest::promptTexts(script);
        QCOMPARE(prompts.first(), "提示|范围解析失败请检查：\n:A1\n\n" + rangeFormatHint);
        QCOMPARE(prompts.last(), QStringLiteral("提示|任务完成，导出位置：") + m_out);

        const QString target = m_out + "/a.xlsx";
        TABULON_VERIFY_LINT(target);
        const QJsonObject cells = cellsOf(describe(target), QStringLiteral("Sheet1"));
        QCOMPARE(cells.value("A2").toObject().value("v").toDouble(), 10.0);
        QCOMPARE(cells.value("B2").toObject().value("v").toDouble(), 20.0);
        QCOMPARE(cells.value("C2").toObject().value("v").toString(), QStringLiteral("=C1*10"));

        Seen again;
        onNextModal([&again](QWidget *dialog) {
            again = seenIn(dialog);
            dialog->close();
        });
        page.pushButtonExport->click();
        QCOMPARE(again.rangeText, QStringLiteral("A:B"));
    }
};

QTEST_MAIN(TestRangeToolPages)
#include "tst_rangetoolpages.moc"
