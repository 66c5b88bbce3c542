// The name choice dialog: the value at the chosen position is emitted once; cancelling emits nothing.
#include "dialogs/NameSetDialog.h"

#include "dialogs/Prompt.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The order matters: choice() finds the radio buttons by index, so position 1 has to be FileName
// and position 2 FileSheetName for the captions compared there to match.
const QList<NameType> unionBook = {NameType::SheetName, NameType::FileName, NameType::FileSheetName};

} // namespace

// Drives the dialog through its own child widgets, found by type or object name, while a signal
// spy counts what it emits. The tests cover accepting, the two ways of leaving without a choice,
// and a dialog built with nothing to choose from.
class TestNameSetDialog : public QObject
{
    Q_OBJECT

private slots:
    void choice_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<NameType>("expected");
        // Position -1 means that no radio button is clicked, so this row passes only if the first
        // one is already checked when the dialog opens.
        QTest::newRow("first, preselected") << -1 << NameType::SheetName;
        QTest::newRow("second is the value at that position") << 1 << NameType::FileName;
        QTest::newRow("third") << 2 << NameType::FileSheetName;
    }

    void choice()
    {
        QFETCH(int, position);
        QFETCH(NameType, expected);
        NameSetDialog dialog(unionBook, nullptr, QStringLiteral("请选择合并后的工作表名"));
        QSignalSpy chosen(&dialog, &NameSetDialog::signalOnNameSetDialogAccept);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Indexing this list relies on the buttons being found in the order of the names passed to
        // the constructor.
        const QList<QRadioButton *> buttons = dialog.findChildren<QRadioButton *>();
        QCOMPARE(buttons.size(), 3);
        QCOMPARE(buttons.at(1)->text(), QStringLiteral("原文件名"));
        QCOMPARE(buttons.at(2)->text(), QStringLiteral("原文件名+原工作表名"));
        QVERIFY(buttons.at(0)->isChecked());
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("请选择合并后的工作表名"));
        if (position >= 0)
            // On the button's circle: the rest of a wide button's row does not take clicks.
            QTest::mouseClick(buttons.at(position), Qt::LeftButton, {}, QPoint(8, buttons.at(position)->height() / 2));
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonAccept")), Qt::LeftButton);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().at(0).value<NameType>(), expected);
        QVERIFY(!dialog.isVisible());
    }

    void cancelEmitsNothing()
    {
        NameSetDialog dialog({NameType::CellText, NameType::FileCellText}, nullptr, QString());
        QSignalSpy chosen(&dialog, &NameSetDialog::signalOnNameSetDialogAccept);
        dialog.show();
        // The dialog was given an empty caption, so the label falls back to its built-in text
        // about export file names.
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("请选择导出文件的文件名"));
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonCancel")), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        // The second way out: closing the window instead of pressing cancel. One spy watches both,
        // so the final count of 0 covers them together.
        dialog.show();
        dialog.close();
        QCOMPARE(chosen.count(), 0);
    }

    void emptyChoiceList()
    {
        // The script has to exist before the dialog, because the constructor itself raises the
        // first warning.
        Prompt::Script script;
        NameSetDialog dialog({}, nullptr, QString());
        QSignalSpy chosen(&dialog, &NameSetDialog::signalOnNameSetDialogAccept);
        QCOMPARE(script.requests().size(), 1);
        QCOMPARE(script.requests().at(0).kind, Prompt::Kind::Warning);
        QCOMPARE(script.requests().at(0).title, QStringLiteral("错误"));
        QCOMPARE(script.requests().at(0).text, QStringLiteral("参数传递错误，请联系客服"));
        dialog.show(); // shown anyway: no choice to accept
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonAccept")), Qt::LeftButton);
        QCOMPARE(script.requests().size(), 2);
        QCOMPARE(script.requests().at(1).text, QStringLiteral("获取选项出现错误，请联系客服"));
        QCOMPARE(chosen.count(), 0);
    }
};

QTEST_MAIN(TestNameSetDialog)
#include "tst_namesetdialog.moc"
