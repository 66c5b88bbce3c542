#include "workbooks.h"

#include "workbook.h"

#include <xlsxdocument.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Office {

const Member *Workbooks::member(QLatin1String name) const
{
    static const Member table[] = {
        {"Count", OFFICE_GET(Workbooks, count), nullptr},
        {"Item", OFFICE_GET(Workbooks, item), nullptr},
        {"Open", OFFICE_GET(Workbooks, open), nullptr},
        {"Add", OFFICE_GET(Workbooks, add), nullptr},
        {"Close", OFFICE_GET(Workbooks, close), nullptr},
    };
    return findMember(table, name);
}

Reply Workbooks::count(const QVariantList &)
{
    if (m_session->quit)
        return Reply::failed();
    return Reply(m_session->books.size());
}

Reply Workbooks::item(const QVariantList &args)
{
    if (m_session->quit)
        return Reply::failed();
    const QVariant &key = argument(args, 0);
    int index = 0;
    if (isTextArgument(key)) {
        for (const BookPtr &book : m_session->books) {
            if (book->name.compare(key.toString(), Qt::CaseInsensitive) == 0)
                return Reply(ObjectPtr(std::make_shared<Workbook>(book)));
        }
        return Reply::failed();
    }
    if (!toInteger(key, index) || index < 1 || index > m_session->books.size())
        return Reply::failed();
    return Reply(ObjectPtr(std::make_shared<Workbook>(m_session->books.at(index - 1))));
}

// Only SpreadsheetML packages (zip) can be read so far.
static bool looksLikePackage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(4) == QByteArray("PK\x03\x04", 4);
}

Reply Workbooks::open(const QVariantList &args)
{
    if (m_session->quit || !isTextArgument(argument(args, 0)))
        return Reply::failed();
    const QString path = QDir::fromNativeSeparators(argument(args, 0).toString());
    const QFileInfo info(path);
    if (!info.isFile() || !looksLikePackage(path))
        return Reply::failed();
    // A workbook already open is handed out again, as the suites do.
    const QString absolute = info.absoluteFilePath();
    for (const BookPtr &book : m_session->books) {
        if (book->path == absolute)
            return Reply(ObjectPtr(std::make_shared<Workbook>(book)));
    }
    auto document = std::make_unique<Xlsx::Document>(absolute);
    if (!document->isLoadPackage() || !document->loadError().isEmpty() || document->sheetNames().isEmpty())
        return Reply::failed();
    auto book = std::make_shared<Book>();
    book->session = m_session;
    book->document = std::move(document);
    book->path = absolute;
    book->name = info.fileName();
    m_session->books.append(book);
    return Reply(ObjectPtr(std::make_shared<Workbook>(book)));
}

Reply Workbooks::add(const QVariantList &)
{
    if (m_session->quit)
        return Reply::failed();
    auto book = std::make_shared<Book>();
    book->session = m_session;
    book->document = std::make_unique<Xlsx::Document>();
    book->document->addSheet(QStringLiteral("Sheet1"));
    book->name = QStringLiteral("Book%1").arg(++m_session->newBookCount);
    m_session->books.append(book);
    return Reply(ObjectPtr(std::make_shared<Workbook>(book)));
}

Reply Workbooks::close(const QVariantList &)
{
    if (m_session->quit)
        return Reply::failed();
    m_session->closeAll();
    return Reply::done();
}

} // namespace Office
