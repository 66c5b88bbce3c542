/*
 * Builds a settings dialog by hand, fills it from a copy of the caller's settings and hands the
 * edited copy back through a signal. The number of title rows picks which example is shown, and
 * that choice sets both the picture and the hints in the two text fields. Submitting reads the
 * fields, refuses bad input with a message while the dialog stays open, and stores the values once
 * every check has passed. The caller must connect to the signal to receive them, since the object
 * it passed in is not changed.
 */
#include "tools/stats/PivotCancelDialog.h"

#include "dialogs/Prompt.h"
#include "tools/stats/DialogForm.h"
#include "workers/TextFunctions.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

// Holds plain pointers to the widgets the dialog needs after construction; they stay null until
// setupUi has run.
struct PivotCancelDialog::Form
{
    QSpinBox *spinBoxHeadRows = nullptr;
    QLineEdit *lineEditCols = nullptr;
    QLineEdit *lineEditNames = nullptr;
    QRadioButton *radioButton1 = nullptr;
    QRadioButton *radioButton2 = nullptr;
    QLabel *labelImage = nullptr;
    QPushButton *pushButtonAccept = nullptr;

    void setupUi(QDialog *dialog)
    {
        using namespace DialogForm;
        dialog->setObjectName(QStringLiteral("PivotCancelDialog"));
        dialog->resize(600, 480);
        QFont font = dialog->font();
        font.setPointSize(11);
        dialog->setFont(font);
        auto *layout = new QVBoxLayout(dialog);
        layout->setSpacing(9);
        layout->setContentsMargins(9, 9, 9, 9);
        auto *grid = new QGridLayout;
        grid->setSpacing(9);
        grid->addWidget(named<QLabel>(dialog, "label", QStringLiteral("标题行数量：")), 0, 0);
        spinBoxHeadRows = named<QSpinBox>(dialog, "spinBoxHeadRows");
        // At least one title row, so the title count check on submit never works with zero.
        spinBoxHeadRows->setMinimum(1);
        spinBoxHeadRows->setAlignment(Qt::AlignCenter);
        grid->addWidget(spinBoxHeadRows, 0, 1);
        grid->addWidget(named<QLabel>(dialog, "label_2", QStringLiteral("要转换的列：")), 1, 0);
        lineEditCols = named<QLineEdit>(dialog, "lineEditCols");
        grid->addWidget(lineEditCols, 1, 1);
        grid->addWidget(named<QLabel>(dialog, "label_3", QStringLiteral("新增的列名：")), 2, 0);
        lineEditNames = named<QLineEdit>(dialog, "lineEditNames");
        grid->addWidget(lineEditNames, 2, 1);
        layout->addLayout(grid);
        auto *examples = new QHBoxLayout;
        radioButton1 = named<QRadioButton>(dialog, "radioButton1", QStringLiteral("示例图一"));
        radioButton2 = named<QRadioButton>(dialog, "radioButton2", QStringLiteral("示例图二"));
        examples->addWidget(radioButton1);
        examples->addWidget(radioButton2);
        examples->addStretch();
        layout->addLayout(examples);
        labelImage = named<QLabel>(dialog, "labelImage");
        // The picture takes the height the rows above and below leave over.
        labelImage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(labelImage);
        auto *bottom = new QHBoxLayout;
        bottom->addStretch();
        pushButtonAccept = named<QPushButton>(dialog, "pushButtonAccept", QStringLiteral("提交"));
        bottom->addWidget(pushButtonAccept);
        layout->addLayout(bottom);
    }
};

