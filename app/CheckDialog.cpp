/*
 * Shows a report on the machine and edits the settings for call mode and CSV files.
 * CheckDialogForm creates and lays out the widgets; the CheckDialog constructor then has the
 * report written with figures from HostProbe, loads the controls from static fields of WorkerCom
 * and Worker, and connects the buttons. Changes stay in the controls until the save button copies
 * them to those fields and has the configuration written; closing without saving drops them. The
 * report is put together from HTML templates that small helper functions fill in.
 */
#include "app/CheckDialog.h"

#include "dialogs/Prompt.h"
#include "HostProbe.h"
#include "widgets/CsvGroupBox.h"
#include "workers/Worker.h"
#include "workers/WorkerCom.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const QString blueText = QStringLiteral("color: rgb(0, 0, 255);");

} // namespace

// The widgets are Qt children of the dialog, so this struct owns none of them, and its pointers
// hold no usable value until setupUi has run. It stands outside the unnamed namespaces because the
// header declares it by name.
struct CheckDialogForm {
    QVBoxLayout *verticalLayout;
    QTextEdit *textEdit;
    QGroupBox *groupBox;
    QHBoxLayout *horizontalLayout_2;
    QLabel *label_4;
    QRadioButton *radioButtonExcel;
    QRadioButton *radioButtonWPS;
    QLabel *label;
    CsvGroupBox *groupBoxCSV;
    QHBoxLayout *horizontalLayout;
    QLabel *label_2;
    QPushButton *pushButtonSoft;
    QPushButton *pushButtonActive;
    QPushButton *pushButtonSave;
    QPushButton *pushButtonClose;

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("CheckDialog"));
        dialog->resize(720, 640);
        QFont font = dialog->font();
        font.setPointSize(11);
        dialog->setFont(font);

        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

        textEdit = new QTextEdit(dialog);
        textEdit->setObjectName(QStringLiteral("textEdit"));
        verticalLayout->addWidget(textEdit);

        groupBox = new QGroupBox(dialog);
        groupBox->setObjectName(QStringLiteral("groupBox"));
        // Fixed in height, so that spare room goes to the report and not to this row.
        groupBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        horizontalLayout_2 = new QHBoxLayout(groupBox);
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        label_4 = newLabel(groupBox, QStringLiteral("label_4"), QStringLiteral("调用模式优先调用："));
        horizontalLayout_2->addWidget(label_4);
        radioButtonExcel = newRadioButton(groupBox, QStringLiteral("radioButtonExcel"), QStringLiteral("Excel"));
        horizontalLayout_2->addWidget(radioButtonExcel);
        radioButtonWPS = newRadioButton(groupBox, QStringLiteral("radioButtonWPS"), QStringLiteral("WPS"));
        horizontalLayout_2->addWidget(radioButtonWPS);
        horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout->addWidget(groupBox);

        label = newLabel(dialog, QStringLiteral("label"), QStringLiteral("CSV默认编码及分隔符设置"));
        verticalLayout->addWidget(label);

        groupBoxCSV = new CsvGroupBox(dialog);
        groupBoxCSV->setObjectName(QStringLiteral("groupBoxCSV"));
        groupBoxCSV->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        verticalLayout->addWidget(groupBoxCSV);

        // Made without a parent; addLayout below puts it into the vertical layout, which takes
        // ownership.
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        label_2 = newLabel(dialog, QStringLiteral("label_2"), QStringLiteral("注意：32位和64位程序需分别设置"));
        horizontalLayout->addWidget(label_2);
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        pushButtonSoft = newPushButton(dialog, QStringLiteral("pushButtonSoft"), QStringLiteral("程序列表"));
        pushButtonActive = newPushButton(dialog, QStringLiteral("pushButtonActive"), QStringLiteral("激活状态"));
        pushButtonSave = newPushButton(dialog, QStringLiteral("pushButtonSave"), QStringLiteral("保存"));
        pushButtonClose = newPushButton(dialog, QStringLiteral("pushButtonClose"), QStringLiteral("关闭"));
        for (QPushButton *button : {pushButtonSoft, pushButtonActive, pushButtonSave, pushButtonClose})
            horizontalLayout->addWidget(button);
        verticalLayout->addLayout(horizontalLayout);
    }

