/*
 * Builds the menu opened on a column header and controls the page while an operation or a worker
 * request runs. The menu slot fixes the column and row count, and buildSubmenu binds them to the
 * operations in the entry tables. An operation either works directly on the page or comes back
 * through one of the request methods, which mark the page busy, insert the result column and
 * launch a worker. startWorker remembers that worker and its thread so that stopRequest can end
 * them before the page goes away. A close during an awaited web reply is postponed through
 * awaitingWeb and closePending.
 */
#include "tools/datatools/DataToolBox.h"

#include "Base/TablePage.h"
#include "dialogs/Prompt.h"
#include "Base/RowsByCondition.h"
#include "Base/TableCleanup.h"
#include "tools/datatools/DataToolOperations.h"
#include "tools/datatools/JsonInterface.h"
#include "tools/datatools/WorkerDataTool.h"

#include <GridStore.h>

#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QThread>

using namespace DataTools;

namespace {

// One entry of a submenu: its label, its tool tip (none when null) and its operation.
struct MenuEntry
{
    // Both texts are decoded with QString::fromUtf8, so the literals must be UTF-8 in the compiled
    // program.
    const char *label;
    const char *tip;
    Operation operation;
};

// Table order is menu order. A new operation needs an entry here and a function with the Operation
// signature.
const MenuEntry idCardEntries[] = {
    {"删除多余字符", "一键删除身份证号列中多余的空格、换行符、缩进符、单引号、双引号\n并自动将大小写字母O替换为数字零",
     cleanIdCards},
    {"校验准确性", "采用身份证号码验证规则，一键找出验证不通过的身份证号", checkIdCards},
    {"提取出生日期", "提取身份证号中间8位出生日期", extractBirthDates},
    {"提取出生年月", "提取身份证号中间8位出生日期中的年、月", extractBirthMonths},
    {"计算延迟退休月数", "根据身份证号中的出生年月，计算延迟退休月数", idDelayMonths},
    {"计算延迟退休年龄", "根据身份证号中的出生年月，计算延迟退休年龄", idDelayAges},
    {"计算延迟退休年月", "根据身份证号中的出生年月，计算延迟退休年月", idLeaveMonths},
    {"提取年龄", "计算实岁年龄", extractIdAges},
    {"提取性别", "根据身份证号倒数第2位可判断性别", extractGenders},
    {"提取省市县", "本程序内置行政区划库，根据身份证号前6位判断户籍地省市县", extractAddresses},
    {"提取邮编", "本程序内置行政区划库，根据身份证号前6位判断户籍地邮编", extractPostcodes},
    {"提取区号", "本程序内置行政区划库，根据身份证号前6位判断户籍地电话区号", extractAreaCodes},
    {"中间变星号", "将中间8位替换为星号", maskIdCards},
};

const MenuEntry dateTimeEntries[] = {
    {"出生日期提取年龄", "计算实岁年龄", extractDateAges},
    {"出生日期提取年月", "提取出生日期中的年月", extractDateMonths},
    {"出生日期计算延迟退休月数", "根据出生日期中的年月，计算延迟退休月数", dateDelayMonths},
    {"出生日期计算延迟退休年龄", "根据出生日期中的年月，计算延迟退休年龄", dateDelayAges},
    {"出生日期计算延迟退休年月", "根据出生日期中的年月，计算延迟退休年月", dateLeaveMonths},
    {"文本转日期", "将各种格式不规范的文本类型日期时间单元格\n统一处理为可以按年月日筛选的日期或时间", textToDate},
    {"日期转文本", "将日期时间类型的单元格转换为文本类型\n格式统一为：yyyy-MM-dd", dateToText},
    {"日期时间转文本", "将日期时间类型的单元格转换为文本类型\n格式统一为：yyyy-MM-dd hh:mm:ss", dateTimeToText},
    {"数字转文本", "将本列数值类型的单元格转换为文本类型单元格", numberToText},
    {"文本转数字", "将本列文本类型的单元格转换为数值类型单元格", textToNumber},
};

const MenuEntry caseEntries[] = {
    {"转换为大写", nullptr, toUpperCase},
    {"转换为小写", nullptr, toLowerCase},
    {"首字母大写", nullptr, toTitleCaseColumn},
};

const MenuEntry doubleEntries[] = {
    {"四舍五入", nullptr, roundHalfUp},
    {"向上舍入", nullptr, roundCeiling},
    {"向下舍入", nullptr, roundFloor},
};

const MenuEntry extractEntries[] = {
    {"提取本列唯一值", nullptr, exportDistinctValues},
    {"提取本列重复值", nullptr, exportRepeatedValues},
    {"提取本列[0-9]数字", nullptr, extractDigits},
    {"去除本列[0-9]数字", nullptr, removeDigits},
    {"提取本列小数", "如果识别到多个小数，用分号拼接", extractDecimals},
    {"去除本列小数", nullptr, removeDecimals},
    {"提取本列字母", nullptr, extractLetters},
    {"去除本列字母", nullptr, removeLetters},
    {"提取本列中文", nullptr, extractChinese},
    {"去除本列中文", nullptr, removeChinese},
    {"提取本列首个有效数", nullptr, extractFirstNumbers},
    {"提取本列手机号", "提取本列单元格中的手机号\n如果11位手机号前后仍有数字，跳过\n如果识别到多个手机号，用分号拼接", extractMobileNumbers},
    {"提取本列字母数字", "提取26个英文字母和0-9数字\n通常用于提取单元格中的项目编码", extractLettersDigits},
};

const MenuEntry rmbEntries[] = {
    {"人民币金额小写", "人民币大写金额转数字\n支持从一段文字中识别出第一个“数”", toSmallAmounts},
    {"人民币金额大写", "从数字单元格转换人民大写币金额，不支持负数", toCapitalAmounts},
};

const MenuEntry spellEntries[] = {
    {"简拼", "每个汉字取拼音码首字母", pinyinInitials},
    {"全拼", "每个汉字取拼音码，中间加空格", fullPinyin},
};

const MenuEntry tellphoneEntries[] = {
    {"查归属地", "本功能使用互联网免费网络接口批量查询\n一次查询200条左右会自动暂停（免费接口限制）", lookUpPhoneAddresses},
    {"中间变星号", "保留手机号前3位和后4位，中间替换为8个星号", maskPhoneNumbers},
};

// The two entries take different paths: checkBankCards hands its rows to a worker through
// requestCheckBankCard, while extractBankNames loops on the GUI thread and sets awaitingWeb so
// that a close waits for it.
const MenuEntry bankCardEntries[] = {
    {"校验有效性", "本功能使用内置算法校验+互联网免费网络接口查询\n免费接口限制一次仅能查询60条左右\n不适合大量查询",
     checkBankCards},
    {"提取银行名称", "本功能使用内置规则库+互联网免费网络接口查询\n免费接口限制一次仅能查询60条左右\n不适合大量查询",
     extractBankNames},
};

// N is deduced from the table, so entries can be added without keeping a count. The submenu is a
// child of menu and goes with it, but the caller still has to attach it with addMenu.
template <size_t N>
QMenu *buildSubmenu(DataToolBox *page, QMenu *menu, const char *title, const MenuEntry (&entries)[N], int col,
                    int rowCount)
{
    auto *submenu = new QMenu(QString::fromUtf8(title), menu);
    // Qt menus hide the tool tips of their actions by default; without this the tips set below
    // would not appear.
    submenu->setToolTipsVisible(true);
    for (const MenuEntry &entry : entries) {
        const QString label = QString::fromUtf8(entry.label);
        QAction *action = submenu->addAction(label);
        action->setShortcut(QKeySequence());
        if (entry.tip)
            action->setToolTip(QString::fromUtf8(entry.tip));
        const Operation operation = entry.operation;
        // Column and row count are captured by value as they were when the menu opened. Nothing
        // here touches the page after the operation returns, because extractBankNames may have
        // closed it by then.
        QObject::connect(action, &QAction::triggered, page, [page, operation, col, rowCount] {
            page->unsavedWork = true;
            operation(page, col, rowCount);
        });
    }
    return submenu;
}

} // namespace

