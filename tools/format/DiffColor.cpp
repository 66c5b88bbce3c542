/*
 * Previews row colouring of a spreadsheet and has a worker thread apply it to the file. loadFile
 * fills the model with the head and the first rows; the colour buttons, presets and head or merge
 * settings change the page's members, and updatePreviewColors repaints from them. An export runs
 * checkBeforeExport, then chooseExportFile, which settles the working file, and then hands that
 * path, the row groups and the style by signal to a COM or xlsx worker on a new thread.
 * preparedFile names the working file for as long as this page has to delete it on an error or a
 * stop.
 */
#include "tools/format/DiffColor.h"

#include "dialogs/Prompt.h"
#include "Base/TableExport.h"
#include "Base/TablePage.h"
#include "Base/UnreadableFiles.h"
#include "tools/format/WorkerDiffColorCom.h"
#include "tools/format/WorkerDiffColorXlsx.h"
#include "workers/FileAccess.h"
#include "workers/OutputReplace.h"
#include "workers/TaskGuard.h"
#include "workers/TextFunctions.h"
#include "workers/ValueArea.h"

#include <GridStore.h>
#include <SheetDoc.h>
#include <sheetdoc_replace.h>

#include <utility>

#include <QBrush>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>
#include <cmath>

DiffColor::DiffColor(const AppInfo &info, QWidget *parent) : ExcelBaseView(info, parent)
{
    tableStyles = TableStyle::presets();
    applyStyle(tableStyles.first());

    setAttribute(Qt::WA_DeleteOnClose);
    resize(600, 600);
    // signalToDiffColor crosses to the worker's thread, where Qt queues the call and can copy only
    // argument types it knows by name.
    qRegisterMetaType<TableStyle>("TableStyle");
    qRegisterMetaType<QList<RowTeam>>("QList<RowTeam>");

    if (auto *column = qobject_cast<QVBoxLayout *>(layout())) {
        column->insertWidget(0, createColorGroupBox());
        column->insertLayout(1, createStyleBar());
    }

    // The status stays: it tells what to drop, what was loaded and how the colouring ended.
    progressBar->hide();
    pushButtonClear->hide();
    setProperty(TablePage::namesExportedFile, true);
    dropLabel->setText(QStringLiteral("将表格文件拖入窗口预览效果"));
    checkBoxCover->show();
    comboBoxMode->show();
    comboBoxMode->setCurrentText(QStringLiteral("调用模式"));
    pushButtonExport->setText(QStringLiteral("导出"));
    disconnect(tableView->horizontalHeader(), &QHeaderView::customContextMenuRequested, nullptr, nullptr);

    aboutList.append({QStringLiteral("选项说明"),
                      {QStringLiteral("标题行数量：顶部表头+标题所在行。"),
                       QStringLiteral("合并所在列：从该列判断合并单元格，每一组更换一次颜色。")}});
    aboutList.append(
        {QStringLiteral("普通模式和调用模式有何区别？"),
         {QStringLiteral("调用模式（推荐）：后台调用办公软件批量设置颜色，速度较慢，但不会丢失表格的任何信息。"),
          QStringLiteral("普通模式：不依赖办公软件，速度快，但只适合没有公式、超链接、没有调整打印设置的简单表格。普通模式对xlsx文件支持比较好，xls格式支持比较差。")}});
    ExcelBaseView::getAboutList();
}

DiffColor::~DiffColor()
{
    stopTask();
    tableStyles.clear();
}

