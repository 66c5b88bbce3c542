// The forms of the cell tools' dialogs, each built on a bare dialog: names, texts, sizes, ranges and placement.
#include "tools/cells/CellDialogForms.h"

#include "widgets/CellRangeWidget.h"
#include "widgets/SheetFilterWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The texts of a dialog's labels, buttons and check boxes by object name.
QString textOf(QDialog &dialog, const QString &name)
{
    // The search goes through all descendants, so a label inside the group box is found too. Push
    // buttons, radio buttons and check boxes are read through their common base QAbstractButton.
    QObject *object = dialog.findChild<QObject *>(name);
    if (auto *label = qobject_cast<QLabel *>(object))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(object))
        return button->text();
    // Reached when no object has the name or when it is neither a label nor a button. The marker
    // makes the caller's comparison fail with the name in the message instead of dereferencing
    // null.
    return QStringLiteral("<missing %1>").arg(name);
}

// A widget's index in the layout that holds it.
int indexIn(QLayout *layout, QWidget *widget)
{
    // indexOf gives -1 for a widget that is not directly in the layout, so -2 tells a null layout
    // apart from a misplaced widget.
    return layout ? layout->indexOf(widget) : -2;
}

} // namespace

// Each slot builds its own dialog and calls setupUi on it, so the tests share no state and can run
// in any order. The data-driven slot checks what the four forms have in common; the others check
// one form's own layout through its ui members.
class CellDialogFormsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with the slot of the same name without "_data" and runs that slot once
    // per row.
    void dialogsTakeTheFormsNamesSizesAndTexts_data();
    void dialogsTakeTheFormsNamesSizesAndTexts();
    void insertCellFormCountsFromOneTo9999();
    void insertCellFormLaysOutThreeRows();
    void insertHeadFormRowHoldsDirectionAndWidthBox();
    void removeEmptyFormPutsTheBoxesRightOfTheSheetChoice();
    void replaceCellFormPutsRangesBesideTheSheetChoice();
};

void CellDialogFormsTest::dialogsTakeTheFormsNamesSizesAndTexts_data()
{
    // The column names and types must match the QFETCH lines of the test. "form" is the number its
    // switch uses to pick the form.
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("pointSize"); // 0: the dialog keeps its own font
    QTest::addColumn<QStringList>("texts"); // object name=text

    QTest::newRow("insert cells") << 0 << "InsertCellDialog" << QSize(420, 360) << 11
                                  << QStringList{"label_5=在每个文件的哪些工作表插入？", "label_2=插入类别：",
                                                 "radioButtonRow=插入行", "radioButtonCol=插入列",
                                                 "labelPos=插入到行号：", "label_3=插入数量", "labelNumb=行",
                                                 "label=单元格文字：", "checkBoxBorder=边框",
                                                 "label_4=单元格文字也可以自由编辑", "pushButtonAccept=提交"};
    QTest::newRow("insert head") << 1 << "InsertHeadDialog" << QSize(480, 320) << 11
                                 << QStringList{"label_2=在每个文件的哪些工作表添加表头？", "label=插入方向：",
                                                "checkBoxWidth=同步表头列宽", "pushButtonAccept=提交"};
    // With 0 as point size the test expects the font the dialog had before setupUi; this form sets
    // 11pt on two labels through their style sheets instead.
    QTest::newRow("remove empty") << 2 << "RemoveEmptyDialog" << QSize(550, 300) << 0
                                  << QStringList{"label=从每个文件中的哪些工作表删除空行？", "label_2=删除选项",
                                                 "checkBoxBottomRow=删除底部空白行",
                                                 "checkBoxRightCol=删除右侧空白列",
                                                 "checkBoxMiddleRow=删除前面及中间空白行",
                                                 "checkBoxMiddleCol=删除左边及中间空白列",
                                                 "pushButtonAccept=提交"};
    QTest::newRow("replace cells") << 3 << "ReplaceCellDialog" << QSize(720, 320) << 11
                                   << QStringList{"label_2=批量处理每个文件中的哪些工作表？",
                                                  "label=限制单元格范围：", "pushButtonAccept=提交"};
}

