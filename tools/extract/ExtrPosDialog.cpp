/*
 * Builds a form with two tables of rule rows, fills them from the rules passed in and, on submit,
 * turns the rows back into a checked list. Values live in the cell widgets, so the tables are the
 * working state and cellInfoList is replaced only once every row has passed. Rows from the
 * constructor, the add buttons and the workbook imports go through addPositionRow or
 * addKeywordRow, whose column layout the submit slot and removeRowOf depend on. Button and drop
 * imports share the same two import methods, which get their workbook from openFirstSheet and
 * delete it themselves.
 */
#include "tools/extract/ExtrPosDialog.h"

#include "Base/FileBatch.h"
#include "dialogs/Prompt.h"
#include "Base/UnreadableFiles.h"
#include "workers/TextFunctions.h"

#include <SheetDoc.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Paired by index with Directions: text i is shown for value i, so an entry added or moved in one
// list needs the same change in the other.
const QStringList DirectionTexts{QStringLiteral("上方第"), QStringLiteral("下方第"), QStringLiteral("左侧第"),
                                 QStringLiteral("右侧第")};
const QList<DirectType> Directions{DirectType::Top, DirectType::Bottom, DirectType::Left, DirectType::Right};
// Paired by index with Logics. These texts are also the words importKeywordRows accepts in the
// third column, so rewording one changes what an imported workbook must contain.
const QStringList LogicTexts{QStringLiteral("等于"), QStringLiteral("包含"), QStringLiteral("开头是"),
                             QStringLiteral("结尾是")};
const QList<OperType> Logics{OperType::Equal, OperType::Contains, OperType::StartsWith, OperType::EndsWith};

template <typename T> T *named(QWidget *parent, const char *name)
{
    auto *widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QCheckBox *option(QWidget *parent, const char *name, const QString &text, const QString &tip)
{
    auto *box = named<QCheckBox>(parent, name);
    box->setText(text);
    box->setToolTip(tip);
    return box;
}

// The minimum of 1 matters on submit: a position row can then never yield 0, so
// ExtrPosInfo::isPosition() holds for every rule read from the first table.
QSpinBox *centredSpin(QWidget *parent, int maximum)
{
    auto *spin = new QSpinBox(parent);
    spin->setAlignment(Qt::AlignCenter);
    spin->setRange(1, maximum);
    return spin;
}

// Each text carries its data value, which callers read back with currentData(). Both lists must
// have the same length, because data is indexed by the position in texts.
QComboBox *choiceBox(QWidget *parent, const QStringList &texts, const QVariantList &data)
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(false);
    // An explicit QListView lets style sheets format the popup's items, which the default popup
    // may ignore.
    combo->setView(new QListView(combo));
    for (int i = 0; i < texts.size(); ++i)
        combo->addItem(texts.at(i), data.at(i));
    return combo;
}

void setUpTable(QTableWidget *table, const QStringList &titles, const QList<int> &widths)
{
    // The column count comes first because header labels are only applied to columns that exist.
    table->setColumnCount(titles.size());
    table->setHorizontalHeaderLabels(titles);
    for (int i = 0; i < widths.size(); ++i)
        table->setColumnWidth(i, widths.at(i));
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Turns off editing of plain items only; spin boxes, combo boxes and line edits placed in
    // cells still take input.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void warnError(QWidget *parent, const QString &text)
{
    Prompt::warning(parent, QStringLiteral("错误"), text);
}

} // namespace