DataToolBox::DataToolBox(const AppInfo &info, QWidget *parent) : ExcelBaseView(info, parent)
{
    jsonInterface = new JsonInterface(this);
    // An accepted close deletes the page, which is why closeEvent must refuse or end running work
    // first.
    setAttribute(Qt::WA_DeleteOnClose);
    pushButtonExport->setText(QStringLiteral("导出"));
    cellAccess = new CellAccess(this);
    // A table loaded (or the page emptied) starts without work of its own.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { unsavedWork = false; });
    // Passing a signal's arguments to another thread requires their types to be known to Qt's
    // meta-type system; the three request signals carry this pointer.
    qRegisterMetaType<QAbstractItemModel *>("QAbstractItemModel*");
    loadBankList();

    aboutList.append(
        {QStringLiteral("功能说明"),
         {QStringLiteral("1、有时遇到日期时间、百分比等特殊格式，导入导出时数据显示不一致，仅仅只是显示格式问题，并非数据不准确。"),
          QStringLiteral("2、删除指定行（本列文字等于）时，不输入任何内容，代表删除本列单元格为空的行。"),
          QStringLiteral("3、除手机号归属地和银行卡号相关功能外，其他功能都不需要联网。"),
          QStringLiteral("4、手机号归属地和银行卡号功能使用了免费网络接口查询，无法保证一直可用，且查询条数限制较多。"),
          QStringLiteral("5、列数据处理包含功能很多，通常和Tabulon其他功能配合使用。")}});
    ExcelBaseView::getAboutList();
}

