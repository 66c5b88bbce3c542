#pragma once
// The header-menu commands of the table pages that tidy the shown table in place: duplicate rows, characters of
// one column, the column itself, empty rows and columns, and cell colours. They take any item model and compare
// cell texts (the display value as text) exactly.
#include <QString>

class ExcelBase;
class QAbstractItemModel;
class QAction;
class QMenu;
class QWidget;

// "删除重复行": by the clicked column, by typed columns, or by the whole row.
QMenu *createRemoveDuplicateMenu(QWidget *parent, int column, QAbstractItemModel *model, ExcelBase *page);
// "删除字符": spaces, typed characters, single quotes or line feeds of the clicked column.
QMenu *createRemoveCharMenu(QWidget *parent, int column, QAbstractItemModel *model, ExcelBase *page);
QAction *addRemoveColumnAction(QMenu *menu, int column, QAbstractItemModel *model, ExcelBase *page);
QAction *addRemoveEmptyRowAction(QMenu *menu, QAbstractItemModel *model, ExcelBase *page);
QAction *addRemoveEmptyColumnAction(QMenu *menu, QAbstractItemModel *model, ExcelBase *page);
QAction *addClearColorAction(QMenu *menu, QAbstractItemModel *model, ExcelBase *page);

// Black text on white in every cell.
void clearModelColors(QAbstractItemModel *model);
