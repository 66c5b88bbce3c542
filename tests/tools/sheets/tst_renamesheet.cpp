// The rename-sheets tool: its workers in normal mode and in call mode under both suites' call forms, its dialog's
// checks and texts, and its page; the files written read back by openpyxl and checked by the lint.
#include "tools/sheets/RenameSheet.h"

#include "app/AppInfo.h"
#include "app/Startup.h"
#include "app/ToolFactory.h"
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/tools/sheets/SheetFixtures.h"
#include "tests/support/awkwardbook.h"
#include "tests/support/crosssheetbook.h"
#include "widgets/SheetFilterWidget.h"

#include <officetestseam.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace SheetFixtures;
using TablePageTest::onNextModal;

namespace {

// Each data table repeats its rows over these strings. "normal" selects the xlsx worker. The other
// two both mean call mode and are also stored as they stand in WorkerCom::defaultOffice, so their
// spelling matters beyond the row names. The page itself knows only 普通模式 and 调用模式, so the page
// tests translate "normal" before they set its combo box.
const QStringList Modes{"normal", "Excel", "WPS"};

// Builds a mode one request (renameType 1), a keyword replaced inside the sheet names. The sheet
// filter and the new name keep their defaults.
RenameSheetInfo replacing(const QString &before, const QString &after)
{
    RenameSheetInfo info;
    info.renameType = 1;
    info.before = before;
    info.after = after;
    return info;
}

// Builds a mode two request (renameType 2), where the sheet picked by the filter gets newName as
// its whole name. The before and after keywords keep their defaults.
RenameSheetInfo renaming(const SheetFilterInfo &filter, const QString &newName)
{
    RenameSheetInfo info;
    info.renameType = 2;
    info.sheetFilter = filter;
    info.newName = newName;
    return info;
}

struct Outcome
{
    QStringList errors;
    QStringList warnings;
    QStringList finished;
    // One path per input in the same order, filled in before the worker runs, so targets.at(i)
    // belongs to inputs.at(i) even when that workbook was skipped and no file exists there.
    QStringList targets;
};

// Runs one worker without a page or dialog: the slot is called directly as a member function and
// the spies are read as soon as it returns. The spies must be connected before the call, otherwise
// signals sent during it would be lost. Both worker types share this body because their slots have
// the same signature.
template <typename Task>
Outcome runTask(void (Task::*slot)(QStringList, QStringList, QString, bool, RenameSheetInfo), const QString &mode,
                const QString &folder, const QStringList &inputs, const RenameSheetInfo &info)
{
    const bool callMode = mode != "normal";
    // Set before the worker is built, and set to empty for normal mode, so that a suite chosen by
    // an earlier call in the same row does not carry over.
    WorkerCom::defaultOffice = callMode ? mode : QString();
    Task worker;
    QSignalSpy errors(&worker, &Worker::workerOnError);
    QSignalSpy warnings(&worker, &Worker::workerWarning);
    QSignalSpy finished(&worker, &Worker::workerFinished);
    QSignalSpy messages(&worker, &Worker::workerMessage);
    QStringList targets;
    for (const QString &input : inputs)
        targets << exportPathFor(folder, input, callMode);
    (worker.*slot)(inputs, targets, folder, false, info);
    // A missing status line only writes a warning to the test log; it does not fail the row by
    // itself.
    if (!textsOf(messages).contains("批量修改"))
        qWarning("no status line 批量修改");
    return {textsOf(errors), textsOf(warnings), textsOf(finished), targets};
}

Outcome renameSheets(const QString &mode, const QString &folder, const QStringList &inputs, const RenameSheetInfo &info)
{
    return mode == "normal"
        ? runTask<WorkerRenameSheetXlsx>(&WorkerRenameSheetXlsx::slotToRenameSheet, mode, folder, inputs, info)
        : runTask<WorkerRenameSheetCom>(&WorkerRenameSheetCom::slotToRenameSheet, mode, folder, inputs, info);
}

// Finds the tool's record by id and returns a reference into appInfoList, not a copy. If no record
// has the id, the first one is returned, and a page built from it would carry another tool's
// record.
const AppInfo &renameRecord()
{
    for (const AppInfo &info : appInfoList) {
        if (info.id == 48)
            return info;
    }
    return appInfoList.first();
}

// A dialog as the user fills it: the mode, the two keyword boxes, the sheet choice and the new name.
struct Filled
{
    // Mode two unless a test says otherwise, so a test that sets only a filter and a new name
    // needs no type.
    int type = 2;
    QString before;
    QString after;
    SheetFilterInfo filter;
    QString numbersText; // typed into the number box instead of the filter's numbers
    QString newName;
};

// The radio button is clicked before any text is set, because switching to mode one puts the
// dialog's opening texts back into its boxes (dialogOpensAndEmits checks this) and would wipe what
// was typed earlier. With type 1 the filter, the numbers text and the new name are ignored.
void fill(RenameSheetDialog &dialog, const Filled &filled)
{
    (filled.type == 1 ? dialog.findChild<QRadioButton *>("radioButtonType1")
                      : dialog.findChild<QRadioButton *>("radioButtonType2"))
        ->click();
    if (filled.type == 1) {
        dialog.findChild<QLineEdit *>("lineEditBefore")->setText(filled.before);
        dialog.findChild<QLineEdit *>("lineEditAfter")->setText(filled.after);
        return;
    }
    auto *widget = dialog.findChild<SheetFilterWidget *>("widget");
    widget->setSheetFilterInfo(filled.filter);
    // Typed after setSheetFilterInfo, which fills the same box from the filter's numbers and would
    // otherwise overwrite it. Index 1 is the number box and index 0 the keyword box, so a line
    // edit created ahead of them in the widget would shift both.
    if (!filled.numbersText.isEmpty())
        widget->findChildren<QLineEdit *>().at(1)->setText(filled.numbersText);
    dialog.findChild<QLineEdit *>("lineEditName")->setText(filled.newName);
}

} // namespace

