// The split settings: the settings text of each tool's presets, and the dialog driven through its controls
// offscreen: what each mode shows, what it returns, how the head table of the column-content split follows the
// head rows and the sheet's merges, which columns the ticked sections stand for, and the two refusals.
#include "tools/split/SplitSheetDialog.h"

#include "dialogs/Prompt.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/support/testsupport.h"
#include "widgets/QHeaderViewCheck.h"

#include <SheetDoc.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

// Builds a SplitInfo record, hands it to a SplitSheetDialog, works the dialog's child widgets by
// object name, and compares the record sent on accept with the one that went in. The mode 0 tests
// also give the record a SheetDoc opened on one of two workbooks that initTestCase writes once;
// the other dialog tests pass an empty SheetInfo and no document. Refusals send no record, so they
// are read from a Prompt::Script created before the button is pressed. The metatype declaration
// lets QVector<int> travel through the QTest data columns.
Q_DECLARE_METATYPE(QVector<int>)

namespace {

// Sets three fields and leaves the rest at SplitInfo's defaults. The expected texts in
// settingsText depend on those defaults: one head row, no tail rows, four parts.
SplitInfo preset(int mode, int exportMode, int partSize = 1000)
{
    SplitInfo info;
    info.mode = mode;
    info.exportMode = exportMode;
    info.partSize = partSize;
    return info;
}

// A missing name, or the right name on a widget of another class, ends the whole run through
// qFatal instead of failing one test. Callers can therefore use the result without a null check.
template <typename T>
T *child(QWidget *dialog, const char *name)
{
    T *found = dialog->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no widget %s", name);
    return found;
}

// Asks isHidden() because several tests never show the dialog, and isVisible() is false for every
// child until its window is shown. A widget counts as shown here unless it was hidden itself; a
// hidden parent is not noticed.
bool shown(QWidget *dialog, const char *name)
{
    return !child<QWidget>(dialog, name)->isHidden();
}

void pressSection(QHeaderView *header, int section)
{
    // sectionViewportPosition() already takes the scroll offset into account, so the point is the
    // section's middle as it lies now: a section starting at x 200 and 100 wide is pressed at x
    // 250. A section scrolled out of view would give a point outside the viewport.
    const QPoint point(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                       header->height() / 2);
    // The events go to the viewport because a header view, like any scroll area, receives its
    // mouse input there.
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

// Presses "确定" and gives back what the dialog sent, or nothing.
QList<SplitInfo> accept(SplitSheetDialog &dialog)
{
    QList<SplitInfo> sent;
    QObject::connect(&dialog, &SplitSheetDialog::signalOnDialogAccept, &dialog,
                     [&sent](SplitInfo info) { sent.append(info); });
    // click() runs the dialog's handler before it returns, and the connection is direct within one
    // thread, so the list is already filled on the next line. An empty list means the dialog
    // refused.
    child<QPushButton>(&dialog, "pushButtonAccept")->click();
    return sent;
}

} // namespace

class TestSplitSheetDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Empty until initTestCase sets it.
    QString m_book;
    // Uses m_dir in its initialiser, and members are initialised in declaration order, so m_dir
    // has to stay declared above it.
    QString m_wide = m_dir.filePath(QStringLiteral("wide.xlsx"));

private slots:
    void initTestCase()
    {
        // head.xlsx: a title merged over A1:C2, column titles in row 3 from A to E, one data row.
        m_book = m_dir.filePath(QStringLiteral("head.xlsx"));
        // The script reads the two paths by position: the first workbook goes to m_book, the
        // second to m_wide. The second has twelve titled columns, enough to make the head table
        // scroll sideways.
        TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws["A1"] = "总标题"
ws.merge_cells("A1:C2")
for i, t in enumerate(["甲", "乙", "丙", "丁", "戊"]):
    ws.cell(3, i + 1, t)
    ws.cell(4, i + 1, i)
wb.save(sys.argv[1])
wb = openpyxl.Workbook()
ws = wb.active
ws["A1"] = "二〇二四年各分公司销售汇总表"
ws.merge_cells("A1:L1")
for i in range(12):
    ws.cell(2, i + 1, "王经理白板%d" % i)
wb.save(sys.argv[2])
)"),
                       {m_book, m_wide});
    }

    // A title merged over twelve columns: its text starts at the left edge where it shows, the rows are high
    // enough for their text, and ticking a column far right keeps the table where it is, so the next click lands
    // on the column under the mouse.
    void tickingKeepsTheTableStill()
    {
        SheetDoc doc(m_wide);
        QVERIFY(doc.openSheet(0));
        SplitInfo info = preset(0, 2);
        // The record holds only a pointer to the document. Declaring doc before the dialog makes
        // it outlive the dialog, since locals are destroyed in reverse order.
        info.excel = &doc;
        SheetInfo sheet;
        SplitSheetDialog dialog(sheet, info, false);
        TablePageTest::wearProgramLook(&dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *table = child<QTableWidget>(&dialog, "tableWidget");
        QCOMPARE(table->columnSpan(0, 0), 12);
        // textAlignment() combines horizontal and vertical flags, so the vertical ones are masked
        // off before the comparison.
        QCOMPARE(table->item(0, 0)->textAlignment() & Qt::AlignHorizontal_Mask, int(Qt::AlignLeft));
        QCOMPARE(TablePageTest::rowsTooLow(table), QStringList());
        // Every head row shows whole.
        for (int row = 0; row < table->rowCount(); ++row)
            QVERIFY2(table->rowViewportPosition(row) + table->rowHeight(row) <= table->viewport()->height(),
                     qPrintable(QString::number(row)));

        QScrollBar *across = table->horizontalScrollBar();
        // Without this the table could fit its viewport, the bar would stay at 0, and the
        // unchanged scroll values below would prove nothing.
        QVERIFY(across->maximum() > 0);
        across->setValue(across->maximum());
        const int scrolled = across->value();
        auto *header = qobject_cast<QHeaderViewCheck *>(table->horizontalHeader());
        // Picks whichever column lies 30 pixels in from the right edge. logicalIndexAt() gives -1
        // where there is no section, so the check that follows rules that out and also makes
        // section - 1 a valid neighbour.
        const int section = header->logicalIndexAt(header->viewport()->width() - 30);
        QVERIFY(section > 0);
        pressSection(header, section);
        QCOMPARE(across->value(), scrolled);
        // pressSection() looks up the section's position afresh, so it would hit the right column
        // even if the table had moved. It is the scroll bar comparison that detects a move.
        pressSection(header, section - 1);
        QCOMPARE(across->value(), scrolled);
        // The right-hand section was ticked first, yet the result is expected in ascending order:
        // ticking 11 and then 10 gives {10, 11}.
        QCOMPARE(header->getCheckedColumns(), (QVector<int>{section - 1, section}));
    }

    void settingsText_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("exportMode");
        QTest::addColumn<int>("partSize");
        QTest::addColumn<QVector<int>>("columns");
        QTest::addColumn<QString>("text");
        QTest::newRow("row presets") << 1 << 1 << 1000 << QVector<int>()
                                     << "拆分模式：按行数拆分\n表头行数：1\n表尾行数：0\n分组行数：1000\n导出模式：一簿一表";
        QTest::newRow("column presets") << 3 << 1 << 1 << QVector<int>()
                                        << "拆分模式：按列数拆分\n表头列数：1\n表尾列数：0\n分组列数：1\n导出模式：一簿一表";
        // The text shows 4, the default partCount, and not the 1000 passed as partSize: mode 2
        // does not print partSize.
        QTest::newRow("part presets") << 2 << 1 << 1000 << QVector<int>()
                                      << "拆分模式：按个数拆分\n表头行数：1\n表尾行数：0\n分组个数：4\n导出模式：一簿一表";
        QTest::newRow("total presets") << 4 << 1 << 1000 << QVector<int>()
                                       << "拆分模式：汇总后拆分\n表头行数：1\n表尾行数：0\n分组行数：1000\n导出模式：一簿一表";
        // Mode 0 with export mode 0 has its own title and no export line, unlike the same mode
        // with export mode 1 or 2.
        QTest::newRow("multi-sheet, columns 1 and 3")
            << 0 << 0 << 1000 << QVector<int>{1, 3}
            << "拆分模式：一簿一表拆分\n表头行数：1\n表尾行数：0\n定位方式：按列编号\n勾选列编号：1,3";
        QTest::newRow("column content, columns 1 and 3")
            << 0 << 1 << 1000 << QVector<int>{1, 3}
            << "拆分模式：按列内容拆分\n表头行数：1\n表尾行数：0\n定位方式：按列编号\n勾选列编号：1,3\n导出模式：一簿一表";
        // With no columns the line for them stays in the text with nothing after its colon.
        QTest::newRow("column content, none ticked, sheets")
            << 0 << 2 << 1000 << QVector<int>()
            << "拆分模式：按列内容拆分\n表头行数：1\n表尾行数：0\n定位方式：按列编号\n勾选列编号：\n导出模式：一簿多表";
    }

    void settingsText()
    {
        QFETCH(int, mode);
        QFETCH(int, exportMode);
        QFETCH(int, partSize);
        QFETCH(QVector<int>, columns);
        QFETCH(QString, text);
        SplitInfo info = preset(mode, exportMode, partSize);
        info.splitColumns = columns;
        QCOMPARE(info.toString(), text);
        // Copying a record must not tie the two column lists together: appending 9 makes the copy
        // {1, 3, 9} while the original keeps {1, 3}.
        SplitInfo copy = info;
        copy.splitColumns.append(9);
        QCOMPARE(info.splitColumns, columns);
    }

    // What each mode shows and returns.
    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("exportMode");
        QTest::addColumn<bool>("isCom");
        QTest::addColumn<QStringList>("shownBoxes");
        // The sums come to 260 for modes 1 to 3 and 188 for mode 4, which has no foot group.
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("headLabel");
        const QStringList all{"groupBoxHead", "groupBoxRows", "groupBoxCount", "groupBoxTotal", "groupBoxFoot",
                              "groupBoxExport", "groupBoxField", "checkBoxFormula"};
        QTest::newRow("rows, normal") << 1 << 1 << false
                                      << QStringList{"groupBoxHead", "groupBoxRows", "groupBoxFoot", "groupBoxExport"}
                                      << 200 + 30 * 2 << "标题行数量：";
        QTest::newRow("rows, call") << 1 << 2 << true
                                    << QStringList{"groupBoxHead", "groupBoxRows", "groupBoxFoot", "groupBoxExport",
                                                   "checkBoxFormula"}
                                    << 200 + 30 * 2 << "标题行数量：";
        QTest::newRow("parts") << 2 << 1 << false
                               << QStringList{"groupBoxHead", "groupBoxCount", "groupBoxFoot", "groupBoxExport"}
                               << 200 + 30 * 2 << "标题行数量：";
        // Export mode 0 takes the export group away, and mode 3 turns the labels from rows to
        // columns while using the same boxes as mode 1.
        QTest::newRow("columns, no export choice") << 3 << 0 << true
                                                   << QStringList{"groupBoxHead", "groupBoxRows", "groupBoxFoot",
                                                                  "checkBoxFormula"}
                                                   << 200 + 30 * 2 << "标题列数量：";
        QTest::newRow("total") << 4 << 1 << false << QStringList{"groupBoxHead", "groupBoxTotal", "groupBoxExport"}
                               << 128 + 30 * 2 << "标题行数量：";
        Q_UNUSED(all);
    }

    void modes()
    {
        QFETCH(int, mode);
        QFETCH(int, exportMode);
        QFETCH(bool, isCom);
        QFETCH(QStringList, shownBoxes);
        QFETCH(int, height);
        QFETCH(QString, headLabel);

        // The values 777, 2, 3 and 6 all differ, so a field filled from the wrong box shows up in
        // the comparisons after accepting.
        SplitInfo info = preset(mode, exportMode, 777);
        info.headRows = 2;
        info.tailRows = 3;
        info.partCount = 6;
        info.copyFormula = true;
        SplitSheetDialog dialog(SheetInfo(), info, isCom);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("拆分工作表设置"));
        // Goes through all the boxes and compares both ways, so a box that should be hidden but is
        // not fails as well.
        for (const char *name : {"groupBoxHead", "groupBoxRows", "groupBoxCount", "groupBoxTotal", "groupBoxFoot",
                                 "groupBoxExport", "groupBoxField", "checkBoxFormula"})
            QVERIFY2(shown(&dialog, name) == shownBoxes.contains(QLatin1String(name)), name);
        QCOMPARE(shown(&dialog, "labelTitleFoot"), mode != 4);
        QCOMPARE(shown(&dialog, "labelTitleExport"), exportMode != 0);
        QCOMPARE(dialog.size(), QSize(360, height));
        QCOMPARE(child<QLabel>(&dialog, "labelHead1")->text(), headLabel);
        QCOMPARE(child<QLabel>(&dialog, "labelRows")->text(), mode == 3 ? QStringLiteral("列拆分为一个") : QStringLiteral("行拆分为一个"));
        QCOMPARE(child<QLabel>(&dialog, "labelFoot")->text(), mode == 3 ? QStringLiteral("表尾列数：") : QStringLiteral("表尾行数："));
        if (isCom)
            QVERIFY(child<QCheckBox>(&dialog, "checkBoxFormula")->toolTip().startsWith(QStringLiteral("调用模式中")));

        // Set in every mode, although only mode 4 shows this box, to prove that the other modes
        // ignore it.
        child<QSpinBox>(&dialog, "spinBoxTotal")->setValue(55);
        const QList<SplitInfo> sent = accept(dialog);
        QCOMPARE(sent.size(), 1);
        const SplitInfo &back = sent.first();
        QCOMPARE(back.mode, mode);
        QCOMPARE(back.headRows, 2);
        // Holds for mode 4 too: its foot group is hidden, but the tail rows that came in go out
        // unchanged. The part count is likewise kept in modes that do not show it.
        QCOMPARE(back.tailRows, 3);
        QCOMPARE(back.partCount, 6);
        // Two boxes feed this one field. Mode 4 takes the 55 typed into spinBoxTotal; the other
        // modes return the 777 they were given.
        QCOMPARE(back.partSize, mode == 4 ? 55 : 777);
        QCOMPARE(back.exportMode, exportMode);
        // The record came in with copyFormula true, so outside call mode, where the check box is
        // hidden, the dialog has to turn it off.
        QCOMPARE(back.copyFormula, isCom);
    }

    void choicesAndLimits()
    {
        SplitInfo info = preset(1, 1);
        info.headRows = 150;
        SplitSheetDialog dialog(SheetInfo(), info, false);
        // The box caps the incoming 150 at 99, and 99 is then what the dialog sends back.
        QCOMPARE(child<QSpinBox>(&dialog, "spinBoxHead")->value(), 99);
        QVERIFY(child<QRadioButton>(&dialog, "radioButtonBook")->isChecked());
        child<QRadioButton>(&dialog, "radioButtonSheet")->click();
        child<QSpinBox>(&dialog, "spinBoxRows")->setValue(3);
        child<QSpinBox>(&dialog, "spinBoxBottom")->setValue(1);
        const QList<SplitInfo> sent = accept(dialog);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().headRows, 99);
        QCOMPARE(sent.first().exportMode, 2);
        QCOMPARE(sent.first().partSize, 3);
        QCOMPARE(sent.first().tailRows, 1);
    }

    // Mode 0: the head table shows the head rows of the sheet with its merges and grows with them.
    void headTable()
    {
        SheetDoc doc(m_book);
        QVERIFY(doc.openSheet(0));
        SplitInfo info = preset(0, 1);
        info.excel = &doc;
        info.copyFormula = true;
        SheetInfo sheet;
        SplitSheetDialog dialog(sheet, info, true);
        // Mode 0 hides the formula choice even in call mode with copyFormula set, whereas modes 1
        // and 3 show it in call mode.
        QVERIFY(!shown(&dialog, "checkBoxFormula"));
        auto *table = child<QTableWidget>(&dialog, "tableWidget");
        QCOMPARE(table->columnCount(), 5);
        QCOMPARE(table->rowCount(), 1);
        // In this mode the height is 400 plus 30 for each head row: 430 for one row, 490 for
        // three.
        QCOMPARE(dialog.height(), 400 + 30);
        QCOMPARE(table->horizontalHeaderItem(4)->text(), QStringLiteral("E"));
        auto *head = child<QSpinBox>(&dialog, "spinBoxHead");
        // Changing the value is enough to refill the table and resize the dialog; nothing else is
        // pressed before the checks.
        head->setValue(3);
        QCOMPARE(dialog.height(), 400 + 30 + 60);
        QCOMPARE(table->rowCount(), 3);
        // Table indexes count from 0, so item (2, 3) is cell D3 of the sheet.
        QCOMPARE(table->item(2, 3)->text(), QStringLiteral("丁"));
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("总标题"));
        QCOMPARE(table->rowSpan(0, 0), 2);
        QCOMPARE(table->columnSpan(0, 0), 3);
        // One row cannot hold the title merge, which is two rows high. Going back to two rows
        // afterwards checks that the span is set again from the sheet and not lost with the
        // removed row.
        head->setValue(1);
        QCOMPARE(dialog.height(), 400 + 30);
        QCOMPARE(table->rowCount(), 1);
        head->setValue(2);
        QCOMPARE(table->rowSpan(0, 0), 2);
        QCOMPARE(table->columnSpan(0, 0), 3);
    }

    // Ticked sections stand for the sheet's own columns; a returning record ticks them again.
    void tickedColumns_data()
    {
        QTest::addColumn<int>("firstCol");
        QTest::addColumn<QVector<int>>("sections");
        QTest::addColumn<QStringList>("letters");
        QTest::addColumn<QVector<int>>("columns");
        // A section's sheet column is firstCol plus its index: sections 1 and 3 from column A give
        // 2 and 4, while section 0 from column C gives 3.
        QTest::newRow("from column A, B and D") << 1 << QVector<int>{1, 3} << QStringList{"A", "B", "C", "D", "E"}
                                               << QVector<int>{2, 4};
        QTest::newRow("from column C, first section") << 3 << QVector<int>{0} << QStringList{"C", "D", "E"}
                                                     << QVector<int>{3};
    }

    void tickedColumns()
    {
        QFETCH(int, firstCol);
        QFETCH(QVector<int>, sections);
        QFETCH(QStringList, letters);
        QFETCH(QVector<int>, columns);
        SheetDoc doc(m_book);
        QVERIFY(doc.openSheet(0));
        SplitInfo info = preset(0, 1);
        info.excel = &doc;
        SheetInfo sheet;
        sheet.firstCol = firstCol;
        // Starts the range at the column titles, below the merged title, so the table's first row
        // holds 甲 or 丙 depending on firstCol.
        sheet.firstRow = 3;
        SplitSheetDialog dialog(sheet, info, false);
        // The presses need a header that has been laid out, because pressSection() works from
        // section positions and sizes.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *table = child<QTableWidget>(&dialog, "tableWidget");
        QStringList shownLetters;
        for (int c = 0; c < table->columnCount(); ++c)
            shownLetters << table->horizontalHeaderItem(c)->text();
        QCOMPARE(shownLetters, letters);
        QCOMPARE(table->item(0, 0)->text(), letters.first() == "A" ? QStringLiteral("甲") : QStringLiteral("丙"));
        auto *header = qobject_cast<QHeaderViewCheck *>(table->horizontalHeader());
        QVERIFY(header);
        for (const int section : sections)
            pressSection(header, section);
        const QList<SplitInfo> sent = accept(dialog);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().splitColumns, columns);

        // Now the other way round: the columns sent are given to a new dialog, which must turn {2,
        // 4} back into sections {1, 3} on construction, without being shown.
        info.splitColumns = columns;
        SplitSheetDialog again(sheet, info, false);
        auto *againHeader = qobject_cast<QHeaderViewCheck *>(again.findChild<QTableWidget *>()->horizontalHeader());
        QCOMPARE(againHeader->getCheckedColumns(), sections);
    }

    // A count out of its box's range is refused with the range named, whether the box still shows it or has
    // already put the previous value back on leaving; the value then shown is what a second press takes.
    void countOutOfRange_data()
    {
        QTest::addColumn<bool>("leaveTheBox");
        QTest::newRow("still in the box") << false;
        QTest::newRow("focus moved to the button") << true;
    }

    void countOutOfRange()
    {
        QFETCH(bool, leaveTheBox);
        SplitInfo info = preset(2, 1);
        info.partCount = 4;
        SplitSheetDialog dialog(SheetInfo(), info, false);
        dialog.show();
        // Focus changes are delivered properly only in an active window, and the second case
        // depends on the box noticing that it lost focus.
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *count = child<QSpinBox>(&dialog, "spinBoxCount");
        QVERIFY(count->isVisibleTo(&dialog));
        count->setFocus();
        // Selecting the text first makes the typed 0 replace the 4 instead of being added to it.
        count->selectAll();
        QTest::keyClicks(count, QStringLiteral("0"));
        // The range starts at 1, but the spin box lets 0 stand while typing because it could be
        // the start of a longer number. It is corrected only when editing ends.
        QCOMPARE(count->cleanText(), QStringLiteral("0"));
        if (leaveTheBox) {
            child<QPushButton>(&dialog, "pushButtonAccept")->setFocus();
            QCOMPARE(count->cleanText(), QStringLiteral("4"));
        }
        Prompt::Script prompts;
        QVERIFY(accept(dialog).isEmpty());
        QCOMPARE(prompts.requests().size(), 1);
        // Both cases expect the message to name 0, although after leaving the box it shows 4
        // again, so the dialog has to remember the rejected entry.
        QCOMPARE(prompts.requests().first().text,
                 QStringLiteral("设置有误：输入的数值“0”超出范围，请输入1到1000之间的整数"));
        if (leaveTheBox)
            QCOMPARE(accept(dialog).value(0).partCount, 4);
        else
            QVERIFY(accept(dialog).isEmpty());
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("tick");
        QTest::addColumn<int>("locateMode");
        QTest::addColumn<int>("headRows");
        QTest::addColumn<QString>("said");
        QTest::newRow("nothing ticked") << false << 2 << 1 << "设置有误：至少需勾选一个拆分列";
        // A column is ticked here so that the check for ticked columns passes and the one on head
        // rows is reached.
        QTest::newRow("title search without head rows")
            << true << 1 << 0 << "设置有误：按列内容拆分（动态定位标题所在列）时，表头+标题行数不能为零";
    }

    void refusals()
    {
        QFETCH(bool, tick);
        QFETCH(int, locateMode);
        QFETCH(int, headRows);
        QFETCH(QString, said);
        SheetDoc doc(m_book);
        QVERIFY(doc.openSheet(0));
        SplitInfo info = preset(0, 1);
        info.excel = &doc;
        info.locateMode = locateMode;
        info.headRows = headRows;
        if (tick)
            info.splitColumns = {2};
        SplitSheetDialog dialog(SheetInfo(), info, false);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(child<QRadioButton>(&dialog, "radioButtonColName")->isChecked(), locateMode == 1);
        Prompt::Script prompts;
        QVERIFY(accept(dialog).isEmpty());
        QCOMPARE(prompts.requests().size(), 1);
        QCOMPARE(prompts.requests().first().title, QStringLiteral("提示"));
        QCOMPARE(prompts.requests().first().text, said);
        // A refusal leaves the dialog open, so the settings can be corrected and accepted again.
        QVERIFY(dialog.isVisible());
    }
};

QTEST_MAIN(TestSplitSheetDialog)
#include "tst_splitsheetdialog.moc"
