/*
 * Asks for the target format and, if needed, how text inputs are read. The constructor fills
 * m_info with defaults and shows them in the widgets; the accept slot reads the widgets back into
 * m_info, emits it and closes. Closing the window by its button emits nothing.
 */
#include "tools/files/SaveAsDialog.h"

#include "widgets/CsvGroupBox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

SaveAsDialog::SaveAsDialog(bool hasCsv, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SaveAsDialog"));
    QFont formFont = font();
    formFont.setPointSize(11);
    setFont(formFont);
    resize(600, 240);

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(9, 9, 9, 9);
    labelCSV = new QLabel(QStringLiteral("CSV读取设置"), this);
    labelCSV->setObjectName(QStringLiteral("labelCSV"));
    layout->addWidget(labelCSV);
    groupBox = new CsvGroupBox(this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setTitle(QString());
    groupBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(groupBox);

    auto *formatRow = new QHBoxLayout;
    formatRow->setObjectName(QStringLiteral("horizontalLayout"));
    label = new QLabel(QStringLiteral("另存为："), this);
    label->setObjectName(QStringLiteral("label"));
    comboBox = new QComboBox(this);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    comboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    formatRow->addWidget(label);
    formatRow->addWidget(comboBox);
    layout->addLayout(formatRow);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButtonAccept = new QPushButton(QStringLiteral("提交"), this);
    pushButtonAccept->setObjectName(QStringLiteral("pushButtonAccept"));
    buttonRow->addWidget(pushButtonAccept);
    layout->addLayout(buttonRow);

    setWindowTitle(QStringLiteral("转换设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    qRegisterMetaType<SaveAsInfo>("SaveAsInfo");

    // The display text has to equal an entry of SaveAsFormats::table, because the combo box
    // selects its start entry by that text.
    m_info = {QStringLiteral("GBK"), QLatin1Char(','), QStringLiteral("Excel 2007 表格"), QStringLiteral("xlsx")};
    groupBox->setCodecAndSeparator(m_info.csvCodec, QString(m_info.csvSeparator));

    comboBox->setView(new QListView(comboBox));
    // The suffix is stored as the entry's user data, from where the accept slot reads it back.
    for (const SaveAsFormats::Format &format : SaveAsFormats::table)
        comboBox->addItem(QIcon(), QString::fromUtf8(format.text), QString::fromLatin1(format.suffix));
    comboBox->setCurrentText(m_info.typeText);
    comboBox->setEditable(false);

    pushButtonAccept->setIcon(QIcon(QStringLiteral(":/images/button/ok.png")));
    connect(pushButtonAccept, &QPushButton::clicked, this, &SaveAsDialog::slotOnPushButtonAcceptClicked);

    // The reading settings are only hidden: the accept slot still takes codec and separator from
    // the group box, so the record is filled either way.
    if (!hasCsv) {
        labelCSV->hide();
        groupBox->hide();
        resize(240, 120);
    }
}

SaveAsDialog::~SaveAsDialog() = default;

void SaveAsDialog::slotOnPushButtonAcceptClicked()
{
    m_info.csvCodec = groupBox->codecName();
    const QString separator = groupBox->separator();
    // The record holds one character: an empty separator becomes a comma, and of a longer one only
    // the first character counts.
    m_info.csvSeparator = separator.isEmpty() ? QLatin1Char(',') : separator.at(0);
    // The text is kept beside the suffix because suffixes repeat: both CSV entries give csv, and
    // only the text leads numberOf to 6 for Windows or 62 for Linux.
    m_info.typeText = comboBox->currentText();
    m_info.suffix = comboBox->currentData(Qt::UserRole).toString();
    emit signalOnDialogAccept(m_info);
    close();
}
