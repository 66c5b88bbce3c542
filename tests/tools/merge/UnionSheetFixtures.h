#pragma once
// Inputs and helpers of the merge-sheets tests in both working modes: the input workbooks, the options a user
// sets in the dialog, and whole small output sheets as texts.
#include "tests/Base/PageTestSupport.h"
#include "tests/Base/TablePageTestSupport.h"
#include "tests/tools/merge/MergeFixtures.h"
#include "tools/merge/UnionSheet.h"
#include "workers/WorkerCom.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonObject>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace UnionSheetFixtures {

using TablePageTest::onNextModal;

// Inputs, each a workbook written by openpyxl:
// a.xlsx  "Sheet1": titles T1..T3 (bold), 2 data rows (B2 "0.00"), row 2 25 high, column A 12 wide;
// b.xlsx  "Sheet1": titles T1..T3, 3 data rows;
// k1.xlsx K T1 T1 V / 1 x y 10; k2.xlsx V T1 K / 20 z 2; k3.xlsx K NEW / 3 n (matched titles);
// rows.xlsx sheets "十" (10 rows), "二" (2 rows), "五" (5 rows), column A "<sheet>-<row>";
// three.xlsx sheets "三" (3 rows), "四" (3 title rows and 2 data rows);
// h3.xlsx 4 rows x 3 columns (widths 11, 12, 13), h4.xlsx 3 rows x 4 columns (widths 14..17);
// r1.xlsx rows A 1 / B 2 / C 3; r2.xlsx rows C 30 / A 10 / D 40 (titles in column A);
// ht5.xlsx 5 rows of 20 pt, ht8.xlsx 8 rows of 30 pt, 2 columns each;
// m1.xlsx titles K A B C / 1 2 3 4; m2.xlsx titles A Z B with A2:C2 merged holding "M";
// big.xlsx sheets "S1".."S3" of 4000 rows each, column A counting on across the sheets (1..12000);
// w1.xlsx, w2.xlsx sheets "A" and "B", A1 "<book>-<sheet>";
// pipe.xlsx sheet "a|b"; d1.xlsx sheet "Data", d2.xlsx sheet "DATA";
// for call mode: c543.xlsx sheets "一", "二", "三" of 5, 3, 4 rows ("<sheet>-<row>", row); fixed.xlsx sheets "甲"
// (4 rows) and "乙" (10 rows) ("<sheet>-<row>"); p1..p3.xlsx two title rows K/k A/a B/b in order, reordered,
// and with a fourth title N merged over both title rows; w5.xlsx 2 rows x 5 columns (widths 21..25); big7.xlsx
// 7000 rows, A the row number, B "=A<row>*2"; short3.xlsx sheets "x" and "y" of 3 rows; cols352.xlsx sheets "三",
// "五", "二" of 3, 5, 2 columns and 2 rows ("<sheet><row>-<col>", widths 10 + column); q1..q3.xlsx two title
// columns K/k A/a B/b in order, the same, and reordered with a new N/n; long1.xlsx rows k1..k3, long2.xlsx rows
// k1200..k1 (value the key's number); wide.xlsx "宽" of 2 rows x 650 columns (the column number) and "窄" of
// 2 rows x 3 columns; hm1.xlsx rows A..E with 1..5; hm2.xlsx rows A E C D Z with B3:B5 merged holding "M";
// g1.xlsx sheet "S" of 2 columns, g2.xlsx sheet "S" of 1 column; wide9000.xlsx sheets "甲" and "乙", each "起" in
// A1 and "止" in column 9,000 (side by side, the two pass the last column).
inline void writeSheetInputs(const QString &dir)
{
    TABULON_PYTHON(made, QStringLiteral(R"(
import sys, os, openpyxl
from openpyxl.styles import Font
d = sys.argv[1]
def book(name, sheets):
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    for title, rows in sheets:
        ws = wb.create_sheet(title)
        for row in rows:
            ws.append(row)
    wb.save(os.path.join(d, name))
    return wb

wb = openpyxl.Workbook(); ws = wb.active; ws.title = "Sheet1"
ws.append(["T1", "T2", "T3"]); ws.append(["a1", 1.5, "x"]); ws.append(["a2", 2.5, "y"])
for c in ws[1]: c.font = Font(bold=True)
ws["B2"].number_format = "0.00"
ws.row_dimensions[2].height = 25
ws.column_dimensions["A"].width = 12
ws.row_dimensions[1].height = 22
wb.save(os.path.join(d, "a.xlsx"))
book("b.xlsx", [("Sheet1", [["T1", "T2", "T3"], ["b1", 1, "p"], ["b2", 2, "q"], ["b3", 3, "r"]])])
book("k1.xlsx", [("Sheet1", [["K", "T1", "T1", "V"], [1, "x", "y", 10]])])
book("k2.xlsx", [("Sheet1", [["V", "T1", "K"], [20, "z", 2]])])
book("k3.xlsx", [("Sheet1", [["K", "NEW"], [3, "n"]])])
book("rows.xlsx", [(s, [["%s-%d" % (s, r)] for r in range(1, n + 1)]) for s, n in (("十", 10), ("二", 2), ("五", 5))])
book("three.xlsx", [("三", [["H1"], ["H2"], ["H3"]]), ("四", [["H1"], ["H2"], ["H3"], ["d1"], ["d2"]])])
wb = book("h3.xlsx", [("Sheet1", [["%d-%d" % (r, c) for c in range(1, 4)] for r in range(1, 5)])])
ws = wb.active
for i, col in enumerate("ABC"): ws.column_dimensions[col].width = 11 + i
wb.save(os.path.join(d, "h3.xlsx"))
wb = book("h4.xlsx", [("Sheet1", [["g%d-%d" % (r, c) for c in range(1, 5)] for r in range(1, 4)])])
ws = wb.active
for i, col in enumerate("ABCD"): ws.column_dimensions[col].width = 14 + i
wb.save(os.path.join(d, "h4.xlsx"))
book("r1.xlsx", [("Sheet1", [["A", 1], ["B", 2], ["C", 3]])])
book("r2.xlsx", [("Sheet1", [["C", 30], ["A", 10], ["D", 40]])])
for name, n, h in (("ht5.xlsx", 5, 20), ("ht8.xlsx", 8, 30)):
    wb = book(name, [("Sheet1", [[r, r] for r in range(1, n + 1)])])
    for r in range(1, n + 1): wb.active.row_dimensions[r].height = h
    wb.save(os.path.join(d, name))
book("m1.xlsx", [("Sheet1", [["K", "A", "B", "C"], [1, 2, 3, 4]])])
wb = book("m2.xlsx", [("Sheet1", [["A", "Z", "B"], ["M", None, None]])])
wb.active.merge_cells("A2:C2"); wb.save(os.path.join(d, "m2.xlsx"))
wb = openpyxl.Workbook(write_only=True)
for s in range(3):
    ws = wb.create_sheet("S%d" % (s + 1))
    for r in range(1, 4001):
        ws.append([s * 4000 + r, "t"])
wb.save(os.path.join(d, "big.xlsx"))
for w in ("w1", "w2"):
    book(w + ".xlsx", [(s, [["%s-%s" % (w, s)]]) for s in ("A", "B")])
book("pipe.xlsx", [("a|b", [["p"]])])
book("d1.xlsx", [("Data", [["d1"]])])
book("d2.xlsx", [("DATA", [["d2"]])])
book("c543.xlsx", [(s, [["%s-%d" % (s, r), r] for r in range(1, n + 1)]) for s, n in (("一", 5), ("二", 3), ("三", 4))])
book("fixed.xlsx", [(s, [["%s-%d" % (s, r)] for r in range(1, n + 1)]) for s, n in (("甲", 4), ("乙", 10))])
book("p1.xlsx", [("Sheet1", [["K", "A", "B"], ["k", "a", "b"], [1, 2, 3]])])
book("p2.xlsx", [("Sheet1", [["B", "K", "A"], ["b", "k", "a"], [30, 10, 20]])])
wb = book("p3.xlsx", [("Sheet1", [["K", "A", "B", "N"], ["k", "a", "b", None], [100, 200, 300, 400]])])
wb.active.merge_cells("D1:D2"); wb.save(os.path.join(d, "p3.xlsx"))
wb = book("w5.xlsx", [("Sheet1", [["w%d-%d" % (r, c) for c in range(1, 6)] for r in range(1, 3)])])
for i, col in enumerate("ABCDE"): wb.active.column_dimensions[col].width = 21 + i
wb.save(os.path.join(d, "w5.xlsx"))
wb = openpyxl.Workbook(); ws = wb.active; ws.title = "公式"
for r in range(1, 7001):
    ws.cell(r, 1, r); ws.cell(r, 2, "=A%d*2" % r)
wb.save(os.path.join(d, "big7.xlsx"))
book("short3.xlsx", [(s, [[s + "1"], [s + "2"], [s + "3"]]) for s in ("x", "y")])
wb = book("cols352.xlsx", [(s, [["%s%d-%d" % (s, r, c) for c in range(1, n + 1)] for r in (1, 2)]) for s, n in (("三", 3), ("五", 5), ("二", 2))])
for ws in wb.worksheets:
    for c in range(1, ws.max_column + 1):
        ws.column_dimensions[openpyxl.utils.get_column_letter(c)].width = 10 + c
wb.save(os.path.join(d, "cols352.xlsx"))
book("q1.xlsx", [("Sheet1", [["K", "k", 1], ["A", "a", 2], ["B", "b", 3]])])
book("q2.xlsx", [("Sheet1", [["K", "k", 10], ["A", "a", 20], ["B", "b", 30]])])
book("q3.xlsx", [("Sheet1", [["B", "b", 300], ["N", "n", 400], ["K", "k", 100]])])
book("long1.xlsx", [("Sheet1", [["k%d" % r, r] for r in range(1, 4)])])
book("long2.xlsx", [("Sheet1", [["k%d" % r, r] for r in range(1200, 0, -1)])])
book("wide.xlsx", [("宽", [list(range(1, 651)) for r in (1, 2)]), ("窄", [["n1", "n2", "n3"] for r in (1, 2)])])
book("hm1.xlsx", [("Sheet1", [[k, i + 1] for i, k in enumerate("ABCDE")])])
wb = book("hm2.xlsx", [("Sheet1", [["A", "x"], ["E", "y"], ["C", "M"], ["D", None], ["Z", None]])])
wb.active.merge_cells("B3:B5"); wb.save(os.path.join(d, "hm2.xlsx"))
book("g1.xlsx", [("S", [["s1", 1], ["s2", 2]])])
book("g2.xlsx", [("S", [["t1"], ["t2"]])])
book("wide9000.xlsx", [(title, [["起"] + [None] * 8998 + ["止"]]) for title in ("甲", "乙")])
)"),
                   {dir});
}

