/*
 * Renames sheets across a list of workbooks, either by replacing a keyword in the sheet names or
 * by giving one chosen sheet a new name. The page opens the dialog with its stored options; an
 * accepted dialog signals the cleaned options back, and the page keeps them, asks for the export
 * folder and launches the call-mode or normal-mode worker. Both workers plug their steps into a
 * batch loop as callbacks that answer Go, Skip or Stop for a workbook, so the callbacks must be
 * set before run(). The file-name mark stays in the options until a worker fills it in separately
 * for each source file.
 */
#include "tools/sheets/RenameSheet.h"

#include "dialogs/Prompt.h"
#include "tools/sheets/SheetToolPage.h"
#include "workers/WorkbookBatch.h"
#include "widgets/SheetFilterWidget.h"
#include "workers/TextFunctions.h"

#include <SheetDoc.h>

#include <QAxObject>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

using WorkbookBatch::Verdict;

namespace {

// Both spellings of the mark, with half-width and full-width braces, are accepted in the typed
// texts; withFileName folds the second into the first.
const QString FileNameMark = QStringLiteral("{文件名}");
const QString WideFileNameMark = QStringLiteral("｛文件名｝");

// The value "{文件名}" stands for: the source's file name without its last suffix, cleaned as a sheet name.
QString fileNameValue(const QString &source)
{
    // completeBaseName cuts at the last dot only, so "a.b.xlsx" gives "a.b". The result goes
    // through the same cleaning as the texts typed in the dialog.
    return validName(QFileInfo(source).completeBaseName(), 2);
}

// Fills in the mark in a private copy of the text. The wide form is turned into the narrow one
// first, so one further pass fills both: with the value "一月", "{文件名}_｛文件名｝" becomes "一月_一月". Text
// without a mark comes back unchanged.
QString withFileName(QString text, const QString &value)
{
    return text.replace(WideFileNameMark, FileNameMark).replace(FileNameMark, value);
}

// Goes with a Skip verdict: the batch continues, unlike renameFailure, which goes with a Stop.
QString unchangedWarning(const QString &name)
{
    return QStringLiteral("【%1】修改后的工作表名与修改前相同，跳过该文件").arg(name);
}

// The three values go into one arg() call on purpose. It fills all places in a single pass, so a
// "%2" inside a file or sheet name stays as it is; chained calls would fill it with the next
// value.
QString renameFailure(const QString &name, const QString &oldName, const QString &newName)
{
    return QStringLiteral("【%1】工作表【%2】修改工作表名【%3】失败").arg(name, oldName, newName);
}

// The number is turned into text first because the arg() overload that fills several places at
// once takes strings only.
QString sheetFetchFailure(const QString &name, int number)
{
    return QStringLiteral("【%1】打开工作表【%2】失败").arg(name, QString::number(number));
}

// Mode two, a choice other than the active sheet: its first number, or a skip (nothing chosen, or a number beyond
// the workbook) with its warning.
int chosenNumber(Worker *worker, const SheetFilterInfo &filter, const QStringList &sheetNames, const QString &name)
{
    // Only the first match is used, even if the filter selects several sheets. Sheet numbers start
    // at 1, which leaves 0 free to mean "skip this workbook"; callers must test for it before they
    // use number - 1 as an index.
    const QVector<int> chosen = filter.selectSheets(sheetNames);
    if (chosen.isEmpty()) {
        emit worker->workerWarning(QStringLiteral("【%1】没有匹配到满足条件的工作表，跳过该文件").arg(name));
        return 0;
    }
    const int number = chosen.first();
    // The range check protects the callers' sheetNames.at(number - 1). If the first chosen number
    // is 5 and the workbook has 3 sheets, the warning shows 5 and 3 and the result is 0.
    if (number > sheetNames.size() || number < 1) {
        emit worker->workerWarning(
            QStringLiteral("输入的工作表编号：%1，大于当前文件的工作表个数：%2").arg(number).arg(sheetNames.size()));
        return 0;
    }
    return number;
}

// The name is written, then read back: the WPS write form reports nothing.
bool writeName(WorkerCom *worker, QAxObject *sheet, const QString &name)
{
    worker->setComProperty(sheet, "Name", name);
    // The comparison is exact, including letter case, so a name the suite refused or altered
    // counts as a failure.
    return sheet->property("Name").toString() == name;
}

// Plain pointers to the dialog's controls, null until setupUi has run. The struct owns none of
// them: the controls are children of the dialog and are destroyed with it.
struct RenameForm
{
    QVBoxLayout *verticalLayout = nullptr;
    QRadioButton *radioButtonType1 = nullptr;
    QLineEdit *lineEditBefore = nullptr;
    QLineEdit *lineEditAfter = nullptr;
    QRadioButton *radioButtonType2 = nullptr;
    SheetFilterWidget *widget = nullptr;
    QLineEdit *lineEditName = nullptr;
    QPushButton *pushButtonAccept = nullptr;
};

// The dialog is passed as parent so that it owns the label; adding a widget to a row only places
// it.
QLabel *addLabel(QHBoxLayout *row, QDialog *dialog, const char *objectName, const QString &text)
{
    auto *label = new QLabel(text, dialog);
    label->setObjectName(QLatin1String(objectName));
    row->addWidget(label);
    return label;
}

QLineEdit *addLineEdit(QHBoxLayout *row, QDialog *dialog, const char *objectName)
{
    auto *edit = new QLineEdit(dialog);
    edit->setObjectName(QLatin1String(objectName));
    row->addWidget(edit);
    return edit;
}

// The row is created without a parent and passes to the column through addLayout, so nobody has to
// delete it.
QHBoxLayout *addRow(QVBoxLayout *column, const char *objectName)
{
    auto *row = new QHBoxLayout;
    row->setObjectName(QLatin1String(objectName));
    row->setSpacing(6);
    column->addLayout(row);
    return row;
}

} // namespace

