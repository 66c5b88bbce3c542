#pragma once
// A GridStore under watch for the tests: Qt's model tester checks every notification as it comes, each
// notification is logged as one short line, and persistent indexes taken on every cell show whether the
// announced changes match what happened to the cells.
#include "GridStore.h"

#include <QAbstractItemModelTester>
#include <QHash>
#include <QPersistentModelIndex>
#include <QtTest>

#include <memory>

using ValueRows = QList<QVariantList>;
Q_DECLARE_METATYPE(ValueRows)

class WatchedGrid
{
public:
    explicit WatchedGrid(bool checkable = false)
    {
        model.setCheckable(checkable);
        tester = std::make_unique<QAbstractItemModelTester>(&model,
                                                             QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto range = [](const QModelIndex &, int first, int last) {
            return QStringLiteral("%1-%2").arg(first).arg(last);
        };
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { log << QStringLiteral("reset"); });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this, range](auto p, int f, int l) {
            log << QStringLiteral("rowsInserted ") + range(p, f, l);
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this, range](auto p, int f, int l) {
            log << QStringLiteral("rowsRemoved ") + range(p, f, l);
        });
        QObject::connect(&model, &QAbstractItemModel::columnsInserted, [this, range](auto p, int f, int l) {
            log << QStringLiteral("columnsInserted ") + range(p, f, l);
        });
        QObject::connect(&model, &QAbstractItemModel::columnsRemoved, [this, range](auto p, int f, int l) {
            log << QStringLiteral("columnsRemoved ") + range(p, f, l);
        });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, [this] { log << QStringLiteral("rowsMoved"); });
        QObject::connect(&model, &QAbstractItemModel::columnsMoved, [this] { log << QStringLiteral("columnsMoved"); });
        QObject::connect(&model, &QAbstractItemModel::headerDataChanged,
                         [this](Qt::Orientation o, int first, int last) {
                             log << QStringLiteral("header %1 %2-%3")
                                        .arg(o == Qt::Horizontal ? "h" : "v")
                                        .arg(first)
                                        .arg(last);
                         });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex &from, const QModelIndex &to, const QVector<int> &roles) {
                             QStringList roleTexts;
                             for (int role : roles)
                                 roleTexts << QString::number(role);
                             log << QStringLiteral("data %1,%2-%3,%4 [%5]")
                                        .arg(from.row())
                                        .arg(from.column())
                                        .arg(to.row())
                                        .arg(to.column())
                                        .arg(roleTexts.join(','));
                         });
    }

    // A table with the given header whose cell (r, c) holds rows[r][c]; the log starts empty. Values are
    // written into the cells directly: the model tester walks the whole table on every notification.
    void fill(const QStringList &header, const ValueRows &rows = {})
    {
        model.setHeadList(header);
        model.setRowCount(rows.size());
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows.at(r).size(); ++c)
                model.item(r, c)->value = rows.at(r).at(c);
        log.clear();
    }

    // Column c's values as texts, top to bottom; an empty cell reads as "-".
    QStringList column(int c = 0) const
    {
        QStringList texts;
        for (int r = 0; r < model.rowCount(); ++r) {
            const QVariant value = model.data(r, c, Qt::DisplayRole);
            texts << (value.isValid() ? value.toString() : QStringLiteral("-"));
        }
        return texts;
    }

    // Row r's values as texts, left to right, as column() does.
    QStringList row(int r) const
    {
        QStringList texts;
        for (int c = 0; c < model.columnCount(); ++c) {
            const QVariant value = model.data(r, c, Qt::DisplayRole);
            texts << (value.isValid() ? value.toString() : QStringLiteral("-"));
        }
        return texts;
    }

    // Takes a persistent index on every cell.
    void watchCells()
    {
        watched.clear();
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                watched.append({QPersistentModelIndex(model.index(r, c)), model.item(r, c)});
    }

    // Empty when every watched index that is still valid names the cell it was taken on, and every such
    // cell that is still in the table has a valid index; otherwise what went wrong.
    QString trackingFault() const
    {
        QHash<const GridCell *, QPoint> positions;
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                positions.insert(model.item(r, c), QPoint(c, r));
        for (const auto &entry : watched) {
            const bool present = positions.contains(entry.second);
            if (!entry.first.isValid()) {
                if (present)
                    return QStringLiteral("a cell still in the table lost its index");
                continue;
            }
            if (model.item(entry.first.row(), entry.first.column()) != entry.second)
                return QStringLiteral("index at %1,%2 names another cell").arg(entry.first.row()).arg(entry.first.column());
        }
        return QString();
    }

    GridStore model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    QStringList log;

private:
    QList<QPair<QPersistentModelIndex, const GridCell *>> watched;
};

#define VERIFY_CELLS_TRACKED(grid)                                                                                 \
    do {                                                                                                           \
        const QString fault_ = (grid).trackingFault();                                                             \
        QVERIFY2(fault_.isEmpty(), qPrintable(fault_));                                                            \
    } while (false)
