/*
 * Lets the user choose how duplicate rows are recognised and merged, starting from choices the
 * caller passes in. The key columns are a one-row checkable grid whose headers are the titles, so
 * a tick's column index is the index of its title. The constructor builds the form, sizes the grid
 * and then applies the presets; the accept slot reads the grid, the radio buttons and the check
 * boxes back and emits them together. Nothing is emitted without at least one key column.
 */
#include "tools/stats/UniqueDialog.h"

#include "dialogs/Prompt.h"
#include "tools/stats/DialogForm.h"
#include "widgets/TickDelegate.h"

#include <GridStore.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

// Plain pointers to widgets that belong to the dialog through their Qt parents; setupUi must run
// before any of them is used.
struct UniqueDialog::Form
{
    QTableView *tableView = nullptr;
    QRadioButton *radioButton1 = nullptr;
    QRadioButton *radioButton2 = nullptr;
    QCheckBox *checkBoxCase = nullptr;
    QCheckBox *checkBoxSpace = nullptr;
    QCheckBox *checkBoxLine = nullptr;
    QPushButton *pushButtonAccept = nullptr;

    void setupUi(QDialog *dialog)
    {
        using namespace DialogForm;
        dialog->setObjectName(QStringLiteral("UniqueDialog"));
        dialog->resize(680, 380);
        dialog->setMinimumWidth(420);
        QFont font = dialog->font();
        font.setPointSize(11);
        dialog->setFont(font);
        auto *layout = new QVBoxLayout(dialog);
        layout->setSpacing(5);
        layout->setContentsMargins(9, 9, 9, 9);
        const auto box = [dialog, layout](const QString &title) { return section(dialog, layout, title); };
        QHBoxLayout *columns = box(QStringLiteral("勾选判断唯一值的列（主要列）"));
        tableView = named<QTableView>(dialog, "tableView");
        // Leaves room for the 30 pixel header and the single row of ticks beneath it.
        tableView->setFixedHeight(80);
        tableView->horizontalHeader()->setFixedHeight(30);
        tableView->verticalHeader()->hide();
        // The row holds only ticks: no editor and no selection, which would draw an empty box beside a tick.
        tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tableView->setSelectionMode(QAbstractItemView::NoSelection);
        // A view does not take ownership of its delegate, so the table is made the parent that
        // frees it.
        tableView->setItemDelegate(new TickDelegate(tableView));
        columns->addWidget(tableView);
        QHBoxLayout *others = box(QStringLiteral("主要列重复但其他列有多个不同值时"));
        radioButton1 = named<QRadioButton>(dialog, "radioButton1", QStringLiteral("去重只保留第一行"));
        radioButton2 = named<QRadioButton>(dialog, "radioButton2", QStringLiteral("去重并拼接单元格为一行"));
        others->addWidget(radioButton1);
        others->addWidget(radioButton2);
        QHBoxLayout *compare = box(QStringLiteral("字符比较选项"));
        checkBoxCase = named<QCheckBox>(dialog, "checkBoxCase", QStringLiteral("忽略大小写"));
        checkBoxSpace = named<QCheckBox>(dialog, "checkBoxSpace", QStringLiteral("忽略空格"));
        checkBoxLine = named<QCheckBox>(dialog, "checkBoxLine", QStringLiteral("忽略换行符"));
        compare->addWidget(checkBoxCase);
        compare->addWidget(checkBoxSpace);
        compare->addWidget(checkBoxLine);
        compare->addStretch();
        pushButtonAccept = named<QPushButton>(dialog, "pushButtonAccept", QStringLiteral("提交"));
        compare->addWidget(pushButtonAccept);
    }
};

UniqueDialog::UniqueDialog(const QStringList &titles, const QVector<int> &priCols, int otherType, bool ignoreCase,
                           bool ignoreSpace, bool ignoreLine, QWidget *parent)
    : QDialog(parent)
    , ui(new Form)
    , m_titles(titles)
{
    m_buttonGroup = new QButtonGroup(this);
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("提取设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    // The store is parented to the dialog because the view does not own its model. It is also the
    // only record of which columns are ticked.
    m_checks = new GridStore(this);
    m_checks->setCheckable(true);
    ui->tableView->setModel(m_checks);
    // The button ids are the values of otherType itself, so the accept slot can emit checkedId
    // without translating it.
    m_buttonGroup->addButton(ui->radioButton1, 1);
    m_buttonGroup->addButton(ui->radioButton2, 2);
    m_checks->setColumnCount(m_titles.size());
    m_checks->setHeadList(m_titles);
    m_checks->setRowCount(1);
    // Runs after the grid has its columns and its row, since the cells must exist to be ticked. A
    // preset column for which no cell comes back is skipped.
    for (const int column : priCols) {
        if (GridCell *cell = m_checks->item(0, column))
            cell->checkState = Qt::Checked;
    }
    // With an otherType other than 1 or 2 neither button is checked; unless the user picks one,
    // checkedId then gives -1 and that is what the signal carries.
    if (otherType == 1)
        ui->radioButton1->setChecked(true);
    else if (otherType == 2)
        ui->radioButton2->setChecked(true);
    ui->checkBoxCase->setChecked(ignoreCase);
    ui->checkBoxSpace->setChecked(ignoreSpace);
    ui->checkBoxLine->setChecked(ignoreLine);
    connect(ui->pushButtonAccept, &QPushButton::clicked, this, &UniqueDialog::slotOnPushButtonAcceptClicked);
    ui->pushButtonAccept->setIcon(QIcon(QStringLiteral(":/images/button/ok.png")));
}

UniqueDialog::~UniqueDialog()
{
    delete ui;
}

// Walks the columns from left to right, so the key columns come out ascending whatever the order
// of ticking: ticking column 3 and then column 0 gives {0, 3}.
void UniqueDialog::slotOnPushButtonAcceptClicked()
{
    const int otherType = m_buttonGroup->checkedId();
    QVector<int> priCols;
    for (int column = 0; column < m_checks->columnCount(); ++column) {
        const GridCell *cell = m_checks->item(0, column);
        if (cell && cell->checkState == Qt::Checked)
            priCols.append(column);
    }
    // Without a key column there is nothing to compare rows by, so the dialog stays open and keeps
    // the other choices.
    if (priCols.isEmpty()) {
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("至少需要勾选一个列，用于判断重复值"));
        return;
    }
    emit signalOnDialogAccept(priCols, otherType, ui->checkBoxCase->isChecked(), ui->checkBoxSpace->isChecked(),
                              ui->checkBoxLine->isChecked());
    close();
}