QGroupBox *DiffColor::createColorGroupBox()
{
    auto *box = new QGroupBox(this);
    auto *left = new QGridLayout;
    left->setSpacing(10);
    const struct
    {
        const char *label;
        void (DiffColor::*font)();
        void (DiffColor::*back)();
    } rows[] = {
        {"标题行", &DiffColor::slotOnHeadFontColorBtnClicked, &DiffColor::slotOnHeadBackGroundColorBtnClicked},
        {"奇数行", &DiffColor::slotOnDataFontColorBtn1Clicked, &DiffColor::slotOnDataBackGroundColorBtn1Clicked},
        {"偶数行", &DiffColor::slotOnDataFontColorBtn2Clicked, &DiffColor::slotOnDataBackGroundColorBtn2Clicked},
    };
    int row = 0;
    for (const auto &line : rows) {
        auto *label = new QLabel(QString::fromUtf8(line.label), box);
        label->setAlignment(Qt::AlignCenter);
        auto *fontButton = new QPushButton(QStringLiteral("文字颜色"), box);
        auto *backButton = new QPushButton(QStringLiteral("背景颜色"), box);
        connect(fontButton, &QPushButton::clicked, this, line.font);
        connect(backButton, &QPushButton::clicked, this, line.back);
        left->addWidget(label, row, 0);
        left->addWidget(fontButton, row, 1);
        left->addWidget(backButton, row, 2);
        ++row;
    }

    auto *right = new QGridLayout;
    right->setSpacing(10);
    auto *headLabel = new QLabel(QStringLiteral("标题行数量："), box);
    headLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    headLabel->setToolTip(QStringLiteral("含表头在内"));
    spinBoxHeadRows = new QSpinBox(box);
    spinBoxHeadRows->setRange(1, 99);
    spinBoxHeadRows->setValue(1);
    spinBoxHeadRows->setToolTip(QStringLiteral("含表头在内"));
    checkBoxSpan = new QCheckBox(QStringLiteral("合并所在列："), box);
    checkBoxSpan->setToolTip(QStringLiteral("指定用于判断合并单元格的列"));
    spinBoxSpanColumn = new QSpinBox(box);
    spinBoxSpanColumn->setRange(1, 99);
    spinBoxSpanColumn->setValue(1);
    spinBoxSpanColumn->setToolTip(QStringLiteral("指定用于判断合并单元格的列"));
    spinBoxSpanColumn->setEnabled(false);
    right->addWidget(headLabel, 0, 0);
    right->addWidget(spinBoxHeadRows, 0, 1);
    right->addWidget(checkBoxSpan, 1, 0, Qt::AlignRight);
    right->addWidget(spinBoxSpanColumn, 1, 1);

    auto *line = new QHBoxLayout(box);
    line->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    line->addLayout(left);
    line->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    line->addLayout(right);
    line->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The box is as high as its three rows of buttons ask, so no label is cut; the preview takes the rest.
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    connect(spinBoxHeadRows, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) {
        headRows = value;
        updatePreviewColors();
    });
    // The spin boxes are read again because their members follow only a changed value: ticking the
    // box without ever touching the column must still use the column on show.
    connect(checkBoxSpan, &QCheckBox::stateChanged, this, [this] {
        isSpan = checkBoxSpan->isChecked();
        spinBoxSpanColumn->setEnabled(isSpan);
        spanColumn = spinBoxSpanColumn->value();
        headRows = spinBoxHeadRows->value();
        updatePreviewColors();
    });
    connect(spinBoxSpanColumn, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) {
        spanColumn = value;
        updatePreviewColors();
    });
    return box;
}

QHBoxLayout *DiffColor::createStyleBar()
{
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("预览(前50行)"), this));
    bar->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    bar->addWidget(new QLabel(QStringLiteral("预设方案"), this));
    comboBoxStyle = new QComboBox(this);
    comboBoxStyle->setView(new QListView(comboBoxStyle));
    comboBoxStyle->setMinimumWidth(100);
    // Items are added in the order of tableStyles, as slotOnComboBoxIndexChanged uses the item's
    // index to pick the style. Each item carries its head background as user data, from which its
    // icon is painted.
    for (const TableStyle &style : qAsConst(tableStyles)) {
        comboBoxStyle->addItem(style.name, style.headBack);
        const int item = comboBoxStyle->count() - 1;
        QPixmap swatch(16, 16);
        swatch.fill(comboBoxStyle->itemData(item, Qt::UserRole).value<QColor>());
        comboBoxStyle->setItemIcon(item, QIcon(swatch));
    }
    comboBoxStyle->setCurrentIndex(0);
    connect(comboBoxStyle, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DiffColor::slotOnComboBoxIndexChanged);
    bar->addWidget(comboBoxStyle);
    auto *swap = new QPushButton(QStringLiteral("奇偶互换"), this);
    connect(swap, &QPushButton::clicked, this, [this] {
        std::swap(dataFont1, dataFont2);
        std::swap(dataBack1, dataBack2);
        updatePreviewColors();
    });
    bar->addWidget(swap);
    return bar;
}

