/*
 * Builds the tabbed page-setup dialog in code and converts between its controls and two records.
 * The constructor creates the widgets, shows the records in them and only then connects the
 * controls that depend on each other. Accepting runs the other way: the controls are read into the
 * dialog's own copies, title ranges and column widths are checked and brought into one form, and
 * the copies are emitted before the dialog closes. Margins are centimetres on screen and points in
 * the records. Showing and accepting mirror each other, so a new option has to be added to both.
 */
#include "tools/print/PrintSetDialog.h"

#include "dialogs/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using XlsxPrint::pointsPerCm;

// Turns a list of widths typed by the user into numbers, one per column in the order typed. On
// failure it returns false, leaves widths empty and puts the text to show in message; on success
// message is not touched. For example "8, 10；15" becomes "8,10；15" without spaces, then "8,10,15",
// and gives 8, 10 and 15.
bool parseColumnWidths(const QString &text, QVector<double> &widths, QString &message)
{
    widths.clear();
    // Spaces alone pass this test. They are removed below, which leaves one empty part, and that
    // is refused as unreadable.
    if (text.isEmpty()) {
        message = QStringLiteral("第四栏：指定列宽未填写，请填写各列宽度，以逗号隔开，从A列开始填写");
        return false;
    }
    QString list = text;
    list.remove(QLatin1Char(' '));
    // The Chinese comma, semicolon and enumeration comma and the plain semicolon all become
    // commas, so a single split is enough.
    for (const QString &separator : {QStringLiteral("，"), QStringLiteral("；"), QStringLiteral("、"), QStringLiteral(";")})
        list.replace(separator, QStringLiteral(","));
    // Empty parts are kept, so "8,,10" and a trailing comma are refused. Dropping them would move
    // the later widths to other columns.
    for (const QString &part : list.split(QLatin1Char(','))) {
        bool ok = false;
        // The decimal sign is a point whatever the system's language, so "8.5" is one width and
        // "8,5" is two.
        const double width = part.toDouble(&ok);
        if (!ok) {
            message = QStringLiteral("第四栏：解析列宽失败，请以逗号分隔");
            // Widths read before the bad part are dropped, so the caller never gets half a list.
            widths.clear();
            return false;
        }
        // A width that small hides the column in the suites; the limit is 0.1, not 0.
        if (width <= 0.1) {
            message = QStringLiteral("第四栏：解析列宽失败，列宽必须大于零");
            widths.clear();
            return false;
        }
        widths.append(width);
    }
    return true;
}

namespace {

// Creates the widget as a child of parent and names it. The parent owns it, so the pointers kept
// in the form are never deleted one by one.
template <class Widget>
Widget *named(QWidget *parent, const char *name)
{
    auto *widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The range is set before the value, because setValue cuts to the range in force: a fresh box ends
// at 99, so a zoom of 100 set first would become 99.
QSpinBox *spinBox(QWidget *parent, const char *name, int minimum, int maximum, int value, int step = 1)
{
    auto *box = named<QSpinBox>(parent, name);
    box->setAlignment(Qt::AlignCenter);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    box->setValue(value);
    return box;
}

// The box works in centimetres with two decimals. Values taken from a record are therefore rounded
// to 0.01 cm and cut to 0 through maximum.
QDoubleSpinBox *marginBox(QWidget *parent, const char *name, double maximum, double value)
{
    auto *box = named<QDoubleSpinBox>(parent, name);
    box->setAlignment(Qt::AlignCenter);
    box->setDecimals(2);
    box->setRange(0, maximum);
    box->setSingleStep(0.1);
    box->setValue(value);
    return box;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &text)
{
    auto *box = named<QCheckBox>(parent, name);
    box->setText(text);
    return box;
}

// The default argument is a null string, which shows no placeholder.
QLineEdit *lineEdit(QWidget *parent, const char *name, const QString &placeholder = {})
{
    auto *edit = named<QLineEdit>(parent, name);
    edit->setPlaceholderText(placeholder);
    return edit;
}

// A tab holding one untitled group box, whose layout the caller fills.
template <class Layout>
Layout *tabBox(QTabWidget *tabs, const QString &title)
{
    auto *page = new QWidget(tabs);
    auto *column = new QVBoxLayout(page);
    auto *box = new QGroupBox(page);
    box->setTitle(QString());
    column->addWidget(box);
    tabs->addTab(page, title);
    // A layout constructed with a widget installs itself on it. The callers rely on this when they
    // get the group box back through parentWidget().
    return new Layout(box);
}

} // namespace

// The dialog's widgets, kept out of its class declaration. The pointers are null until setupUi has
// run and own nothing: the widgets belong to the dialog through their parents, so deleting this
// struct frees the struct alone.
struct PrintSetDialog::Form
{
    QTabWidget *tabWidget = nullptr;
    QComboBox *comboBoxPaperSize = nullptr;
    QComboBox *comboBoxPrintQuality = nullptr;
    QRadioButton *radioButtonOriAuto = nullptr;
    QRadioButton *radioButtonOriVer = nullptr;
    QRadioButton *radioButtonOriHor = nullptr;
    QRadioButton *radioButtonPageScare = nullptr;
    QSpinBox *spinBoxPagesWide = nullptr;
    QSpinBox *spinBoxPagesTall = nullptr;
    QRadioButton *radioButtonPagesZoom = nullptr;
    QSpinBox *spinBoxZoom = nullptr;
    QDoubleSpinBox *spinBoxTopMargin = nullptr;
    QDoubleSpinBox *spinBoxHeaderMargin = nullptr;
    QDoubleSpinBox *spinBoxLeftMargin = nullptr;
    QDoubleSpinBox *spinBoxRightMargin = nullptr;
    QDoubleSpinBox *spinBoxBottomMargin = nullptr;
    QDoubleSpinBox *spinBoxFooterMargin = nullptr;
    QCheckBox *checkBoxCenterHor = nullptr;
    QCheckBox *checkBoxCenterVer = nullptr;
    QCheckBox *checkBoxLeftHeader = nullptr;
    QLineEdit *lineEditLeftHeader = nullptr;
    QCheckBox *checkBoxLeftFooter = nullptr;
    QLineEdit *lineEditLeftFooter = nullptr;
    QCheckBox *checkBoxCenterHeader = nullptr;
    QLineEdit *lineEditCenterHeader = nullptr;
    QCheckBox *checkBoxCenterFooter = nullptr;
    QLineEdit *lineEditCenterFooter = nullptr;
    QCheckBox *checkBoxRightHeader = nullptr;
    QLineEdit *lineEditRightHeader = nullptr;
    QCheckBox *checkBoxRightFooter = nullptr;
    QLineEdit *lineEditRightFooter = nullptr;
    QCheckBox *checkBoxScaleHeaderFooter = nullptr;
    QCheckBox *checkBoxAlignHeaderFooter = nullptr;
    QCheckBox *checkBoxTitleRows = nullptr;
    QLineEdit *lineEditTitleRows = nullptr;
    QCheckBox *checkBoxTitleColumns = nullptr;
    QLineEdit *lineEditTitleColumns = nullptr;
    QCheckBox *checkBoxGridlines = nullptr;
    QCheckBox *checkBoxTextWrap = nullptr;
    QCheckBox *checkBoxAutoHeight = nullptr;
    QCheckBox *checkBoxRowHeight = nullptr;
    QSpinBox *spinBoxRowHeight = nullptr;
    QCheckBox *checkBoxHeadings = nullptr;
    QCheckBox *checkBoxColWidth = nullptr;
    QLineEdit *lineEditColWidth = nullptr;
    QSpinBox *spinBoxBottomLimit = nullptr;
    QSpinBox *spinBoxRightLimit = nullptr;
    QPushButton *pushButtonAccept = nullptr;