ExtrPosDialog::ExtrPosDialog(const QList<ExtrPosInfo> &cellInfoList, const bool &showSource, const bool &ignoreEmpty,
                             const bool &ignoreCase, const bool &ignoreSpace, const bool &ignoreLine,
                             QWidget *parent)
    : QDialog(parent)
    , cellInfoList(cellInfoList)
    , showSource(showSource)
    , ignoreEmpty(ignoreEmpty)
    , ignoreCase(ignoreCase)
    , ignoreSpace(ignoreSpace)
    , ignoreLine(ignoreLine)
{
    // The form must exist before anything below, since adding rows and ticking boxes both use the
    // widget pointers that buildForm fills.
    buildForm();
    setWindowTitle(QStringLiteral("提取条件设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    // Registration lets these types travel as arguments of queued signals, which look types up by
    // name; the names with & cover signatures spelled with a reference.
    qRegisterMetaType<ExtrPosInfo>("ExtrPosInfo");
    qRegisterMetaType<QList<ExtrPosInfo>>("QList<ExtrPosInfo>");
    qRegisterMetaType<ExtrPosInfo>("ExtrPosInfo &");
    qRegisterMetaType<QList<ExtrPosInfo>>("QList<ExtrPosInfo> &");

    // A rule with both row and col at 1 or more becomes a position row, and anything else becomes
    // a keyword row. A rule with row 3 and col 0 would therefore land in the second table.
    for (const ExtrPosInfo &info : cellInfoList) {
        if (info.isPosition())
            addPositionRow(info.row, info.col);
        else
            addKeywordRow(info.direction, info.distance, info.logic, info.keyword);
    }
    checkBoxSource->setChecked(showSource);
    checkBoxEmpty->setChecked(ignoreEmpty);
    checkBoxCase->setChecked(ignoreCase);
    checkBoxSpace->setChecked(ignoreSpace);
    checkBoxLine->setChecked(ignoreLine);
    resize(480, 360);
}

ExtrPosDialog::~ExtrPosDialog() = default;

void ExtrPosDialog::buildForm()
{
    setObjectName(QStringLiteral("ExtrPosDialog"));
    QFont formFont = font();
    formFont.setPointSize(11);
    setFont(formFont);
    setAcceptDrops(true);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout_3"));
    layout->setSpacing(6);
    layout->setContentsMargins(9, 9, 9, 9);

    auto *splitter = named<QSplitter>(this, "splitter");
    splitter->setOrientation(Qt::Vertical);
    splitter->setChildrenCollapsible(false);
    // Builds one half of the splitter. The buttons and the table are passed as references to
    // pointers, so each call fills the dialog's own members, which the set-up and connections
    // further down need.
    const auto pane = [&](const char *paneName, const QString &title, const char *labelName, const char *importName,
                          const char *addName, const char *tableName, QPushButton *&import, QPushButton *&add,
                          QTableWidget *&table) {
        auto *widget = named<QWidget>(splitter, paneName);
        auto *column = new QVBoxLayout(widget);
        column->setContentsMargins(0, 0, 0, 0);
        auto *row = new QHBoxLayout;
        auto *label = named<QLabel>(widget, labelName);
        label->setText(title);
        import = named<QPushButton>(widget, importName);
        import->setText(QStringLiteral("导入"));
        import->setIcon(QIcon(QStringLiteral(":/images/button/import.png")));
        add = named<QPushButton>(widget, addName);
        add->setText(QStringLiteral("新增"));
        add->setIcon(QIcon(QStringLiteral(":/images/button/add.png")));
        row->addWidget(label);
        row->addStretch();
        row->addWidget(import);
        row->addWidget(add);
        column->addLayout(row);
        table = named<QTableWidget>(widget, tableName);
        column->addWidget(table);
        splitter->addWidget(widget);
    };
    pane("layoutWidget1", QStringLiteral("按行列位置提取"), "label", "pushButtonImport1", "pushButtonAdd1",
         "tableWidget1", pushButtonImport1, pushButtonAdd1, tableWidget1);
    pane("layoutWidget", QStringLiteral("按相邻单元格提取"), "label_2", "pushButtonImport2", "pushButtonAdd2",
         "tableWidget2", pushButtonImport2, pushButtonAdd2, tableWidget2);
    // QSplitter shares out the real height in proportion to these sizes, so two equal large
    // numbers give two equal halves whatever the window's height.
    splitter->setSizes({10000, 10000});
    layout->addWidget(splitter);

    auto *bottom = new QHBoxLayout;
    checkBoxSource = option(this, "checkBoxSource", QStringLiteral("添加来源列"),
                            QStringLiteral("提取数据生成表格时可看每一行数据来自哪张表"));
    checkBoxEmpty = option(this, "checkBoxEmpty", QStringLiteral("跳过空白单元格"),
                           QStringLiteral("即使定位到单元格，如果单元格为空，不提取"));
    checkBoxCase = option(this, "checkBoxCase", QStringLiteral("忽略大小写"), QStringLiteral("用于关键词比较"));
    checkBoxSpace = option(this, "checkBoxSpace", QStringLiteral("忽略空格"), QStringLiteral("用于关键词比较"));
    checkBoxLine = option(this, "checkBoxLine", QStringLiteral("忽略换行符"), QStringLiteral("用于关键词比较"));
    auto *line = named<QFrame>(this, "line");
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    pushButtonAccept = named<QPushButton>(this, "pushButtonAccept");
    pushButtonAccept->setText(QStringLiteral("提交"));
    pushButtonAccept->setIcon(QIcon(QStringLiteral(":/images/button/ok.png")));
    bottom->addStretch();
    for (QWidget *widget : QList<QWidget *>{checkBoxSource, checkBoxEmpty, line, checkBoxCase, checkBoxSpace,
                                            checkBoxLine, pushButtonAccept})
        bottom->addWidget(widget);
    layout->addLayout(bottom);

    // The remove button's column has to stay last in both tables, because removeRowOf looks for
    // the button in the last column.
    setUpTable(tableWidget1, {QString(), QStringLiteral("行号"), QStringLiteral("列号"), QStringLiteral("操作")},
               {100, 80, 80, 80});
    setUpTable(tableWidget2,
               {QStringLiteral("方向"), QStringLiteral("间隔"), QStringLiteral("逻辑"), QStringLiteral("关键词"),
                QStringLiteral("操作")},
               {80, 120, 80, 150, 60});
    pushButtonImport1->setToolTip(QStringLiteral("导入一个只有两列的表格，表格不需要标题\n第一列填写行号，第二列填写列号"));
    pushButtonImport2->setToolTip(QStringLiteral("导入一个只有四列的表格，表格不需要标题"));

    connect(pushButtonAdd1, &QPushButton::clicked, this, [this] { addPositionRow(1, 1); });
    connect(pushButtonAdd2, &QPushButton::clicked, this,
            [this] { addKeywordRow(DirectType::Left, 1, OperType::Equal, QString()); });
    // The import handlers capture this lambda by value, since it is a local that is gone when
    // buildForm returns. A cancelled choice gives an empty path, which they ignore.
    const auto askWorkbook = [this] {
        return Prompt::openFileName(this, QStringLiteral("选择文件"),
                                    QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                                    QStringLiteral("Excel(*.xlsx *.xls)"));
    };
    connect(pushButtonImport1, &QPushButton::clicked, this, [this, askWorkbook] {
        const QString path = askWorkbook();
        if (!path.isEmpty())
            importPositionRows(path);
    });
    connect(pushButtonImport2, &QPushButton::clicked, this, [this, askWorkbook] {
        const QString path = askWorkbook();
        if (!path.isEmpty())
            importKeywordRows(path);
    });
    connect(pushButtonAccept, &QPushButton::clicked, this, &ExtrPosDialog::slotOnPushButtonAcceptClicked);
}

// Created without a parent: the table takes ownership when the button is put in a cell with
// setCellWidget.
QPushButton *ExtrPosDialog::removeButton()
{
    auto *button = new QPushButton;
    button->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    return button;
}

// Finds the row by its button instead of by a stored number, because row numbers shift whenever an
// earlier row is removed. With rows 0, 1 and 2, removing row 0 turns the old row 2 into row 1, and
// its button still finds it.
void ExtrPosDialog::removeRowOf(QTableWidget *table, QObject *button)
{
    const int last = table->columnCount() - 1;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->cellWidget(row, last) == button) {
            table->removeRow(row);
            return;
        }
    }
}