QColor DiffColor::chooseColor(QColor current)
{
    return QColorDialog::getColor(current, this, QStringLiteral("选择颜色"));
}

// Takes a reference to one of the page's colour members, so the choice lands there directly. A
// cancelled dialog returns an invalid colour and leaves the member and the preview alone.
void DiffColor::pickColor(QColor &color)
{
    const QColor chosen = chooseColor(color);
    if (!chosen.isValid())
        return;
    color = chosen;
    updatePreviewColors();
}

void DiffColor::slotOnHeadFontColorBtnClicked() { pickColor(headFont); }
void DiffColor::slotOnHeadBackGroundColorBtnClicked() { pickColor(headBack); }
void DiffColor::slotOnDataFontColorBtn1Clicked() { pickColor(dataFont1); }
void DiffColor::slotOnDataBackGroundColorBtn1Clicked() { pickColor(dataBack1); }
void DiffColor::slotOnDataFontColorBtn2Clicked() { pickColor(dataFont2); }
void DiffColor::slotOnDataBackGroundColorBtn2Clicked() { pickColor(dataBack2); }

void DiffColor::slotOnComboBoxIndexChanged(int index)
{
    if (index < 0 || index >= tableStyles.size())
        return;
    applyStyle(tableStyles.at(index));
    updatePreviewColors();
}

void DiffColor::slotOnPushButtonImportClicked()
{
    ExcelBaseView::slotOnPushButtonImportClicked();
    // loadFile paints plain alternating rows, whatever the merge box says; the repaint afterwards
    // brings in the colouring by merged groups. After a cancelled import it only paints the old
    // preview again.
    updatePreviewColors();
}

void DiffColor::dropEvent(QDropEvent *event)
{
    ExcelBaseView::dropEvent(event);
    updatePreviewColors();
}