    void setupUi(QDialog *dialog);
};

// Creates the widgets and lays them out tab by tab. The values given here are starting values;
// showRecords then puts the records' values over them, and the constructor replaces the window
// title. Call it once, before any pointer of the form is used.
void PrintSetDialog::Form::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("PrintSetDialog"));
    dialog->resize(717, 317);
    QFont formFont = dialog->font();
    formFont.setPointSize(11);
    dialog->setFont(formFont);
    dialog->setWindowTitle(QStringLiteral("任务设置"));

    auto *layout = new QVBoxLayout(dialog);
    tabWidget = named<QTabWidget>(dialog, "tabWidget");
    tabWidget->setDocumentMode(true);
    layout->addWidget(tabWidget);

    // 页面
    {
        auto *page = new QWidget(tabWidget);
        auto *column = new QVBoxLayout(page);
        auto *paperBox = new QGroupBox(page);
        auto *paperGrid = new QGridLayout(paperBox);
        comboBoxPaperSize = named<QComboBox>(paperBox, "comboBoxPaperSize");
        comboBoxPaperSize->setView(new QListView(comboBoxPaperSize));
        comboBoxPrintQuality = named<QComboBox>(paperBox, "comboBoxPrintQuality");
        comboBoxPrintQuality->setView(new QListView(comboBoxPrintQuality));
        paperGrid->addWidget(new QLabel(QStringLiteral("纸张大小："), paperBox), 0, 0);
        paperGrid->addWidget(comboBoxPaperSize, 0, 1);
        paperGrid->addWidget(new QLabel(QStringLiteral("打印质量："), paperBox), 0, 2);
        paperGrid->addWidget(comboBoxPrintQuality, 0, 3);
        column->addWidget(paperBox);

        // Radio buttons with one parent exclude each other. The orientation and scaling buttons
        // therefore sit in separate group boxes, or choosing a scaling would clear the
        // orientation.
        auto *orientationBox = new QGroupBox(page);
        auto *orientationRow = new QHBoxLayout(orientationBox);
        radioButtonOriAuto = named<QRadioButton>(orientationBox, "radioButtonOriAuto");
        radioButtonOriAuto->setText(QStringLiteral("自动（计算纸张宽度、页边距、列宽）"));
        radioButtonOriAuto->setChecked(true);
        radioButtonOriVer = named<QRadioButton>(orientationBox, "radioButtonOriVer");
        radioButtonOriVer->setText(QStringLiteral("纵向"));
        radioButtonOriHor = named<QRadioButton>(orientationBox, "radioButtonOriHor");
        radioButtonOriHor->setText(QStringLiteral("横向"));
        orientationRow->addWidget(radioButtonOriAuto);
        orientationRow->addWidget(radioButtonOriVer);
        orientationRow->addWidget(radioButtonOriHor);
        orientationRow->addStretch();
        column->addWidget(orientationBox);

        auto *scaleBox = new QGroupBox(page);
        auto *scaleGrid = new QGridLayout(scaleBox);
        radioButtonPageScare = named<QRadioButton>(scaleBox, "radioButtonPageScare");
        radioButtonPageScare->setText(QStringLiteral("调整为"));
        radioButtonPageScare->setChecked(true);
        // 0 is a valid entry for a page count: accepting stores it as false, which leaves that
        // direction without a fixed number of pages.
        spinBoxPagesWide = spinBox(scaleBox, "spinBoxPagesWide", 0, 99, 0);
        spinBoxPagesTall = spinBox(scaleBox, "spinBoxPagesTall", 0, 99, 0);
        radioButtonPagesZoom = named<QRadioButton>(scaleBox, "radioButtonPagesZoom");
        radioButtonPagesZoom->setText(QStringLiteral("缩放为"));
        // The suite takes a zoom from 10 to 400 percent; the arrows move it by 10.
        spinBoxZoom = spinBox(scaleBox, "spinBoxZoom", 10, 400, 100, 10);
        scaleGrid->addWidget(radioButtonPageScare, 0, 0);
        scaleGrid->addWidget(spinBoxPagesWide, 0, 1);
        scaleGrid->addWidget(new QLabel(QStringLiteral("页宽"), scaleBox), 0, 2);
        scaleGrid->addWidget(spinBoxPagesTall, 0, 3);
        scaleGrid->addWidget(new QLabel(QStringLiteral("页高"), scaleBox), 0, 4);
        scaleGrid->addWidget(radioButtonPagesZoom, 1, 0);
        scaleGrid->addWidget(spinBoxZoom, 1, 1);
        scaleGrid->addWidget(new QLabel(QStringLiteral("%"), scaleBox), 1, 2);
        scaleGrid->setColumnStretch(5, 1);
        column->addWidget(scaleBox);
        tabWidget->addTab(page, QStringLiteral("页面"));
    }

    // 页边距, laid out like a page: top and header above, left and right at the sides, bottom and footer below.
    {
        auto *grid = tabBox<QGridLayout>(tabWidget, QStringLiteral("页边距"));
        QWidget *box = grid->parentWidget();
        // The starting values are the defaults of PageInfo in centimetres. Page margins go up to
        // 10 cm, header and footer margins up to 5 cm.
        spinBoxTopMargin = marginBox(box, "spinBoxTopMargin", 10, 1.91);
        spinBoxHeaderMargin = marginBox(box, "spinBoxHeaderMargin", 5, 0.76);
        spinBoxLeftMargin = marginBox(box, "spinBoxLeftMargin", 10, 1.78);
        spinBoxRightMargin = marginBox(box, "spinBoxRightMargin", 10, 1.78);
        spinBoxBottomMargin = marginBox(box, "spinBoxBottomMargin", 10, 1.91);
        spinBoxFooterMargin = marginBox(box, "spinBoxFooterMargin", 5, 0.76);
        grid->addWidget(new QLabel(QStringLiteral("上"), box), 0, 2);
        grid->addWidget(spinBoxTopMargin, 0, 3);
        grid->addWidget(new QLabel(QStringLiteral("页眉"), box), 0, 4);
        grid->addWidget(spinBoxHeaderMargin, 0, 5);
        grid->addWidget(new QLabel(QStringLiteral("左"), box), 1, 0);
        grid->addWidget(spinBoxLeftMargin, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("右"), box), 1, 6);
        grid->addWidget(spinBoxRightMargin, 1, 7);
        grid->addWidget(new QLabel(QStringLiteral("下"), box), 2, 2);
        grid->addWidget(spinBoxBottomMargin, 2, 3);
        grid->addWidget(new QLabel(QStringLiteral("页角"), box), 2, 4);
        grid->addWidget(spinBoxFooterMargin, 2, 5);
        checkBoxCenterHor = checkBox(box, "checkBoxCenterHor", QStringLiteral("水平居中"));
        checkBoxCenterVer = checkBox(box, "checkBoxCenterVer", QStringLiteral("垂直居中"));
        // The last two numbers are the row and column spans: both boxes share row 3, each two
        // columns wide.
        grid->addWidget(checkBoxCenterHor, 3, 2, 1, 2);
        grid->addWidget(checkBoxCenterVer, 3, 4, 1, 2);
    }

    // 页眉页脚
    {
        auto *grid = tabBox<QGridLayout>(tabWidget, QStringLiteral("页眉页脚"));
        QWidget *box = grid->parentWidget();
        // Creates one check box with its text field and places them side by side. The pointers are
        // taken by reference, so the form's own members are set. Headers start at column 0 and
        // footers at column 2, with the field one column further right.
        const auto pair = [&](QCheckBox *&check, QLineEdit *&edit, const char *checkName, const char *editName,
                              const QString &text, int row, int column) {
            check = checkBox(box, checkName, text);
            edit = lineEdit(box, editName);
            grid->addWidget(check, row, column);
            grid->addWidget(edit, row, column + 1);
        };
        pair(checkBoxLeftHeader, lineEditLeftHeader, "checkBoxLeftHeader", "lineEditLeftHeader",
             QStringLiteral("页眉_左"), 0, 0);
        pair(checkBoxLeftFooter, lineEditLeftFooter, "checkBoxLeftFooter", "lineEditLeftFooter",
             QStringLiteral("页脚_左"), 0, 2);
        pair(checkBoxCenterHeader, lineEditCenterHeader, "checkBoxCenterHeader", "lineEditCenterHeader",
             QStringLiteral("页眉_中"), 1, 0);
        pair(checkBoxCenterFooter, lineEditCenterFooter, "checkBoxCenterFooter", "lineEditCenterFooter",
             QStringLiteral("页脚_中"), 1, 2);
        pair(checkBoxRightHeader, lineEditRightHeader, "checkBoxRightHeader", "lineEditRightHeader",
             QStringLiteral("页眉_右"), 2, 0);
        pair(checkBoxRightFooter, lineEditRightFooter, "checkBoxRightFooter", "lineEditRightFooter",
             QStringLiteral("页脚_右"), 2, 2);
        checkBoxScaleHeaderFooter =
            checkBox(box, "checkBoxScaleHeaderFooter", QStringLiteral("页眉页脚跟随文档缩放"));
        checkBoxAlignHeaderFooter =
            checkBox(box, "checkBoxAlignHeaderFooter", QStringLiteral("页眉页脚与页边距对齐"));
        grid->addWidget(checkBoxScaleHeaderFooter, 3, 0, 1, 2);
        grid->addWidget(checkBoxAlignHeaderFooter, 3, 2, 1, 2);
    }

    // 工作表
    {
        auto *grid = tabBox<QGridLayout>(tabWidget, QStringLiteral("工作表"));
        QWidget *box = grid->parentWidget();
        checkBoxTitleRows = checkBox(box, "checkBoxTitleRows", QStringLiteral("顶端标题行："));
        lineEditTitleRows =
            lineEdit(box, "lineEditTitleRows", QStringLiteral("例如：$1:$1 代表顶部第1至1行每页重复打印"));
        checkBoxTitleColumns = checkBox(box, "checkBoxTitleColumns", QStringLiteral("左侧重复列："));
        lineEditTitleColumns =
            lineEdit(box, "lineEditTitleColumns", QStringLiteral("例如：$A:$B 代表左侧A列至B列每页重复打印"));
        grid->addWidget(checkBoxTitleRows, 0, 0);
        grid->addWidget(lineEditTitleRows, 0, 1, 1, 6);
        grid->addWidget(checkBoxTitleColumns, 1, 0);
        grid->addWidget(lineEditTitleColumns, 1, 1, 1, 6);

        checkBoxGridlines = checkBox(box, "checkBoxGridlines", QStringLiteral("打印网格线"));
        checkBoxTextWrap = checkBox(box, "checkBoxTextWrap", QStringLiteral("自动换行"));
        checkBoxAutoHeight = checkBox(box, "checkBoxAutoHeight", QStringLiteral("自动行高"));
        checkBoxRowHeight = checkBox(box, "checkBoxRowHeight", QStringLiteral("固定行高"));
        // The smallest height is 5, so a ticked row height is never 0 and the record can use 0 for
        // "not set".
        spinBoxRowHeight = spinBox(box, "spinBoxRowHeight", 5, 100, 20);
        grid->addWidget(checkBoxGridlines, 2, 0);
        grid->addWidget(checkBoxTextWrap, 2, 1);
        grid->addWidget(checkBoxAutoHeight, 2, 2);
        grid->addWidget(checkBoxRowHeight, 2, 3);
        grid->addWidget(spinBoxRowHeight, 2, 4);
        grid->addWidget(new QLabel(QStringLiteral("单位(磅)"), box), 2, 5);

        checkBoxHeadings = checkBox(box, "checkBoxHeadings", QStringLiteral("行和列标题"));
        checkBoxColWidth = checkBox(box, "checkBoxColWidth", QStringLiteral("指定列宽"));
        lineEditColWidth = lineEdit(box, "lineEditColWidth", QStringLiteral("逗号分隔例如：8,10,15,20,30"));
        grid->addWidget(checkBoxHeadings, 3, 0);
        grid->addWidget(checkBoxColWidth, 3, 1);
        grid->addWidget(lineEditColWidth, 3, 2, 1, 3);
        grid->addWidget(new QLabel(QStringLiteral("单位(字符)"), box), 3, 5);
    }

    // 空行空列
    {
        auto *grid = tabBox<QGridLayout>(tabWidget, QStringLiteral("空行空列"));
        QWidget *box = grid->parentWidget();
        spinBoxBottomLimit = spinBox(box, "spinBoxBottomLimit", 0, 99, 0);
        spinBoxRightLimit = spinBox(box, "spinBoxRightLimit", 0, 99, 0);
        grid->addWidget(new QLabel(QStringLiteral("最底部的行：非空单元格小于"), box), 0, 0);
        grid->addWidget(spinBoxBottomLimit, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("个，则不打印该行（默认0代表不判断底部）"), box), 0, 2);
        grid->addWidget(new QLabel(QStringLiteral("最右侧的列：前"), box), 1, 0);
        grid->addWidget(spinBoxRightLimit, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("行全部为空，则不打印该列（默认0代表不判断右侧）"), box), 1, 2);
        grid->setColumnStretch(3, 1);
    }
    tabWidget->setCurrentIndex(0);

    // The accept button sits below the tabs, so it is reachable from each of them and submits them
    // together.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    pushButtonAccept = named<QPushButton>(dialog, "pushButtonAccept");
    pushButtonAccept->setText(QStringLiteral("提交"));
    buttons->addWidget(pushButtonAccept);
    layout->addLayout(buttons);
}