private:
    static QLabel *newLabel(QWidget *parent, const QString &name, const QString &text)
    {
        auto *label = new QLabel(text, parent);
        label->setObjectName(name);
        label->setStyleSheet(blueText);
        return label;
    }
    static QRadioButton *newRadioButton(QWidget *parent, const QString &name, const QString &text)
    {
        auto *button = new QRadioButton(text, parent);
        button->setObjectName(name);
        return button;
    }
    static QPushButton *newPushButton(QWidget *parent, const QString &name, const QString &text)
    {
        auto *button = new QPushButton(text, parent);
        button->setObjectName(name);
        // Enter in the radio buttons or the report must not press a button.
        button->setAutoDefault(false);
        return button;
    }
};

namespace {

const QString wholeParagraph =
    QStringLiteral("<p><span style=\" color:#000000;\">&nbsp;&nbsp;&nbsp;&nbsp;%1</span></p>");
// Leaves its paragraph open: highlight goes in the middle and paragraphEnd closes it, so the three
// belong together in that order.
const QString paragraphStart =
    QStringLiteral("<p><span style=\" color:#000000;\">&nbsp;&nbsp;&nbsp;&nbsp;%1</span>");
const QString highlight = QStringLiteral("<span style=\" color:#ff0000;\"><b>%1</b></span>");
const QString paragraphEnd = QStringLiteral("<span style=\" color:#000000;\">%1</span></p>");
const QString tableStart = QStringLiteral("<div id = \"\"><table>");

QString threeParts(const QString &start, const QString &highlighted, const QString &end)
{
    // Each template is filled on its own before joining, so a percent sign followed by a digit in
    // one text cannot be taken for a placeholder by the next arg call.
    return paragraphStart.arg(start) + highlight.arg(highlighted) + paragraphEnd.arg(end);
}

struct MemoryAdvice {
    int gigabytes;
    QString dataVolume;
};

// Must stay sorted by rising size, because adviceRowFor keeps the last row that fits.
const QList<MemoryAdvice> memoryAdvice = {
    {4, QStringLiteral("适合日常办公，一次处理几万行以内")},
    {8, QStringLiteral("适合日常办公，一次处理十万行以内")},
    {12, QStringLiteral("满足各类需要，一次处理几十万行以内")},
    {16, QStringLiteral("适合大数据量处理，一次处理百万行以内")},
};

// The advice row that fits a machine: the largest size it has. Firmware and graphics keep part of the installed
// memory, so the system reports a little less than the size written on the modules; up to 1 GB less still counts.
int adviceRowFor(double gigabytes)
{
    // The last match wins. With 15.6 GB reported the limit is 16.6, so row 3 (16 GB) is chosen;
    // 7.7 GB gives row 1. Larger machines stay at row 3. Below 3 GB nothing fits and -1 is
    // returned.
    int row = -1;
    for (int i = 0; i < memoryAdvice.size(); ++i) {
        if (memoryAdvice.at(i).gigabytes <= gigabytes + 1.0)
            row = i;
    }
    return row;
}

QString adviceTable(double gigabytes)
{
    QString html = QStringLiteral(
        "<style>div {position:fixed;padding-top: 20px;padding-left: 20px;}table {margin-left: auto;margin-right: "
        "0;border-collapse: collapse;width: 100%;}th, td {border: 1px solid black;padding: 8px;text-align: "
        "center;}</style>");
    html += tableStart + QStringLiteral("<tr><th>内存大小</th><th>数据量</th></tr>");
    // With -1 no row number matches, and the table appears without a marked row. Otherwise both
    // cells of the chosen row turn red and bold.
    const int chosen = adviceRowFor(gigabytes);
    for (int i = 0; i < memoryAdvice.size(); ++i) {
        QString size = QStringLiteral("%1GB").arg(memoryAdvice.at(i).gigabytes);
        QString volume = memoryAdvice.at(i).dataVolume;
        if (i == chosen) {
            size = highlight.arg(size);
            volume = highlight.arg(volume);
        }
        html += QStringLiteral("<tr><td>") + size + QStringLiteral("</td><td>") + volume
            + QStringLiteral("</td></tr>");
    }
    return html + QStringLiteral("</table></div>");
}

} // namespace

