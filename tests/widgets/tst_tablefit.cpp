// The column fit of the table views: the widths it gives equal what the view's delegate asks for each cell (the
// delegate's size hints taken directly), over the cells users have: CJK, long and multi-line texts, IDs kept as
// text, numbers written out or under a number format, dates, booleans, bold and bigger fonts, check boxes, repeated
// texts, hidden and empty columns; and the same through a view with the standard delegate.
#include "widgets/DateTimeDelegate.h"
#include "widgets/TableFit.h"

#include <GridStore.h>
#include <SheetDoc.h>

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace {

// Cells under a number format drawn as the sheet shows them, as the table pages draw them.
class ShownTextDelegate : public DateTimeDelegate
{
public:
    using DateTimeDelegate::DateTimeDelegate;

    QString cellText(const QModelIndex &index) const override
    {
        const QVariant value = index.data(Qt::DisplayRole);
        const QString code = index.data(GridStore::NumberFormatRole).toString();
        if (code.isEmpty() || value.userType() == QMetaType::Bool || value.userType() == QMetaType::QString)
            return DateTimeDelegate::cellText(index);
        return SheetDoc::shownText(value, code);
    }
};

// What each shown column needs by the delegate's own size hints: the title's and every measured cell's.
QVector<int> delegateWidths(QTableView *view)
{
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    QAbstractItemModel *model = view->model();
    QVector<int> widths(model->columnCount(), 0);
    for (int column = 0; column < widths.size(); ++column) {
        if (view->isColumnHidden(column))
            continue;
        int width = view->horizontalHeader()->sectionSizeHint(column);
        for (int row = 0; row < qMin(model->rowCount(), 500); ++row) {
            const QModelIndex index = model->index(row, column);
            if (index.data(Qt::DisplayRole).isValid())
                width = qMax(width, view->itemDelegate(index)->sizeHint(option, index).width());
        }
        widths[column] = width;
    }
    return widths;
}

// The view wide enough for every column's whole width, its columns narrower than any before the fit.
void prepare(QTableView *view)
{
    view->horizontalHeader()->setMinimumSectionSize(1);
    view->horizontalHeader()->setDefaultSectionSize(2);
    view->resize(6000, 400);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    for (int column = 0; column < view->model()->columnCount(); ++column)
        view->setColumnWidth(column, 2);
}

QVector<int> shownWidths(QTableView *view)
{
    QVector<int> widths;
    for (int column = 0; column < view->model()->columnCount(); ++column)
        widths.append(view->isColumnHidden(column) ? 0 : view->columnWidth(column));
    return widths;
}

} // namespace

