// Workbook records: reading a workbook's sheets into records with their used size and whole range.
#include "workers/WorkBookInfo.h"

#include "tests/support/testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

class TestWorkBookInfo : public QObject
{
    Q_OBJECT

private slots:
    void readsSheetsAndEmptySheets()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("三表.xlsx"));
        TABULON_PYTHON(made, QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "数据"
for r in range(1, 5):
    for c in range(1, 4):
        ws.cell(r, c, r * c)
wb.create_sheet("空表")
hidden = wb.create_sheet("隐藏")
hidden["B7"] = "x"
hidden.sheet_state = "hidden"
wb.save(sys.argv[1])
)"),
                       {path});

        const WorkBookInfo book(path);
        QCOMPARE(book.filePath, path);
        QCOMPARE(book.sheets.size(), 2);
        QCOMPARE(book.emptySheets.size(), 1);

        SheetInfo first;
        first.index = 0;
        first.name = QStringLiteral("数据");
        first.rowCount = first.lastRow = 4;
        first.colCount = first.lastCol = 3;
        QVERIFY(book.sheets.at(0) == first);

        const SheetInfo &hidden = book.sheets.at(1);
        QCOMPARE(hidden.index, 2);
        QCOMPARE(hidden.name, QStringLiteral("隐藏"));
        QVERIFY(!hidden.visible);
        QCOMPARE(hidden.rowCount, 7);
        QCOMPARE(hidden.colCount, 2);
        QCOMPARE(hidden.firstRow, 1);
        QCOMPARE(hidden.lastRow, 7);
        QCOMPARE(hidden.firstCol, 1);
        QCOMPARE(hidden.lastCol, 2);

        QCOMPARE(book.emptySheets.at(0).index, 1);
        QCOMPARE(book.emptySheets.at(0).name, QStringLiteral("空表"));
    }

    void recordsCopyAndCompare()
    {
        const SheetInfo defaults;
        QCOMPARE(defaults.index, 0);
        QVERIFY(defaults.visible);
        QCOMPARE(defaults.rowCount, 1);
        QCOMPARE(defaults.lastCol, 1);
        SheetInfo changed = defaults;
        changed.lastRow = 2;
        QVERIFY(changed != defaults);

        WorkBookInfo book;
        QVERIFY(book.filePath.isEmpty());
        QVERIFY(book.sheets.isEmpty());
        book.sheets.append(changed);
        const WorkBookInfo copy = book;
        book.sheets[0].lastRow = 9;
        QCOMPARE(copy.sheets.at(0).lastRow, 2);

        registerWorkBookTypes();
        QVERIFY(QMetaType::type("SheetInfo") != QMetaType::UnknownType);
        QVERIFY(QMetaType::type("QList<WorkBookInfo*>") != QMetaType::UnknownType);
    }

    void unreadableFileGivesNoSheets()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("broken.xlsx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a workbook");
        file.close();
        const WorkBookInfo book(path);
        QVERIFY(book.sheets.isEmpty());
        QVERIFY(book.emptySheets.isEmpty());
    }
};

QTEST_MAIN(TestWorkBookInfo)
#include "tst_workbookinfo.moc"
