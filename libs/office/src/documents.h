#pragma once
// The word processor's document collection. Word documents join the engine with the Word tools; until then the
// collection is there and empty, so a word-processor connection can be made and released.
#include "object.h"
#include "session.h"

namespace Office {

class Documents : public Object
{
public:
    explicit Documents(SessionPtr session) : m_session(std::move(session)) {}
    const char *typeName() const override { return "Documents"; }
    const Member *member(QLatin1String name) const override;
    bool acceptsSetterCalls() const override { return m_session->flavour == Flavour::Wps; }

    Reply count(const QVariantList &args);

private:
    SessionPtr m_session;
};

} // namespace Office