// The members are copies of the caller's records, although the parameters have the same names. The
// accept slot writes to the copies, and the caller sees the result through the signal.
PrintSetDialog::PrintSetDialog(const XlsxPrint::PageInfo &pageInfo, const XlsxPrint::PageMoreInfo &pageMoreInfo,
                               QWidget *parent)
    : QDialog(parent)
    , pageInfo(pageInfo)
    , pageMoreInfo(pageMoreInfo)
    , ui(new Form)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("页面设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    qRegisterMetaType<XlsxPrint::PageInfo>("NameSpacePrint::PageInfo");
    qRegisterMetaType<XlsxPrint::PageInfo>("NameSpacePrint::PageInfo &");
    qRegisterMetaType<XlsxPrint::PageMoreInfo>("NameSpacePrint::PrintMoreInfo");
    qRegisterMetaType<XlsxPrint::PageMoreInfo>("NameSpacePrint::PrintMoreInfo &");

    // The records are shown before the controls are connected, so filling the form triggers none
    // of the handlers. That is why showRecords sets the enabled and read-only states itself.
    showRecords();
    connectControls();
    ui->pushButtonAccept->setIcon(QIcon(QStringLiteral(":/images/button/ok.png")));
    connect(ui->pushButtonAccept, &QPushButton::clicked, this, &PrintSetDialog::slotOnPushButtonAcceptClicked);
}