void CellDialogFormsTest::dialogsTakeTheFormsNamesSizesAndTexts()
{
    QFETCH(int, form);
    QFETCH(QString, objectName);
    QFETCH(QSize, size);
    QFETCH(int, pointSize);
    QFETCH(QStringList, texts);

    QDialog dialog;
    // Read before setupUi, which may replace the font; afterwards the original size could no
    // longer be compared.
    const int ownPointSize = dialog.font().pointSize();
    // All four form objects exist, but only the one picked below is set up. The shared checks
    // therefore look widgets up in the dialog by name and don't touch the ui members.
    Ui_InsertCellDialog insertCell;
    Ui_InsertHeadDialog insertHead;
    Ui_RemoveEmptyDialog removeEmpty;
    Ui_ReplaceCellDialog replaceCell;
    switch (form) {
    case 0: insertCell.setupUi(&dialog); break;
    case 1: insertHead.setupUi(&dialog); break;
    case 2: removeEmpty.setupUi(&dialog); break;
    // Takes row value 3; a new form needs a case of its own, or it would be tested as this one.
    default: replaceCell.setupUi(&dialog); break;
    }

    QCOMPARE(dialog.objectName(), objectName);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(dialog.size(), size);
    QCOMPARE(dialog.font().pointSize(), pointSize ? pointSize : ownPointSize);
    for (const QString &entry : texts) {
        // Splits at the first "=" only: "label_3=插入数量" gives the name "label_3" and the text
        // "插入数量", and a further "=" would stay in the text.
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        QCOMPARE(textOf(dialog, name), entry.section(QLatin1Char('='), 1));
    }

    // Every form: the sheet choice "widget", expanding both ways, and a last row ending in a spacer and the button.
    auto *sheetChoice = dialog.findChild<SheetFilterWidget *>(QStringLiteral("widget"));
    // QVERIFY leaves the test on failure, so the pointer is not null in the lines below.
    QVERIFY(sheetChoice);
    QCOMPARE(sheetChoice->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(sheetChoice->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    auto *lastRow = dialog.findChild<QHBoxLayout *>(QStringLiteral("horizontalLayout"));
    QVERIFY(lastRow);
    // Counted from the end because the rows differ at the front: the insert-cells form has label_4
    // at index 0, ahead of the spacer and the button.
    const int count = lastRow->count();
    QCOMPARE(lastRow->itemAt(count - 1)->widget(), dialog.findChild<QPushButton *>(QStringLiteral("pushButtonAccept")));
    QSpacerItem *spacer = lastRow->itemAt(count - 2)->spacerItem();
    // spacerItem() is null for an item that holds a widget or a layout, so this also proves what
    // kind of item comes before the button.
    QVERIFY(spacer);
    QCOMPARE(spacer->sizeHint(), QSize(40, 20));
    QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(dialog.layout()->itemAt(dialog.layout()->count() - 1)->layout(), lastRow);
}

void CellDialogFormsTest::insertCellFormCountsFromOneTo9999()
{
    QDialog dialog;
    Ui_InsertCellDialog ui;
    ui.setupUi(&dialog);
    QCOMPARE(ui.spinBoxNumb->value(), 1);
    for (QSpinBox *box : {ui.spinBoxPos, ui.spinBoxNumb}) {
        QCOMPARE(box->minimum(), 1);
        QCOMPARE(box->maximum(), 9999);
        QCOMPARE(box->minimumSize(), QSize(60, 0));
        QCOMPARE(box->alignment(), Qt::AlignCenter);
        // setValue clamps to the range instead of refusing: 0 becomes 1, and 10000 below becomes
        // 9999.
        box->setValue(0);
        QCOMPARE(box->value(), 1);
        box->setValue(10000);
        QCOMPARE(box->value(), 9999);
        // validate takes the text and the cursor position by non-const reference, so both need
        // variables.
        int position = 0;
        QString zero = QStringLiteral("0");
        // QSpinBox declares validate protected while its base has it public; the cast gives
        // access, and the virtual call still runs the spin box's version. "0" is below the minimum
        // but could be part of an unfinished entry, hence Intermediate and not Invalid.
        QCOMPARE(static_cast<QAbstractSpinBox *>(box)->validate(zero, position), QValidator::Intermediate);
        QString fine = QStringLiteral("9999");
        QCOMPARE(static_cast<QAbstractSpinBox *>(box)->validate(fine, position), QValidator::Acceptable);
    }
}

void CellDialogFormsTest::insertCellFormLaysOutThreeRows()
{
    QDialog dialog;
    Ui_InsertCellDialog ui;
    ui.setupUi(&dialog);
    QCOMPARE(ui.verticalLayout->spacing(), 6);
    QCOMPARE(ui.verticalLayout->contentsMargins(), QMargins(9, 9, 9, 9));
    // The left grid column holds labels directly, the right one nested row layouts, hence widget()
    // for one and layout() for the other.
    QCOMPARE(ui.gridLayout->itemAtPosition(0, 0)->widget(), ui.label_2);
    QCOMPARE(ui.gridLayout->itemAtPosition(0, 1)->layout(), ui.horizontalLayout_2);
    QCOMPARE(ui.gridLayout->itemAtPosition(1, 0)->widget(), ui.labelPos);
    QCOMPARE(ui.gridLayout->itemAtPosition(1, 1)->layout(), ui.horizontalLayout_3);
    QCOMPARE(ui.gridLayout->itemAtPosition(2, 0)->widget(), ui.label);
    QCOMPARE(ui.gridLayout->itemAtPosition(2, 1)->layout(), ui.horizontalLayout_4);
    QCOMPARE(indexIn(ui.horizontalLayout_3, ui.label_3), 1);
    // The alignment belongs to the layout item, not to the label, so it is read from the item at
    // the index checked above.
    QCOMPARE(ui.horizontalLayout_3->itemAt(1)->alignment(), Qt::AlignRight);
    QCOMPARE(indexIn(ui.horizontalLayout_4, ui.checkBoxBorder), 1);
    QCOMPARE(ui.checkBoxBorder->toolTip(), QStringLiteral("插入的同时绘制边框"));
    QCOMPARE(ui.comboBoxText->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(ui.comboBoxText->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(ui.label_4->styleSheet(), QStringLiteral("color: rgb(0, 0, 255);"));
    QCOMPARE(indexIn(ui.horizontalLayout, ui.label_4), 0);
}

void CellDialogFormsTest::insertHeadFormRowHoldsDirectionAndWidthBox()
{
    QDialog dialog;
    Ui_InsertHeadDialog ui;
    ui.setupUi(&dialog);
    // The form leaves the box empty, so whoever uses the dialog has to fill in the directions.
    QCOMPARE(ui.comboBox->count(), 0);
    QCOMPARE(ui.comboBox->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(ui.comboBox->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(indexIn(ui.horizontalLayout_2, ui.label), 0);
    QCOMPARE(indexIn(ui.horizontalLayout_2, ui.comboBox), 1);
    QCOMPARE(indexIn(ui.horizontalLayout_2, ui.checkBoxWidth), 2);
    QCOMPARE(indexIn(ui.verticalLayout, ui.label_2), 0);
    QCOMPARE(indexIn(ui.verticalLayout, ui.widget), 1);
    QCOMPARE(ui.verticalLayout->itemAt(2)->layout(), ui.horizontalLayout_2);
}

void CellDialogFormsTest::removeEmptyFormPutsTheBoxesRightOfTheSheetChoice()
{
    QDialog dialog;
    Ui_RemoveEmptyDialog ui;
    ui.setupUi(&dialog);
    QCOMPARE(ui.horizontalLayout_2->spacing(), 15);
    QCOMPARE(ui.horizontalLayout_2->itemAt(0)->layout(), ui.verticalLayout_2);
    QCOMPARE(ui.horizontalLayout_2->itemAt(1)->layout(), ui.verticalLayout_3);
    QCOMPARE(indexIn(ui.verticalLayout_2, ui.label), 0);
    QCOMPARE(indexIn(ui.verticalLayout_2, ui.widget), 1);
    QCOMPARE(indexIn(ui.verticalLayout_3, ui.label_2), 0);
    QCOMPARE(indexIn(ui.verticalLayout_3, ui.groupBox), 1);
    QVERIFY(ui.groupBox->title().isEmpty());
    QCOMPARE(ui.groupBox->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(ui.groupBox->layout(), ui.verticalLayout);
    // Listed in the expected order from top to bottom, as the loop compares each position with the
    // layout index.
    const QList<QCheckBox *> boxes{ui.checkBoxBottomRow, ui.checkBoxRightCol, ui.checkBoxMiddleRow,
                                   ui.checkBoxMiddleCol};
    for (int i = 0; i < boxes.size(); ++i) {
        QCOMPARE(boxes.at(i)->parentWidget(), ui.groupBox);
        QCOMPARE(indexIn(ui.verticalLayout, boxes.at(i)), i);
        QVERIFY(!boxes.at(i)->isChecked());
    }
    // Compared as an exact string, including the line break between the two declarations.
    const QString style = QStringLiteral("color: rgb(0, 0, 255);\nfont: 11pt \"Microsoft YaHei UI\";");
    QCOMPARE(ui.label->styleSheet(), style);
    QCOMPARE(ui.label_2->styleSheet(), style);

    // Layouts place their widgets only once activated, so the geometry checks below need a shown
    // and exposed window.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // right() is left + width - 1, so a widget at 0 that is 300 wide ends at 299 and the group box
    // must start at 300 or later: side by side, without overlap.
    QVERIFY(ui.groupBox->geometry().left() > ui.widget->geometry().right());
    QVERIFY(ui.groupBox->geometry().top() > ui.label_2->geometry().bottom());
}

void CellDialogFormsTest::replaceCellFormPutsRangesBesideTheSheetChoice()
{
    QDialog dialog;
    Ui_ReplaceCellDialog ui;
    ui.setupUi(&dialog);
    // QGridLayout::spacing() returns -1 when the horizontal and vertical spacing differ, so this
    // one check covers both.
    QCOMPARE(ui.gridLayout->spacing(), 8);
    QCOMPARE(ui.gridLayout->itemAtPosition(0, 0)->widget(), ui.label_2);
    QCOMPARE(ui.gridLayout->itemAtPosition(0, 1)->layout(), ui.horizontalLayout_2);
    QCOMPARE(ui.gridLayout->itemAtPosition(1, 0)->widget(), ui.widget);
    QCOMPARE(ui.gridLayout->itemAtPosition(1, 1)->widget(), ui.widget_2);
    QCOMPARE(indexIn(ui.horizontalLayout_2, ui.label), 0);
    QCOMPARE(indexIn(ui.horizontalLayout_2, ui.lineEditRange), 1);
    // The name has to differ from "widget", by which the shared test finds the sheet choice.
    QCOMPARE(ui.widget_2->objectName(), QStringLiteral("widget_2"));
    QCOMPARE(ui.widget_2->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(ui.widget_2->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(ui.verticalLayout->contentsMargins(), QMargins(9, 9, 9, 9));
}

// Supplies main() with the application object that must exist before a QDialog is built. The moc
// include after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(CellDialogFormsTest)
#include "tst_celldialogforms.moc"
