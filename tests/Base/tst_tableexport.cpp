// The table export and SheetDoc read the colours and fonts of model cells through one definition: a cleared
// background (an empty brush) is no colour in both, a patterned brush its colour in both.
#include "Base/TableExport.h"

#include <SheetDoc.h>

#include <QBrush>
#include <QStandardItemModel>
#include <QtTest>

class TestTableExport : public QObject
{
    Q_OBJECT
private slots:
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
};

QTEST_MAIN(TestTableExport)
#include "tst_tableexport.moc"