// Nested in the dialog class so that the header can declare it without naming any control; the
// controls themselves are declared in RenameForm.
struct RenameSheetDialog::Form : RenameForm
{
    // Builds the controls from top to bottom: mode one with its two texts, mode two with the sheet
    // choice and new name, then the accept button. Must run once, before anything reads the
    // pointers.
    void setupUi(QDialog *dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("RenameSheetDialog"));
        dialog->resize(480, 360);
        QFont font = dialog->font();
        font.setPointSize(11);
        dialog->setFont(font);
        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(6);
        verticalLayout->setContentsMargins(9, 9, 9, 9);

        const QString blue = QStringLiteral("color: rgb(0, 0, 255);");
        radioButtonType1 = new QRadioButton(QStringLiteral("模式一：按关键词查找替换所有工作表名称"), dialog);
        radioButtonType1->setObjectName(QStringLiteral("radioButtonType1"));
        radioButtonType1->setStyleSheet(blue);
        verticalLayout->addWidget(radioButtonType1);
        QHBoxLayout *replaceRow = addRow(verticalLayout, "horizontalLayout_3");
        addLabel(replaceRow, dialog, "label_2", QStringLiteral("关键词："));
        lineEditBefore = addLineEdit(replaceRow, dialog, "lineEditBefore");
        addLabel(replaceRow, dialog, "label_3", QStringLiteral("修改为："));
        lineEditAfter = addLineEdit(replaceRow, dialog, "lineEditAfter");

        radioButtonType2 = new QRadioButton(QStringLiteral("模式二：指定工作表，直接改名"), dialog);
        radioButtonType2->setObjectName(QStringLiteral("radioButtonType2"));
        radioButtonType2->setStyleSheet(blue);
        verticalLayout->addWidget(radioButtonType2);
        widget = new SheetFilterWidget(dialog);
        widget->setObjectName(QStringLiteral("widget"));
        widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        verticalLayout->addWidget(widget);
        QHBoxLayout *nameRow = addRow(verticalLayout, "horizontalLayout_2");
        nameRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        nameRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        addLabel(nameRow, dialog, "label_5", QStringLiteral("新名称："));
        lineEditName = addLineEdit(nameRow, dialog, "lineEditName");

