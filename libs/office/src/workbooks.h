#pragma once
// The application's workbook collection: open, add, list and close workbooks.
#include "object.h"
#include "session.h"

namespace Office {

class Workbooks : public Object
{
public:
    explicit Workbooks(SessionPtr session) : m_session(std::move(session)) {}
    const char *typeName() const override { return "Workbooks"; }
    const Member *member(QLatin1String name) const override;
    bool acceptsSetterCalls() const override { return m_session->flavour == Flavour::Wps; }

    Reply count(const QVariantList &args);
    Reply item(const QVariantList &args);
    // Open(path [, update links, read-only, format, password, write-reservation password]): the file is read by
    // its content, whatever its suffix: an xlsx package, an encrypted package (with the right password only), or a
    // legacy xls workbook. Read-only true: the workbook is never written to its own file. A workbook with a modify
    // password fails for a wrong one and opens read-only without one (it cannot be saved over its own file).
    Reply open(const QVariantList &args);
    // Add(): a new workbook with one sheet "Sheet1".
    Reply add(const QVariantList &args);
    // Close(): closes every workbook without saving.
    Reply close(const QVariantList &args);

private:
    SessionPtr m_session;
};

} // namespace Office
