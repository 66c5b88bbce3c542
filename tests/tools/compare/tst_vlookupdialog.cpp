// The conditions dialog of the lookups, offscreen, driven through its widgets: the proposed pairs, the refusals
// of 确定, the reverse order, the returned columns, the joiner and the notices.
#include "tools/compare/VLookupDialog.h"

#include "dialogs/Prompt.h"
#include "tests/Base/TablePageTestSupport.h"
#include "widgets/DiffTextWidget.h"

#include <GridStore.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

using namespace VLookup;
using TablePageTest::messages;

namespace {

// Columns 0 to 2 of a condition row hold combo boxes. Column 3 holds the row's button, for which
// the cast gives null. The numbers are logical columns, so they stay valid after the header has
// been reordered.
QComboBox *combo(VLookupDialog &dialog, int row, int column)
{
    return qobject_cast<QComboBox *>(dialog.tableWidgetFilter->cellWidget(row, column));
}

// Reads table 1's title, the logic and table 2's title by logical column, in that order even while
// the dialog shows them reversed.
QString pairText(VLookupDialog &dialog, int row)
{
    return combo(dialog, row, 0)->currentText() + QLatin1Char(' ') + combo(dialog, row, 1)->currentText()
        + QLatin1Char(' ') + combo(dialog, row, 2)->currentText();
}

// Row 0 of the returned-columns model is the row of check boxes. The tick is set through the
// model, as a click in the view would need a position on screen.
void tick(VLookupDialog &dialog, int column)
{
    dialog.m_refModel->setData(0, column, Qt::Checked, Qt::CheckStateRole);
}

// The record 确定 emitted, or a default one when it emitted none.
VLookupInfo accepted(VLookupDialog &dialog, int *emitted = nullptr)
{
    // The spy has to be listening before the click, because the signal comes while click() runs.
    QSignalSpy spy(&dialog, &VLookupDialog::signalOnDialogAccept);
    dialog.pushButtonAccept->click();
    if (emitted)
        *emitted = spy.size();
    // A refusal leaves the spy empty, so a caller that must tell a refusal from a default record
    // passes the counter.
    return spy.isEmpty() ? VLookupInfo() : spy.first().first().value<VLookupInfo>();
}

} // namespace

// Each slot builds its own dialog, so no test depends on the order in which they run. Where a
// notice is expected, or must stay away, a Prompt::Script is set up before the dialog and read
// afterwards.
class VLookupDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void opensWithSharedTitle();
    void addProposesNextSharedPair();
    void repeatedPairRefused();
    void reverseSwapsTheOrder();
    void returnedColumns();
    void noConditionRefused();
    void joinerShownForJoinOnly();
    void accelerateNotice();
    void columnWidthsFollowTheDialog();
    void noTitlesGiveNothing();
    void closingEmitsNothing();
};