        QHBoxLayout *buttonRow = addRow(verticalLayout, "horizontalLayout");
        buttonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        pushButtonAccept = new QPushButton(QStringLiteral("提交"), dialog);
        pushButtonAccept->setObjectName(QStringLiteral("pushButtonAccept"));
        buttonRow->addWidget(pushButtonAccept);
        // Only a placeholder: the dialog's constructor sets the real title right after setupUi.
        dialog->setWindowTitle(QStringLiteral("Dialog"));
    }
};

RenameSheet::RenameSheet(const AppInfo &info, QWidget *parent)
    : ExcelBaseList(info, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    SheetToolPage::startInCallMode(this);
    // The dialog hides the all-sheets choice, so the page starts with a choice that the dialog
    // does offer.
    renameInfo.sheetFilter.type = SheetFilterType::SheetName;
    ExcelBaseList::getAboutList();
}

void RenameSheet::slotOnPushButtonExportClicked()
{
    // False means either that a running task was told to quit or that the checks before the start
    // failed; no dialog opens in both cases.
    if (!SheetToolPage::cancelOrCheck(this))
        return;
    auto *dialog = new RenameSheetDialog(renameInfo, this);
    connect(dialog, &RenameSheetDialog::signalOnDialogAccept, this, &RenameSheet::slotOnDialogAccept);
    // exec() blocks until the dialog closes. The accept signal arrives during this call, so
    // slotOnDialogAccept has already run by the time deleteLater is reached.
    dialog->exec();
    dialog->deleteLater();
}

void RenameSheet::slotOnDialogAccept(RenameSheetInfo info)
{
    // Stored before the checks below, so the next dialog shows these options even if the user
    // gives up at the folder choice.
    renameInfo = info;
    // Brings full-width braces in the keyword and replacement to the half-width form. The new name
    // is left as typed, since withFileName accepts both forms of the mark.
    for (QString *text : {&renameInfo.before, &renameInfo.after})
        text->replace(QStringLiteral("｛"), QStringLiteral("{")).replace(QStringLiteral("｝"), QStringLiteral("}"));
    if (SheetToolPage::refusesXlsActiveSheet(this, renameInfo.sheetFilter.type))
        return;
    QString directory;
    QStringList exportList;
    if (!chooseExportFolder(directory, exportList))
        return;
    SheetToolPage::launch<WorkerRenameSheetCom, WorkerRenameSheetXlsx>(
        this, &RenameSheet::signalToRenameSheet, &WorkerRenameSheetCom::slotToRenameSheet,
        &WorkerRenameSheetXlsx::slotToRenameSheet, filePathList, exportList, directory, isCover, renameInfo);
}

// Works on a copy of the page's options, so closing the dialog without accepting leaves the page
// unchanged.
RenameSheetDialog::RenameSheetDialog(const RenameSheetInfo &info, QWidget *parent)
    : QDialog(parent)
    , rnInfo(info)
    , ui(new Form)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("选项设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    // Qt needs the type registered before a queued signal can carry it to a worker in another
    // thread. A launch always follows an accepted dialog, so registering it here is early enough.
    qRegisterMetaType<RenameSheetInfo>("RenameSheetInfo");
    // The button ids are the renameType values: checkedId() is stored directly as the type on
    // accept, so ids and values must stay equal.
    typeGroup.addButton(ui->radioButtonType1, 1);
    typeGroup.addButton(ui->radioButtonType2, 2);
    ui->widget->setSheetFilterInfo(rnInfo.sheetFilter);
    ui->widget->hideFilterType(SheetFilterType::AllSheets);
    ui->widget->keepOnlyEqualLogic();
    for (QLineEdit *edit : {ui->lineEditBefore, ui->lineEditAfter, ui->lineEditName})
        edit->setPlaceholderText(QStringLiteral("支持{文件名}"));
    // Called directly for the initial state, because idClicked reports only clicks by the user.
    // For the same reason the setChecked call inside the slot does not trigger the slot again.
    slotOnRenameTypeChanged(rnInfo.renameType);
    connect(&typeGroup, &QButtonGroup::idClicked, this, &RenameSheetDialog::slotOnRenameTypeChanged);
    ui->pushButtonAccept->setIcon(QIcon(QStringLiteral(":/images/button/ok.png")));
    connect(ui->pushButtonAccept, &QPushButton::clicked, this, &RenameSheetDialog::slotOnPushButtonAcceptClicked);
}