void DiffColor::loadFile(const QString &path)
{
    // Every value of the page changes only once the new sheet has loaded: a load that stops keeps the old file's.
    const QFileInfo info(path);
    // canonicalFilePath resolves links and is empty for a file that does not exist; an empty
    // filePath is what checkBeforeExport takes for nothing loaded.
    const QString newPath = info.canonicalFilePath();
    const QString newBaseName = info.completeBaseName();
    const QString fileName = info.fileName();

    SheetDoc doc(path, this, QStringLiteral("UTF-8"), QStringLiteral(","));
    connect(&doc, &SheetDoc::signExcelError, this, &ExcelBase::slotToShowExcelError);
    if (!UnreadableFiles::confirmOpened(this, &doc, path))
        return;
    QList<int> usable;
    // m_rows describes the sheet opened last, so openSheet has to come before it in the condition.
    // The loop leaves some other sheet open, which is why the chosen one is opened again below.
    for (int i = 0; i < doc.sheetCount(); ++i) {
        if (!doc.isChartSheet(i) && doc.openSheet(i) && doc.m_rows >= 1) // a chart sheet has no cells to colour
            usable.append(i);
    }
    if (usable.isEmpty()) {
        Prompt::warning(this, QStringLiteral("错误"), QStringLiteral("打开表格失败"));
        return;
    }
    // A lone usable sheet is taken without asking: a chart sheet followed by a data sheet gives
    // index 1. The dialog gets the whole document, so the checks below still have to catch an
    // unusable choice.
    const int index = usable.size() > 1 ? TablePage::askSheet(this, &doc) : usable.first();
    if (index < 0)
        return;
    const QString newSheetName = doc.sheetName(index);
    if (!doc.openSheet(index)) {
        Prompt::information(this, QStringLiteral("提示"), fileName + QStringLiteral("中选择的工作表加载失败"));
        return;
    }
    const ValueArea values = valueArea(doc);
    const int rowCount = values.rows;
    // The preview holds the head and up to 50 rows after it: with 2 head rows a sheet of 500 rows
    // shows 52, one of 30 shows 30.
    const int shownRows = qMin(rowCount, headRows + 50);
    const int columns = values.columns;
    if (shownRows < 1 || columns < 1) {
        Prompt::information(this, QStringLiteral("提示"),
                            QStringLiteral("【%1】的工作表【%2】为空").arg(fileName, newSheetName));
        return;
    }

    // From here on nothing returns early, so the members describing the file and the preview
    // change together. sheetRowCount keeps the full height, since the model has only the shown
    // rows and an export groups the whole sheet.
    filePath = newPath;
    fileBaseName = newBaseName;
    sheetIndex = index;
    sheetName = newSheetName;
    sheetRowCount = rowCount;
    mergedRanges = doc.mergedCells();

    model->clear();
    model->setColumnCount(columns);
    model->setRowCount(shownRows);
    // Spans belong to the view, not the model, so those of the last file would stay without this.
    tableView->clearSpans();
    dropLabel->hide();
    tableView->show();
    tableView->horizontalHeader()->setFixedHeight(30);
    tableView->verticalHeader()->setFixedWidth(30);
    for (int j = 1; j <= columns; ++j)
        model->setHeaderData(j - 1, Qt::Horizontal, columnToLetters(j), Qt::DisplayRole);
    for (int r = 1; r <= shownRows; ++r) {
        const ColorPair pair = rowColors(currentStyle(), r, headRows);
        for (int j = 1; j <= columns; ++j) {
            const QModelIndex cell = model->index(r - 1, j - 1);
            // The last argument of read() equals the number of the Qt role being set: 0 display, 7
            // alignment, 6 font. The colours come from the current style, not from the file.
            model->setData(cell, doc.read(r, j, 0), Qt::DisplayRole);
            model->setData(cell, doc.read(r, j, 7), Qt::TextAlignmentRole);
            model->setData(cell, doc.read(r, j, 6), Qt::FontRole);
            model->setData(cell, QBrush(pair.back), Qt::BackgroundRole);
            model->setData(cell, QBrush(pair.font), Qt::ForegroundRole);
        }
    }
    const int least = tableView->verticalHeader()->minimumSectionSize();
    for (int k = 0; k < shownRows; ++k)
        tableView->setRowHeight(k, qMax(int(std::ceil(doc.rowHeight(k + 1))), least));
    for (int k = 0; k < columns; ++k)
        tableView->setColumnWidth(k, int(doc.columnWidth(k + 1) * 10));
    // Ranges count from 1 and the view from 0: A2:A4 becomes setSpan(1, 0, 3, 1). A merge starting
    // below the preview is passed over; one that starts inside may reach past it, which
    // updatePreviewColors allows for.
    for (const Xlsx::CellRange &range : qAsConst(mergedRanges)) {
        if (range.firstRow() > shownRows)
            continue;
        tableView->setSpan(range.firstRow() - 1, range.firstColumn() - 1, range.rowCount(), range.columnCount());
    }
    labelMessage->setText(QStringLiteral("加载完成"));
}

// Leaves the repaint to the caller, since the constructor uses it before the widgets of this page
// exist.
void DiffColor::applyStyle(const TableStyle &style)
{
    headFont = style.headFont;
    headBack = style.headBack;
    dataFont1 = style.dataFont1;
    dataBack1 = style.dataBack1;
    dataFont2 = style.dataFont2;
    dataBack2 = style.dataBack2;
}

