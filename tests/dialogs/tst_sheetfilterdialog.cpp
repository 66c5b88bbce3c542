// The sheet filter dialog: a refusal keeps it open without a signal, a valid choice is emitted once and closes it,
// and the emitted record shows again the same way.
#include "dialogs/SheetFilterDialog.h"

#include "dialogs/Prompt.h"
#include "tests/Base/PageTestSupport.h"
#include "widgets/SheetFilterWidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

QLineEdit *numberEdit(QDialog &dialog)
{
    for (QLineEdit *edit : dialog.findChildren<QLineEdit *>()) {
        if (edit->placeholderText().startsWith(QStringLiteral("举例")))
            return edit;
    }
    return nullptr;
}

} // namespace

class TestSheetFilterDialog : public QObject
{
    Q_OBJECT

private slots:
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