RenameSheetDialog::~RenameSheetDialog()
{
    // Frees only the struct of pointers; the controls go with the dialog as its children.
    delete ui;
}

// Switches the dialog to one mode: checks its button, refills its texts from the stored options
// and enables only its controls. Text typed earlier into the fields of the newly selected mode is
// overwritten by the refill, while the fields of the other mode keep their text but are disabled.
void RenameSheetDialog::slotOnRenameTypeChanged(int type)
{
    const bool replacing = type == 1;
    (replacing ? ui->radioButtonType1 : ui->radioButtonType2)->setChecked(true);
    if (replacing) {
        ui->lineEditBefore->setText(rnInfo.before);
        ui->lineEditAfter->setText(rnInfo.after);
    } else {
        ui->lineEditName->setText(rnInfo.newName);
    }
    ui->lineEditBefore->setEnabled(replacing);
    ui->lineEditAfter->setEnabled(replacing);
    ui->widget->setOptionsEnabled(!replacing);
    ui->lineEditName->setEnabled(!replacing);
}

// Validates only the fields of the selected mode and collects them in a copy of the stored
// options, so the other mode's values survive for the next time. Each refusal shows its reason and
// leaves the dialog open with the input intact.
void RenameSheetDialog::slotOnPushButtonAcceptClicked()
{
    const auto refuse = [this](const QString &text) {
        Prompt::information(this, QStringLiteral("提示"), text, QMessageBox::Ok);
    };
    RenameSheetInfo accepted = rnInfo;
    accepted.renameType = typeGroup.checkedId();
    if (accepted.renameType == 1) {
        accepted.before = ui->lineEditBefore->text();
        accepted.after = ui->lineEditAfter->text();
        if (accepted.before.isEmpty() || accepted.after.isEmpty())
            return refuse(QStringLiteral("修改前和修改后关键词没有填写"));
        // Matching in the workers ignores letter case, so a pair such as "Sheet" and "sheet" is
        // refused as identical.
        if (accepted.before.compare(accepted.after, Qt::CaseInsensitive) == 0)
            return refuse(QStringLiteral("修改前和修改后关键词不能相同"));
    } else {
        // The order matters: the widget's message is read after a failed check, its sheetFilter
        // after a passed one.
        if (!ui->widget->checkInput())
            return refuse(ui->widget->message);
        accepted.sheetFilter = ui->widget->sheetFilter;
        // Only a choice by name or by number needs more than the choice itself.
        const SheetFilterType choice = accepted.sheetFilter.type;
        if ((choice == SheetFilterType::SheetName && accepted.sheetFilter.keyword.isEmpty())
            || (choice == SheetFilterType::SheetNumber && accepted.sheetFilter.sheetNumbers.isEmpty()))
            return refuse(QStringLiteral("没有指定要修改的工作表"));
        accepted.newName = ui->lineEditName->text();
        if (accepted.newName.isEmpty())
            return refuse(QStringLiteral("新的工作表名没有填写"));
        if (accepted.sheetFilter.type == SheetFilterType::SheetName
            && accepted.sheetFilter.keyword.compare(accepted.newName, Qt::CaseInsensitive) == 0)
            return refuse(QStringLiteral("新的工作表名不能与原工作表名称相同"));
    }
    // Cleaning comes after the checks above, which therefore compare the texts as typed. Empty
    // texts are left alone, as they may belong to the mode that is not selected.
    for (QString *text : {&accepted.before, &accepted.after, &accepted.newName}) {
        if (!text->isEmpty())
            *text = validName(*text, 2);
    }
    // The page's slot runs inside this emit, so the folder choice and the launch happen while the
    // dialog is still open; it closes afterwards.
    emit signalOnDialogAccept(accepted);
    close();
}

WorkerRenameSheetCom::WorkerRenameSheetCom(QObject *parent)
    : WorkerCom(parent)
{
}