// The values go in by position, so they must follow the order of the fields in TableStyle; a
// swapped pair of colours would still compile. The name stays empty, as the colours may no longer
// match a preset.
TableStyle DiffColor::currentStyle() const
{
    return {QString(), headFont, headBack, dataFont1, dataBack1, dataFont2, dataBack2};
}

void DiffColor::setRowColors(int row, const ColorPair &pair)
{
    for (int c = 0; c < model->columnCount(); ++c) {
        const QModelIndex cell = model->index(row, c);
        model->setData(cell, QBrush(pair.back), Qt::BackgroundRole);
        model->setData(cell, QBrush(pair.font), Qt::ForegroundRole);
    }
}

// Without the merge box the colour depends on the row number alone. With it, the rows below the
// head are walked span by span in spanColumn, each span taking the next group's colours. With one
// head row, A2:A4 merged and column 1 chosen, model rows 1 to 3 are group 0 and row 4 is group 1.
void DiffColor::updatePreviewColors()
{
    const TableStyle style = currentStyle();
    const int rows = model->rowCount();
    if (!isSpan) {
        for (int r = 0; r < rows; ++r)
            setRowColors(r, rowColors(style, r + 1, headRows));
        return;
    }
    for (int r = 0; r < qMin(headRows, rows); ++r)
        setRowColors(r, {style.headFont, style.headBack});
    int group = 0;
    for (int g = headRows; g < rows; ++group) {
        // A cell outside any merge has a span of 1 and so forms its own group, also when
        // spanColumn lies beyond the sheet's columns. The lower bound of 1 keeps the loop
        // advancing.
        const int n = qMax(1, tableView->rowSpan(g, spanColumn - 1));
        for (int r = g; r < qMin(g + n, rows); ++r)
            setRowColors(r, groupColors(style, group));
        g += n;
    }
}

// Each check needs the one before: a loaded file, then one that still exists, then one that can be
// read. Write access matters only when the loaded file is to be replaced, since otherwise the
// output goes to another name.
bool DiffColor::checkBeforeExport(const bool &checkWritable)
{
    const bool callMode = isCom;
    const bool cover = checkBoxCover->isChecked();
    qDebug().noquote() << QStringLiteral("工作模式：") + (callMode ? QStringLiteral("调用模式") : QStringLiteral("普通模式"));
    qDebug().noquote() << QStringLiteral("覆盖模式：") + (cover ? QStringLiteral("覆盖") : QStringLiteral("另存"));
    if (model->rowCount() < 1 || filePath.isEmpty()) {
        Prompt::information(this, QStringLiteral("错误"), QStringLiteral("请先导入（拖入）待处理文件"));
        return false;
    }
    const QFileInfo info(filePath);
    if (!info.exists()) {
        Prompt::information(this, QStringLiteral("错误"),
                            QStringLiteral("文件不存在：\n%1\n请检查文件是否移动或删除").arg(filePath));
        return false;
    }
    if (!FileAccess::isReadable(filePath)) {
        Prompt::information(this, QStringLiteral("错误"),
                            QStringLiteral("文件读取失败：\n%1\n请检查文件是否被其他程序占用").arg(filePath));
        return false;
    }
    if (cover && checkWritable && !Worker::checkWrite(filePath)) {
        Prompt::information(this, QStringLiteral("提示"),
                            QStringLiteral("文件无写入权限，请检查是否占用，或是否只读：\n%1").arg(info.fileName()));
        return false;
    }
    return true;
}

