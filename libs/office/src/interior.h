#pragma once
// The fill of a range: its background colour.
#include "object.h"
#include "range.h"

#include <memory>

namespace Office {



class Interior : public Object
{
public:
    explicit Interior(std::shared_ptr<Range> range) : m_range(std::move(range)) {}
    const char *typeName() const override { return "Interior"; }
    const Member *member(QLatin1String name) const override;
    bool acceptsSetterCalls() const override { return m_range->takesWpsForm(); }

    Reply color(const QVariantList &args);
    // A solid fill of that colour in every cell.
    bool setColor(const QVariant &value);

private:
    std::shared_ptr<Range> m_range;
};

} // namespace Office