void WorkerRenameSheetCom::slotToRenameSheet(QStringList filePathListImport, QStringList filePathListExport,
                                             QString directory, bool isCover, RenameSheetInfo renameInfo)
{
    // The loop lives on the stack, and the callbacks below refer to it and to renameInfo by
    // reference, so they must not be used after this slot returns.
    WorkbookBatch::ComLoop loop(this,
                                {filePathListImport, filePathListExport, directory, isCover, renameInfo.sheetFilter});
    loop.variation.status = QStringLiteral("批量修改");
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    loop.variation.openLineAfterOpen = false;
    // The list of names is needed only when a sheet is chosen by something other than being
    // active; renameOne reads it itself in that case.
    loop.variation.readSheetNames = false;
    // Lets every workbook through, because finding the sheet to rename is part of the work step
    // here.
    loop.choose = [](WorkbookBatch::ComBook &) { return Verdict::Go; };

    // Mode one. Keyword and replacement are filled in anew for each workbook, so a keyword of
    // "{文件名}" finds different text in each file.
    const auto replaceInNames = [this, &loop, &renameInfo](WorkbookBatch::ComBook &book) {
        const QString value = fileNameValue(book.source);
        const QString keyword = withFileName(renameInfo.before, value);
        const QString replacement = withFileName(renameInfo.after, value);
        const int count = book.sheets->dynamicCall("Count").toInt();
        // The suite counts sheets from 1. Sheets are renamed one after another, so a new name
        // still held by a later sheet is refused: replacing "a" by "aa" in the sheets "a" and "aa"
        // fails at the first sheet.
        for (int number = 1; number <= count; ++number) {
            QAxObject *sheet = book.sheets->querySubObject("Item(int)", number);
            if (!sheet)
                return loop.stop(sheetFetchFailure(QFileInfo(book.source).completeBaseName(), number));
            const QString name = sheet->property("Name").toString();
            bool written = true;
            QString renamed = name;
            // Sheets without the keyword are not written at all. Every occurrence is replaced:
            // with keyword "sheet" and replacement "表", "Sheet1_SHEET" becomes "表1_表".
            if (name.contains(keyword, Qt::CaseInsensitive)) {
                renamed.replace(keyword, replacement, Qt::CaseInsensitive);
                written = writeName(this, sheet, renamed);
            }
            // Released in each round, before the result is judged, so that the failure path frees
            // it too; otherwise it would live as long as its parent, book.sheets.
            delete sheet;
            if (!written)
                return loop.stop(renameFailure(book.name, name, renamed));
        }
        return Verdict::Go;
    };

    // Mode two. Finds the number of the one sheet, through the active sheet or the filter, then
    // renames it. A sheet that cannot be found skips the workbook, while a failed COM step stops
    // the task.
    const auto renameOne = [this, &loop, &renameInfo](WorkbookBatch::ComBook &book) {
        const QString newName = withFileName(renameInfo.newName, fileNameValue(book.source));
        const bool active = renameInfo.sheetFilter.type == SheetFilterType::ActiveSheet;
        int number = 0;
        if (active) {
            number = activeSheetIndex(book.workBook);
            if (number <= 0) {
                emit workerWarning(QStringLiteral("【%1】定位活动工作表失败，跳过该文件").arg(book.name));
                return Verdict::Skip;
            }
        } else {
            if (!loop.readSheetNames(book))
                return Verdict::Stop;
            number = chosenNumber(this, renameInfo.sheetFilter, book.sheetNames, book.name);
            if (number == 0)
                return Verdict::Skip;
        }
        QAxObject *sheet = book.sheets->querySubObject("Item(int)", number);
        if (!sheet)
            return loop.stop(active ? QStringLiteral("【%1】打开活动工作表【%2】失败").arg(book.name, QString::number(number))
                                    : sheetFetchFailure(book.name, number));
        // book.sheetNames was not read on the active-sheet path, so the old name comes from the
        // sheet itself. The list starts at 0 and the numbers at 1, hence number - 1.
        const QString oldName = active ? sheet->property("Name").toString() : book.sheetNames.at(number - 1);
        Verdict verdict = Verdict::Go;
        // Letter case is ignored, so renaming "sheet1" to "Sheet1" counts as no change and skips
        // the workbook.
        if (active && oldName.compare(newName, Qt::CaseInsensitive) == 0) {
            emit workerWarning(unchangedWarning(book.name));
            verdict = Verdict::Skip;
        } else if (!writeName(this, sheet, newName)) {
            verdict = loop.stop(renameFailure(book.name, oldName, newName));
        }
        // The verdict is kept in a variable so that every outcome passes through this delete.
        delete sheet;
        return verdict;
    };

    // Any type other than 1 means mode two, matching the dialog's treatment of the value.
    loop.work = [&renameInfo, replaceInNames, renameOne](WorkbookBatch::ComBook &book) {
        return renameInfo.renameType == 1 ? replaceInNames(book) : renameOne(book);
    };
    loop.run();
}

