/*
 * Edits a copy of a CsvSet and hands the result on by signal. The constructor builds the widgets,
 * fills them from the copy and hides those the record's type does not need. The accept slot reads
 * the widgets back into the copy, emits it and closes. The caller's own record is not written, so
 * the signal is the only way the edits leave the dialog, and closing the window without submitting
 * emits nothing.
 */
#include "dialogs/CsvSetDialog.h"

#include "widgets/CsvGroupBox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QLabel *blueLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
    return label;
}

// The title stays empty because a blue label above each box serves as its heading. Both boxes
// expand, so they share the spare height.
CsvGroupBox *settingsBox(QWidget *parent, const char *name)
{
    auto *box = new CsvGroupBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setTitle(QString());
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return box;
}

} // namespace

CsvSetDialog::CsvSetDialog(const CsvSet &csvset, QWidget *parent)
    : QDialog(parent)
    , m_set(csvset)
{
    setObjectName(QStringLiteral("CsvSetDialog"));
    QFont formFont = font();
    formFont.setPointSize(11);
    setFont(formFont);
    resize(600, 360);
    setWindowTitle(QStringLiteral("设置窗口"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    // Lets a queued connection carry the CsvSet of signalOnDialogAccept.
    qRegisterMetaType<CsvSet>("CsvSet");

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(blueLabel(this, "label", QStringLiteral("CSV读取设置")));
    groupBoxRead = settingsBox(this, "groupBoxRead");
    layout->addWidget(groupBoxRead);
    layout->addWidget(blueLabel(this, "label_2", QStringLiteral("CSV导出设置")));
    groupBoxWrite = settingsBox(this, "groupBoxWrite");
    layout->addWidget(groupBoxWrite);
    labelCSV = blueLabel(this, "labelCSV", QStringLiteral("CSV合并选项"));
    layout->addWidget(labelCSV);

    auto *options = new QGroupBox(this);
    options->setObjectName(QStringLiteral("groupBox"));
    options->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(options);
    labelHead = new QLabel(QStringLiteral("标题行数"), options);
    labelHead->setObjectName(QStringLiteral("labelHead"));
    spinBoxHead = new QSpinBox(options);
    spinBoxHead->setObjectName(QStringLiteral("spinBoxHead"));
    checkBoxEmpty = new QCheckBox(QStringLiteral("跳过空行"), options);
    checkBoxEmpty->setObjectName(QStringLiteral("checkBoxEmpty"));
    labelSplit = new QLabel(QStringLiteral("拆分行数"), options);
    labelSplit->setObjectName(QStringLiteral("labelSplit"));
    spinBoxSplit = new QSpinBox(options);
    spinBoxSplit->setObjectName(QStringLiteral("spinBoxSplit"));
    // Must come before setValue below: with QSpinBox's default maximum of 99, a splitRows of 1000
    // would be cut to 99. The minimum of 1 rules out parts without rows, so a stored 0 turns into
    // 1.
    spinBoxSplit->setRange(1, 1000000);
    row->addWidget(labelHead);
    row->addWidget(spinBoxHead);
    row->addStretch();
    row->addWidget(checkBoxEmpty);
    row->addStretch();
    row->addWidget(labelSplit);
    row->addWidget(spinBoxSplit);
    layout->addWidget(options);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    pushButtonAccept = new QPushButton(QIcon(QStringLiteral(":/images/button/ok.png")), QStringLiteral("提交"), this);
    pushButtonAccept->setObjectName(QStringLiteral("pushButtonAccept"));
    bottom->addWidget(pushButtonAccept);
    layout->addLayout(bottom);

    groupBoxRead->setCodecAndSeparator(m_set.readCodec, m_set.readSeparator);
    groupBoxWrite->setCodecAndSeparator(m_set.writeCodec, m_set.writeSeparator);
    spinBoxHead->setValue(m_set.headRows);
    spinBoxSplit->setValue(m_set.splitRows);
    checkBoxEmpty->setChecked(m_set.skipEmpty);
    // Type 1 has no use for the rows per part, type 3 for neither row count, and type 2 shows
    // everything. Any other type also shows everything, under the label text set at creation.
    if (m_set.type == 1) {
        labelCSV->setText(QStringLiteral("CSV合并选项"));
        labelSplit->hide();
        spinBoxSplit->hide();
    } else if (m_set.type == 2) {
        labelCSV->setText(QStringLiteral("CSV拆分选项"));
    } else if (m_set.type == 3) {
        labelCSV->setText(QStringLiteral("CSV转换选项"));
        labelHead->hide();
        spinBoxHead->hide();
        labelSplit->hide();
        spinBoxSplit->hide();
    }
    connect(pushButtonAccept, &QPushButton::clicked, this, &CsvSetDialog::slotOnPushButtonAcceptClicked);
}

CsvSetDialog::~CsvSetDialog() = default;

// Hidden widgets are read back too; they still hold what the constructor put in, so the settings a
// type does not show pass through their spin boxes.
void CsvSetDialog::slotOnPushButtonAcceptClicked()
{
    m_set.headRows = spinBoxHead->value();
    m_set.splitRows = spinBoxSplit->value();
    m_set.skipEmpty = checkBoxEmpty->isChecked();
    m_set.readCodec = groupBoxRead->codecName();
    m_set.readSeparator = groupBoxRead->separator();
    m_set.writeCodec = groupBoxWrite->codecName();
    m_set.writeSeparator = groupBoxWrite->separator();
    // Directly connected receivers run before the dialog closes. close() ends in a reject, so
    // exec() returns Rejected even after a submit: callers have to rely on the signal, not on the
    // result code.
    emit signalOnDialogAccept(m_set);
    close();
}