// Appends a row at the end: fixed text in column 0, row number in 1, column number in 2, remove
// button in 3. The submit slot casts the widgets by these positions. The spin boxes clamp what
// they are given to 1..65536 and 1..256.
void ExtrPosDialog::addPositionRow(int row, int col)
{
    const int at = tableWidget1->rowCount();
    tableWidget1->insertRow(at);
    auto *item = new QTableWidgetItem(QStringLiteral("单元格坐标"));
    item->setTextAlignment(Qt::AlignCenter);
    tableWidget1->setItem(at, 0, item);
    auto *rowBox = centredSpin(tableWidget1, 65536);
    rowBox->setValue(row);
    auto *colBox = centredSpin(tableWidget1, 256);
    colBox->setValue(col);
    tableWidget1->setCellWidget(at, 1, rowBox);
    tableWidget1->setCellWidget(at, 2, colBox);
    QPushButton *remove = removeButton();
    connect(remove, &QPushButton::clicked, this, [this, remove] { removeRowOf(tableWidget1, remove); });
    tableWidget1->setCellWidget(at, 3, remove);
}

// Appends a row with direction, distance, logic, keyword and remove button in columns 0 to 4, the
// order in which the submit slot casts them. Distances outside 1..99 are clamped by the spin box.
void ExtrPosDialog::addKeywordRow(DirectType direction, int distance, OperType logic, const QString &keyword)
{
    const int at = tableWidget2->rowCount();
    tableWidget2->insertRow(at);
    // Enum values are stored as int so that findData can match them here and currentData().toInt()
    // can restore them on submit.
    QVariantList directionData;
    for (const DirectType value : Directions)
        directionData.append(int(value));
    QVariantList logicData;
    for (const OperType value : Logics)
        logicData.append(int(value));
    auto *directionBox = choiceBox(tableWidget2, DirectionTexts, directionData);
    directionBox->setCurrentIndex(directionBox->findData(int(direction)));
    auto *distanceBox = centredSpin(tableWidget2, 99);
    distanceBox->setSuffix(QStringLiteral("个单元格"));
    distanceBox->setValue(distance);
    auto *logicBox = choiceBox(tableWidget2, LogicTexts, logicData);
    logicBox->setCurrentIndex(logicBox->findData(int(logic)));
    auto *keywordEdit = new QLineEdit(keyword, tableWidget2);
    keywordEdit->setAlignment(Qt::AlignCenter);
    tableWidget2->setCellWidget(at, 0, directionBox);
    tableWidget2->setCellWidget(at, 1, distanceBox);
    tableWidget2->setCellWidget(at, 2, logicBox);
    tableWidget2->setCellWidget(at, 3, keywordEdit);
    QPushButton *remove = removeButton();
    connect(remove, &QPushButton::clicked, this, [this, remove] { removeRowOf(tableWidget2, remove); });
    tableWidget2->setCellWidget(at, 4, remove);
}