PivotCancelDialog::PivotCancelDialog(PivotCancelInfo &info, QWidget *parent)
    : QDialog(parent)
    , ui(new Form)
    , m_pivotCancelInfo(info)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("设置窗口"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    // A queued connection can copy the signal's argument only if its type is registered by name.
    qRegisterMetaType<PivotCancelInfo>("PivotCancelInfo");
    qRegisterMetaType<PivotCancelInfo>("PivotCancelInfo &");

    // The ids matter: 1 is the example for a single title row, 2 the one for several. idClicked
    // reports user clicks only, so a button checked in code does not come through here.
    m_buttonGroup = new QButtonGroup(this);
    m_buttonGroup->addButton(ui->radioButton1, 1);
    m_buttonGroup->addButton(ui->radioButton2, 2);
    connect(m_buttonGroup, &QButtonGroup::idClicked, this,
            [this](int id) { slotToChangeImage(id == 1); });

    // Set before the connection is made, so this change does not reach the slot; the direct call
    // below brings the example in line instead.
    ui->spinBoxHeadRows->setValue(m_pivotCancelInfo.headRows);
    connect(ui->spinBoxHeadRows, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &PivotCancelDialog::slotToChangeHeadRows);
    slotToChangeHeadRows(m_pivotCancelInfo.headRows);

    // A stored block of one column is not offered again.
    if (m_pivotCancelInfo.firstCol > 0 && m_pivotCancelInfo.firstCol < m_pivotCancelInfo.lastCol)
        ui->lineEditCols->setText(QStringLiteral("%1-%2").arg(columnToLetters(m_pivotCancelInfo.firstCol),
                                                              columnToLetters(m_pivotCancelInfo.lastCol)));
    // Joined with the same semicolon that submitting splits on, so stored titles survive a
    // reopening.
    if (!m_pivotCancelInfo.newTitles.isEmpty())
        ui->lineEditNames->setText(m_pivotCancelInfo.newTitles.join(QLatin1Char(';')));

    ui->pushButtonAccept->setIcon(QIcon(QStringLiteral(":/images/button/ok.png")));
    connect(ui->pushButtonAccept, &QPushButton::clicked, this, &PivotCancelDialog::slotOnPushButtonAcceptClicked);
    slotToChangeImage(m_pivotCancelInfo.headRows == 1);
}

PivotCancelDialog::~PivotCancelDialog()
{
    // Frees only the struct of pointers; the widgets are children of the dialog and go with it.
    delete ui;
}

// Checking a button does not emit idClicked, so the picture has to be changed here as well.
void PivotCancelDialog::slotToChangeHeadRows(int value)
{
    (value == 1 ? ui->radioButton1 : ui->radioButton2)->setChecked(true);
    slotToChangeImage(value == 1);
}

// Touches neither the row count nor typed text: a user may look at the other example without
// altering the settings.
void PivotCancelDialog::slotToChangeImage(bool single)
{
    ui->labelImage->setPixmap(QPixmap(single ? QStringLiteral(":/images/desc/Pivot1.png")
                                             : QStringLiteral(":/images/desc/Pivot2.png")));
    ui->lineEditCols->setPlaceholderText(single ? QStringLiteral("请输入要转换的列范围，例如：B-C")
                                                : QStringLiteral("请输入要转换的列范围，例如：B-E"));
    ui->lineEditNames->setPlaceholderText(single ? QStringLiteral("请输入转换后新增的列名，例如：月份;金额")
                                                 : QStringLiteral("请输入转换后新增的列名，例如：月份;产品;金额"));
}

void PivotCancelDialog::slotOnPushButtonAcceptClicked()
{
    const int rows = ui->spinBoxHeadRows->value();
    // Lets "b - c" pass as "B-C".
    const QString range = ui->lineEditCols->text().toUpper().remove(QLatin1Char(' '));
    QString names = ui->lineEditNames->text();
    // A full-width semicolon, as Chinese input methods type it, separates titles too.
    names.replace(QStringLiteral("；"), QStringLiteral(";"));
    const QStringList titles = names.split(QLatin1Char(';'));
    const auto refuse = [this](const QString &text) { Prompt::information(this, QStringLiteral("提示"), text); };
    // One title per title row plus one for the values: with 1 row, "月份;金额" passes (2 - 1 = 1) and
    // a third title is refused.
    if (titles.size() - 1 > rows) {
        refuse(QStringLiteral("新增标题个数：%1，请检查顶部标题行数量（应为%2）").arg(titles.size()).arg(rows));
        return;
    }
    // A single column needs the dash too, as "B-B".
    if (!range.contains(QLatin1Char('-'))) {
        refuse(QStringLiteral("请填写要转换的列范围，用横杠表示（例如B-C）"));
        return;
    }
    // Empty parts are kept, so "B-" still gives two and is left to the column check, while "B-C-D"
    // gives three and is refused here.
    const QStringList parts = range.split(QLatin1Char('-'));
    if (parts.size() != 2) {
        refuse(QStringLiteral("解析转换列失败，不能填写多个横杠：") + range);
        return;
    }
    int first = lettersToColumn(parts.at(0));
    int last = lettersToColumn(parts.at(1));
    if (first < 1 || last < 1) {
        refuse(QStringLiteral("解析转换列失败：") + range);
        return;
    }
    // "E-B" is taken as "B-E", so the stored first column is never past the last.
    if (last < first)
        std::swap(first, last);
    m_pivotCancelInfo.headRows = rows;
    m_pivotCancelInfo.firstCol = first;
    m_pivotCancelInfo.lastCol = last;
    m_pivotCancelInfo.newTitles = titles;
    // close() ends the dialog as rejected, so this signal, not the result of exec(), tells that
    // the settings were accepted.
    emit signalOnDialogAccept(m_pivotCancelInfo);
    close();
}
