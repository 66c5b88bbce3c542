/*
 * Answers calls made by name on an open document and on its collection of tables. member looks a
 * name up in a static table that leads to the method, and each of those methods checks alive()
 * before it touches the shared document. Table numbers from callers start at 1, while the
 * WordTable objects made here get an index from 0. Saving and closing change the document's own
 * dirty and closed flags, so other objects that share it see the new state.
 */
#include "document.h"

#include "wordtable.h"

namespace Office {

const Member *Document::member(QLatin1String name) const
{
    static const Member table[] = {
        {"Tables", OFFICE_GET(Document, tables), nullptr},
        {"Save", OFFICE_GET(Document, save), nullptr},
        {"Close", OFFICE_GET(Document, close), nullptr},
        {"FullName", OFFICE_GET(Document, fullName), nullptr},
    };
    return findMember(table, name);
}

Reply Document::tables(const QVariantList &args)
{
    if (!alive())
        return Reply::failed();
    // Without a usable argument the caller gets the whole collection, otherwise one table: 1 gives
    // index 0, and a number outside 1 to the table count fails.
    if (args.isEmpty() || !argument(args, 0).isValid())
        return Reply(ObjectPtr(std::make_shared<Tables>(m_session, m_document)));
    int number = 0;
    if (!toInteger(argument(args, 0), number) || number < 1 || number > m_document->tables.size())
        return Reply::failed();
    return Reply(ObjectPtr(std::make_shared<WordTable>(m_session, m_document, number - 1)));
}

// `dirty` is cleared only after the write succeeds, so a failed save still counts as unsaved.
bool Document::saveNow()
{
    if (!m_document->write(m_document->path))
        return false;
    m_document->dirty = false;
    return true;
}

Reply Document::save(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    if (!saveNow())
        return Reply::failed(QStringLiteral("The document could not be saved: ") + m_document->path);
    return Reply::done();
}

Reply Document::close(const QVariantList &args)
{
    if (!alive())
        return Reply::failed();
    const QVariant &choice = argument(args, 0);
    int number = 0;
    // True or the number -1 asks for saving; false or another number such as 0 closes and drops
    // the changes.
    const bool saving = choice.userType() == QMetaType::Bool ? choice.toBool()
                                                             : toInteger(choice, number) && number == -1;
    // A failed save returns before `closed` is set, so the document stays open and in the
    // session's list with its changes.
    if (saving && m_document->dirty && !saveNow())
        return Reply::failed(QStringLiteral("The document could not be saved: ") + m_document->path);
    m_document->closed = true;
    m_session->documentsOpen.removeAll(m_document);
    return Reply::done();
}

Reply Document::fullName(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    return Reply(m_document->path);
}

const Member *Tables::member(QLatin1String name) const
{
    static const Member table[] = {
        {"Count", OFFICE_GET(Tables, count), nullptr},
    };
    return findMember(table, name);
}

Reply Tables::count(const QVariantList &)
{
    if (!alive())
        return Reply::failed();
    return Reply(QVariant(m_document->tables.size()));
}

} // namespace Office