class TableFitTest : public QObject
{
    Q_OBJECT

private slots:
    void widthsEqualTheDelegates_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("fontStyle"); // 0 the plain look, 1 bold, 2 bold and 20 points, 3 italic 14 points
        QTest::addColumn<bool>("checkable");
        const QDate day(2024, 5, 1);
        const QVariantList texts{QStringLiteral("张三"), QStringLiteral("北京市朝阳区建国路88号院3号楼1单元1201室"),
                                 QStringLiteral("00123"), QStringLiteral("110101199003074518"), QStringLiteral("nan"),
                                 QStringLiteral("#N/A"), QStringLiteral("第二行\n更长的第二行文字"), QStringLiteral("ends in spaces   "),
                                 QStringLiteral("Mixed 混合 text ÄÖÜ ff fi"), QString(), QStringLiteral("张三"),
                                 QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW iiiii"),
                                 QStringLiteral("tab\tinside"), QStringLiteral("שלום عربي")};
        const QVariantList numbers{1.25, 0.1, -3.0, 1234567.891, 13912345678.0, 110101199003074518.0, 42, qint64(1) << 40,
                                   1.25, 1e-7, 0.0};
        const QVariantList others{QVariant(day), QVariant(QDateTime(day, QTime(12, 30, 5))), QVariant(QTime(8, 0)),
                                  true, false, QVariant(QDateTime(day, QTime(0, 0)))};
        for (int fontStyle = 0; fontStyle < 4; ++fontStyle) {
            const QByteArray look = " in font " + QByteArray::number(fontStyle);
            QTest::newRow("texts" + look) << texts << QString() << fontStyle << false;
            QTest::newRow("numbers" + look) << numbers << QString() << fontStyle << false;
            QTest::newRow("amounts" + look) << numbers << QStringLiteral("\"¥\"#,##0.00") << fontStyle << false;
            QTest::newRow("percents" + look) << numbers << QStringLiteral("0.0%") << fontStyle << false;
            QTest::newRow("dates and booleans" + look) << others << QString() << fontStyle << false;
            QTest::newRow("dates in Chinese" + look) << others << QStringLiteral("yyyy\"年\"m\"月\"d\"日\"") << fontStyle
                                                    << false;
        }
        // The widest line of a cell of several lines makes its width.
        const QVariantList lines{QStringLiteral("第一行比较长的文字内容\n短"), QStringLiteral("one\ntwo\nthree"),
                                 QStringLiteral("短\n第二行")};
        QTest::newRow("lines") << lines << QString() << 0 << false;
        QTest::newRow("lines in bold") << lines << QString() << 1 << false;
        QTest::newRow("texts with check boxes") << texts << QString() << 0 << true;
        QTest::newRow("numbers with check boxes") << numbers << QString() << 1 << true;
    }

    // Column 0 holds the values in the look asked for, column 1 the same values plainly, column 2 is hidden,
    // column 3 empty; the rows repeat, so that texts already measured come again.
    void widthsEqualTheDelegates()
    {
        QFETCH(QVariantList, values);
        QFETCH(QString, format);
        QFETCH(int, fontStyle);
        QFETCH(bool, checkable);
        GridStore model;
        model.setColumnCount(4);
        model.setRowCount(values.size() * 3);
        const QStringList heads{QStringLiteral("值"), QStringLiteral("plain"), QStringLiteral("隐藏的列标题很长很长很长"),
                                QStringLiteral("空")};
        for (int column = 0; column < heads.size(); ++column)
            model.setHeadText(column, heads.at(column));
        QFont font;
        font.setBold(fontStyle == 1 || fontStyle == 2);
        if (fontStyle == 2)
            font.setPointSize(20);
        if (fontStyle == 3) {
            font.setItalic(true);
            font.setPointSize(14);
        }
        for (int row = 0; row < model.rowCount(); ++row) {
            const QVariant value = values.at(row % values.size());
            for (int column = 0; column < 3; ++column) {
                model.setData(row, column, value, Qt::DisplayRole);
                if (column == 0 && !format.isEmpty())
                    model.setData(row, column, format, GridStore::NumberFormatRole);
            }
            if (fontStyle != 0)
                model.setData(row, 0, font, Qt::FontRole);
            if (checkable) {
                model.item(row, 0)->checkable = true;
                model.item(row, 0)->checkState = row % 2 ? Qt::Checked : Qt::Unchecked;
            }
        }
        QTableView view;
        view.setModel(&model);
        view.setItemDelegate(new ShownTextDelegate(&view));
        view.setColumnHidden(2, true);
        prepare(&view);
        const QVector<int> expected = delegateWidths(&view);
        TableFit::fitColumnsToContents(&view);
        QCOMPARE(shownWidths(&view), expected);
        QCOMPARE(shownWidths(&view).at(2), 0);
        QVERIFY(expected.at(0) > view.horizontalHeader()->sectionSizeHint(0));

        // The view's own font bigger: every cell measured again in it.
        QFont bigger = view.font();
        bigger.setPointSize(bigger.pointSize() + 6);
        view.setFont(bigger);
        prepare(&view);
        const QVector<int> again = delegateWidths(&view);
        TableFit::fitColumnsToContents(&view);
        QCOMPARE(shownWidths(&view), again);
    }

    // A table of the standard delegate (the dialogs' small tables) is measured by its delegate, as before.
    void standardDelegate()
    {
        QStandardItemModel model(3, 2);
        model.setItem(0, 0, new QStandardItem(QStringLiteral("销售部")));
        model.setItem(1, 0, new QStandardItem(QStringLiteral("a much longer text than the title")));
        auto *ticked = new QStandardItem(QStringLiteral("选中"));
        ticked->setCheckable(true);
        model.setItem(2, 1, ticked);
        QTableView view;
        view.setModel(&model);
        prepare(&view);
        const QVector<int> expected = delegateWidths(&view);
        TableFit::fitColumnsToContents(&view);
        QCOMPARE(shownWidths(&view), expected);
    }
};

QTEST_MAIN(TableFitTest)
#include "tst_tablefit.moc"