// Lets Filled travel through a test data column and QFETCH. The macro has to stand at global
// scope, after the type is complete, which is why it sits outside the unnamed namespace.
Q_DECLARE_METATYPE(Filled)

class TestRenameSheet : public QObject
{
    Q_OBJECT

private:
    BookCache m_books;
    TaskFolders m_folders;

private slots:
    // QtTest calls this before every data row, not once per test function, so the folders move on
    // for each row.
    void init() { m_folders.next(); }

    // QtTest calls this after every row, including one that failed and returned early, so the
    // process-wide seam and the default suite are put back here and not at the end of each test.
    void cleanup()
    {
        Office::TestSeam::reset();
        WorkerCom::defaultOffice.clear();
    }

    // Each input "file=sheets" (sheets joined by "|"); each expectation "file=sheets" of the output, or "file="
    // for a skipped workbook, which leaves no output.
    void renamesSheets_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<RenameSheetInfo>("info");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("warnings");
        // When this is not empty the whole task must fail with exactly this text, and the expected
        // column is not looked at.
        QTest::addColumn<QString>("error");

        // The keyword is a leftover that must have no effect: neither S1 nor S2 contains "x", yet
        // the first sheet is still renamed. The same holds for the last-sheet filter below.
        SheetFilterInfo withKeyword = ofType(SheetFilterType::FirstSheet);
        withKeyword.keyword = "x";
        SheetFilterInfo last = ofType(SheetFilterType::LastSheet);
        last.keyword = "x";
        for (const QString &mode : Modes) {
            const auto row = [&mode](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", qPrintable(mode), name);
            };
            // Sheet1 has one hit and becomes 表1. MySHEETsheet has two hits in different letter
            // case and becomes My表表. 汇总 has none and stays.
            row("mode one, every occurrence, letter case ignored")
                << mode << QStringList{"a.xlsx=Sheet1|MySHEETsheet|汇总"} << replacing("sheet", "表")
                << QStringList{"a.xlsx=表1|My表表|汇总"} << QStringList() << "";
            // {文件名} stands for the file name without its suffix, here 月报, on both sides. The
            // keyword becomes 月报 and the replacement 月报-旧, so 月报一 turns into 月报-旧一.
            row("mode one, file name in keyword and replacement")
                << mode << QStringList{"月报.xlsx=月报一|其他"} << replacing("{文件名}", "{文件名}-旧")
                << QStringList{"月报.xlsx=月报-旧一|其他"} << QStringList() << "";
            // Only the last suffix is cut from the file name: 2024.01.xlsx gives 2024.01, not
            // 2024. The full-width braces must work like the ASCII ones.
            row("mode two, first sheet, wide-brace file name")
                << mode << QStringList{"2024.01.xlsx=S1|S2"} << renaming(withKeyword, "｛文件名｝汇总")
                << QStringList{"2024.01.xlsx=2024.01汇总|S2"} << QStringList() << "";
            row("mode two, last sheet") << mode << QStringList{"a.xlsx=S1|S2"} << renaming(last, "X")
                                        << QStringList{"a.xlsx=S1|X"} << QStringList() << "";
            // A number that fits only some workbooks does not stop the task: a.xlsx has two
            // sheets, so number 3 skips it with a warning, while b.xlsx is still processed and its
            // third sheet becomes X.
            row("mode two, number beyond one workbook")
                << mode << QStringList{"a.xlsx=S1|S2", "b.xlsx=S1|S2|S3"} << renaming(byNumbers({3}), "X")
                << QStringList{"a.xlsx=", "b.xlsx=S1|S2|X"}
                << QStringList{"输入的工作表编号：3，大于当前文件的工作表个数：2"} << "";
            // The name must match as a whole: 汇总2 contains 汇总 but keeps its name.
            row("mode two, by name") << mode << QStringList{"a.xlsx=汇总|汇总2"} << renaming(byName("汇总"), "总表")
                                     << QStringList{"a.xlsx=总表|汇总2"} << QStringList() << "";
            // Sheet names clash without regard to letter case, so "x" collides with the existing
            // X. This ends the task as an error and is not treated as a skipped workbook.
            row("mode two, a name another sheet has")
                << mode << QStringList{"a.xlsx=S1|X"} << renaming(withKeyword, "x") << QStringList() << QStringList()
                << "【a.xlsx】工作表【S1】修改工作表名【x】失败";
        }
        // A new name that differs only in letter case: normal mode calls it unchanged, call mode writes it.
        QTest::newRow("normal: letter case only")
            << "normal" << QStringList{"a.xlsx=Data"} << renaming(withKeyword, "DATA") << QStringList{"a.xlsx="}
            << QStringList{"【a.xlsx】修改后的工作表名与修改前相同，跳过该文件"} << "";
        for (const QString office : {"Excel", "WPS"}) {
            QTest::addRow("%s: letter case only", qPrintable(office))
                << office << QStringList{"a.xlsx=Data"} << renaming(withKeyword, "DATA") << QStringList{"a.xlsx=DATA"}
                << QStringList() << "";
            // The same rename of the same single sheet, but chosen as the active sheet. Here call
            // mode reports the name as unchanged and skips the workbook, whereas the first-sheet
            // choice just above writes DATA.
            QTest::addRow("%s: active sheet, letter case only", qPrintable(office))
                << office << QStringList{"a.xlsx=Data"} << renaming(ofType(SheetFilterType::ActiveSheet), "DATA")
                << QStringList{"a.xlsx="} << QStringList{"【a.xlsx】修改后的工作表名与修改前相同，跳过该文件"} << "";
        }
    }

    // Checks one row along one of three paths: the task failed on a workbook, every workbook was
    // skipped, or at least one was written. The order matters, because a failing row may leave its
    // expected list empty, and an empty list would also satisfy the test for "everything skipped".
    void renamesSheets()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, inputs);
        QFETCH(RenameSheetInfo, info);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, warnings);
        QFETCH(QString, error);

        QList<Book> books;
        QStringList paths;
        for (const QString &input : inputs) {
            // "=" and "|" separate the parts of a row, so neither may occur in a file or sheet
            // name used in the table.
            const QStringList parts = input.split('=');
            paths << m_folders.in + "/" + parts.at(0);
            books.append({paths.last(), parts.at(1).split('|')});
        }
        m_books.place(books);
        const Outcome outcome = renameSheets(mode, m_folders.out, paths, info);

        // Compared before the paths divide, so an unexpected warning fails a row whichever way its
        // task ends.
        QCOMPARE(outcome.warnings, warnings);
        if (!error.isEmpty()) {
            QCOMPARE(outcome.errors, QStringList{error});
            QVERIFY(outcome.finished.isEmpty());
            // The renames of the workbook in hand are not saved, and its working copy is removed.
            QVERIFY(!QFileInfo::exists(outcome.targets.first()));
            return;
        }
        // A task that renamed nothing at all ends with the reasons as its error.
        if (expected.filter(QRegularExpression("=$")).size() == expected.size()) {
            QVERIFY(outcome.finished.isEmpty());
            QCOMPARE(outcome.errors.size(), 1);
            // Only the start is compared, up to the point where the number of files follows. The
            // loop below then looks for each file name on a line of its own, followed by the
            // full-width colon that introduces its reason.
            QVERIFY2(outcome.errors.first().startsWith("没有处理任何文件\n未处理的文件"), qPrintable(outcome.errors.first()));
            for (int i = 0; i < expected.size(); ++i) {
                QVERIFY(outcome.errors.first().contains("\n" + expected.at(i).section('=', 0, 0) + "："));
                QVERIFY(!QFileInfo::exists(outcome.targets.at(i)));
            }
            return;
        }
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        QCOMPARE(outcome.finished.size(), 1);
        // Only the first line is fixed. Skipped workbooks add further lines to the same message,
        // and the loop below checks those.
        QCOMPARE(outcome.finished.first().section('\n', 0, 0), "任务完成，导出位置：" + m_folders.out);
        for (int i = 0; i < expected.size(); ++i) {
            // Everything after the first "=". For a skipped workbook such as "a.xlsx=" this is
            // empty, and that decides both whether the notice must name the file and whether an
            // output may exist.
            const QString sheets = expected.at(i).section('=', 1);
            // A workbook left as it was is named in the closing notice.
            QCOMPARE(outcome.finished.first().contains("\n" + expected.at(i).section('=', 0, 0) + "："), sheets.isEmpty());
            if (sheets.isEmpty()) {
                QVERIFY2(!QFileInfo::exists(outcome.targets.at(i)), qPrintable(outcome.targets.at(i)));
                continue;
            }
            TABULON_VERIFY_LINT(outcome.targets.at(i));
            // The whole list is compared, so the sheets must also keep their number and order, not
            // only carry the right names.
            QCOMPARE(readBook(outcome.targets.at(i)).sheets, sheets.split('|'));
        }
    }

    void referencesFollowTheSheet_data()
    {
        QTest::addColumn<QString>("mode");
        for (const QString &mode : Modes)
            QTest::newRow(qPrintable(mode)) << mode;
    }

    // Everything pointing at the renamed sheet follows it in every mode: formulas, the defined name, the list
    // validation, the conditional format, the hyperlink, the print area and the chart.
    void referencesFollowTheSheet()
    {
        QFETCH(QString, mode);
        const QString input = m_folders.in + "/refs.xlsx";
        QVERIFY(CrossSheetBook::make(input));
        // The new name contains a space, so a reference to it has to be written in quotes, as in
        // 'My Lists'!A1. Replacing the bare name inside formulas would not be enough.
        const Outcome outcome = renameSheets(mode, m_folders.out, {input}, renaming(byName("Lists"), "My Lists"));
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
        TABULON_VERIFY_LINT(outcome.targets.first());
        const QString wrong =
            CrossSheetBook::differences(CrossSheetBook::readBack(outcome.targets.first()), CrossSheetBook::renamed());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // The dialog's refusals: an information box "提示", the dialog still open, nothing emitted.
    void dialogRefuses_data()
    {
        QTest::addColumn<Filled>("filled");
        QTest::addColumn<QString>("said");

        // "Sheet" and "sheet" count as equal because letter case is ignored when keywords are
        // matched, so this replacement is refused even though the two texts differ.
        Filled equal;
        equal.type = 1;
        equal.before = "Sheet";
        equal.after = "sheet";
        QTest::newRow("keyword equals replacement") << equal << "修改前和修改后关键词不能相同";
        // The keyword is still filled in here: one empty box of the two is enough for the refusal.
        Filled noReplacement = equal;
        noReplacement.after.clear();
        QTest::newRow("no replacement") << noReplacement << "修改前和修改后关键词没有填写";
        // fill first sets the valid number 1 and then types 2-3 over it. The range stands for two
        // sheets, and one new name can go to only one sheet.
        Filled twoNumbers;
        twoNumbers.filter = byNumbers({1});
        twoNumbers.numbersText = "2-3";
        twoNumbers.newName = "X";
        QTest::newRow("two numbers") << twoNumbers << "只能填写一个工作表编号";
        Filled noName;
        noName.filter = byName("汇总");
        QTest::newRow("no new name") << noName << "新的工作表名没有填写";
        Filled sameName;
        sameName.filter = byName("汇总");
        sameName.newName = "汇总";
        QTest::newRow("new name is the chosen name") << sameName << "新的工作表名不能与原工作表名称相同";
    }

    // The script has to exist before the click, since the refusal box opens and must be answered
    // while click() is still running. The whole prompt list is compared, so a second box would
    // fail the row as well.
    void dialogRefuses()
    {
        QFETCH(Filled, filled);
        QFETCH(QString, said);
        RenameSheetDialog dialog(RenameSheetInfo{});
        dialog.show();
        fill(dialog, filled);
        QSignalSpy accepted(&dialog, &RenameSheetDialog::signalOnDialogAccept);
        Prompt::Script script;
        dialog.findChild<QPushButton *>("pushButtonAccept")->click();
        QCOMPARE(PageTest::promptTexts(script), QStringList{"提示|" + said});
        QVERIFY(dialog.isVisible());
        QCOMPARE(accepted.size(), 0);
    }

    // In the program's look, the hints "支持{文件名}" and "举例：1-3,5…" are drawn dimmer than typed text.
    void placeholdersLookLikeHints()
    {
        installPlaceholderLook(qApp);
        RenameSheetInfo mode2;
        mode2.renameType = 2;
        RenameSheetDialog dialog(mode2);
        dialog.setStyleSheet(readStyleSheet());
        dialog.show();
        // The palettes are read only once the window is shown, because a style sheet takes effect
        // on a widget when it is polished, which happens at the latest on showing.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *name = dialog.findChild<QLineEdit *>("lineEditName");
        auto *numbers = dialog.findChild<SheetFilterWidget *>("widget")->findChildren<QLineEdit *>().at(1);
        QCOMPARE(name->placeholderText(), QStringLiteral("支持{文件名}"));
        QVERIFY(numbers->placeholderText().startsWith(QStringLiteral("举例：1-3,5")));
        for (QLineEdit *edit : {name, numbers}) {
            // The colours below are read from the Active group, which a disabled box does not draw
            // with. That is also why the dialog is opened in mode two.
            QVERIFY(edit->isEnabled());
            const QPalette palette = edit->palette();
            const QColor text = palette.color(QPalette::Active, QPalette::Text);
            const QColor hint = palette.color(QPalette::Active, QPalette::PlaceholderText);
            QVERIFY2(hint != text && hint.alpha() < text.alpha(), qPrintable(edit->placeholderText()));
        }
    }

    // The active, first and last sheet are choices of their own: accepted with the keyword box empty.
    void dialogAcceptsChoiceWithoutKeyword_data()
    {
        QTest::addColumn<SheetFilterType>("choice");
        QTest::newRow("活动工作表") << SheetFilterType::ActiveSheet;
        QTest::newRow("首个工作表") << SheetFilterType::FirstSheet;
        QTest::newRow("末尾工作表") << SheetFilterType::LastSheet;
    }

    void dialogAcceptsChoiceWithoutKeyword()
    {
        QFETCH(SheetFilterType, choice);
        RenameSheetDialog dialog(RenameSheetInfo{});
        dialog.show();
        Filled filled;
        filled.filter = ofType(choice);
        filled.newName = "汇总";
        fill(dialog, filled);
        // Guards the point of the test: a keyword left in the box could be the reason the dialog
        // accepts the choice.
        QVERIFY(dialog.findChild<SheetFilterWidget *>("widget")->findChildren<QLineEdit *>().at(0)->text().isEmpty());
        QSignalSpy accepted(&dialog, &RenameSheetDialog::signalOnDialogAccept);
        Prompt::Script script;
        dialog.findChild<QPushButton *>("pushButtonAccept")->click();
        QCOMPARE(PageTest::promptTexts(script), QStringList());
        QCOMPARE(accepted.size(), 1);
        const auto emitted = accepted.first().first().value<RenameSheetInfo>();
        QCOMPARE(emitted.sheetFilter.type, choice);
        QCOMPARE(emitted.newName, QStringLiteral("汇总"));
    }

    // What the dialog opens with and what it emits: the record's choice checked, the stored keyword and number shown, only "等于" offered, texts cleaned as sheet names, mode one and two keeping their texts.
    void dialogOpensAndEmits()
    {
        // The record holds more than its choice needs: both modes' texts, and number 4 beside a
        // by-name filter. This shows that the dialog fills the boxes that are not in use too.
        RenameSheetInfo stored = renaming(byName("汇总"), "总表");
        stored.before = "旧";
        stored.after = "新";
        stored.sheetFilter.sheetNumbers = {4};
        RenameSheetDialog dialog(stored);
        auto *widget = dialog.findChild<SheetFilterWidget *>("widget");
        QString checked;
        for (QRadioButton *button : widget->findChildren<QRadioButton *>()) {
            if (button->isChecked())
                checked = button->text();
        }
        QCOMPARE(checked, QStringLiteral("工作表名称"));
        QCOMPARE(widget->findChildren<QLineEdit *>().at(0)->text(), QStringLiteral("汇总"));
        QCOMPARE(widget->findChildren<QLineEdit *>().at(1)->text(), QStringLiteral("4"));
        QCOMPARE(widget->findChild<QComboBox *>()->count(), 1);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("选项设置"));
        QCOMPARE(dialog.findChild<QLineEdit *>("lineEditName")->text(), QStringLiteral("总表"));
        QVERIFY(!dialog.findChild<QLineEdit *>("lineEditBefore")->isEnabled());

        // One, typed over, then two and back to one: the texts the dialog opened with.
        dialog.findChild<QRadioButton *>("radioButtonType1")->click();
        auto *before = dialog.findChild<QLineEdit *>("lineEditBefore");
        QCOMPARE(before->text(), QStringLiteral("旧"));
        before->setText("改过");
        dialog.findChild<QRadioButton *>("radioButtonType2")->click();
        dialog.findChild<QRadioButton *>("radioButtonType1")->click();
        QCOMPARE(before->text(), QStringLiteral("旧"));

        // Square brackets are not allowed in sheet names. Accepting the dialog drops them, so the
        // emitted keyword is 表1.
        before->setText("表[1]");
        QSignalSpy accepted(&dialog, &RenameSheetDialog::signalOnDialogAccept);
        dialog.findChild<QPushButton *>("pushButtonAccept")->click();
        QCOMPARE(accepted.size(), 1);
        const auto emitted = accepted.first().first().value<RenameSheetInfo>();
        QCOMPARE(emitted.renameType, 1);
        QCOMPARE(emitted.before, QStringLiteral("表1"));
        QCOMPARE(emitted.after, QStringLiteral("新"));
        // Mode one was accepted, yet the mode two name is still emitted, so it is not lost when
        // the dialog is opened again.
        QCOMPARE(emitted.newName, QStringLiteral("总表"));
    }

    // The page: call mode to start with, a whole task through the dialog; a wide-brace keyword reaches the worker
    // with ASCII braces; normal mode refuses the active-sheet choice with an xls input, also in mode one.
    // The awkward workbook renamed from the page in each mode: the sheet gets its new name and nothing a user keeps
    // changes (kinds, values, the 1904 dates, formats, formulas without results, hidden rows, columns and sheets).
    void pageKeepsTheRest_data()
    {
        QTest::addColumn<QString>("mode");
        for (const QString &mode : Modes)
            QTest::newRow(qPrintable(mode)) << mode;
    }

    void pageKeepsTheRest()
    {
        QFETCH(QString, mode);
        WorkerCom::defaultOffice = mode == "normal" ? QString() : mode;
        const QString input = m_folders.in + "/awkward.xlsx";
        QVERIFY(AwkwardBook::write(input));
        // The expected content is read from the input itself, and only the sheet name at the start
        // of its lines is replaced. Whatever else the rename alters therefore shows up as a
        // difference.
        QStringList expected = AwkwardBook::content(input);
        expected.replaceInStrings(QRegularExpression("^sheet 数据 "), "sheet 表 ");
        RenameSheet page(renameRecord());
        // Call mode needs no such line, because the page starts in it.
        if (mode == "normal")
            page.comboBoxMode->setCurrentText("普通模式");
        PageTest::drop(&page, {input});
        Prompt::Script script;
        script.answerPath(m_folders.out);
        // Registered before the export click, because the dialog is modal and the click does not
        // return until it has closed. The handler assumes that the next modal window is the rename
        // dialog, as its cast requires.
        onNextModal([](QWidget *modal) {
            Filled filled;
            filled.type = 1;
            filled.before = "数据";
            filled.after = "表";
            fill(*static_cast<RenameSheetDialog *>(modal), filled);
            modal->findChild<QPushButton *>("pushButtonAccept")->click();
        });
        page.pushButtonExport->click();
        // The button showing 执行 again is the sign that the task has ended. Files and prompts may
        // be read only after this.
        QTRY_COMPARE_WITH_TIMEOUT(page.pushButtonExport->text(), QStringLiteral("执行"), 60000);
        QCOMPARE(PageTest::promptTexts(script).last(), "提示|任务完成，导出位置：" + m_folders.out);
        const QString target = m_folders.out + "/awkward.xlsx";
        TABULON_VERIFY_LINT(target);
        AWKWARD_COMPARE(AwkwardBook::content(target), expected);
    }

    // The end box as the user reads it: a number beyond every workbook renames nothing and says why for each;
    // renaming in place names the workbooks rewritten.
    void pageEndBoxes_data()
    {
        QTest::addColumn<QString>("mode");
        for (const QString &mode : Modes)
            QTest::newRow(qPrintable(mode)) << mode;
    }

    void pageEndBoxes()
    {
        QFETCH(QString, mode);
        WorkerCom::defaultOffice = mode == "normal" ? QString() : mode;
        const QString a = m_folders.in + "/甲.xlsx";
        const QString b = m_folders.in + "/乙.xlsx";
        m_books.place({{a, {"S1", "S2"}}, {b, {"S1", "S2", "S3", "S4"}}});
        RenameSheet page(renameRecord());
        page.comboBoxMode->setCurrentText(mode == "normal" ? "普通模式" : "调用模式");
        PageTest::drop(&page, {a, b});
        // Drives one whole run on the shared page. The second run's dialog opens with the first
        // run's choice in it, and fill replaces that.
        const auto run = [&page](const Filled &filled) {
            onNextModal([filled](QWidget *modal) {
                fill(*static_cast<RenameSheetDialog *>(modal), filled);
                modal->findChild<QPushButton *>("pushButtonAccept")->click();
            });
            page.pushButtonExport->click();
            QTRY_COMPARE_WITH_TIMEOUT(page.pushButtonExport->text(), QStringLiteral("执行"), 60000);
        };
        Prompt::Script script;
        script.answerPath(m_folders.out);
        Filled beyond;
        // The two workbooks have 2 and 4 sheets, so 731 fits neither, and each must appear with
        // its own sheet count.
        beyond.filter = byNumbers({731});
        beyond.newName = "X";
        run(beyond);
        QCOMPARE(PageTest::promptTexts(script).last(),
                 QStringLiteral("提示|没有处理任何文件\n未处理的文件2个：\n"
                                "甲.xlsx：输入的工作表编号：731，大于当前文件的工作表个数：2\n"
                                "乙.xlsx：输入的工作表编号：731，大于当前文件的工作表个数：4"));
        QVERIFY(!QFileInfo::exists(m_folders.out + "/甲.xlsx") && !QFileInfo::exists(m_folders.out + "/乙.xlsx"));
        if (mode == "normal")
            return; // normal mode does not rewrite its inputs

        page.checkBoxCover->setChecked(true);
        // Drops the prompts of the first run, so that the box checked below can only come from the
        // second.
        script.clearRequests();
        Filled second;
        second.filter = byNumbers({2});
        second.newName = "第二";
        run(second);
        QCOMPARE(PageTest::promptTexts(script).last(), QStringLiteral("提示|任务完成\n已覆盖原文件2个：\n甲.xlsx\n乙.xlsx"));
        // The inputs themselves are read back, as nothing goes to the export folder when the
        // originals are covered.
        QCOMPARE(readBook(a).sheets, (QStringList{"S1", "第二"}));
        QCOMPARE(readBook(b).sheets, (QStringList{"S1", "第二", "S3", "S4"}));
    }

    // The dialog opens again with the choice the user left in it, whatever the run made of that choice.
    void dialogReopensAsLeft_data()
    {
        QTest::addColumn<SheetFilterInfo>("filter");
        QTest::addColumn<QString>("checked");
        QTest::newRow("number past every book") << byNumbers({731}) << "工作表编号";
        QTest::newRow("first sheet") << ofType(SheetFilterType::FirstSheet) << "首个工作表";
        QTest::newRow("by name") << byName("S2") << "工作表名称";
        QTest::newRow("active sheet") << ofType(SheetFilterType::ActiveSheet) << "活动工作表";
    }

    // The first export runs a task with the choice; the second only opens the dialog to read what
    // it shows. Both use the same page, because the choice lives in the page's renameInfo.
    void dialogReopensAsLeft()
    {
        QFETCH(SheetFilterInfo, filter);
        QFETCH(QString, checked);
        const QString a = m_folders.in + "/甲.xlsx";
        m_books.place({{a, {"S1", "S2"}}});
        RenameSheet page(renameRecord());
        page.comboBoxMode->setCurrentText("普通模式");
        PageTest::drop(&page, {a});
        Prompt::Script script;
        script.answerPath(m_folders.out);
        onNextModal([filter](QWidget *modal) {
            Filled filled;
            filled.filter = filter;
            filled.newName = "X";
            fill(*static_cast<RenameSheetDialog *>(modal), filled);
            modal->findChild<QPushButton *>("pushButtonAccept")->click();
        });
        page.pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(page.pushButtonExport->text(), QStringLiteral("执行"), 60000);

        QStringList shown;
        onNextModal([&shown](QWidget *modal) {
            auto *widget = modal->findChild<SheetFilterWidget *>("widget");
            for (QRadioButton *button : widget->findChildren<QRadioButton *>()) {
                if (button->isChecked())
                    shown << button->text();
            }
            const QList<QLineEdit *> edits = widget->findChildren<QLineEdit *>();
            shown << edits.at(0)->text() << edits.at(1)->text()
                  << (modal->findChild<QRadioButton *>("radioButtonType2")->isChecked() ? "mode 2" : "mode 1");
            modal->close();
        });
        page.pushButtonExport->click();
        // Only the box that belongs to the choice may hold text. For byName("S2") the dialog must
        // show 工作表名称, S2, an empty number box and mode two.
        const QString numbers = filter.type == SheetFilterType::SheetNumber ? "731" : "";
        const QString keyword = filter.type == SheetFilterType::SheetName ? "S2" : "";
        QCOMPARE(shown, (QStringList{checked, keyword, numbers, "mode 2"}));
    }

    // Runs one task through a page made by the factory, then reuses that page for the refusal. The
    // unique_ptr owns the page, and the cast pointer beside it only borrows it.
    void pageRunsTask()
    {
        WorkerCom::defaultOffice = "WPS";
        const QString a = m_folders.in + "/月报.xlsx";
        m_books.place({{a, {"月报一", "其他"}}});
        std::unique_ptr<ExcelBaseList> made(static_cast<ExcelBaseList *>(createToolPage(renameRecord())));
        auto *page = qobject_cast<RenameSheet *>(made.get());
        QVERIFY(page);
        QCOMPARE(page->comboBoxMode->currentText(), QStringLiteral("调用模式"));
        QCOMPARE(page->renameInfo.sheetFilter.type, SheetFilterType::SheetName);
        PageTest::drop(page, {a});

        Prompt::Script script;
        script.answerPath(m_folders.out);
        onNextModal([](QWidget *modal) {
            auto *dialog = static_cast<RenameSheetDialog *>(modal);
            Filled filled;
            filled.type = 1;
            filled.before = "｛文件名｝";
            filled.after = "报";
            fill(*dialog, filled);
            dialog->findChild<QPushButton *>("pushButtonAccept")->click();
        });
        page->pushButtonExport->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 60000);
        QCOMPARE(page->renameInfo.before, QStringLiteral("{文件名}"));
        QCOMPARE(PageTest::promptTexts(script).last(), "提示|任务完成，导出位置：" + m_folders.out);
        // The keyword stands for 月报, so 月报一 becomes 报一, while 其他 has no hit and stays.
        QCOMPARE(readBook(m_folders.out + "/月报.xlsx").sheets, (QStringList{"报一", "其他"}));

        // Normal mode, an xls input and an active-sheet choice kept from an earlier run: mode one is refused too.
        const QString b = m_folders.in + "/b.xls";
        m_books.place({{b, {"S1", "S2"}}});
        PageTest::drop(page, {b});
        page->comboBoxMode->setCurrentText("普通模式");
        // Set directly on the page, since fill leaves the sheet filter alone in mode one. The kept
        // choice must survive the dialog for the refusal to happen.
        page->renameInfo.sheetFilter = ofType(SheetFilterType::ActiveSheet);
        script.clearRequests();
        onNextModal([](QWidget *modal) {
            Filled filled;
            filled.type = 1;
            filled.before = "S";
            filled.after = "T";
            fill(*static_cast<RenameSheetDialog *>(modal), filled);
            modal->findChild<QPushButton *>("pushButtonAccept")->click();
        });
        // No wait follows, because the refusal comes during the click, before a task starts. The
        // prompt list below holds just that one box, so no folder was asked for.
        page->pushButtonExport->click();
        QCOMPARE(page->renameInfo.renameType, 1);
        QCOMPARE(PageTest::promptTexts(script),
                 QStringList{"提示|Tabulon使用普通模式时，无法获取xls格式文件的活动工作表，建议您使用调用模式，"
                             "或者先使用批量转换格式功能另存为xlsx格式"});
    }
};

// Supplies main with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestRenameSheet)
#include "tst_renamesheet.moc"
