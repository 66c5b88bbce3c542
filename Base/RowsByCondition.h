#pragma once
// The header-menu commands of the table pages that act on the rows whose cell in the clicked column meets a
// condition: mark them red, export them with the header into a new xlsx workbook, or remove them. Each builder
// returns a menu of the thirteen conditions; every command asks for its value, then works on the model in the GUI
// thread. They take any item model; rows are gathered as runs of 0-based model rows.
#include "workers/OperType.h"
#include "workers/RowTeam.h"

#include <QList>
#include <QString>

class ExcelBase;
class QAbstractItemModel;
class QMenu;
class QTableView;
class QWidget;

QMenu *createMarkRowMenu(QWidget *parent, int column, QAbstractItemModel *model, ExcelBase *page);
// `view` shows the model; its column widths go into the workbook.
QMenu *createExportRowMenu(QWidget *parent, int column, QAbstractItemModel *model, QTableView *view,
                           ExcelBase *page);
QMenu *createRemoveRowMenu(QWidget *parent, int column, QAbstractItemModel *model, ExcelBase *page);

// The rows whose display text compares with the keyword (case-sensitive, whole text).
QList<RowTeam> findRowsByText(QAbstractItemModel *model, int column, const QString &keyword, const OperType &logic);
// The rows whose value is a number that compares with `value`; a cell that is no number never matches.
QList<RowTeam> findRowsByNumber(QAbstractItemModel *model, int column, const double &value, const OperType &logic);
// The rows whose value is a number from low to high, both included.
QList<RowTeam> findRowsInRange(QAbstractItemModel *model, int column, const double &low, const double &high);

// Paints the rows red and says how many.
void markRowTeams(QAbstractItemModel *model, const QList<RowTeam> &rows, QWidget *parent);
// Removes the rows, one model call per run, and reports the counts.
void removeRowTeams(QAbstractItemModel *model, const QList<RowTeam> &rows, QWidget *parent);
// Writes the header and the rows into a workbook the user names.
void exportRowTeams(QAbstractItemModel *model, QTableView *view, const QList<RowTeam> &rows, QWidget *parent);