DataToolBox::~DataToolBox()
{
    // The worker must have ended before the destructor goes on: child objects such as cellAccess,
    // which the worker uses, are deleted after this body.
    stopRequest();
}

// Columns right of col move one place on, so an index above col taken earlier is out of date; col
// itself stays valid.
void DataToolBox::insertResultColumn(int col, const QString &header)
{
    model->insertColumns(col + 1, 1, QModelIndex());
    model->setHeaderData(col + 1, Qt::Horizontal, header, Qt::EditRole);
}

void DataToolBox::requestIdCardInfo(int col, const QString &header, const QString &infoType)
{
    // The flag goes up before the table changes, so the header menu, drops and button slots
    // already refuse work while the column is inserted and the worker launched. The other two
    // requests keep the same order.
    isRunning = true;
    insertResultColumn(col, header);
    launchWorker(&DataToolBox::signalToGetIdCardInfo, &WorkerDataTool::slotToIdCardInfo,
                 static_cast<QAbstractItemModel *>(model), infoType, col);
}

void DataToolBox::requestTellAddress(int col, int rowCount)
{
    isRunning = true;
    insertResultColumn(col, QStringLiteral("手机号归属地"));
    launchWorker(&DataToolBox::signalToTellAddress, &WorkerDataTool::slotToTellAddress,
                 static_cast<QAbstractItemModel *>(model), col, rowCount);
}

// checkBankCards calls this after it has found a service address, so no empty result column is
// left behind when the address is not set.
void DataToolBox::requestCheckBankCard(int col, int rowCount)
{
    isRunning = true;
    insertResultColumn(col, QStringLiteral("银行卡号校验有效性"));
    launchWorker(&DataToolBox::signalToCheckBankCard, &WorkerDataTool::slotToCheckBankCard,
                 static_cast<QAbstractItemModel *>(model), col, rowCount);
}

void DataToolBox::startWorker(Worker *taskWorker, QThread *thread)
{
    // Must precede the base call that starts the work, since the requests reach the table's cells
    // through this object. Other kinds of worker fail the cast and go without it.
    if (auto *dataWorker = qobject_cast<WorkerDataTool *>(taskWorker))
        dataWorker->access = cellAccess;
    // Both members are QPointers and turn null when their object is deleted, so stopRequest finds
    // either a live object or null.
    requestWorker = taskWorker;
    requestThread = thread;
    setButtonsEnabled(false);
    // Success and error both enable the buttons again. The connections are made before the base
    // starts the worker, so a quick end is not missed.
    const auto ended = [this] { setButtonsEnabled(true); };
    connect(taskWorker, &Worker::workerFinished, this, ended);
    connect(taskWorker, &Worker::workerOnError, this, ended);
    ExcelBaseView::startWorker(taskWorker, thread);
}