// Collects the rows into a local list and returns at the first problem, leaving the dialog open
// with cellInfoList unchanged and no signal sent. The option members are already updated by then.
void ExtrPosDialog::slotOnPushButtonAcceptClicked()
{
    if (tableWidget1->rowCount() == 0 && tableWidget2->rowCount() == 0) {
        Prompt::information(this, QStringLiteral("提示"), QStringLiteral("请至少添加一行提取条件"));
        return;
    }
    showSource = checkBoxSource->isChecked();
    ignoreEmpty = checkBoxEmpty->isChecked();
    ignoreCase = checkBoxCase->isChecked();
    ignoreSpace = checkBoxSpace->isChecked();
    ignoreLine = checkBoxLine->isChecked();

    QList<ExtrPosInfo> rules;
    for (int row = 0; row < tableWidget1->rowCount(); ++row) {
        ExtrPosInfo info;
        info.row = static_cast<QSpinBox *>(tableWidget1->cellWidget(row, 1))->value();
        info.col = static_cast<QSpinBox *>(tableWidget1->cellWidget(row, 2))->value();
        // Only position rules are in the list at this stage, so comparing row and column is enough
        // to find a repeated cell.
        for (const ExtrPosInfo &known : qAsConst(rules)) {
            if (known.row == info.row && known.col == info.col) {
                Prompt::information(this, QStringLiteral("提示"), QStringLiteral("表1行号列号设置重复"));
                return;
            }
        }
        rules.append(info);
    }
    // Duplicate keywords are judged by the case option just read from its box, so the options have
    // to be taken before this loop.
    const Qt::CaseSensitivity sensitivity = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int row = 0; row < tableWidget2->rowCount(); ++row) {
        ExtrPosInfo info;
        info.keyword = static_cast<QLineEdit *>(tableWidget2->cellWidget(row, 3))->text();
        if (info.keyword.isEmpty()) {
            Prompt::information(this, QStringLiteral("提示"), QStringLiteral("按相邻单元格提取时，关键词不能为空"));
            return;
        }
        info.direction = DirectType(static_cast<QComboBox *>(tableWidget2->cellWidget(row, 0))->currentData().toInt());
        info.distance = static_cast<QSpinBox *>(tableWidget2->cellWidget(row, 1))->value();
        info.logic = OperType(static_cast<QComboBox *>(tableWidget2->cellWidget(row, 2))->currentData().toInt());
        // Skips the position rules at the front of the list and compares all four parts of a
        // keyword rule. With case ignored, "Name" and "name" at the same direction, distance and
        // logic clash; with distances 1 and 2 they do not.
        for (const ExtrPosInfo &known : qAsConst(rules)) {
            if (!known.isPosition() && known.direction == info.direction && known.logic == info.logic
                && known.distance == info.distance && known.keyword.compare(info.keyword, sensitivity) == 0) {
                Prompt::information(this, QStringLiteral("提示"), QStringLiteral("相邻单元格设置重复"));
                return;
            }
        }
        rules.append(info);
    }
    cellInfoList = rules;
    emit signalOnDialogAccept(cellInfoList, showSource, ignoreEmpty, ignoreCase, ignoreSpace, ignoreLine);
    close();
}