PrintSetDialog::~PrintSetDialog()
{
    // Frees the struct of pointers; the widgets are deleted afterwards by the base class as
    // children of the dialog.
    delete ui;
}

// Puts both records into the controls, the reverse of the accept slot. It appends the combo box
// entries as well, so a second call would list every paper and resolution twice.
void PrintSetDialog::showRecords()
{
    const XlsxPrint::PageInfo &p = pageInfo;
    const XlsxPrint::PageMoreInfo &m = pageMoreInfo;

    for (const XlsxPrint::PaperInfo &paper : XlsxPrint::paperList())
        ui->comboBoxPaperSize->addItem(paper.name, paper.code);
    // findData gives -1 for a paper code outside the table. The box then shows no choice, and
    // accepting is refused until the user picks a paper.
    ui->comboBoxPaperSize->setCurrentIndex(ui->comboBoxPaperSize->findData(p.paperSize));
    for (const int dpi : {100, 150, 200, 240, 300, 360, 400, 600})
        ui->comboBoxPrintQuality->addItem(QStringLiteral("%1 点/英寸").arg(dpi), dpi);
    // The same holds for the resolution: 600 is found as the last entry, while 1200 is not listed
    // and leaves the box empty.
    ui->comboBoxPrintQuality->setCurrentIndex(ui->comboBoxPrintQuality->findData(p.printQuality.toInt()));

    // The ids carry meaning: 1 and 2 are the suite's codes for portrait and landscape, and 0
    // stands for automatic. Accepting stores the checked id as the orientation, so they must not
    // be renumbered.
    orientationGroup.addButton(ui->radioButtonOriAuto, 0);
    orientationGroup.addButton(ui->radioButtonOriVer, 1);
    orientationGroup.addButton(ui->radioButtonOriHor, 2);
    // The automatic flag goes before the stored orientation. With the flag off and an orientation
    // other than 1 or 2, the automatic button stays ticked from setupUi.
    if (m.autoOrientation)
        ui->radioButtonOriAuto->setChecked(true);
    else if (p.orientation == 1)
        ui->radioButtonOriVer->setChecked(true);
    else if (p.orientation == 2)
        ui->radioButtonOriHor->setChecked(true);

    // The handler in connectControls tests these ids: 1 is fitting to pages, 2 is the zoom.
    scaleGroup.addButton(ui->radioButtonPageScare, 1);
    scaleGroup.addButton(ui->radioButtonPagesZoom, 2);
    // A variant holding false converts to 0, so a direction without a page count reads as 0 here.
    const int wide = p.fitToPagesWide.toInt();
    const int tall = p.fitToPagesTall.toInt();
    // The mode is worked out from the counts, not stored. With the default record, 1 wide and 0
    // tall, one count is at least 1, so fitting to pages is shown with the values 1 and 0.
    const bool zoomed = wide < 1 && tall < 1;
    // In an exclusive group setChecked(false) does not clear the ticked button; ticking the other
    // one does. Whichever of these two calls passes true makes the switch.
    ui->radioButtonPagesZoom->setChecked(zoomed);
    ui->radioButtonPageScare->setChecked(!zoomed);
    ui->spinBoxPagesWide->setEnabled(!zoomed);
    ui->spinBoxPagesTall->setEnabled(!zoomed);
    ui->spinBoxZoom->setEnabled(zoomed);
    if (zoomed) {
        ui->spinBoxZoom->setValue(p.zoom.toInt());
    } else {
        ui->spinBoxPagesWide->setValue(wide < 1 ? 0 : wide);
        ui->spinBoxPagesTall->setValue(tall < 1 ? 0 : tall);
    }

    // Points become centimetres, rounded by the box. The default of 54.14 points shows as 1.91. A
    // margin of 50 points is 1.7639 cm, shows as 1.76, and is stored as 49.89 points when
    // accepted.
    ui->spinBoxTopMargin->setValue(p.topMargin / pointsPerCm);
    ui->spinBoxBottomMargin->setValue(p.bottomMargin / pointsPerCm);
    ui->spinBoxLeftMargin->setValue(p.leftMargin / pointsPerCm);
    ui->spinBoxRightMargin->setValue(p.rightMargin / pointsPerCm);
    ui->spinBoxHeaderMargin->setValue(p.headerMargin / pointsPerCm);
    ui->spinBoxFooterMargin->setValue(p.footerMargin / pointsPerCm);
    ui->checkBoxCenterHor->setChecked(p.centerHorizontally);
    ui->checkBoxCenterVer->setChecked(p.centerVertically);

    // The text is shown even when its box is unticked, but read-only, so an earlier entry is at
    // hand again once the box is ticked.
    const auto showText = [](QCheckBox *box, QLineEdit *edit, bool on, const QString &text) {
        box->setChecked(on);
        edit->setReadOnly(!on);
        edit->setText(text);
    };
    showText(ui->checkBoxLeftHeader, ui->lineEditLeftHeader, m.setLeftHeader, p.leftHeader);
    showText(ui->checkBoxLeftFooter, ui->lineEditLeftFooter, m.setLeftFooter, p.leftFooter);
    showText(ui->checkBoxCenterHeader, ui->lineEditCenterHeader, m.setCenterHeader, p.centerHeader);
    showText(ui->checkBoxCenterFooter, ui->lineEditCenterFooter, m.setCenterFooter, p.centerFooter);
    showText(ui->checkBoxRightHeader, ui->lineEditRightHeader, m.setRightHeader, p.rightHeader);
    showText(ui->checkBoxRightFooter, ui->lineEditRightFooter, m.setRightFooter, p.rightFooter);
    ui->checkBoxScaleHeaderFooter->setChecked(p.scaleWithDocHeaderFooter);
    ui->checkBoxAlignHeaderFooter->setChecked(p.alignMarginsHeaderFooter);
    showText(ui->checkBoxTitleRows, ui->lineEditTitleRows, m.setTitleRows, p.printTitleRows);
    showText(ui->checkBoxTitleColumns, ui->lineEditTitleColumns, m.setTitleColumns, p.printTitleColumns);

    ui->checkBoxGridlines->setChecked(p.printGridlines);
    ui->checkBoxHeadings->setChecked(p.printHeadings);
    ui->checkBoxTextWrap->setChecked(m.wrapText);
    ui->checkBoxAutoHeight->setChecked(m.autoRowHeight);
    // A height of 0 means "not set": the box stays unticked and the disabled field offers 20.
    ui->checkBoxRowHeight->setChecked(m.rowHeight > 0);
    ui->spinBoxRowHeight->setEnabled(m.rowHeight > 0);
    ui->spinBoxRowHeight->setValue(m.rowHeight > 0 ? m.rowHeight : 20);

    QStringList widths;
    // Up to six significant digits without trailing zeros: 8 gives "8" and 10.5 gives "10.5".
    // Joined with commas they form a list that parseColumnWidths reads back.
    for (const double width : m.columnWidths)
        widths << QString::number(width, 'g', 6);
    ui->checkBoxColWidth->setChecked(!m.columnWidths.isEmpty());
    ui->lineEditColWidth->setReadOnly(m.columnWidths.isEmpty());
    ui->lineEditColWidth->setText(widths.join(QLatin1Char(',')));

    ui->spinBoxBottomLimit->setValue(m.bottomLimit);
    ui->spinBoxRightLimit->setValue(m.rightLimit);
}