WorkerRenameSheetXlsx::WorkerRenameSheetXlsx(QObject *parent)
    : Worker(parent)
{
}

void WorkerRenameSheetXlsx::slotToRenameSheet(QStringList filePathListImport, QStringList filePathListExport,
                                              QString directory, bool isCover, RenameSheetInfo renameInfo)
{
    WorkbookBatch::XlsxLoop loop(this,
                                 {filePathListImport, filePathListExport, directory, isCover, renameInfo.sheetFilter});
    loop.variation.status = QStringLiteral("批量修改");
    loop.variation.refusalsEndTask = true;
    loop.variation.namesRewritten = true;
    loop.choose = [](WorkbookBatch::XlsxBook &) { return Verdict::Go; };

    // Shared by both modes. The document is changed under newName, while shownName appears only in
    // the failure message. A missing document counts as a failed rename and stops the task.
    const auto rename = [&loop](WorkbookBatch::XlsxBook &book, const QString &oldName, const QString &newName,
                                const QString &shownName) {
        if (book.doc->m_xlsx && book.doc->m_xlsx->renameSheet(oldName, newName))
            return Verdict::Go;
        return loop.stop(renameFailure(book.name, oldName, shownName));
    };

    const auto replaceInNames = [&renameInfo, rename](WorkbookBatch::XlsxBook &book) {
        const QString value = fileNameValue(book.source);
        const QString keyword = withFileName(renameInfo.before, value);
        const QString replacement = withFileName(renameInfo.after, value);
        // The list holds the names from before the renaming and is not updated here, so each sheet
        // is still addressed by its old name.
        for (const QString &name : qAsConst(book.sheetNames)) {
            if (!name.contains(keyword, Qt::CaseInsensitive))
                continue;
            const QString renamed = QString(name).replace(keyword, replacement, Qt::CaseInsensitive);
            if (rename(book, name, renamed, renamed) == Verdict::Stop)
                return Verdict::Stop;
        }
        return Verdict::Go;
    };

    // Mode two without COM: the old name is found first, because the document renames by name and
    // not by number.
    const auto renameOne = [this, &renameInfo, rename](WorkbookBatch::XlsxBook &book) {
        const QString newName = withFileName(renameInfo.newName, fileNameValue(book.source));
        QString oldName;
        if (renameInfo.sheetFilter.type == SheetFilterType::ActiveSheet) {
            oldName = book.doc->activeSheetName();
            // An empty name means that no active sheet could be determined; the workbook is
            // skipped with a warning and the batch goes on.
            if (oldName.isEmpty()) {
                emit workerWarning(
                    QStringLiteral("【%1】未获取到活动工作表（普通模式下仅支持xlsx格式），跳过该文件").arg(book.name));
                return Verdict::Skip;
            }
        } else {
            const int number = chosenNumber(this, renameInfo.sheetFilter, book.sheetNames, book.name);
            if (number == 0)
                return Verdict::Skip;
            oldName = book.sheetNames.at(number - 1);
        }
        // Checked for every way of choosing: if sheet 2 is chosen by number and already bears the
        // new name, the workbook is skipped.
        if (oldName.compare(newName, Qt::CaseInsensitive) == 0) {
            emit workerWarning(unchangedWarning(book.name));
            return Verdict::Skip;
        }
        return rename(book, oldName, newName, renameInfo.newName);
    };

    loop.work = [&renameInfo, replaceInNames, renameOne](WorkbookBatch::XlsxBook &book) {
        return renameInfo.renameType == 1 ? replaceInNames(book) : renameOne(book);
    };
    loop.run();
}
