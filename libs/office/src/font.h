#pragma once
// The font of a range: name, boldness, italics, size and colour of every cell in it.
#include "object.h"
#include "range.h"

#include <memory>

namespace Office {



class Font : public Object
{
public:
    explicit Font(std::shared_ptr<Range> range) : m_range(std::move(range)) {}
    const char *typeName() const override { return "Font"; }
    const Member *member(QLatin1String name) const override;
    bool acceptsSetterCalls() const override { return m_range->takesWpsForm(); }

    Reply name(const QVariantList &args);
    bool setName(const QVariant &value);
    Reply bold(const QVariantList &args);
    bool setBold(const QVariant &value);
    Reply italic(const QVariantList &args);
    bool setItalic(const QVariant &value);
    Reply size(const QVariantList &args);
    bool setSize(const QVariant &value);
    // Colours are read as the suites' colour number (0xBBGGRR) and written as a QColor or such a number.
    Reply color(const QVariantList &args);
    bool setColor(const QVariant &value);

private:
    std::shared_ptr<Range> m_range;
};

} // namespace Office
