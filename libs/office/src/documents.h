#pragma once
// The word processor's document collection: the open documents, and opening a docx by its content whatever its
// suffix (a legacy .doc is not read).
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
    Reply open(const QVariantList &args);

private:
    SessionPtr m_session;
};

} // namespace Office
