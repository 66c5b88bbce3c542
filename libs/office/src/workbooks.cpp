#include "workbooks.h"

#include "crypto_p.h"
#include "csvbook.h"
#include "workbook.h"

#include <xlsxchanges.h>
#include <xlsxdocument.h>
#include <xlsxworkbook.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <SheetDoc.h>
#include <sheetdoc_xls.h>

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

namespace {

enum class Content { Unknown, Package, Legacy, Text };

// What a file holds, by its first bytes: a SpreadsheetML package (zip) or a legacy workbook (compound file); else
// a file named as text (.csv, .txt) is read as csv text, and anything else is no workbook.
Content contentOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Content::Unknown;
    const QByteArray head = file.read(8);
    if (head.startsWith(QByteArray("PK\x03\x04", 4)))
        return Content::Package;
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return Content::Legacy;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt"))
        return Content::Text;
    return Content::Unknown;
}

// A legacy workbook is read with everything its cells carry; what the model cannot hold is remembered with the
// book, so that a save in xls refuses to drop it. One encrypted with an open password is read with `password`
// (null when it is wrong or missing) and keeps it, in memory only, to be saved encrypted again.
std::unique_ptr<Xlsx::Document> readLegacy(const QString &path, Book &book, const QString &password)
{
    auto document = std::make_unique<Xlsx::Document>();
    SheetDocXls::Extras extras;
    if (!SheetDocXls::xls_to_document(path, *document, extras, password))
        return nullptr;
    const Xlsx::Workbook *workbook = document->workbook();
    for (int i = 0; i < workbook->sheetCount(); ++i) {
        if (!extras.formulaCells.value(i).isEmpty())
            book.xlsFormulas.insert(workbook->sheet(i), extras.formulaCells.at(i));
        if (!extras.errorCells.value(i).isEmpty())
            book.xlsErrors.insert(workbook->sheet(i), extras.errorCells.at(i));
    }
    book.xlsObjects = extras.objects;
    book.xlsFormatCodes = extras.builtInFormatCodes;
    book.xlsXfFormats = extras.xfFormats;
    // The file is written back from its own records: what the model does not hold stays.
    if (extras.encrypted) {
        book.xlsFile = extras.plainFile;
        book.openPassword = password;
    } else if (QFile file(path); file.open(QIODevice::ReadOnly)) {
        book.xlsFile = file.readAll();
    }
    for (int i = 0; i < workbook->sheetCount(); ++i) {
        book.xlsSheets.insert(workbook->sheet(i), i);
        if (extras.objectSheets.contains(i))
            book.xlsObjectSheets.insert(workbook->sheet(i));
    }
    for (const SheetDocXls::Extras::Name &name : extras.names)
        book.xlsNames.append({name.sheet >= 0 ? workbook->sheet(name.sheet) : nullptr, name});
    // Chart sheets are sheets of the workbook from the start, between the others as the file has them.
    if (!book.xlsFile.isEmpty()) {
        const SheetDocXls::ReadChartSheets charts = SheetDocXls::readXlsChartSheets(book.xlsFile, *document->workbook());
        book.xlsChartSheets = charts.built;
        book.xlsUnreadChartSheets = charts.unbuilt;
    }
    book.kind = Book::Kind::Xls;
    return document;
}

// The largest encrypted file read: the decrypted package is held in memory beside it.
constexpr qint64 maxEncryptedSize = qint64(1) << 30;

bool isEncryptedFile(const QString &path)
{
    QFile file(path);
    if (file.size() > maxEncryptedSize || !file.open(QIODevice::ReadOnly))
        return false;
    return Crypto::isEncryptedPackage(file.readAll());
}

// An encrypted package, decrypted in memory with the password; null for a wrong password, a failed integrity
// check or a form we do not read.
std::unique_ptr<Xlsx::Document> readEncrypted(const QString &path, const QString &password)
{
    QFile file(path);
    if (file.size() > maxEncryptedSize || !file.open(QIODevice::ReadOnly))
        return nullptr;
    QByteArray package;
    if (Crypto::decryptFile(file.readAll(), password, &package) != Crypto::OpenResult::Ok)
        return nullptr;
    auto document = std::make_unique<Xlsx::Document>();
    if (!document->loadFromData(package))
        return nullptr;
    return document;
}

} // namespace

Reply Workbooks::open(const QVariantList &args)
{
    if (m_session->quit || !isTextArgument(argument(args, 0)))
        return Reply::failed();
    const QString path = QDir::fromNativeSeparators(argument(args, 0).toString());
    const QFileInfo info(path);
    const Content content = info.isFile() ? contentOf(path) : Content::Unknown;
    if (content == Content::Unknown)
        return Reply::failed();
    // A workbook already open is handed out again, as the suites do.
    const QString absolute = info.absoluteFilePath();
    for (const BookPtr &book : m_session->books) {
        if (book->path == absolute)
            return Reply(ObjectPtr(std::make_shared<Workbook>(book)));
    }
    // Password (the fifth argument) opens an encrypted package; WriteResPassword (the sixth) a workbook with a
    // modify password, which opens read-only without it.
    const QVariant &passwordArgument = argument(args, 4);
    const QVariant &modifyArgument = argument(args, 5);
    const QString password = isTextArgument(passwordArgument) ? passwordArgument.toString() : QString();
    const QString modifyPassword = isTextArgument(modifyArgument) ? modifyArgument.toString() : QString();
    auto book = std::make_shared<Book>();
    std::unique_ptr<Xlsx::Document> document;
    // An empty workbook this process has just written (a working copy of a new output) is made again in memory,
    // as it reads back, without reading the file.
    const QStringList writtenEmpty = content == Content::Package && password.isEmpty() && modifyPassword.isEmpty()
        ? SheetDoc::writtenEmptyXlsx(absolute)
        : QStringList();
    if (!writtenEmpty.isEmpty()) {
        document = std::make_unique<Xlsx::Document>();
        for (const QString &name : writtenEmpty)
            if (!document->addSheet(name))
                return Reply::failed();
        // As the file reads back: a new workbook's file asks for computing on opening.
        document->workbook()->setCalculatesOnLoad(true);
    } else if (content == Content::Package) {
        document = std::make_unique<Xlsx::Document>(absolute);
        if (!document->isLoadPackage() || !document->loadError().isEmpty())
            return Reply::failed();
    } else if (content == Content::Legacy && isEncryptedFile(absolute)) {
        document = readEncrypted(absolute, password);
        if (!document)
            return Reply::failed();
        book->openPassword = password;
    } else if (content == Content::Legacy) {
        document = readLegacy(absolute, *book, password);
    } else {
        document = readCsvBook(absolute, *book);
    }
    if (!document || document->sheetNames().isEmpty())
        return Reply::failed();
    const QVector<QPair<QString, QString>> sharing = document->workbook()->fileSharing();
    if (Crypto::holdsModifyPassword(sharing)) {
        if (modifyPassword.isEmpty())
            book->reserved = true;
        else if (!Crypto::checkModifyPassword(sharing, modifyPassword))
            return Reply::failed();
    }
    // What was read counts as unchanged, however it came into the model (an xls or csv file is written into it).
    Xlsx::clearChanges(*document->workbook());
    book->session = m_session;
    book->document = std::move(document);
    book->path = absolute;
    book->name = info.fileName();
    // Open(path, update links, read-only).
    book->readOnly = argument(args, 2).isValid() && argument(args, 2).toBool();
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
    Xlsx::clearChanges(*book->document->workbook());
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
