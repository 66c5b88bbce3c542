/*
 * Fills an editable box with six statistics and, on each later change of the current index,
 * replaces the item label in the edit with the matching function name, or clears it for Custom.
 */
#include "widgets/ComboBoxStat.h"

#include "widgets/StatInfo.h"

#include <QListView>

ComboBoxStat::ComboBoxStat(QWidget *parent) : QComboBox(parent)
{
    registerStatTypes();
    setView(new QListView(this));
    setEditable(true);
    const QList<QPair<QString, StatType>> items = {
        {QStringLiteral("合计"), StatType::Sum},         {QStringLiteral("计数"), StatType::Count},
        {QStringLiteral("平均值"), StatType::Average},   {QStringLiteral("最大值"), StatType::Max},
        {QStringLiteral("最小值"), StatType::Min},       {QStringLiteral("自定义"), StatType::Custom},
    };
    for (const auto &item : items)
        addItem(item.first, QVariant::fromValue(item.second));

    // Connected only now, so a new box shows the first item's text until the choice changes.
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        const StatType type = itemData(index).value<StatType>();
        // With no current item the index is -1 and the empty variant converts to a default
        // StatType, so the type alone cannot tell.
        const bool named = index >= 0 && type != StatType::Custom;
        setEditText(named ? StatInfo::funcName(type) : QString());
    });
}