// Returns an open document that the caller must delete, or null once the import has been given up.
// The row minimum is fixed at one; only the column minimum and the two messages differ between
// callers.
SheetDoc *ExtrPosDialog::openFirstSheet(const QString &path, const QString &noRows, int minCols,
                                        const QString &fewCols)
{
    auto *doc = new SheetDoc(path, this, QStringLiteral("UTF-8"), QStringLiteral(","));
    if (!UnreadableFiles::confirmOpened(this, doc, path)) {
        delete doc;
        return nullptr;
    }
    // The checks run in order and only the first failure sets the text, since the row and column
    // counts mean something only after the sheet is open. The document is deleted before the
    // warning appears.
    QString refusal;
    if (!doc->openFirstWorksheet()) // chart sheets before it hold no cells
        refusal = QStringLiteral("从表格中打开第一个工作表失败\n") + path;
    else if (doc->m_rows < 1)
        refusal = noRows;
    else if (doc->m_cols < minCols)
        refusal = fewCols;
    if (refusal.isEmpty())
        return doc;
    delete doc;
    warnError(this, refusal);
    return nullptr;
}

// Adds to the rows already in the table and does not look for duplicates, which the submit slot
// checks.
void ExtrPosDialog::importPositionRows(const QString &path)
{
    SheetDoc *doc = openFirstSheet(path, QStringLiteral("至少需要填写一行坐标信息"), 2,
                                   QStringLiteral("表格中的坐标信息至少填写2列"));
    if (!doc)
        return;
    for (int i = 1; i <= doc->m_rows; ++i) {
        // Text that is not a number converts to 0, so blank lines and a title row are passed over
        // without a warning.
        const uint row = doc->read(i, 1, Qt::DisplayRole).toUInt();
        const uint col = doc->read(i, 2, Qt::DisplayRole).toUInt();
        if (row != 0 && col != 0)
            addPositionRow(int(qMin<uint>(row, 65536)), int(qMin<uint>(col, 256)));
    }
    delete doc;
}