// Gives in `outPath` the file the worker is to colour and in exportTarget the name it ends up as.
// A false return means a cancelled dialog or a failure already shown; preparedFile and
// exportTarget are then empty.
bool DiffColor::chooseExportFile(QString &outPath, bool copyFile)
{
    preparedFile.clear();
    exportTarget.clear();
    const QString source = QDir::toNativeSeparators(filePath);
    // The worker colours a copy beside the file the result ends as, which takes that file's place only once the
    // colouring was saved whole: the loaded file (覆盖原文件) or an old file of the chosen name stays as it was
    // until then.
    if (checkBoxCover->isChecked()) {
        QString error;
        outPath = QDir::toNativeSeparators(OutputReplace::workingCopy(source, source, &error));
        if (outPath.isEmpty()) {
            Prompt::information(this, QStringLiteral("提示"), QStringLiteral("复制文件失败：\n%1\n%2").arg(error, source));
            return false;
        }
        preparedFile = outPath;
        exportTarget = source;
        return true;
    }
    // Call mode colours a copy of the file's own bytes, which the suite saves in their own format: the output
    // keeps the input's suffix (an xls stays an xls), whatever suffix was typed. A macro workbook stays one in
    // both modes.
    const bool macroBook = QFileInfo(filePath).suffix().compare(QLatin1String("xlsm"), Qt::CaseInsensitive) == 0;
    const bool keepsFormat = copyFile && (isCom || macroBook);
    const QString outSuffix = keepsFormat ? QFileInfo(filePath).suffix() : QStringLiteral("xlsx");
    QString chosen = TableExport::askSavePath(this, desktopPath + QLatin1Char('/') + fileBaseName + QLatin1Char('-')
                                                        + windowTitle() + QLatin1Char('.') + outSuffix,
                                              !keepsFormat);
    if (chosen.isEmpty())
        return false;
    // A typed suffix that names another table format is replaced, other endings are kept as part
    // of the name: for an xls in call mode b.xlsx becomes b.xls, and v1.2 becomes v1.2.xls.
    if (keepsFormat && QFileInfo(chosen).suffix().compare(outSuffix, Qt::CaseInsensitive) != 0) {
        static const QStringList sheetSuffixes{QStringLiteral("xlsx"), QStringLiteral("xls"), QStringLiteral("xlsm"),
                                               QStringLiteral("csv")};
        if (sheetSuffixes.contains(QFileInfo(chosen).suffix().toLower()))
            chosen.chop(QFileInfo(chosen).suffix().size() + 1);
        chosen += QLatin1Char('.') + outSuffix;
    }
    // The loaded file itself is never the output: the output takes the first free "-1" name.
    const QString target = TableExport::exportTarget(QDir::toNativeSeparators(chosen), {filePath});
    const QString suffix = QFileInfo(filePath).suffix().toLower();
    const bool callMode = isCom;
    outPath = QDir::toNativeSeparators(FileReplace::temporaryPath(target));
    if (copyFile && (callMode || suffix == QStringLiteral("xlsx") || suffix == QStringLiteral("xlsm"))) {
        QString error;
        outPath = QDir::toNativeSeparators(OutputReplace::workingCopy(source, target, &error));
        if (outPath.isEmpty()) {
            Prompt::information(this, QStringLiteral("提示"), QStringLiteral("复制文件失败：\n%1\n%2").arg(error, target));
            return false;
        }
    } else if (!callMode && suffix == QStringLiteral("xls")) {
        // In normal mode an xls is not copied but saved anew as xlsx under the temporary path. No
        // worker exists yet to log the warnings, so they are collected and passed on once it has
        // been started.
        SheetDoc doc(source, this, QStringLiteral("UTF-8"), QStringLiteral(","));
        connect(&doc, &SheetDoc::signExcelError, this, &ExcelBase::slotToShowExcelError);
        // What the conversion leaves out (an xls sheet's charts) is named in the task's log.
        connect(&doc, &SheetDoc::signExcelWarning, this, [this](const QString &text) { conversionWarnings.append(text); });
        doc.clearFormula();
        if (!doc.saveAs(outPath)) {
            QFile::remove(outPath);
            Prompt::information(this, QStringLiteral("提示"),
                                QStringLiteral("文件提取至导出位置失败：\n%1").arg(target));
            return false;
        }
    }
    preparedFile = outPath;
    exportTarget = target;
    qDebug().noquote() << QStringLiteral("输入：") + source;
    qDebug().noquote() << QStringLiteral("输出：") + target;
    return true;
}