// Covers just the three buttons; the header menu and drops are held off by their own isRunning
// tests.
void DataToolBox::setButtonsEnabled(bool enabled)
{
    for (QPushButton *button : {pushButtonImport, pushButtonExport, pushButtonClear})
        button->setEnabled(enabled);
}

void DataToolBox::stopRequest()
{
    if (!requestThread || !requestThread->isRunning())
        return;
    // Local guarded pointers: events served by the loop below may delete the thread or the worker,
    // hence the null tests after it.
    QPointer<QThread> thread = requestThread;
    QPointer<Worker> taskWorker = requestWorker;
    // The worker may be waiting for the model's thread (this one): the loop serves it until the thread ends.
    QEventLoop loop;
    // Connected before quit() is called. The signal comes from the other thread and is queued for
    // the loop, so an end just before exec() still stops it.
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    if (taskWorker)
        taskWorker->stop();
    // quit() ends the thread's event loop, but not a slot still at work there; stop() above is
    // what asks that slot to return.
    thread->quit();
    // User input is held back so that no click or key starts something new on the page during the
    // wait.
    if (thread->isRunning())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // finished is emitted shortly before the thread has really ended; wait() covers the rest.
    if (thread)
        thread->wait();
    if (taskWorker)
        taskWorker->deleteLater();
    if (thread)
        thread->deleteLater();
    // Cleared here because a stopped request may end without a signal: slotToCheckBankCard emits
    // workerFinished only if its lookup was done.
    isRunning = false;
}

void DataToolBox::closeEvent(QCloseEvent *event)
{
    // The page is never deleted while a reply is awaited: the operation closes it once the reply is in.
    if (awaitingWeb) {
        // extractBankNames tests this flag before each row. It leaves its loop, clears awaitingWeb
        // and calls close() again, and that second close passes this test.
        closePending = true;
        event->ignore();
        return;
    }
    // Comes before the base handler, since accepting the close leads to the deletion of the page.
    stopRequest();
    ExcelBaseView::closeEvent(event);
}

void DataToolBox::dropEvent(QDropEvent *event)
{
    if (isRunning)
        return;
    ExcelBaseView::dropEvent(event);
}

void DataToolBox::slotOnPushButtonImportClicked()
{
    // The disabled button is not enough: extractBankNames sets isRunning on the GUI thread without
    // passing through startWorker, so the buttons stay enabled meanwhile. The export and clear
    // slots test the flag for the same reason.
    if (!isRunning)
        ExcelBaseView::slotOnPushButtonImportClicked();
}

void DataToolBox::slotOnPushButtonExportClicked()
{
    if (!isRunning)
        ExcelBaseView::slotOnPushButtonExportClicked();
}

