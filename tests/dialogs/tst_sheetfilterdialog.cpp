// The sheet filter dialog: a refusal keeps it open without a signal, a valid choice is emitted once and closes it,
// and the emitted record shows again the same way.
#include "dialogs/SheetFilterDialog.h"

#include "app/Startup.h"
#include "dialogs/Prompt.h"
#include "dialogs/RowTeamRangeDialog.h"
#include "tools/cells/InsertCellDialog.h"
#include "tools/cells/InsertHeadDialog.h"
#include "tools/cells/RemoveEmptyDialog.h"
#include "tools/cells/ReplaceCellDialog.h"
#include "tools/format/FontColorDialog.h"
#include "tools/format/FormulaClearDialog.h"
#include "tools/format/SpanSumDialog.h"
#include "tools/print/PrintExcelDialog.h"
#include "tools/sheets/InsertSheet.h"
#include "tools/sheets/RemoveSheet.h"
#include "tools/sheets/RenameSheet.h"
#include "tests/Base/PageTestSupport.h"
#include "widgets/SheetFilterWidget.h"

#include <QLabel>
#include <QScopeGuard>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

QLineEdit *numberEdit(QDialog &dialog)
{
    for (QLineEdit *edit : dialog.findChildren<QLineEdit *>()) {
        if (edit->placeholderText().startsWith(QStringLiteral("举例")))
            return edit;
    }
    return nullptr;
}

// Every dialog that embeds the sheet choice, as its page opens it.
using DialogMaker = std::function<QDialog *()>;
const QList<QPair<const char *, DialogMaker>> &sheetChoiceDialogs()
{
    static SheetFilterInfo insertFilter;
    static const QList<QPair<const char *, DialogMaker>> makers{
        {"筛选工作表", [] { return new SheetFilterDialog(QStringLiteral("隐藏每个文件中的哪些工作表？"), SheetFilterInfo()); }},
        {"批量修改表名", [] {
             RenameSheetInfo info;
             info.renameType = 2;
             return new RenameSheetDialog(info);
         }},
        {"批量替换内容", [] { return new ReplaceCellDialog(SheetFilterInfo(), {}); }},
        {"批量删除工作表", [] { return new RemoveSheetDialog(); }},
        {"批量插入工作表", [] { return new InsertSheetDialog(&insertFilter); }},
        {"批量字体颜色", [] { return new FontColorDialog(FontColorInfo()); }},
        {"批量清除公式", [] { return new FormulaClearDialog(SheetFilterInfo(), {}); }},
        {"合并单元格求和", [] { return new SpanSumDialog(SheetFilterInfo(), SpanSumInfo()); }},
        {"插入行列", [] { return new InsertCellDialog(SheetFilterInfo(), 1, 1, 1, QString(), false); }},
        {"批量添加表头", [] { return new InsertHeadDialog(SheetFilterInfo(), DirectType::Top, false); }},
        {"删除空白行列", [] { return new RemoveEmptyDialog(RemoveEmptyInfo()); }},
        {"批量打印", [] { return new PrintExcelDialog(PrintExcelInfo()); }},
        {"行范围", [] { return new RowTeamRangeDialog(SheetFilterInfo(), RowTeamRange()); }},
    };
    return makers;
}

} // namespace

class TestSheetFilterDialog : public QObject
{
    Q_OBJECT

private slots:
    // The number box's hint ("…隐藏的工作表也会占据编号") is shown whole in every dialog, in the program's look, and
    // its tooltip carries it too.
    void numberHintShownWhole_data()
    {
        QTest::addColumn<int>("dialog");
        QTest::addColumn<bool>("programWide"); // the look set for the whole program before the dialog is made
        for (int i = 0; i < sheetChoiceDialogs().size(); ++i) {
            QTest::addRow("%s", sheetChoiceDialogs().at(i).first) << i << false;
            QTest::addRow("%s, program's look", sheetChoiceDialogs().at(i).first) << i << true;
        }
    }