// Ties together the controls that depend on each other: the scaling fields, the text fields with
// their check boxes, and the two ways to set row heights. It relies on showRecords having set the
// matching first state.
void PrintSetDialog::connectControls()
{
    // idClicked comes from clicks, not from setChecked in code, so this handler takes no part in
    // showing a record.
    connect(&scaleGroup, &QButtonGroup::idClicked, this, [this](int id) {
        ui->spinBoxPagesWide->setEnabled(id == 1);
        ui->spinBoxPagesTall->setEnabled(id == 1);
        ui->spinBoxZoom->setEnabled(id == 2);
    });
    // A text is editable only while its box is ticked; it is made read-only, never disabled.
    const std::pair<QCheckBox *, QLineEdit *> texts[] = {
        {ui->checkBoxLeftHeader, ui->lineEditLeftHeader},     {ui->checkBoxLeftFooter, ui->lineEditLeftFooter},
        {ui->checkBoxCenterHeader, ui->lineEditCenterHeader}, {ui->checkBoxCenterFooter, ui->lineEditCenterFooter},
        {ui->checkBoxRightHeader, ui->lineEditRightHeader},   {ui->checkBoxRightFooter, ui->lineEditRightFooter},
        {ui->checkBoxTitleRows, ui->lineEditTitleRows},       {ui->checkBoxTitleColumns, ui->lineEditTitleColumns},
        {ui->checkBoxColWidth, ui->lineEditColWidth}};
    for (const auto &[box, edit] : texts) {
        // The lambda below needs plain pointers, since names from a structured binding can't be
        // captured in C++17.
        QLineEdit *field = edit;
        QCheckBox *check = box;
        connect(check, &QCheckBox::stateChanged, field, [check, field] { field->setReadOnly(!check->isChecked()); });
    }
    // Automatic and fixed row height exclude each other, though both may be off. Ticking this box
    // unticks the other, whose handler then runs with false and changes nothing here, so the two
    // handlers can't call each other endlessly.
    connect(ui->checkBoxAutoHeight, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            return;
        ui->checkBoxRowHeight->setChecked(false);
        ui->spinBoxRowHeight->setEnabled(false);
    });
    // The opposite direction: ticking the fixed height unticks the automatic one, whose handler
    // returns at once for false. The height field is enabled exactly while this box is ticked.
    connect(ui->checkBoxRowHeight, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            ui->checkBoxAutoHeight->setChecked(false);
        ui->spinBoxRowHeight->setEnabled(on);
    });
}