// The refusal of a side-by-side merge of wide9000.xlsx into `target`.
inline QString pastLastColumn(const QString &target)
{
    return QStringLiteral("合并失败：文件【wide9000.xlsx】工作表【乙】合并后将写到第18000列，超出xlsx工作表的最大列数16384，"
                          "没有保存：\n")
        + QDir::toNativeSeparators(target);
}

// The cells as "A1=v" texts in row order, for comparing a whole small sheet at once.
inline QStringList cellTexts(const QJsonObject &sheet)
{
    const QJsonObject cells = sheet.value("cells").toObject();
    QList<QPair<QPair<int, int>, QString>> sorted;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const QString ref = it.key();
        int split = 0;
        while (split < ref.size() && ref.at(split).isLetter())
            ++split;
        int col = 0;
        for (int i = 0; i < split; ++i)
            col = col * 26 + (ref.at(i).unicode() - 'A' + 1);
        sorted.append({{ref.mid(split).toInt(), col}, ref + '=' + it.value().toVariant().toString()});
    }
    std::sort(sorted.begin(), sorted.end());
    QStringList texts;
    for (const auto &entry : sorted)
        texts.append(entry.second);
    return texts;
}

// The options as a user sets them in the dialog.
struct Choice
{
    int direction = 2;
    int titleRows = 0;
    int mode = 1;
    bool addSource = false;
    bool maxHeight = false;
    bool maxWidth = false;
    bool keepMerged = false;
    bool copyFormula = false; // offered in call mode only
};