// Appends one row per sheet line and stops at the first wrong line, keeping the rows added before
// it. An empty keyword is let through here and refused on submit.
void ExtrPosDialog::importKeywordRows(const QString &path)
{
    SheetDoc *doc = openFirstSheet(path, QStringLiteral("至少需要填写一行关键词信息"), 4,
                                   QStringLiteral("表格中的关键词信息至少填写4列"));
    if (!doc)
        return;
    for (int i = 1; i <= doc->m_rows; ++i) {
        QString texts[4];
        for (int c = 0; c < 4; ++c) {
            texts[c] = doc->readText(i, c + 1);
            // The first three columns are matched against fixed words or a number, so they go
            // through removeBlank; the keyword is kept as read, because its blanks may be meant.
            if (c < 3)
                removeBlank(texts[c], true, true);
        }
        if (texts[0].isEmpty())
            continue;
        // The position in the string plus 1 is cast to DirectType below, so 左 at index 2 gives 3,
        // and a character not found gives -1 + 1 = 0. The length test is needed because indexOf
        // would also find 上下 as a substring. DirectType has to number top, bottom, left and right
        // from 1 to 4.
        const int direction = texts[0].size() == 1 ? QStringLiteral("上下左右").indexOf(texts[0]) + 1 : 0;
        if (direction == 0) {
            warnError(this, QStringLiteral("表格第%1行第1列填写有误，应填写上下左右四个字之一。当前填写：%2").arg(i).arg(texts[0]));
            // Leaves the loop instead of returning, so the document is still deleted at the end.
            break;
        }
        // Text that is not a whole number gives 0 and is refused together with zero and negatives;
        // large values are cut to 99 when the row is added.
        const int distance = texts[1].toInt(nullptr, 10);
        if (distance < 1) {
            warnError(this, QStringLiteral("表格第%1行第2列填写有误，应填写一个正整数。当前填写：%2").arg(i).arg(texts[1]));
            break;
        }
        const int logic = LogicTexts.indexOf(texts[2]);
        if (logic < 0) {
            warnError(this, QStringLiteral("表格第%1行第3列填写有误，只填写：等于、包含、开头是、结尾是。当前填写：%2")
                                .arg(i)
                                .arg(texts[2]));
            break;
        }
        addKeywordRow(DirectType(direction), qMin(distance, 99), Logics.at(logic), texts[3]);
    }
    delete doc;
}

void ExtrPosDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The keyword column takes the width left over. The other four columns start at 80 + 120 + 80
    // + 60 = 340, and 388 leaves 48 more; a dialog 480 wide gives the keywords 92.
    tableWidget2->setColumnWidth(3, width() - 388);
}

void ExtrPosDialog::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt delivers a drop only if the drag was accepted, so it is accepted here and the content is
    // examined in dropEvent.
    event->acceptProposedAction();
}

void ExtrPosDialog::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    // Only the first of several dropped files is used. A URL that is not a local file gives an
    // empty path, which the isFile test below turns away.
    QString path = urls.first().toLocalFile();
    const QFileInfo dropped(path);
    // On Windows, QFileInfo also reports .lnk shortcuts as links, so the target is looked up
    // before the file tests.
    if (dropped.isSymLink()) {
        path = FileBatch::resolveLink(path);
        if (path.isEmpty()) {
            Prompt::information(this, QStringLiteral("提示"),
                                QStringLiteral("快捷方式(%1)指向的文件不存在").arg(dropped.absoluteFilePath()));
            return;
        }
    }
    const QFileInfo file(path);
    if (file.suffix().isEmpty() || !file.isFile())
        return;
    // The dialog's middle decides the table, wherever the splitter handle stands: at a height of
    // 360, a drop at y 100 imports positions and one at y 250 imports keywords.
    if (qRound(event->posF().y()) < height() / 2)
        importPositionRows(path);
    else
        importKeywordRows(path);
}