namespace {

// "$1:$3", "1:3" or "$2" as the rows "$1:$3" ("$2:$2"); empty when the text is no range of rows of a sheet.
QString titleRowRange(const QString &text)
{
    // At most seven digits are accepted, enough for the last row 1048576 and small enough that
    // toInt can't overflow. The second half is optional as a whole, so "1:" does not match.
    static const QRegularExpression pattern(QStringLiteral("^\\$?(\\d{1,7})(?::\\$?(\\d{1,7}))?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return QString();
    const int first = match.captured(1).toInt();
    // Without a second number the range is one row: "$2" gives first 2 and last 2, hence "$2:$2".
    const int last = match.captured(2).isEmpty() ? first : match.captured(2).toInt();
    // "0:2" fails the first test, "3:1" the second and "1:1048577" the third. First needs no upper
    // test, as it is not above last.
    if (first < 1 || last < first || last > 1048576)
        return QString();
    return QStringLiteral("$%1:$%2").arg(first).arg(last);
}

// The same for columns: "$A:$B", "a:b" or "$C" as "$A:$B" ("$C:$C").
QString titleColumnRange(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\$?([A-Za-z]{1,3})(?::\\$?([A-Za-z]{1,3}))?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return QString();
    // Reads letters as a number in base 26 with A as 1 and Z as 26. "AA" gives 1 * 26 + 1 = 27,
    // and "XFD" gives (24 * 26 + 6) * 26 + 4 = 16384, the last column of an xlsx sheet.
    const auto number = [](const QString &letters) {
        int value = 0;
        for (const QChar c : letters)
            value = value * 26 + (c.toUpper().unicode() - 'A' + 1);
        return value;
    };
    const QString first = match.captured(1).toUpper();
    const QString last = match.captured(2).isEmpty() ? first : match.captured(2).toUpper();
    // The order is compared by number, because as text "AA" sorts before "B": "B:AA" is 2 to 27
    // and is accepted, "AA:B" is refused. Three letters can reach 18278 with "ZZZ", so the upper
    // limit is needed too.
    if (number(last) < number(first) || number(last) > 16384)
        return QString();
    // Capital letters and dollar signs are put in whatever was typed, so "a:b" comes out as
    // "$A:$B".
    return QStringLiteral("$%1:$%2").arg(first, last);
}

} // namespace

// Reads the controls into the dialog's copies, checks them and sends them. A refusal may leave the
// copies partly updated, but nothing is sent, the controls keep the input, and the next click
// reads everything again.
void PrintSetDialog::slotOnPushButtonAcceptClicked()
{
    // An index of -1 means the record held a paper code or, below, a resolution that the lists
    // don't offer. Without these checks currentData would be empty and 0 would be stored.
    if (ui->comboBoxPaperSize->currentIndex() < 0) {
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("第一栏：纸张大小未设置"));
        return;
    }
    if (ui->comboBoxPrintQuality->currentIndex() < 0) {
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("第一栏：打印质量未设置"));
        return;
    }
    XlsxPrint::PageInfo &p = pageInfo;
    XlsxPrint::PageMoreInfo &m = pageMoreInfo;
    p.paperSize = ui->comboBoxPaperSize->currentData().toInt();
    // For the automatic choice the stored orientation is 0, which is no code of the suite, so code
    // that reads the record must look at autoOrientation first.
    p.orientation = orientationGroup.checkedId();
    m.autoOrientation = p.orientation == 0;
    p.printQuality = ui->comboBoxPrintQuality->currentData().toInt();