// 编号 is the one title both tables have, so the first row is filled with it and becomes the filter
// {0, Equal, 0} without a choice being made.
void VLookupDialogTest::opensWithSharedTitle()
{
    Prompt::Script script;
    VLookupDialog dialog({"编号", "姓名"}, {"编号", "金额"});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("条件引用设置"));
    QCOMPARE(dialog.tableWidgetFilter->rowCount(), 1);
    QCOMPARE(pairText(dialog, 0), QStringLiteral("编号 等于 编号"));
    QCOMPARE(dialog.comboBox->count(), 5);
    QCOMPARE(dialog.comboBox->currentText(), QStringLiteral("引用首个，标记红色"));
    QCOMPARE(dialog.lineEditJoin->text(), QStringLiteral(";"));
    QVERIFY(!dialog.checkBoxSpeed->isChecked());
    QCOMPARE(dialog.m_refModel->headList(), (QStringList{"编号", "金额"}));
    QCOMPARE(dialog.m_refModel->rowCount(), 1);
    // The amount column starts unticked, so the {1} in the emitted record can only come from the
    // tick below.
    QCOMPARE(dialog.m_refModel->data(0, 1, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    tick(dialog, 1);
    int emitted = 0;
    const VLookupInfo info = accepted(dialog, &emitted);
    QCOMPARE(emitted, 1);
    QCOMPARE(info.filters, (QList<FilterInfo>{{0, Equal, 0}}));
    QCOMPARE(info.refCols, QList<int>{1});
    QCOMPARE(info.refType, FirstMarkRed);
    QVERIFY(!info.accelerate && !info.reverse && !info.ignoreCase && info.excludeChars.isEmpty());
    QVERIFY(script.requests().isEmpty());
    QVERIFY(dialog.result() == QDialog::Accepted);
}

// Shared titles are proposed in table 1's order: 编号 first, then 日期, although table 2 starts with
// 日期. The empty title of table 1 is passed over until no shared one is left.
void VLookupDialogTest::addProposesNextSharedPair()
{
    VLookupDialog dialog({"", "编号", "姓名", "日期"}, {"日期", "编号", "金额"});
    // Taken with one condition row shown, as the base for the growth and shrinking checked below.
    const int height = dialog.height();
    QCOMPARE(pairText(dialog, 0), QStringLiteral("编号 等于 编号"));
    dialog.pushButtonAdd->click();
    QCOMPARE(pairText(dialog, 1), QStringLiteral("日期 等于 日期"));
    dialog.pushButtonAdd->click();
    QCOMPARE(pairText(dialog, 2), QStringLiteral(" 等于 日期")); // every shared title paired: the first items
    // Each row adds its height, as high as its boxes need.
    const int row = dialog.tableWidgetFilter->rowHeight(0);
    QVERIFY(row >= dialog.tableWidgetFilter->cellWidget(0, 0)->sizeHint().height());
    QCOMPARE(dialog.height(), height + 2 * row);
    // A row's own button removes it.
    qobject_cast<QPushButton *>(dialog.tableWidgetFilter->cellWidget(1, 3))->click();
    QCOMPARE(dialog.tableWidgetFilter->rowCount(), 2);
    QCOMPARE(pairText(dialog, 1), QStringLiteral(" 等于 日期"));
    QCOMPARE(dialog.height(), height + row);
}

// A pair counts as repeated by its two columns alone: rows 1 and 2 differ in their logic and are
// still refused. The run is done in both directions, and the message names 表1 first in either.
void VLookupDialogTest::repeatedPairRefused()
{
    for (bool reverse : {false, true}) {
        Prompt::Script script;
        VLookupDialog dialog({"编号", "姓名"}, {"编号", "金额"});
        if (reverse)
            dialog.pushButtonGuest->click();
        dialog.pushButtonAdd->click();
        dialog.pushButtonAdd->click();
        combo(dialog, 1, 0)->setCurrentIndex(1);
        combo(dialog, 1, 2)->setCurrentIndex(1); // 姓名 / 金额
        combo(dialog, 2, 0)->setCurrentIndex(1);
        combo(dialog, 2, 1)->setCurrentIndex(2);
        combo(dialog, 2, 2)->setCurrentIndex(1); // 姓名 开头是 金额
        // With a returned column ticked, the repeated pair is the one thing left to refuse.
        tick(dialog, 0);
        int emitted = 0;
        accepted(dialog, &emitted);
        QCOMPARE(emitted, 0);
        QCOMPARE(messages(script), QStringList{"提示|引用条件设置错误：\n表1：姓名 与 表2：金额 重复"});
        QVERIFY(dialog.result() != QDialog::Accepted);
        QCOMPARE(dialog.tableWidgetFilter->rowCount(), 3);
    }
}

// The button moves the header sections and leaves the logical columns alone, so table 1's box
// stays in column 0. What changes is the meaning of the record: reversed, the first column of a
// filter belongs to table 2.
void VLookupDialogTest::reverseSwapsTheOrder()
{
    VLookupDialog dialog({"A", "编号"}, {"编号", "B"});
    QHeaderView *header = dialog.tableWidgetFilter->horizontalHeader();
    // Walks the positions on screen from left to right and maps each to its logical column, since
    // the header items are stored by logical column.
    const auto shownOrder = [header, &dialog] {
        QStringList texts;
        for (int visual = 0; visual < 4; ++visual)
            texts.append(dialog.tableWidgetFilter->horizontalHeaderItem(header->logicalIndex(visual))->text());
        return texts.join(QLatin1Char(','));
    };
    QCOMPARE(shownOrder(), QStringLiteral("表1,逻辑,表2,操作"));
    dialog.pushButtonGuest->click();
    QCOMPARE(shownOrder(), QStringLiteral("表2,逻辑,表1,操作"));
    QVERIFY(dialog.m_vLookupInfo.reverse);
    dialog.pushButtonGuest->click();
    QCOMPARE(shownOrder(), QStringLiteral("表1,逻辑,表2,操作"));
    QVERIFY(!dialog.m_vLookupInfo.reverse);
    // The third click leaves the dialog reversed for the record checked below.
    dialog.pushButtonGuest->click();

    // The row shows 表2 B, 包含, 表1 A: the table-2 key must contain the table-1 key.
    combo(dialog, 0, 0)->setCurrentIndex(0);
    combo(dialog, 0, 1)->setCurrentIndex(1);
    combo(dialog, 0, 2)->setCurrentIndex(1);
    tick(dialog, 0);
    const VLookupInfo info = accepted(dialog);
    // Table 2's B has index 1 and table 1's A index 0, so the reversed filter reads {1, Contains,
    // 0}. The unequal numbers would expose a mix-up of the sides; keyColumn gives them back by
    // table number.
    QCOMPARE(info.filters, (QList<FilterInfo>{{1, Contains, 0}}));
    QVERIFY(info.reverse);
    QCOMPARE(info.keyColumn(info.filters.first(), 1), 0);
    QCOMPARE(info.keyColumn(info.filters.first(), 2), 1);
}

// One script covers both dialogs, so the single message also shows that the first dialog was
// accepted without a notice.
void VLookupDialogTest::returnedColumns()
{
    Prompt::Script script;
    VLookupDialog dialog({"编号"}, {"编号", "金额", "备注"});
    dialog.pushButtonSelectAll->click();
    QCOMPARE(accepted(dialog).refCols, (QList<int>{0, 1, 2}));

    VLookupDialog cleared({"编号"}, {"编号", "金额", "备注"});
    cleared.pushButtonSelectAll->click();
    cleared.pushButtonSelectClr->click();
    int emitted = 0;
    accepted(cleared, &emitted);
    QCOMPARE(emitted, 0);
    QCOMPARE(messages(script), QStringList{"提示|至少需要设置一个引用返回列"});
}

// The proposed row is removed by its own button and a returned column is ticked, which leaves the
// missing condition as the reason for the refusal.
void VLookupDialogTest::noConditionRefused()
{
    Prompt::Script script;
    VLookupDialog dialog({"编号"}, {"编号"});
    qobject_cast<QPushButton *>(dialog.tableWidgetFilter->cellWidget(0, 3))->click();
    QCOMPARE(dialog.tableWidgetFilter->rowCount(), 0);
    tick(dialog, 0);
    int emitted = 0;
    accepted(dialog, &emitted);
    QCOMPARE(emitted, 0);
    QCOMPARE(messages(script), QStringList{"提示|至少需要设置一个引用条件"});
}

void VLookupDialogTest::joinerShownForJoinOnly()
{
    VLookupDialog dialog({"编号"}, {"编号", "金额"});
    // isVisible() is false for a child of a window that isn't shown, so the checks below need the
    // dialog on screen.
    dialog.show();
    QVERIFY(!dialog.labelJoin->isVisible() && !dialog.lineEditJoin->isVisible());
    dialog.comboBox->setCurrentIndex(dialog.comboBox->findText(QStringLiteral("引用所有，文字拼接")));
    QVERIFY(dialog.labelJoin->isVisible() && dialog.lineEditJoin->isVisible());
    QCOMPARE(dialog.labelJoin->text(), QStringLiteral("拼接符："));
    dialog.lineEditJoin->setText(QStringLiteral("、"));
    dialog.comboBox->setCurrentIndex(dialog.comboBox->findText(QStringLiteral("引用所有，求和")));
    QVERIFY(!dialog.labelJoin->isVisible() && !dialog.lineEditJoin->isVisible());
    tick(dialog, 1);
    dialog.diffWidget->setDiffInfo({true, true, true, true, true, QStringLiteral("-")});
    dialog.checkBoxSpeed->setChecked(true);
    const VLookupInfo info = accepted(dialog);
    QCOMPARE(info.refType, SumAll);
    // The joiner typed earlier is still delivered, although the mode is now a sum and its box is
    // hidden.
    QCOMPARE(info.joiner, QStringLiteral("、"));
    QVERIFY(info.accelerate && info.ignoreCase && info.ignoreSpace && info.ignoreLine && info.ignoreSymbols);
    QCOMPARE(info.excludeChars, QStringLiteral("-"));
}

// The first click ticks the box and the second clears it; the two together bring up one notice.
void VLookupDialogTest::accelerateNotice()
{
    Prompt::Script script;
    VLookupDialog dialog({"编号"}, {"编号"});
    dialog.show();
    dialog.checkBoxSpeed->click();
    dialog.checkBoxSpeed->click();
    QCOMPARE(messages(script),
             QStringList{"提示|如果表2的一行只会被表1关联使用一次，可以勾选加速\n否则不能勾选"});
}

void VLookupDialogTest::columnWidthsFollowTheDialog()
{
    VLookupDialog dialog({"编号"}, {"编号"});
    // The event is sent by hand and handled before sendEvent returns, without the dialog itself
    // being resized. For a width of 500 the two title columns get 152 each beside the fixed 80 and
    // 60, 444 in all, which leaves 56 over.
    QResizeEvent event(QSize(500, 400), dialog.size());
    QApplication::sendEvent(&dialog, &event);
    QCOMPARE(dialog.tableWidgetFilter->columnWidth(0), 152);
    QCOMPARE(dialog.tableWidgetFilter->columnWidth(2), 152);
    QCOMPARE(dialog.tableWidgetFilter->columnWidth(1), 80);
    QCOMPARE(dialog.tableWidgetFilter->columnWidth(3), 60);
}

// Without titles for table 1, exec() has to come back by itself after the error notice; nothing
// here closes the dialog. No condition row and no model of returned columns are made.
void VLookupDialogTest::noTitlesGiveNothing()
{
    Prompt::Script script;
    VLookupDialog dialog({}, {"编号"});
    QSignalSpy spy(&dialog, &VLookupDialog::signalOnDialogAccept);
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCOMPARE(script.requests().size(), 1);
    QCOMPARE(script.requests().first().kind, Prompt::Kind::Critical);
    QCOMPARE(messages(script), QStringList{"错误|未获取到标题行"});
    QCOMPARE(dialog.tableWidgetFilter->rowCount(), 0);
    QVERIFY(!dialog.m_refModel);
    QVERIFY(spy.isEmpty());
}

void VLookupDialogTest::closingEmitsNothing()
{
    VLookupDialog dialog({"编号"}, {"编号"});
    QSignalSpy spy(&dialog, &VLookupDialog::signalOnDialogAccept);
    // exec() blocks until the dialog is closed, so the closing has to be arranged before it is
    // called.
    TablePageTest::onNextModal([](QWidget *modal) { modal->close(); });
    // With the proposed condition and all columns ticked the dialog could be accepted, so the
    // missing signal is due to the closing and not to a refusal.
    dialog.pushButtonSelectAll->click();
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(spy.isEmpty());
}

QTEST_MAIN(VLookupDialogTest)
#include "tst_vlookupdialog.moc"
