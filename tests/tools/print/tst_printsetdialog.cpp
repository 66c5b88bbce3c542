// The page-setup dialog of 批量页面设置2: what it shows for a record, what it sends on "提交" (the variants' types
// included, which decide how the worker writes the scaling), and what it refuses, with the column-width parser.
#include "tools/print/PrintSetDialog.h"

#include "dialogs/Prompt.h"
#include "tests/Base/PageTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

namespace {

// Looks a widget up by object name and exact type. A miss ends the whole run through qFatal
// instead of returning null, so callers use the result unchecked; renaming a widget in the dialog
// means renaming it here.
template <class Widget>
Widget *child(QWidget &dialog, const char *name)
{
    auto *widget = dialog.findChild<Widget *>(QLatin1String(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

// One press of "提交": the records sent, or none, and the prompts it raised.
struct Press
{
    // Stays false unless exactly one signal arrived. The two records then keep their default
    // values and say nothing about the dialog.
    bool sent = false;
    XlsxPrint::PageInfo page;
    XlsxPrint::PageMoreInfo more;
    QStringList prompts;
};

// Clicks the button with a prompt script and a signal spy already in place, since both the refusal
// and the signal happen during the click. A second emission would count as not sent, because the
// spy must hold exactly one entry.
Press press(PrintSetDialog &dialog)
{
    Prompt::Script script;
    QSignalSpy spy(&dialog, &PrintSetDialog::signalOnDialogAccept);
    child<QPushButton>(dialog, "pushButtonAccept")->click();
    Press result;
    result.prompts = PageTest::promptTexts(script);
    if (spy.size() == 1) {
        result.sent = true;
        // value<>() gives a default-constructed record when the argument holds another type, so a
        // wrong signal signature would show up as default values and not as a failure here.
        result.page = spy.first().at(0).value<XlsxPrint::PageInfo>();
        result.more = spy.first().at(1).value<XlsxPrint::PageMoreInfo>();
    }
    return result;
}

// Puts the type name before the value, so that an integer 0 ("int 0") and a boolean false ("bool
// false") compare as different. A variant without a type has a null type name and reads "invalid".
QString typeOf(const QVariant &value)
{
    return QString::fromLatin1(value.typeName() ? value.typeName() : "invalid") + QLatin1Char(' ')
        + value.toString();
}

} // namespace

// Each slot builds its own dialog from records, works its widgets by object name and submits
// through press(), so no state passes between slots. The data-driven slots hold one expected text
// per row, which is either the values sent or the prompt that refused them.
class PrintSetDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots: the spy stores the signal's arguments as variants, which
    // needs both record types known to the meta-type system.
    void initTestCase() { XlsxPrint::registerPrintTypes(); }

    // The page's first records: A4, 600 dpi, automatic orientation, one page wide, the default margins in
    // centimetres, both header-and-footer options on, no fixed row height.
    void showsDefaults()
    {
        PrintSetDialog dialog{XlsxPrint::PageInfo(), XlsxPrint::PageMoreInfo()};
        QCOMPARE(dialog.windowTitle(), QStringLiteral("页面设置"));
        QCOMPARE(child<QComboBox>(dialog, "comboBoxPaperSize")->currentText(), QStringLiteral("A4"));
        QCOMPARE(child<QComboBox>(dialog, "comboBoxPaperSize")->count(), 3);
        QCOMPARE(child<QComboBox>(dialog, "comboBoxPrintQuality")->currentText(), QStringLiteral("600 点/英寸"));
        QVERIFY(child<QRadioButton>(dialog, "radioButtonOriAuto")->isChecked());
        QVERIFY(child<QRadioButton>(dialog, "radioButtonPageScare")->isChecked());
        QCOMPARE(child<QSpinBox>(dialog, "spinBoxPagesWide")->value(), 1);
        // Zero stands for a free height. The box shows it as a number, but the record sent below
        // carries the boolean false.
        QCOMPARE(child<QSpinBox>(dialog, "spinBoxPagesTall")->value(), 0);
        auto *zoom = child<QSpinBox>(dialog, "spinBoxZoom");
        QVERIFY(!zoom->isEnabled());
        // The disabled box still shows 100; with the page-fitting option chosen that number is not
        // sent.
        QCOMPARE(zoom->value(), 100);
        QList<double> margins;
        // The order of the names is the order of the expected list: top, header, left, right,
        // bottom, footer.
        for (const char *name : {"spinBoxTopMargin", "spinBoxHeaderMargin", "spinBoxLeftMargin", "spinBoxRightMargin",
                                 "spinBoxBottomMargin", "spinBoxFooterMargin"})
            margins << child<QDoubleSpinBox>(dialog, name)->value();
        QCOMPARE(margins, (QList<double>{1.91, 0.76, 1.78, 1.78, 1.91, 0.76}));
        QVERIFY(child<QCheckBox>(dialog, "checkBoxScaleHeaderFooter")->isChecked());
        QVERIFY(child<QCheckBox>(dialog, "checkBoxAlignHeaderFooter")->isChecked());
        QVERIFY(!child<QCheckBox>(dialog, "checkBoxRowHeight")->isChecked());
        QCOMPARE(child<QSpinBox>(dialog, "spinBoxRowHeight")->value(), 20);
        QVERIFY(!child<QSpinBox>(dialog, "spinBoxRowHeight")->isEnabled());
        // Unticked text fields are read-only, not disabled. setText() still works on them, which
        // later slots rely on to fill fields whose box is unticked.
        QVERIFY(child<QLineEdit>(dialog, "lineEditLeftHeader")->isReadOnly());
        QVERIFY(child<QLineEdit>(dialog, "lineEditColWidth")->isReadOnly());

        // Accepted as shown: one page wide as an integer, the free height and the zoom as the boolean false, the
        // margins back in points by the dialog's factor.
        const Press sent = press(dialog);
        QVERIFY(sent.sent);
        QCOMPARE(typeOf(sent.page.fitToPagesWide), QStringLiteral("int 1"));
        QCOMPARE(typeOf(sent.page.fitToPagesTall), QStringLiteral("bool false"));
        QCOMPARE(typeOf(sent.page.zoom), QStringLiteral("bool false"));
        QCOMPARE(typeOf(sent.page.printQuality), QStringLiteral("int 600"));
        // Automatic orientation is 0 together with its own flag; landscape is 2 and portrait 1,
        // both with the flag off.
        QCOMPARE(sent.page.orientation, 0);
        QVERIFY(sent.more.autoOrientation);
        // The margin is what the box shows times the factor: 1.91 cm * 28.346455 = 54.14172905
        // points. Precision beyond the box's two shown decimals is not expected back.
        QCOMPARE(sent.page.topMargin, 1.91 * 28.346455);
        QCOMPARE(sent.page.headerMargin, 0.76 * 28.346455);
        // 0 means no fixed height, although the disabled box shows 20.
        QCOMPARE(sent.more.rowHeight, 0);
        QVERIFY(sent.more.columnWidths.isEmpty());
    }

    // What the user picks and what the records then say.
    void sendsChoices_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("sent");
        // The expected text lists pages wide, pages tall, zoom, then orientation. Zoom and page
        // counts exclude each other: choosing 80 percent turns both counts into false, and fitting
        // to pages turns the zoom into false.
        QTest::newRow("缩放为 80") << "zoom80" << "bool false|bool false|int 80|orientation 0 auto 1";
        QTest::newRow("横向") << "landscape" << "int 1|bool false|bool false|orientation 2 auto 0";
        // A height of 3 travels as an integer, while the untouched 0 of the landscape row travels
        // as false.
        QTest::newRow("纵向, 2 x 3 pages") << "portrait2x3" << "int 2|int 3|bool false|orientation 1 auto 0";
    }
    void sendsChoices()
    {
        QFETCH(QString, choice);
        QFETCH(QString, sent);
        PrintSetDialog dialog{XlsxPrint::PageInfo(), XlsxPrint::PageMoreInfo()};
        // Any choice not named in the first two branches ends in the portrait one, so a new data
        // row needs a branch of its own.
        if (choice == "zoom80") {
            child<QRadioButton>(dialog, "radioButtonPagesZoom")->click();
            QVERIFY(child<QSpinBox>(dialog, "spinBoxZoom")->isEnabled());
            QVERIFY(!child<QSpinBox>(dialog, "spinBoxPagesWide")->isEnabled());
            child<QSpinBox>(dialog, "spinBoxZoom")->setValue(80);
        } else if (choice == "landscape") {
            child<QRadioButton>(dialog, "radioButtonOriHor")->click();
        } else {
            child<QRadioButton>(dialog, "radioButtonOriVer")->click();
            child<QSpinBox>(dialog, "spinBoxPagesWide")->setValue(2);
            child<QSpinBox>(dialog, "spinBoxPagesTall")->setValue(3);
        }
        const Press result = press(dialog);
        QVERIFY(result.sent);
        // Joining the four parts gives one comparison per row, and a failure prints the whole
        // combination.
        QCOMPARE(QStringList({typeOf(result.page.fitToPagesWide), typeOf(result.page.fitToPagesTall),
                              typeOf(result.page.zoom),
                              QStringLiteral("orientation %1 auto %2")
                                  .arg(result.page.orientation)
                                  .arg(int(result.more.autoOrientation))})
                     .join(QLatin1Char('|')),
                 sent);
    }

    // A record the dialog sent comes back as it was chosen: texts typed into unticked fields travel, the ticked
    // ones with their flags; widths show joined by commas; both page counts below 1 open on the zoom.
    void reopensWhatItSent()
    {
        XlsxPrint::PageInfo page;
        XlsxPrint::PageMoreInfo more;
        // One count is a boolean and the other an integer; both read as below 1, so the dialog has
        // to open on the zoom whichever type it gets.
        page.fitToPagesWide = false;
        page.fitToPagesTall = 0;
        // False holds no percentage. The zoom box opens on 10, and the submit at the end sends
        // that as "int 10".
        page.zoom = false;
        page.orientation = 2;
        // These points are 1.91 * 28.346455, so the box must show 1.91 and the same product must
        // come back.
        page.topMargin = 54.14172905;
        // Set without its flag: the field opens read-only, yet its text has to survive the round
        // trip. The title rows below have their flag and open editable.
        page.leftHeader = QStringLiteral("左眉");
        page.printTitleRows = QStringLiteral("$1:$1");
        more.autoOrientation = false;
        more.setTitleRows = true;
        more.rowHeight = 30;
        more.columnWidths = {8, 10.5, 15};
        more.bottomLimit = 2;
        more.rightLimit = 3;
        PrintSetDialog dialog(page, more);
        QVERIFY(child<QRadioButton>(dialog, "radioButtonOriHor")->isChecked());
        QVERIFY(child<QRadioButton>(dialog, "radioButtonPagesZoom")->isChecked());
        QCOMPARE(child<QSpinBox>(dialog, "spinBoxZoom")->value(), 10);
        QCOMPARE(child<QDoubleSpinBox>(dialog, "spinBoxTopMargin")->value(), 1.91);
        QVERIFY(child<QLineEdit>(dialog, "lineEditLeftHeader")->isReadOnly());
        QVERIFY(!child<QLineEdit>(dialog, "lineEditTitleRows")->isReadOnly());
        QCOMPARE(child<QLineEdit>(dialog, "lineEditColWidth")->text(), QStringLiteral("8,10.5,15"));
        QVERIFY(child<QSpinBox>(dialog, "spinBoxRowHeight")->isEnabled());
        QCOMPARE(child<QSpinBox>(dialog, "spinBoxBottomLimit")->value(), 2);

        // "自动行高" and "固定行高" exclude each other.
        auto *autoHeight = child<QCheckBox>(dialog, "checkBoxAutoHeight");
        auto *fixedHeight = child<QCheckBox>(dialog, "checkBoxRowHeight");
        // Ticking one box must untick the other, and the height number is enabled only with the
        // fixed one. Both directions are tried.
        autoHeight->setChecked(true);
        QVERIFY(!fixedHeight->isChecked());
        QVERIFY(!child<QSpinBox>(dialog, "spinBoxRowHeight")->isEnabled());
        fixedHeight->setChecked(true);
        QVERIFY(!autoHeight->isChecked());
        // Leaves both boxes off, so the record that came in with height 30 has to go out with 0.
        fixedHeight->setChecked(false);

        // Typed while its box is unticked: the text is sent all the same.
        child<QLineEdit>(dialog, "lineEditCenterFooter")->setText(QStringLiteral("第 &P 页"));
        const Press result = press(dialog);
        QVERIFY(result.sent);
        QCOMPARE(result.page.leftHeader, QStringLiteral("左眉"));
        QVERIFY(!result.more.setLeftHeader);
        QCOMPARE(result.page.centerFooter, QStringLiteral("第 &P 页"));
        QVERIFY(result.more.setTitleRows);
        QCOMPARE(result.page.printTitleRows, QStringLiteral("$1:$1"));
        QCOMPARE(result.page.topMargin, 1.91 * 28.346455);
        QCOMPARE(result.more.rowHeight, 0);
        QCOMPARE(result.more.columnWidths, (QVector<double>{8, 10.5, 15}));
        QCOMPARE(result.more.rightLimit, 3);
        QCOMPARE(typeOf(result.page.zoom), QStringLiteral("int 10"));
    }

    // Column widths as typed, with "指定列宽" ticked (or not): the widths sent, or the refusal and nothing sent.
    void parsesColumnWidths_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("outcome");
        const QString separators = QStringLiteral("第四栏：解析列宽失败，请以逗号分隔");
        // Mixes full-width and plain separators. The space after "、" adds no empty entry, whereas
        // the doubled comma in the next row is refused.
        QTest::newRow("every separator") << true << "8，10；12、 15;20" << "8 10 12 15 20";
        QTest::newRow("two commas") << true << "8,,10" << separators;
        // Blanks are not the same as nothing: they get the separator message, while the empty text
        // gets the message about a missing entry.
        QTest::newRow("spaces only") << true << "   " << separators;
        QTest::newRow("not a number") << true << "8,x" << separators;
        QTest::newRow("0.1") << true << "8,0.1" << "第四栏：解析列宽失败，列宽必须大于零";
        // Together with the row before, this pins the limit: 0.1 is refused and 0.11 passes.
        QTest::newRow("0.11") << true << "0.11" << "0.11";
        QTest::newRow("empty") << true << ""
                               << "第四栏：指定列宽未填写，请填写各列宽度，以逗号隔开，从A列开始填写";
        // The text refused above goes through when unticked, with an empty width list that joins
        // to the empty outcome.
        QTest::newRow("unticked") << false << "8,,10" << "";
    }
    void parsesColumnWidths()
    {
        QFETCH(bool, ticked);
        QFETCH(QString, text);
        QFETCH(QString, outcome);
        PrintSetDialog dialog{XlsxPrint::PageInfo(), XlsxPrint::PageMoreInfo()};
        child<QCheckBox>(dialog, "checkBoxColWidth")->setChecked(ticked);
        QLineEdit *edit = child<QLineEdit>(dialog, "lineEditColWidth");
        QCOMPARE(edit->isReadOnly(), !ticked);
        edit->setText(text);
        const Press result = press(dialog);
        // The outcome has two readings: the message when refused, the widths when sent. A row that
        // goes the wrong way still fails, since a refusal is compared with the prompt and an
        // accepted press must have raised none.
        if (!result.sent) {
            QCOMPARE(result.prompts, QStringList{QStringLiteral("提示|") + outcome});
            return;
        }
        QVERIFY(result.prompts.isEmpty());
        QStringList widths;
        for (const double width : result.more.columnWidths)
            widths << QString::number(width);
        QCOMPARE(widths.join(QLatin1Char(' ')), outcome);
    }