    // The variants' types tell the worker which scaling to write: page counts as integers with the zoom false,
    // or a zoom as an integer with both counts false.
    if (ui->radioButtonPageScare->isChecked()) {
        // 1 wide and 0 tall are stored as the integer 1 and false, with the zoom false: one page
        // wide and as many pages tall as the rows need.
        const int wide = ui->spinBoxPagesWide->value();
        const int tall = ui->spinBoxPagesTall->value();
        p.fitToPagesWide = wide < 1 ? QVariant(false) : QVariant(wide);
        p.fitToPagesTall = tall < 1 ? QVariant(false) : QVariant(tall);
        p.zoom = false;
    } else {
        p.fitToPagesWide = false;
        p.fitToPagesTall = false;
        p.zoom = ui->spinBoxZoom->value();
    }

    // Back from centimetres to the points the record keeps: 1.91 becomes 1.91 * 28.346455 = 54.14.
    p.topMargin = ui->spinBoxTopMargin->value() * pointsPerCm;
    p.bottomMargin = ui->spinBoxBottomMargin->value() * pointsPerCm;
    p.leftMargin = ui->spinBoxLeftMargin->value() * pointsPerCm;
    p.rightMargin = ui->spinBoxRightMargin->value() * pointsPerCm;
    p.headerMargin = ui->spinBoxHeaderMargin->value() * pointsPerCm;
    p.footerMargin = ui->spinBoxFooterMargin->value() * pointsPerCm;

