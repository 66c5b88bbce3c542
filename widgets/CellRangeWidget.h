#pragma once
// The read-only box of cell-range examples shown beside a field where users type ranges. Building it registers
// QList<Xlsx::CellRange> as a meta-type, so typed ranges can travel through queued signals.
#include <QWidget>

class CellRangeWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CellRangeWidget(QWidget *parent = nullptr);
};
