// The table export: the colours and fonts of model cells read through the definitions SheetDoc shares, and the
// export itself as a user runs it from a table page, over an existing workbook and under a new name. Beside it, the
// other writers that replace a file the user chose, each with its last step refused.
#include "Base/ExcelBaseView.h"
#include "dialogs/Prompt.h"
#include "Base/TableExport.h"
#include "PageTestSupport.h"
#include "TablePageTestSupport.h"
#include "testsupport.h"
#include "tests/tools/datatools/DataToolFixtures.h"
#include "workers/FileAccess.h"

#include <GridStore.h>
#include <SheetDoc.h>
#include <sheetdoc_replace.h>

#include <QBrush>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>

namespace {

const char *fixtureScript = R"(
import sys, openpyxl, xlwt
from openpyxl.styles import PatternFill
d = sys.argv[1]
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '数据'
ws.append(['名称', '数量'])
for i in range(1, 2002):
    ws.append(['r%d' % i, i])
wb.save(d + '/old.xlsx')
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '颜色'
ws.append(['名称', '数量'])
ws.append(['绿', 1]); ws.append(['无', 2]); ws.append(['黄', 3]); ws.append(['白', 4])
ws['A2'].fill = PatternFill('solid', fgColor='FF00B050')
ws['A4'].fill = PatternFill('solid', fgColor='FFFFFF00')
ws['A5'].fill = PatternFill('solid', fgColor='FFFFFFFF')
wb.save(d + '/fills.xlsx')
x = xlwt.Workbook(); s = x.add_sheet('表')
s.write(0, 0, '名称'); s.write(1, 0, '甲'); s.write(1, 1, 1)
x.save(d + '/table.xls')
)";

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestTableExport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(fixtures.isValid());
        TABULON_PYTHON(made, QString::fromUtf8(fixtureScript), {fixtures.path()});
        Q_UNUSED(made);
    }

    void coloursAndFontsOfModelCells_data()
    {
        QTest::addColumn<QVariant>("background");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("empty brush") << QVariant(QBrush()) << QColor();
        QTest::newRow("solid brush") << QVariant(QBrush(Qt::yellow)) << QColor(Qt::yellow);
        QTest::newRow("patterned brush") << QVariant(QBrush(Qt::red, Qt::Dense4Pattern)) << QColor(Qt::red);
        QTest::newRow("gradient brush") << QVariant(QBrush(QLinearGradient(0, 0, 1, 1))) << QColor();
        QTest::newRow("colour") << QVariant(QColor(Qt::blue)) << QColor(Qt::blue);
        QTest::newRow("colour name") << QVariant(QStringLiteral("green")) << QColor(QStringLiteral("green"));
        QTest::newRow("nothing") << QVariant() << QColor();
    }

    void coloursAndFontsOfModelCells()
    {
        QFETCH(QVariant, background);
        QFETCH(QColor, expected);
        QStandardItemModel model(1, 1);
        const QModelIndex index = model.index(0, 0);
        model.setData(index, QStringLiteral("x"));
        model.setData(index, background, Qt::BackgroundRole);
        model.setData(index, QFont(QStringLiteral("Courier New"), 14), Qt::FontRole);

        QCOMPARE(SheetDoc::colorOf(background), expected);
        const Xlsx::Format format = TableExport::cellFormat(Xlsx::Format(), &model, index, QStringLiteral("x"));
        QCOMPARE(format.patternBackgroundColor(), expected);
        QCOMPARE(format.fontName(), QStringLiteral("Courier New"));
        QCOMPARE(format.fontName(), SheetDoc::fontOf(model.data(index, Qt::FontRole)).family());
    }

    // An export replaces the chosen file only once it is written whole: a save refused for a number that is no
    // number, or an old file that cannot go to the recycle bin, leaves the old workbook byte for byte and no file
    // under another name, and the box names the cause.
    void exportReplacesOnlyAfterSuccess_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("finite");
        QTest::addColumn<bool>("trashRefused");
        QTest::newRow("refused over an existing workbook") << true << false << false;
        QTest::newRow("refused under a new name") << false << false << false;
        QTest::newRow("old file kept by the system") << true << true << true;
        QTest::newRow("written over an existing workbook") << true << true << false;
        QTest::newRow("written under a new name") << false << true << false;
    }

    void exportReplacesOnlyAfterSuccess()
    {
        QFETCH(bool, existing);
        QFETCH(bool, finite);
        QFETCH(bool, trashRefused);
        QStringList trashed;
        FileAccess::Overrides overrides;
        overrides.moveToTrash = [&trashed, trashRefused](const QString &path) {
            if (trashRefused)
                return false;
            trashed.append(path);
            return QFile::remove(path);
        };
        FileAccess::setOverrides(overrides);
        const auto restore = qScopeGuard([] { FileAccess::setOverrides({}); });
        ExcelBaseView page(PageTest::toolInfo(QStringLiteral("DataToolBox"), QStringLiteral("单表工具"),
                                              QStringLiteral("数据")));
        page.loadFile(fixtures.filePath(QStringLiteral("fills.xlsx")));
        QCOMPARE(page.model->rowCount(), 4);
        // The table shows no fill where the workbook has none, and white where a cell is filled white.
        QCOMPARE(page.model->data(1, 0, Qt::BackgroundRole).value<QBrush>().style(), Qt::NoBrush);
        QCOMPARE(page.model->data(3, 0, Qt::BackgroundRole).value<QBrush>(), QBrush(Qt::white));
        if (!finite)
            page.model->setData(0, 1, std::numeric_limits<double>::infinity());
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("目标.xlsx"));
        if (existing)
            QVERIFY(QFile::copy(fixtures.filePath(QStringLiteral("old.xlsx")), path));
        const QByteArray before = bytesOf(path);

        Prompt::Script script;
        script.answerPath(path);
        page.pushButtonExport->click();

        const QStringList boxes = TablePageTest::messages(script);
        QCOMPARE(boxes.size(), finite ? 1 : 2);
        // The status line keeps the end box's text, on one line, until the next step.
        QCOMPARE(page.labelMessage->text(), boxes.last().mid(boxes.last().indexOf(QLatin1Char('|')) + 1).simplified());
        if (trashRefused) {
            QCOMPARE(boxes, QStringList{QStringLiteral("提示|导出失败：导出位置存在同名文件且无法删除：\n") + path});
            QCOMPARE(bytesOf(path), before);
            QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
            return;
        }
        if (!finite) {
            // The error box of the workbook and the page's end box both name the cell and the cause, with the
            // chosen file's name.
            QVERIFY2(boxes.first().contains(QStringLiteral("颜色!B2")), qPrintable(boxes.first()));
            QVERIFY2(boxes.first().contains(path), qPrintable(boxes.first()));
            QVERIFY2(boxes.last().startsWith(QStringLiteral("错误|导出失败：单元格 颜色!B2 的数值不是有效数字")),
                     qPrintable(boxes.last()));
            QCOMPARE(bytesOf(path), before);
            QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), existing ? 1 : 0);
            QVERIFY(trashed.isEmpty());
            return;
        }
        QCOMPARE(boxes, QStringList{QStringLiteral("提示|导出成功：") + QDir::toNativeSeparators(path)});
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("目标.xlsx")});
        // The old workbook went to the recycle bin once the new one was complete.
        QCOMPARE(trashed, existing ? QStringList{path} : QStringList());
        TABULON_VERIFY_LINT(path);
        // A fill the cell has stays, white included; a cell without fill gets none.
        TABULON_PYTHON(result,
                       QStringLiteral("import sys, openpyxl\n"
                                      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                      "print(ws.title, ws.max_row, [(c.value, c.fill.fill_type, c.fill.fgColor.rgb)"
                                      " for c in ws['A'][1:]])\n"),
                       {path});
        QCOMPARE(result.output.trimmed(),
                 QStringLiteral("颜色 5 [('绿', 'solid', 'FF00B050'), ('无', None, '00000000'), "
                                "('黄', 'solid', 'FFFFFF00'), ('白', 'solid', 'FFFFFFFF')]"));
    }

    // Each writer writes its new file whole before it takes the old one's place: a save refused at that last step
    // leaves the old file byte for byte, no file under another name, and a message that says why.
    void refusedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::newRow("table export") << "table export";
        QTest::newRow("value export") << "value export";
        QTest::newRow("xls saved as xlsx") << "xls saved as xlsx";
        QTest::newRow("new workbook replacing a file") << "new workbook";
    }

    void refusedSaveKeepsTheOldFile()
    {
        QFETCH(QString, writer);
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("目标.xlsx"));
        QVERIFY(QFile::copy(fixtures.filePath(QStringLiteral("old.xlsx")), target));
        const QByteArray before = bytesOf(target);
        QStringList trashed;
        FileAccess::Overrides overrides;
        overrides.moveToTrash = [&trashed](const QString &path) {
            trashed.append(path);
            return QFile::remove(path);
        };
        overrides.replace = [](const QString &) { return false; };
        FileAccess::setOverrides(overrides);
        const auto restore = qScopeGuard([] { FileAccess::setOverrides({}); });
        const QString cause = QString::fromLocal8Bit(std::strerror(EACCES)) + QStringLiteral("：") + target;

        QStringList said;
        if (writer == QLatin1String("table export")) {
            ExcelBaseView page(PageTest::toolInfo(QStringLiteral("DataToolBox"), QStringLiteral("单表工具"),
                                                  QStringLiteral("数据")));
            page.loadFile(fixtures.filePath(QStringLiteral("fills.xlsx")));
            QCOMPARE(page.model->rowCount(), 4);
            Prompt::Script script;
            script.answerPath(target);
            page.pushButtonExport->click();
            said = TablePageTest::messages(script);
            QCOMPARE(said, QStringList{QStringLiteral("错误|导出失败：") + cause});
        } else if (writer == QLatin1String("value export")) {
            std::unique_ptr<DataToolBox> page(DataToolTest::openPage(fixtures.filePath(QStringLiteral("fills.xlsx"))));
            QVERIFY(page);
            Prompt::Script script;
            script.answerPath(target);
            QVERIFY(DataToolTest::choose(page.get(), 0, QStringLiteral("提取本列"), QStringLiteral("提取本列唯一值")));
            said = TablePageTest::messages(script);
            QVERIFY2(!said.filter(cause).isEmpty(), qPrintable(said.join('\n')));
            QCOMPARE(said.last(),
                     QStringLiteral("提示|写入文件失败\n如果该文件已打开，请先关闭文件\n") + target);
        } else {
            const bool fromXls = writer == QLatin1String("xls saved as xlsx");
            std::unique_ptr<SheetDoc> doc(fromXls ? new SheetDoc(fixtures.filePath(QStringLiteral("table.xls")))
                                                  : new SheetDoc(FileReplace::temporaryPath(target)));
            QSignalSpy errors(doc.get(), &SheetDoc::signExcelError);
            bool saved = false;
            if (fromXls) {
                saved = doc->saveAs(target);
            } else {
                doc->replaceOnSave(target, [](const QString &old) { return FileAccess::moveToTrash(old); });
                QVERIFY(doc->openSheet(0));
                QVERIFY(doc->write(1, 1, QStringLiteral("新")));
                saved = doc->save();
            }
            QVERIFY(!saved);
            QCOMPARE(errors.size(), 1);
            said << errors.first().first().toString();
            QCOMPARE(said.first(), QStringLiteral("保存失败：") + cause);
            if (fromXls) // still the xls workbook it was
                QCOMPARE(doc->readText(2, 1), QStringLiteral("甲"));
        }
        QCOMPARE(bytesOf(target), before);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("目标.xlsx")});
        QVERIFY(trashed.isEmpty());
    }

private:
    QTemporaryDir fixtures;
};

QTEST_MAIN(TestTableExport)
#include "tst_tableexport.moc"