    // Repeated rows and columns are row and column ranges, refused in the dialog otherwise.
    void checksTitleRanges_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("outcome");
        // These messages include the "提示|" prefix, which the column-width slot adds itself.
        const QString noRows = QStringLiteral("提示|第四栏：顶端标题行应填写行号范围，例如：$1:$1 代表第1行，$1:$3 代表第1至3行");
        const QString noColumns = QStringLiteral("提示|第四栏：左侧重复列应填写列号范围，例如：$A:$B 代表A列至B列");
        QTest::newRow("ranges") << "$1:$3" << "$A:$B" << "$1:$3 $A:$B";
        // Blanks around the text are dropped, dollars added and letters raised to capitals, so the
        // record always holds the absolute form.
        QTest::newRow("without dollars") << " 2:2 " << "c:d" << "$2:$2 $C:$D";
        // A single row or column becomes a range onto itself: "$4" is sent as "$4:$4". XFD is the
        // last column of an xlsx sheet, so XFE below is the first one refused.
        QTest::newRow("one row, one column") << "$4" << "XFD" << "$4:$4 $XFD:$XFD";
        QTest::newRow("text") << "abc" << "$A:$B" << noRows;
        // A reversed range is refused, not swapped into order.
        QTest::newRow("reversed rows") << "$3:$1" << "$A:$B" << noRows;
        QTest::newRow("row 0") << "0:1" << "$A:$B" << noRows;
        QTest::newRow("a cell") << "A1" << "$A:$B" << noRows;
        QTest::newRow("empty rows") << "" << "$A:$B" << noRows;
        // The rows are valid here and in the next row, so that the one prompt can only be about
        // the columns.
        QTest::newRow("columns as rows") << "$1:$1" << "1:2" << noColumns;
        QTest::newRow("past XFD") << "$1:$1" << "A:XFE" << noColumns;
    }
    void checksTitleRanges()
    {
        QFETCH(QString, rows);
        QFETCH(QString, columns);
        QFETCH(QString, outcome);
        PrintSetDialog dialog{XlsxPrint::PageInfo(), XlsxPrint::PageMoreInfo()};
        // Both boxes are ticked in every row, because an unticked range is not checked.
        child<QCheckBox>(dialog, "checkBoxTitleRows")->setChecked(true);
        child<QLineEdit>(dialog, "lineEditTitleRows")->setText(rows);
        child<QCheckBox>(dialog, "checkBoxTitleColumns")->setChecked(true);
        child<QLineEdit>(dialog, "lineEditTitleColumns")->setText(columns);
        const Press result = press(dialog);
        if (!result.sent) {
            QCOMPARE(result.prompts, QStringList{outcome});
            return;
        }
        QVERIFY(result.prompts.isEmpty());
        QCOMPARE(result.page.printTitleRows + QLatin1Char(' ') + result.page.printTitleColumns,
                 outcome);
    }

    // An unticked entry is not checked: it is not written.
    void uncheckedTitleRangesPass()
    {
        PrintSetDialog dialog{XlsxPrint::PageInfo(), XlsxPrint::PageMoreInfo()};
        child<QCheckBox>(dialog, "checkBoxTitleRows")->setChecked(false);
        // The same text that the ticked field refuses in the slot above.
        child<QLineEdit>(dialog, "lineEditTitleRows")->setText(QStringLiteral("abc"));
        const Press result = press(dialog);
        QVERIFY(result.sent);
        QVERIFY(!result.more.setTitleRows);
    }

    // A paper or a print quality the lists do not hold shows nothing chosen, and "提交" says which.
    void refusesUnknownPaperAndQuality_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("quality");
        QTest::addColumn<QString>("message");
        // Each row spoils one value and keeps the other in its list: 600 beside the unknown paper,
        // paper 8 beside the unknown quality. The single expected prompt therefore names the right
        // field.
        QTest::newRow("paper 1") << 1 << 600 << "提示|第一栏：纸张大小未设置";
        QTest::newRow("quality 720") << 8 << 720 << "提示|第一栏：打印质量未设置";
    }
    void refusesUnknownPaperAndQuality()
    {
        QFETCH(int, paper);
        QFETCH(int, quality);
        QFETCH(QString, message);
        XlsxPrint::PageInfo page;
        // The value has to enter through the record, since the lists offer no such entry to pick.
        page.paperSize = paper;
        page.printQuality = quality;
        PrintSetDialog dialog(page, XlsxPrint::PageMoreInfo());
        const Press result = press(dialog);
        QVERIFY(!result.sent);
        QCOMPARE(result.prompts, QStringList{message});
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(PrintSetDialogTest)
#include "tst_printsetdialog.moc"