inline void answerDialog(const Choice &choice)
{
    onNextModal([choice](QWidget *modal) {
        const auto radio = [modal](const QString &name) { modal->findChild<QRadioButton *>(name)->click(); };
        radio(choice.direction == 1 ? "radioButtonHorizontal" : "radioButtonVertical");
        if (choice.titleRows == 0) {
            radio("radioButtonNotAuto1");
        } else if (choice.titleRows < 0) {
            radio("radioButtonNotAuto2");
            modal->findChild<QSpinBox *>("spinBoxHeadSize1")->setValue(-choice.titleRows);
        } else {
            radio("radioButtonAuto");
            modal->findChild<QSpinBox *>("spinBoxHeadSize2")->setValue(choice.titleRows);
        }
        radio(QStringLiteral("radioButtonType%1").arg(choice.mode));
        modal->findChild<QCheckBox *>("checkBoxShowSource")->setChecked(choice.addSource);
        modal->findChild<QCheckBox *>("checkBoxMaxHeight")->setChecked(choice.maxHeight);
        modal->findChild<QCheckBox *>("checkBoxMaxWidth")->setChecked(choice.maxWidth);
        modal->findChild<QCheckBox *>("checkBoxHaveSpan")->setChecked(choice.keepMerged);
        modal->findChild<QCheckBox *>("checkBoxFormula")->setChecked(choice.copyFormula);
        modal->findChild<QPushButton *>("pushButtonAccept")->click();
    });
}