    void numberHintShownWhole()
    {
        QFETCH(int, dialog);
        QFETCH(bool, programWide);
        if (programWide)
            qApp->setStyleSheet(readStyleSheet());
        const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        std::unique_ptr<QDialog> shown(sheetChoiceDialogs().at(dialog).second());
        if (!programWide)
            shown->setStyleSheet(readStyleSheet());
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        QLineEdit *numbers = numberEdit(*shown);
        QVERIFY(numbers);
        const QString hint = numbers->placeholderText();
        QVERIFY(hint.endsWith(QStringLiteral("(注意隐藏的工作表也会占据编号)")));
        // The room QLineEdit gives its text: inside its frame as the style draws it, less the text margins and 2 px
        // on each side.
        QStyleOptionFrame frame;
        frame.initFrom(numbers);
        frame.lineWidth = numbers->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, numbers);
        frame.state |= QStyle::State_Sunken;
        const QRect inside = numbers->style()->subElementRect(QStyle::SE_LineEditContents, &frame, numbers);
        const QMargins margins = numbers->textMargins();
        const int room = inside.width() - margins.left() - margins.right() - 4;
        QVERIFY2(numbers->fontMetrics().horizontalAdvance(hint) <= room,
                 qPrintable(QStringLiteral("%1 px for %2 px").arg(room).arg(numbers->fontMetrics().horizontalAdvance(hint))));
        // ...and the box lies whole inside its frame, the dialog grown around it.
        QVERIFY2(numbers->parentWidget()->rect().contains(numbers->geometry()),
                 qPrintable(QStringLiteral("right edge %1 in %2").arg(numbers->geometry().right()).arg(numbers->parentWidget()->width())));
        QVERIFY(numbers->toolTip().contains(hint));
    }

    void refusalKeepsItOpen()
    {
        Prompt::Script script;
        SheetFilterDialog dialog(QStringLiteral("隐藏每个文件中的哪些工作表？"), SheetFilterInfo());
        QSignalSpy accepted(&dialog, &SheetFilterDialog::signalOnDialogAccept);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("筛选工作表"));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(),
                 QStringLiteral("隐藏每个文件中的哪些工作表？"));
        QCOMPARE(dialog.font().pointSize(), 11);
        // A title bar with a close button and nothing else.
        QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(dialog.windowFlags() & (Qt::WindowContextHelpButtonHint | Qt::WindowMinMaxButtonsHint)));

        QTest::mouseClick(PageTest::buttonWithText(dialog, QStringLiteral("工作表编号")), Qt::LeftButton);
        auto *accept = dialog.findChild<QPushButton *>(QStringLiteral("pushButtonAccept"));
        QTest::mouseClick(accept, Qt::LeftButton);
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().at(0).kind, Prompt::Kind::Information);
        QCOMPARE(script.requests().at(0).title, QStringLiteral("提示"));
        QCOMPARE(script.requests().at(0).text, QStringLiteral("未填写工作表编号"));
        QCOMPARE(accepted.count(), 0);
        QVERIFY(dialog.isVisible());

        // Corrected, the same dialog accepts once and closes.
        QTest::keyClicks(numberEdit(dialog), QStringLiteral("3,1-2"));
        QTest::mouseClick(accept, Qt::LeftButton);
        QCOMPARE(accepted.count(), 1);
        QVERIFY(!dialog.isVisible());
        const SheetFilterInfo result = accepted.first().at(0).value<SheetFilterInfo>();
        QCOMPARE(result.type, SheetFilterType::SheetNumber);
        QCOMPARE(result.sheetNumbers, (QVector<int>{1, 2, 3}));

        // Opened again with that record, the numbers come back as a run.
        SheetFilterDialog again(QStringLiteral("问题"), result);
        QVERIFY(PageTest::buttonWithText(again, QStringLiteral("工作表编号"))->isChecked());
        QCOMPARE(numberEdit(again)->text(), QStringLiteral("1-3"));
    }

    void closingEmitsNothing()
    {
        SheetFilterInfo info;
        info.type = SheetFilterType::LastSheet;
        SheetFilterDialog dialog(QStringLiteral("问题"), info);
        QSignalSpy accepted(&dialog, &SheetFilterDialog::signalOnDialogAccept);
        dialog.show();
        dialog.close();
        QCOMPARE(accepted.count(), 0);
    }
};

QTEST_MAIN(TestSheetFilterDialog)
#include "tst_sheetfilterdialog.moc"