void DiffColor::slotOnPushButtonExportClicked()
{
    // One colouring at a time: two workers never colour one file.
    if (isRunning || isTransferring())
        return;
    if (!checkBeforeExport(true))
        return;
    QString outPath;
    conversionWarnings.clear();
    if (!chooseExportFile(outPath, true))
        return;
    const QList<RowTeam> groups = rowGroups(mergedRanges, headRows, spanColumn, sheetRowCount);
    const TableStyle style = currentStyle();

    // The worker starts through the crash guard: whatever its work throws ends the task with an error.
    const auto guarded = [this](auto *taskWorker) {
        // The worker is the context object of this connection, and its thread is looked up at emit
        // time: as moveToThread happens before the emit, the lambda runs in the worker's thread.
        // The arguments are copied, so later changes on the page do not reach a running task.
        connect(this, &DiffColor::signalToDiffColor, taskWorker,
                [taskWorker](QString path, int sheet, int head, bool span, QList<RowTeam> teams, TableStyle look) {
                    runGuarded(taskWorker, [&] { taskWorker->slotToDiffColor(path, sheet, head, span, teams, look); });
                });
        return static_cast<Worker *>(taskWorker);
    };
    // Cuts the connection to an earlier worker, so one emit starts one task. It must come before
    // guarded(), which makes the new connection.
    disconnect(this, &DiffColor::signalToDiffColor, nullptr, nullptr);
    const DiffColorTarget target{exportTarget, !checkBoxCover->isChecked()};
    Worker *worker = isCom ? guarded(new WorkerDiffColorCom(target)) : guarded(new WorkerDiffColorXlsx(target));
    auto *thread = new QThread;
    worker->moveToThread(thread);
    task = worker;
    // On success the page gives up its claim to the working file, so a later stop does not delete
    // anything.
    connect(worker, &Worker::workerFinished, this, [this] { preparedFile.clear(); });
    // A failed task leaves no copy it prepared: the output's old file, or the loaded one, stays as it was.
    connect(worker, &Worker::workerOnError, this, [this] {
        if (!preparedFile.isEmpty())
            QFile::remove(preparedFile);
        preparedFile.clear();
    });
    startWorker(worker, thread);
    for (const QString &text : std::exchange(conversionWarnings, QStringList()))
        emit worker->workerWarning(text);
    emit signalToDiffColor(outPath, sheetIndex, headRows, isSpan, groups, style);
}

// The order matters: stop() asks the running slot to return, quit() ends the event loop once it
// has, and wait() blocks until the thread is over. Without stop() the wait could last as long as
// the whole colouring, and a QThread must not be deleted while it runs.
void DiffColor::stopTask()
{
    if (!task || !isRunning)
        return;
    // The QPointer turns null if the worker is deleted along with its thread, which makes the
    // later delete harmless. The thread is fetched now because the worker may be gone by then.
    const QPointer<Worker> worker = task;
    QThread *thread = worker->thread();
    worker->stop();
    thread->quit();
    thread->wait();
    // The worker goes with its thread's end (startWorker sees to it); one still here is deleted now.
    delete worker.data();
    delete thread;
    isRunning = false;
    // Removed only after the wait, when the worker can no longer be writing to it.
    if (!preparedFile.isEmpty())
        QFile::remove(preparedFile);
    preparedFile.clear();
}

// The task ends before the base handles the close, because an accepted close deletes the page
// (WA_DeleteOnClose) while a running task would still report to it.
void DiffColor::closeEvent(QCloseEvent *event)
{
    stopTask();
    ExcelBaseView::closeEvent(event);
}
