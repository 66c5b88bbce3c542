// Reading a sheet row by row gives every cell exactly what SheetDoc::read gives by role, whatever the file kind,
// the mix of looks in a column, blank and missing cells, and sheets of more looks than a reader keeps.
#include "sheetdoc_rows.h"
#include "sheetdoctest.h"

#include <QFile>
#include <QtTest>

class TestSheetDocRows : public SheetDocTest::FixtureTestCase
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QFile script(TestSupport::testDataDir() + QStringLiteral("/sheetdoc/row_looks.py"));
        QVERIFY(script.open(QIODevice::ReadOnly));
        const QByteArray text = script.readAll();
        const QString error = makeFixtures(text.constData());
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void rowsReadAsEachRole_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xlsx") << "looks.xlsx";
        QTest::newRow("xls") << "looks.xls";
        QTest::newRow("csv") << "looks.csv";
    }

    void rowsReadAsEachRole()
    {
        QFETCH(QString, file);
        SheetDoc doc(path(file));
        QVERIFY(doc.openSheet(0));
        QVERIFY(doc.m_rows > 3);
        SheetRowReader reader(doc);
        // One column and one row past the used range: cells that do not exist read as read() gives them too.
        QVector<SheetRowReader::Cell> cells(doc.m_cols + 1);
        QString fault;
        for (int row = 1; row <= doc.m_rows + 1 && fault.isEmpty(); ++row) {
            reader.read(row, cells);
            for (int col = 1; col <= cells.size() && fault.isEmpty(); ++col) {
                const SheetRowReader::Cell &cell = cells.at(col - 1);
                const QVariantList got{cell.value, cell.fill, cell.text, cell.alignment, cell.font};
                const int roles[] = {Qt::DisplayRole, Qt::BackgroundRole, Qt::ForegroundRole, Qt::TextAlignmentRole,
                                     Qt::FontRole};
                for (int i = 0; i < 5 && fault.isEmpty(); ++i) {
                    const QVariant expected = doc.read(row, col, roles[i]);
                    if (!SheetDocTest::sameRoleValue(got.at(i), expected))
                        fault = QStringLiteral("row %1 column %2 role %3: %4 != %5")
                                    .arg(row)
                                    .arg(col)
                                    .arg(roles[i])
                                    .arg(SheetDocTest::describe(got.at(i)), SheetDocTest::describe(expected));
                }
            }
        }
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
};

QTEST_MAIN(TestSheetDocRows)
#include "tst_sheetdoc_rows.moc"
