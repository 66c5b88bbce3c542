#pragma once
// The borders of a range, and one border of them by the suites' index: 7 left, 8 top, 9 bottom, 10 right edge of
// the block, 11 the vertical and 12 the horizontal lines inside it.
#include "object.h"
#include "range.h"

#include <memory>

namespace Office {



class Borders : public Object
{
public:
    explicit Borders(std::shared_ptr<Range> range) : m_range(std::move(range)) {}
    const char *typeName() const override { return "Borders"; }
    const Member *member(QLatin1String name) const override;
    bool acceptsSetterCalls() const override { return m_range->takesWpsForm(); }

    Reply item(const QVariantList &args);

private:
    std::shared_ptr<Range> m_range;
};

class Border : public Object
{
public:
    Border(std::shared_ptr<Range> range, int index) : m_range(std::move(range)), m_index(index) {}
    const char *typeName() const override { return "Border"; }
    const Member *member(QLatin1String name) const override;
    bool acceptsSetterCalls() const override { return m_range->takesWpsForm(); }

    // 1 continuous, -4142 none, -4115 dashes, -4118 dots, -4119 double, 4 dash-dot, 5 dash-dot-dot.
    Reply lineStyle(const QVariantList &args);
    bool setLineStyle(const QVariant &value);
    Reply color(const QVariantList &args);
    bool setColor(const QVariant &value);

private:
    // Applies `change` to each side (1 left, 2 top, 4 right, 8 bottom) of each cell that this border reaches.
    bool changeSides(const std::function<void(Xlsx::Format &, int side)> &change) const;

    std::shared_ptr<Range> m_range;
    int m_index;
};

} // namespace Office