void DataToolBox::slotOnPushButtonClearClicked()
{
    if (isRunning)
        return;
    if (!unsavedWork) {
        ExcelBaseView::slotOnPushButtonClearClicked();
        return;
    }
    // No is the default answer. isTransferring is asked after the box closes, because events are
    // still handled while it is open and a transfer may have begun.
    if (Prompt::question(this, QStringLiteral("提示"), QStringLiteral("清空后，本表格已做的列数据处理都将丢失，确定清空吗？"),
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes && !isTransferring())
        clearTable();
}

void DataToolBox::slotOnHeadViewMenu(QPoint pos)
{
    const int rowCount = model->rowCount(QModelIndex());
    const int columnCount = model->columnCount(QModelIndex());
    if (rowCount < 1 || columnCount < 1)
        return;
    QHeaderView *header = tableView->horizontalHeader();
    // Gives the model's column even if the user has moved header sections, and -1 where there is
    // no section, which the next test rejects.
    const int col = header->logicalIndexAt(header->orientation() == Qt::Horizontal ? pos.x() : pos.y());
    if (isRunning || isTransferring() || col < 0 || col >= columnCount)
        return;

    // On the heap because popup() below returns at once; closing the menu deletes it together with
    // its submenus.
    auto *menu = new QMenu(header);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // These calls only build the submenus; the addMenu calls further down decide where they
    // appear.
    QMenu *idCard = addMenuIdCard(menu, col, rowCount);
    QMenu *dateTime = addMenuDateTime(menu, col, rowCount);
    QMenu *rounding = addMenuDouble(menu, col, rowCount);
    QMenu *extract = addMenuExtrThisCol(menu, col, rowCount);
    QMenu *letterCase = addMenuCase(menu, col, rowCount);
    QMenu *rmb = addMenuRMB(menu, col, rowCount);
    QMenu *spell = addMenuSpell(menu, col, rowCount);
    QMenu *tellphone = addMenuTellphone(menu, col, rowCount);
    QMenu *bankCard = addMenuBankCard(menu, col, rowCount);

    menu->addMenu(idCard);
    menu->addMenu(dateTime);
    menu->addMenu(rounding);
    menu->addSeparator();
    menu->addMenu(createMarkRowMenu(menu, col, model, this));
    addClearColorAction(menu, model, this);
    menu->addMenu(createExportRowMenu(menu, col, model, tableView, this));
    menu->addMenu(createRemoveRowMenu(menu, col, model, this));
    menu->addMenu(createRemoveDuplicateMenu(menu, col, model, this));
    menu->addSeparator();
    menu->addMenu(extract);
    menu->addMenu(createRemoveCharMenu(menu, col, model, this));
    menu->addSeparator();
    menu->addMenu(letterCase);
    menu->addMenu(rmb);
    menu->addMenu(spell);
    menu->addSeparator();
    menu->addMenu(tellphone);
    menu->addMenu(bankCard);
    menu->addSeparator();
    addRemoveColumnAction(menu, col, model, this);
    addRemoveEmptyRowAction(menu, model, this);
    addRemoveEmptyColumnAction(menu, model, this);
    // Uses the cursor's position because popup() expects global coordinates, whereas pos is
    // relative to the header.
    menu->popup(QCursor::pos());
}

// Like the builders after it, pairs a title with an entry table and returns the submenu
// unattached.
QMenu *DataToolBox::addMenuIdCard(QMenu *menu, int col, int rowCount)
{
    return buildSubmenu(this, menu, "身份证号", idCardEntries, col, rowCount);
}

QMenu *DataToolBox::addMenuDateTime(QMenu *menu, int col, int rowCount)
{
    return buildSubmenu(this, menu, "日期时间格式", dateTimeEntries, col, rowCount);
}

QMenu *DataToolBox::addMenuCase(QMenu *menu, int col, int rowCount)
{
    return buildSubmenu(this, menu, "大小写", caseEntries, col, rowCount);
}

QMenu *DataToolBox::addMenuDouble(QMenu *menu, int col, int rowCount)
{
    return buildSubmenu(this, menu, "尾数处理", doubleEntries, col, rowCount);
}

QMenu *DataToolBox::addMenuExtrThisCol(QMenu *menu, int col, int rowCount)
{
    return buildSubmenu(this, menu, "提取本列", extractEntries, col, rowCount);
}

QMenu *DataToolBox::addMenuRMB(QMenu *menu, int col, int rowCount)
{
    return buildSubmenu(this, menu, "人民币金额", rmbEntries, col, rowCount);
}

QMenu *DataToolBox::addMenuSpell(QMenu *menu, int col, int rowCount)
{
    return buildSubmenu(this, menu, "汉字转拼音码", spellEntries, col, rowCount);
}

QMenu *DataToolBox::addMenuTellphone(QMenu *menu, int col, int rowCount)
{
    return buildSubmenu(this, menu, "手机号", tellphoneEntries, col, rowCount);
}

QMenu *DataToolBox::addMenuBankCard(QMenu *menu, int col, int rowCount)
{
    return buildSubmenu(this, menu, "银行卡号", bankCardEntries, col, rowCount);
}