// Drops the workbooks on the page and waits for its loader; nothing when `paths` is empty.
inline void loadInto(UnionSheet *page, const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    PageTest::drop(page, paths);
    QTRY_VERIFY_WITH_TIMEOUT(!page->isListInUse(), 30000);
}

// Starts a merge as a user does: the working mode (call mode with the suite of `office` preferred, normal mode
// when it is empty), the options in the dialog, `target` in the file or folder dialog, "执行". The prompts are
// answered and recorded by `prompts`.
inline void startMerge(UnionSheet *page, const Choice &choice, const QString &target, Prompt::Script &prompts,
                       const QString &office = QString())
{
    WorkerCom::defaultOffice = office;
    page->comboBoxMode->setCurrentText(office.isEmpty() ? QStringLiteral("普通模式") : QStringLiteral("调用模式"));
    prompts.answerPath(target);
    answerDialog(choice);
    page->pushButtonExport->click();
}

// startMerge, then waits for the task's end; the prompts shown on the way.
inline QList<Prompt::Request> runMerge(UnionSheet *page, const Choice &choice, const QString &target,
                                       const QString &office = QString())
{
    Prompt::Script prompts;
    startMerge(page, choice, target, prompts, office);
    [&] { QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 120000); }();
    return prompts.requests();
}

// The user cancels a merge of the page's list (w1.xlsx and w2.xlsx: four sheets) while the last sheet is merged:
// the task ends with no box, no file left in the output folder and, unless a group workbook was written before
// the cancel, no "导出成功：" line.
inline void verifyCancel(MergeFixtures::HeldPage<UnionSheet> *page, int mode, const QString &office = QString())
{
    page->holdAt = QStringLiteral("工作表 4 / 4");
    QTemporaryDir out;
    Prompt::Script prompts;
    Choice choice;
    choice.mode = mode;
    startMerge(page, choice, mode == 3 ? out.path() : out.filePath(QStringLiteral("取消.xlsx")), prompts, office);
    QTRY_VERIFY_WITH_TIMEOUT(page->held, 30000);
    prompts.clearRequests();
    page->pushButtonExport->click();
    QTRY_COMPARE_WITH_TIMEOUT(page->pushButtonExport->text(), QStringLiteral("执行"), 30000);
    QVERIFY(prompts.requests().isEmpty());
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    if (mode != 3)
        QVERIFY(!PageTest::logLines(page->textBrowserLog).join('\n').contains(QStringLiteral("导出成功：")));
}

// The values openpyxl reads at `refs` of the first sheet, one line each ("None" for an empty cell); with
// formulas false the cached values.
inline QStringList valuesAt(const QString &xlsx, const QStringList &refs)
{
    const TestSupport::ProcessResult read = TestSupport::runPython(QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for ref in sys.argv[2:]:
    print(ws[ref].value)
)"),
                                                                 QStringList{xlsx} + refs);
    return read.output.trimmed().split('\n');
}