CheckDialog::CheckDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new CheckDialogForm)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("环境检查"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    writeReport();
    layout()->setContentsMargins(8, 8, 8, 8);

    // The ids matter: 1 is Excel and 2 is WPS, both in the handler below and in
    // slotOnPushButtonSaveClicked.
    buttonGroup.addButton(ui->radioButtonExcel, 1);
    buttonGroup.addButton(ui->radioButtonWPS, 2);
    // idClicked answers to clicks and not to setChecked, so loading a stored WPS choice below does
    // not bring up this notice. Choosing Excel shows nothing.
    connect(&buttonGroup, &QButtonGroup::idClicked, this, [this](int id) {
        if (id != 2)
            return;
        Prompt::information(this, QStringLiteral("提示"),
                                 QStringLiteral("优先调用设置只是针对电脑中既能成功调用Excel，又能成功调用WPS的情况\n"
                                                "如果您的电脑只安装了WPS，不要更改此设置（反而有可能导致WPS无法获取工作簿）"));
    });
    // An empty setting counts as Excel, and any text other than "Excel" selects WPS. One button is
    // thus checked from the start, which the save slot relies on, as it takes everything but id 1
    // as WPS.
    const QString office = WorkerCom::defaultOffice;
    if (!office.isEmpty() && office != QLatin1String("Excel"))
        ui->radioButtonWPS->setChecked(true);
    else
        ui->radioButtonExcel->setChecked(true);

    ui->groupBoxCSV->setCodecAndSeparator(Worker::csvCode, Worker::csvSplit);

    ui->pushButtonSave->setIcon(QIcon(QStringLiteral(":/images/button/ok.png")));
    connect(ui->pushButtonSave, &QPushButton::clicked, this, &CheckDialog::slotOnPushButtonSaveClicked);
    ui->pushButtonActive->setIcon(QIcon(QStringLiteral(":/images/button/Active.png")));
    connect(ui->pushButtonActive, &QPushButton::clicked, this, &CheckDialog::slotOnPushButtonActiveClicked);
    ui->pushButtonSoft->setIcon(QIcon(QStringLiteral(":/images/button/soft.png")));
    connect(ui->pushButtonSoft, &QPushButton::clicked, this, &CheckDialog::slotOnPushButtonSoftClicked);
    ui->pushButtonClose->setIcon(style()->standardIcon(QStyle::SP_MessageBoxCritical));
    connect(ui->pushButtonClose, &QPushButton::clicked, this, &QDialog::close);
}

CheckDialog::~CheckDialog()
{
    // The form is no QObject and has no parent to free it, so it is deleted here; its widgets go
    // with the dialog.
    delete ui;
}

