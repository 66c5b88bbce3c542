#include "documents.h"

namespace Office {

const Member *Documents::member(QLatin1String name) const
{
    static const Member table[] = {
        {"Count", OFFICE_GET(Documents, count), nullptr},
    };
    return findMember(table, name);
}

Reply Documents::count(const QVariantList &)
{
    if (m_session->quit)
        return Reply::failed();
    return Reply(QVariant(0));
}

} // namespace Office
