// Writers that replace a file the user chose: each writes its new file whole before it takes the old one's place,
// so a save refused at the last step leaves the old file byte for byte, no file under another name, and a message
// that says why.
#include "Base/ExcelBaseView.h"
#include "Base/Prompt.h"
#include "PageTestSupport.h"
#include "TablePageTestSupport.h"
#include "testsupport.h"
#include "tests/tools/datatools/DataToolFixtures.h"
#include "workers/FileAccess.h"

#include <SheetDoc.h>
#include <sheetdoc_replace.h>

#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// Writes three workbooks into the folder given as the first argument. old.xlsx, with a header and
// 2001 rows, is the file to be replaced; table.xlsx and table.xls are the sources that get
// exported or saved over it.
const char *fixtureScript = R"(
import sys, openpyxl, xlwt
d = sys.argv[1]
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '数据'
ws.append(['名称', '数量'])
for i in range(1, 2002):
    ws.append(['r%d' % i, i])
wb.save(d + '/old.xlsx')
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '表'
ws.append(['名称', '数量']); ws.append(['甲', 1]); ws.append(['乙', 2])
wb.save(d + '/table.xlsx')
x = xlwt.Workbook(); s = x.add_sheet('表')
s.write(0, 0, '名称'); s.write(1, 0, '甲'); s.write(1, 1, 1)
x.save(d + '/table.xls')
)";

// A file that can't be opened gives an empty array, so a target that has disappeared also differs
// from the bytes read before the save.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Runs each writer against a copy of old.xlsx while the final replacement is made to fail, then
// applies the same checks of the folder to all of them.
class TestReplacedFiles : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests, so all rows share these workbooks and must only read or copy
    // them.
    void initTestCase()
    {
        QVERIFY(fixtures.isValid());
        TABULON_PYTHON(made, QString::fromUtf8(fixtureScript), {fixtures.path()});
        Q_UNUSED(made);
    }

    void refusedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::newRow("table export") << "table export";
        QTest::newRow("value export") << "value export";
        QTest::newRow("xls saved as xlsx") << "xls saved as xlsx";
        QTest::newRow("new workbook replacing a file") << "new workbook";
    }

    // The writer's name picks one of three branches, the last serving both SheetDoc rows. Each
    // branch checks its own error text, and the checks after the branches cover what is left on
    // disk.
    void refusedSaveKeepsTheOldFile()
    {
        QFETCH(QString, writer);
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("目标.xlsx"));
        QVERIFY(QFile::copy(fixtures.filePath(QStringLiteral("old.xlsx")), target));
        const QByteArray before = bytesOf(target);
        QStringList trashed;
        FileAccess::Overrides overrides;
        // Records the path and really deletes the file, so a writer that trashed the old file too
        // early would fail both the byte comparison and the check for an empty list.
        overrides.moveToTrash = [&trashed](const QString &path) {
            trashed.append(path);
            return QFile::remove(path);
        };
        // Refuses every replacement, which forces the failure at the last step.
        overrides.replace = [](const QString &) { return false; };
        FileAccess::setOverrides(overrides);
        // The overrides outlive this function unless cleared, and a failed check returns early.
        // Declared after the list of trashed paths, the guard runs before that list is destroyed,
        // so no override is left pointing at it.
        const auto restore = qScopeGuard([] { FileAccess::setOverrides({}); });
        // Built from strerror so the expected text follows the system's wording for EACCES,
        // followed by the target path.
        const QString cause = QString::fromLocal8Bit(std::strerror(EACCES)) + QStringLiteral("：") + target;

        QStringList said;
        if (writer == QLatin1String("table export")) {
            ExcelBaseView page(PageTest::toolInfo(QStringLiteral("DataToolBox"), QStringLiteral("单表工具"),
                                                  QStringLiteral("数据")));
            page.loadFile(fixtures.filePath(QStringLiteral("table.xlsx")));
            // The header row isn't counted, so the three rows of table.xlsx give 2.
            QCOMPARE(page.model->rowCount(), 2);
            Prompt::Script script;
            script.answerPath(target);
            page.pushButtonExport->click();
            said = TablePageTest::messages(script);
            QCOMPARE(said, QStringList{QStringLiteral("错误|导出失败：") + cause});
        } else if (writer == QLatin1String("value export")) {
            std::unique_ptr<DataToolBox> page(DataToolTest::openPage(fixtures.filePath(QStringLiteral("table.xlsx"))));
            QVERIFY(page);
            Prompt::Script script;
            script.answerPath(target);
            QVERIFY(DataToolTest::choose(page.get(), 0, QStringLiteral("提取本列"), QStringLiteral("提取本列唯一值")));
            said = TablePageTest::messages(script);
            // The cause may appear in any of the messages, but the general advice to close the
            // file must come last.
            QVERIFY2(!said.filter(cause).isEmpty(), qPrintable(said.join('\n')));
            QCOMPARE(said.last(),
                     QStringLiteral("提示|写入文件失败\n如果该文件已打开，请先关闭文件\n") + target);
        } else {
            const bool fromXls = writer == QLatin1String("xls saved as xlsx");
            // The xls row opens an existing workbook and saves it elsewhere; the other row starts
            // a new workbook under a temporary path and gets its real target through
            // replaceOnSave.
            std::unique_ptr<SheetDoc> doc(fromXls ? new SheetDoc(fixtures.filePath(QStringLiteral("table.xls")))
                                                  : new SheetDoc(FileReplace::temporaryPath(target)));
            // Connected before saving, because a spy only catches signals emitted after it is
            // created.
            QSignalSpy errors(doc.get(), &SheetDoc::signExcelError);
            bool saved = false;
            if (fromXls) {
                saved = doc->saveAs(target);
            } else {
                // Must be set before save. The callback goes through FileAccess::moveToTrash, so
                // the override above would note any attempt to trash the old file.
                doc->replaceOnSave(target, [](const QString &old) { return FileAccess::moveToTrash(old); });
                QVERIFY(doc->openSheet(0));
                QVERIFY(doc->write(1, 1, QStringLiteral("新")));
                saved = doc->save();
            }
            QVERIFY(!saved);
            QCOMPARE(errors.size(), 1);
            said << errors.first().first().toString();
            QCOMPARE(said.first(), QStringLiteral("保存失败：") + cause);
            // Cells count from 1 here and from 0 in xlwt, so row 2, column 1 is the cell the
            // script wrote at (1, 0).
            if (fromXls) // still the xls workbook it was
                QCOMPARE(doc->readText(2, 1), QStringLiteral("甲"));
        }
        QCOMPARE(bytesOf(target), before);
        // Hidden files are listed too, so a leftover temporary file with a dotted name would also
        // be found.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("目标.xlsx")});
        QVERIFY(trashed.isEmpty());
    }

private:
    // Deleted with its contents when the test object is destroyed, after the last row has used it.
    QTemporaryDir fixtures;
};

QTEST_MAIN(TestReplacedFiles)
#include "tst_replacedfiles.moc"