void CheckDialog::writeReport()
{
    HostProbe probe;
    QTextEdit *report = ui->textEdit;

    const int systemBits = probe.SysBit();
    // setHtml starts the document afresh, so it has to come before the append calls. Any value
    // other than 32 takes the second branch and is written into the text.
    if (systemBits == 32) {
        report->setHtml(wholeParagraph.arg(QStringLiteral(
            "您的电脑是32位操作系统，只能运行32位版本的Tabulon，不适合处理10万行及以上级别数据量。")));
    } else {
        report->setHtml(wholeParagraph.arg(
            QStringLiteral("您的电脑是%1位操作系统，可以运行32位和64位版本的Tabulon，建议两个版本都保留。32位日常使用，"
                           "64位用于处理大数据量表格。")
                .arg(systemBits)));
    }

    const double memory = probe.getMemorySize();
    // The memory figure is shown in red with at most six significant digits: 15.54321 becomes
    // "15.5432GB". The same value picks the row in the table that follows, so text and table
    // agree.
    report->append(threeParts(
        QStringLiteral("本程序各个功能都不限文件数量，但使用普通模式批量处理大量表格时，需关注内存使用情况。本机内存大小："),
        QString::number(memory, 'g', 6) + QStringLiteral("GB"),
        QStringLiteral("。以下配置划分仅作为参考，因为内存占用大小和行数、列数、单元格字数都有关。")));
    report->append(adviceTable(memory));

    // Ends with an opening quotation mark. In both paragraphs that use it the third part begins
    // with the closing one, so the highlighted error message stands between quotes.
    const QString thirdStart = QStringLiteral("3.调用WPS，任务启动就报错，提示“");
    report->append(wholeParagraph.arg(QStringLiteral(
        "本程序有一部分功能采用了调用模式，支持后台调用Office Excel或WPS，但需要参照下面步骤进行检查，否则部分功能可能不能正常使用。")));
    report->append(threeParts(QStringLiteral("1.请点击下方（激活状态）按钮，查看系统激活状态，提示"),
                              QStringLiteral("未激活或处于通知模式"), QStringLiteral("无法使用调用模式。")));
    report->append(threeParts(QStringLiteral("2.请点击下方（程序列表）按钮，检查程序列表中是否有"),
                              QStringLiteral("Office精简版、Office破解版、Office三合一绿色版、Office 365（从未续费）"),
                              QStringLiteral("，以上如有都需要卸载。")));
    report->append(threeParts(thirdStart, QStringLiteral("打开工作簿失败"),
                              QStringLiteral("”，请在开始菜单→WPS Office→配置工具→高级→重置修复，点击“重新注册组件”。")));
    report->append(threeParts(thirdStart, QStringLiteral("需安装Office/WPS"),
                              QStringLiteral("”，解决办法教程在公众号功能介绍合集的最底下一篇文章《调用模式失败处理办法》")));
    report->append(threeParts(QStringLiteral("主界面左侧功能列表的第一个功能“"), QStringLiteral("合并工作簿"),
                              QStringLiteral("”非常适合用来测试调用模式，随便拖入多个表格文件，一键合并成功即可。")));

    // A fixed line height for every block, table cells included, keeps the report evenly spaced.
    QTextDocument *document = report->document();
    // Runs after the last append, since it reaches just the blocks present by then. Starting from
    // each block's own format and changing only the height keeps its other properties, such as
    // alignment.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        format.setLineHeight(28, QTextBlockFormat::FixedHeight);
        QTextCursor(block).setBlockFormat(format);
    }
    // Appending can leave the view further down; this brings the start of the report back into
    // sight.
    report->moveCursor(QTextCursor::Start);
}

void CheckDialog::slotOnPushButtonSaveClicked()
{
    // writeConfig is given no arguments, so the static fields are set before it is called. The new
    // choices therefore hold for the running program even when writing fails and the warning
    // appears.
    WorkerCom::defaultOffice = buttonGroup.checkedId() == 1 ? QStringLiteral("Excel") : QStringLiteral("WPS");
    Worker::csvCode = ui->groupBoxCSV->codecName();
    Worker::csvSplit = ui->groupBoxCSV->separator();
    if (WorkerCom::writeConfig())
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("保存成功"));
    else
        Prompt::warning(this, QStringLiteral("提示"), QStringLiteral("保存配置文件失败"));
}

void CheckDialog::slotOnPushButtonActiveClicked()
{
    // Nothing is looked up here: the answer is a fixed text, as a Linux system has no activation
    // to show.
    Prompt::information(this, QStringLiteral("提示"),
                             QStringLiteral("本系统没有“激活状态”可查看：Linux 操作系统无需激活。"));
}

void CheckDialog::slotOnPushButtonSoftClicked()
{
    HostProbe probe;
    // Connected before the call, so that a message signalled during runSoftWindow is shown. The
    // probe lives on the stack and the connection ends with it, so nothing can arrive after this
    // slot returns.
    connect(&probe, &HostProbe::signalOnError, this, [this](const QString &message) {
        Prompt::information(this, QStringLiteral("提示"), message);
    });
    probe.runSoftWindow();
}