    p.centerHorizontally = ui->checkBoxCenterHor->isChecked();
    p.centerVertically = ui->checkBoxCenterVer->isChecked();
    m.setLeftHeader = ui->checkBoxLeftHeader->isChecked();
    m.setLeftFooter = ui->checkBoxLeftFooter->isChecked();
    m.setCenterHeader = ui->checkBoxCenterHeader->isChecked();
    m.setCenterFooter = ui->checkBoxCenterFooter->isChecked();
    m.setRightHeader = ui->checkBoxRightHeader->isChecked();
    m.setRightFooter = ui->checkBoxRightFooter->isChecked();
    // The texts travel also when unticked; the flags keep the worker from writing them.
    p.leftHeader = ui->lineEditLeftHeader->text();
    p.leftFooter = ui->lineEditLeftFooter->text();
    p.centerHeader = ui->lineEditCenterHeader->text();
    p.centerFooter = ui->lineEditCenterFooter->text();
    p.rightHeader = ui->lineEditRightHeader->text();
    p.rightFooter = ui->lineEditRightFooter->text();
    p.scaleWithDocHeaderFooter = ui->checkBoxScaleHeaderFooter->isChecked();
    p.alignMarginsHeaderFooter = ui->checkBoxAlignHeaderFooter->isChecked();
    m.setTitleRows = ui->checkBoxTitleRows->isChecked();
    m.setTitleColumns = ui->checkBoxTitleColumns->isChecked();
    // The title texts are taken as typed first. Below, the ticked ones are checked and replaced by
    // their normal form, while unticked ones stay as typed and can't block accepting.
    p.printTitleRows = ui->lineEditTitleRows->text();
    p.printTitleColumns = ui->lineEditTitleColumns->text();
    p.printGridlines = ui->checkBoxGridlines->isChecked();
    p.printHeadings = ui->checkBoxHeadings->isChecked();
    m.wrapText = ui->checkBoxTextWrap->isChecked();
    m.autoRowHeight = ui->checkBoxAutoHeight->isChecked();
    // An unticked box stores 0, whatever height the disabled field still shows.
    m.rowHeight = ui->checkBoxRowHeight->isChecked() ? ui->spinBoxRowHeight->value() : 0;

    // Repeated rows and columns are checked here, where they can be corrected, not by the first workbook's
    // office call ("PrintTitleRows : abc").
    if (m.setTitleRows) {
        const QString rows = titleRowRange(p.printTitleRows);
        if (rows.isEmpty()) {
            Prompt::information(this, QStringLiteral("提示"),
                                QStringLiteral("第四栏：顶端标题行应填写行号范围，例如：$1:$1 代表第1行，$1:$3 代表第1至3行"));
            return;
        }
        // The record gets the normal form, so "1:3" is sent as "$1:$3". The text field itself is
        // not rewritten.
        p.printTitleRows = rows;
    }
    if (m.setTitleColumns) {
        const QString columns = titleColumnRange(p.printTitleColumns);
        if (columns.isEmpty()) {
            Prompt::information(this, QStringLiteral("提示"),
                                QStringLiteral("第四栏：左侧重复列应填写列号范围，例如：$A:$B 代表A列至B列"));
            return;
        }
        p.printTitleColumns = columns;
    }

    // Cleared first, because an unticked box must send an empty list, which means no widths are
    // set. Otherwise the widths of an earlier choice would stay in force.
    m.columnWidths.clear();
    if (ui->checkBoxColWidth->isChecked()) {
        QString message;
        // Fills the record's list directly; on a refusal the list is empty again and the message
        // names the reason.
        if (!parseColumnWidths(ui->lineEditColWidth->text(), m.columnWidths, message)) {
            Prompt::information(this, QStringLiteral("提示"), message);
            return;
        }
    }
    m.bottomLimit = ui->spinBoxBottomLimit->value();
    m.rightLimit = ui->spinBoxRightLimit->value();

    // The signal goes out before the dialog closes. A receiver connected directly, as the page is,
    // finishes its slot, including the choice of the export folder, while this dialog is still
    // open.
    emit signalOnDialogAccept(pageInfo, pageMoreInfo);
    close();
}