// Inputs with objects in `dir`: 图.xlsx (openpyxl) sheet "S" of 5 rows x 3 columns (编号 名称 图), a PNG over
// C3, a note on B4 ("核对" by "张三") and a bar chart; 图.xls (xlwt) sheet "X" of the same cells with a bitmap
// (red.bmp) inserted at C3; noted.xls (the tests' BIFF writer) with its note on B2 ("checked" by "Tester").
inline void writeObjectInputs(const QString &dir)
{
    const TestSupport::ProcessResult kept =
        TestSupport::runDataScript(QStringLiteral("xls/make_kept.py"), {dir});
    QVERIFY2(kept.ok(), qPrintable(kept.errors));
    TABULON_PYTHON(made, QStringLiteral(R"PY(
import sys, openpyxl, xlwt, PIL.Image
from openpyxl.comments import Comment
from openpyxl.chart import BarChart, Reference
from openpyxl.drawing.image import Image
d = sys.argv[1]
PIL.Image.new("RGB", (4, 4), (0, 0, 255)).save(d + "/blue.png")
PIL.Image.new("RGB", (4, 4), (255, 0, 0)).save(d + "/red.bmp")
rows = [["编号", "名称", "图"]] + [[i, "n%d" % i, None] for i in range(1, 5)]
wb = openpyxl.Workbook(); ws = wb.active; ws.title = "S"
for row in rows:
    ws.append(row)
ws.add_image(Image(d + "/blue.png"), "C3")
ws["B4"].comment = Comment("核对", "张三")
# A logo beside the table and a note on an empty cell below it: outside the copied range.
ws.add_image(Image(d + "/blue.png"), "J1")
ws["F9"].comment = Comment("表外", "李四")
chart = BarChart(); chart.add_data(Reference(ws, min_col=1, min_row=2, max_row=5)); ws.add_chart(chart, "E2")
wb.save(d + "/图.xlsx")
x = xlwt.Workbook(); s = x.add_sheet("X")
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        if v is not None:
            s.write(r, c, v)
s.insert_bitmap(d + "/red.bmp", 2, 2)
x.save(d + "/图.xls")
)PY"),
                   {dir});
}

// The pictures (cell, format, whether the bytes are those of the PNG in 图.xlsx or of red.bmp) and notes (cell,
// text, author) of the first sheet of `xlsx` as openpyxl reads them, one per line, in cell order.
inline QStringList objectsAt(const QString &xlsx, const QString &inputs)
{
    const TestSupport::ProcessResult read = TestSupport::runPython(QStringLiteral(R"PY(
import sys, openpyxl
from openpyxl.utils import get_column_letter
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
png = openpyxl.load_workbook(sys.argv[2] + "/图.xlsx")["S"]._images[0].ref.getvalue()
bmp = open(sys.argv[2] + "/red.bmp", "rb").read()
lines = []
for image in ws._images:
    at = image.anchor._from
    data = image.ref.getvalue()
    lines.append("%s%d %s %s" % (get_column_letter(at.col + 1), at.row + 1, image.format,
                                 "png" if data == png else "bmp" if data == bmp else "other"))
for row in ws.iter_rows():
    for c in row:
        if c.comment:
            lines.append("%s %s %s" % (c.coordinate, c.comment.text, c.comment.author))
print("\n".join(sorted(lines)))
)PY"),
                                                                 {xlsx, inputs});
    return read.ok() ? read.output.trimmed().split('\n') : QStringList{read.errors};
}

// The charts of the first sheet of `xlsx` as openpyxl reads them: kind, anchor (0-based row,column) and each
// series' name cell, categories and values.
inline QStringList chartsAt(const QString &xlsx)
{
    const TestSupport::ProcessResult read = TestSupport::runPython(QStringLiteral(R"PY(
import sys, openpyxl
s = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
def ref(r):
    held = [getattr(r, kind, None) for kind in ("strRef", "numRef")]
    return next((h.f for h in held if h is not None), None)
print("\n".join(sorted("%s %d,%d %s" % (c.tagname, c.anchor._from.row, c.anchor._from.col,
                     " ".join("%s %s %s" % (x.tx.strRef.f if x.tx and x.tx.strRef else None, ref(x.cat), ref(x.val))
                              for x in c.series)) for c in s._charts)))
)PY"),
                                                                 {xlsx});
    return read.ok() ? read.output.trimmed().split('\n', Qt::SkipEmptyParts) : QStringList{read.errors};
}

// Two copies of the xls report with a column chart (series D1, B2:B10, D2:D10, over I2) and a pie chart (D1,
// B2:B5, D2:D5, over I20) on its "Data" sheet of ten lines and four columns.
inline QStringList chartedReports(const QString &dir)
{
    const QString report = QDir(TestSupport::testDataDir()).filePath(QStringLiteral("xls/lo-objects.xls"));
    QStringList copies;
    for (const QString &name : {QStringLiteral("一.xls"), QStringLiteral("二.xls")}) {
        QFile::copy(report, QDir(dir).filePath(name));
        copies << QDir(dir).filePath(name);
    }
    return copies;
}

} // namespace UnionSheetFixtures
