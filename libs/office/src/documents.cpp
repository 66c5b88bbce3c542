/*
 * Serves the documents collection by name: member looks up either the count or the opener, and
 * opening reads a docx package, appends it to the session's list and hands back a Document over
 * that same package.
 */
#include "documents.h"

#include "docx.h"
#include "document.h"

namespace Office {

const Member *Documents::member(QLatin1String name) const
{
    static const Member table[] = {
        {"Count", OFFICE_GET(Documents, count), nullptr},
        {"Open", OFFICE_GET(Documents, open), nullptr},
    };
    return findMember(table, name);
}

Reply Documents::count(const QVariantList &)
{
    if (m_session->quit)
        return Reply::failed();
    return Reply(QVariant(m_session->documentsOpen.size()));
}

Reply Documents::open(const QVariantList &args)
{
    const QVariant &path = argument(args, 0);
    // Nothing is read and the session's list stays unchanged once the session has quit or the path
    // is not text.
    if (m_session->quit || !isTextArgument(path))
        return Reply::failed();
    Docx::PackagePtr document = Docx::Package::read(path.toString());
    if (!document)
        return Reply::failed(QStringLiteral("The document could not be opened: ") + path.toString());
    m_session->documentsOpen.append(document);
    return Reply(ObjectPtr(std::make_shared<Document>(m_session, document)));
}

} // namespace Office
