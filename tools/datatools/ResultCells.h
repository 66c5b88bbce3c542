#pragma once
// The cells one column operation works on: the clicked column `col` of the page's model and the result column
// right of it. Values are read by the display role and written by the edit role.
#include "tools/datatools/DataToolBox.h"

#include <GridStore.h>

class ResultCells
{
public:
    ResultCells(DataToolBox *page, int col) : m_model(page->model), m_col(col) {}

    QVariant source(int row) const { return m_model->data(m_model->index(row, m_col), Qt::DisplayRole); }
    void write(int row, const QVariant &value) const
    {
        m_model->setData(m_model->index(row, m_col + 1), value, Qt::EditRole);
    }
    // Writes into the clicked column itself.
    void writeBack(int row, const QVariant &value) const
    {
        m_model->setData(m_model->index(row, m_col), value, Qt::EditRole);
    }
    // Gives the result cell the source cell's property of that role (font, alignment).
    void copy(int row, int role) const { m_model->copyData(row, m_col, row, m_col + 1, role); }
    void copyFont(int row) const { copy(row, Qt::FontRole); }
    void align(int row, int alignment) const
    {
        m_model->setData(m_model->index(row, m_col + 1), alignment, Qt::TextAlignmentRole);
    }

private:
    GridStore *m_model;
    int m_col;
};
