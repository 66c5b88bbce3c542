/*
 * Serves an open workbook's properties and its saving and closing to callers that use member
 * names. Several Workbook objects can share one Book, so the state lives there: path, kind,
 * read-only flag, passwords and the closed flag. Handlers test open() first, because closing
 * destroys the document while the Book may live on. Saving goes two ways: a text format exports
 * one sheet and leaves the workbook's identity alone, while a package or xls save makes the
 * workbook take on the new format.
 */
#include "workbook.h"

#include "crypto_p.h"
#include "csvbook.h"
#include "sheets.h"
#include "worksheet.h"
#include "xlsobjects.h"

#include <xlsxdocument.h>

#include <QDir>
#include <QFileInfo>

namespace Office {

namespace {

// The text formats "SaveAs" writes: the active sheet, each cell as it shows.
struct TextFormat
{
    int number;
    const char *codec;
    char separator;
    const char *lineEnd;
};

// Null means the number is not a text format, which sends saveBookAs on to its package and xls
// branch. The pointer refers to a static table, so it stays valid after the return.
const TextFormat *textFormat(int number)
{
    static const TextFormat formats[] = {
        {6, "GBK", ',', "\r\n"},        // csv (Windows)
        {62, "UTF-8", ',', "\n"},        // csv (Linux)
        {-4158, "GBK", '\t', "\r\n"},   // text (Windows)
        {42, "UTF-8", '\t', "\n"},       // text (Linux)
    };
    for (const TextFormat &format : formats) {
        if (format.number == number)
            return &format;
    }
    return nullptr;
}

} // namespace

const Member *Workbook::member(QLatin1String name) const
{
    // Actions such as Save and Close are registered like properties, since both take an argument
    // list and return a Reply. The third slot holds a setter, and none of these members has one.
    static const Member table[] = {
        {"Sheets", OFFICE_GET(Workbook, sheets), nullptr},
        {"Worksheets", OFFICE_GET(Workbook, worksheets), nullptr},
        {"ActiveSheet", OFFICE_GET(Workbook, activeSheet), nullptr},
        {"Name", OFFICE_GET(Workbook, name), nullptr},
        {"FullName", OFFICE_GET(Workbook, fullName), nullptr},
        {"Path", OFFICE_GET(Workbook, path), nullptr},
        {"FileFormat", OFFICE_GET(Workbook, fileFormat), nullptr},
        {"Save", OFFICE_GET(Workbook, save), nullptr},
        {"SaveAs", OFFICE_GET(Workbook, saveAs), nullptr},
        {"Close", OFFICE_GET(Workbook, close), nullptr},
    };
    return findMember(table, name);
}

Reply Workbook::sheets(const QVariantList &)
{
    if (!open())
        return Reply::failed();
    return Reply(ObjectPtr(std::make_shared<Sheets>(m_book)));
}

Reply Workbook::worksheets(const QVariantList &)
{
    if (!open())
        return Reply::failed();
    return Reply(ObjectPtr(std::make_shared<Sheets>(m_book, true)));
}

Reply Workbook::activeSheet(const QVariantList &)
{
    if (!open())
        return Reply::failed();
    Xlsx::AbstractSheet *sheet = m_book->document->workbook()->activeSheet();
    if (!sheet)
        return Reply::failed();
    return Reply(ObjectPtr(std::make_shared<Worksheet>(m_book, sheet)));
}

Reply Workbook::name(const QVariantList &)
{
    return open() ? Reply(m_book->name) : Reply::failed();
}

Reply Workbook::fullName(const QVariantList &)
{
    if (!open())
        return Reply::failed();
    // A workbook that was added and not yet saved has no path, so its bare name, such as "Book1",
    // stands in.
    return Reply(m_book->path.isEmpty() ? m_book->name : QDir::toNativeSeparators(m_book->path));
}

Reply Workbook::path(const QVariantList &)
{
    if (!open())
        return Reply::failed();
    return Reply(m_book->path.isEmpty() ? QString() : QDir::toNativeSeparators(QFileInfo(m_book->path).path()));
}

Reply Workbook::fileFormat(const QVariantList &)
{
    if (!open())
        return Reply::failed();
    constexpr int csvFormat = 6, xlsxFormat = 51, xlsmFormat = 52, xlsFormat = 56;
    // Csv and xls are told by the kind alone; for the rest the document's macro flag decides
    // between 52 and 51.
    switch (m_book->kind) {
    case Book::Kind::Csv: return Reply(QVariant(csvFormat));
    case Book::Kind::Xls: return Reply(QVariant(xlsFormat));
    default: return Reply(QVariant(m_book->document->workbook()->isMacroEnabled() ? xlsmFormat : xlsxFormat));
    }
}

Reply Workbook::save(const QVariantList &)
{
    if (!open() || m_book->path.isEmpty() || m_book->readOnly)
        return Reply::failed();
    return m_book->saveTo(m_book->path, m_book->kind) ? Reply::done() : Reply::failed(m_book->saveError);
}

Reply Workbook::saveAs(const QVariantList &args)
{
    // The null sheet stands for the whole workbook: a text format then writes the active sheet.
    return open() ? saveBookAs(m_book, args, nullptr) : Reply::failed();
}

// The caller must have made sure that the book is open, as nothing here tests it. Being static, it
// works on the book passed in, so a worksheet can use it without a Workbook object.
Reply Workbook::saveBookAs(const BookPtr &m_book, const QVariantList &args, const Xlsx::AbstractSheet *sheet)
{
    if (!isTextArgument(argument(args, 0)) || argument(args, 0).toString().isEmpty())
        return Reply::failed();
    const QVariant &format = argument(args, 1);
    // A missing format means 51, but one that is given and is not an integer fails instead of
    // falling back.
    int formatNumber = 51;
    if (format.isValid() && !toInteger(format, formatNumber))
        return Reply::failed();
    constexpr int xlsxFormat = 51, xlsmFormat = 52, xlsFormat = 56;
    const QString target = argument(args, 0).toString();
    // Both sides are made absolute, so a relative path or native separators still match the
    // original file. The test stands before the format branches and so covers text exports too.
    if (m_book->readOnly
        && QFileInfo(QDir::fromNativeSeparators(target)).absoluteFilePath() == QFileInfo(m_book->path).absoluteFilePath())
        return Reply::failed(QStringLiteral("工作簿以只读方式打开，不能保存到原文件"));
    if (const TextFormat *text = textFormat(formatNumber)) {
        // The notes already waiting (what copies into the workbook left out) stay for the tool to log.
        const int notesBefore = m_book->saveNotes.size();
        if (!writeTextSheet(*m_book, QDir::fromNativeSeparators(target), text->codec,
                            QString(QLatin1Char(text->separator)), false, QLatin1String(text->lineEnd),
                            &m_book->saveError, sheet, &m_book->saveNotes)) {
            // Only the notes this failed export added are dropped: with 2 waiting and 3 added, the
            // list goes from 5 back to 2.
            m_book->saveNotes.erase(m_book->saveNotes.begin() + notesBefore, m_book->saveNotes.end());
            return Reply::failed(m_book->saveError);
        }
        if (!sheet)
            m_book->saveNotes << m_book->chartSheetsLeftOutOfText(target);
        return Reply::done();
    }
    if (formatNumber != xlsxFormat && formatNumber != xlsmFormat && formatNumber != xlsFormat)
        return Reply::failed();
    // 51 and 52 share one kind; what tells them apart is the last argument of saveTo below.
    const Book::Kind kind = formatNumber == xlsFormat ? Book::Kind::Xls : Book::Kind::Xlsx;
    // Password and WriteResPassword, when given, replace what the workbook had: a non-empty one sets it, an empty
    // one removes it. Left out, the workbook keeps its own.
    const QVariant &password = argument(args, 2);
    const QVariant &modifyPassword = argument(args, 3);
    // Both passwords are checked before either is applied, so a wrong type is refused while the
    // book is still untouched.
    if ((password.isValid() && !isTextArgument(password)) || (modifyPassword.isValid() && !isTextArgument(modifyPassword)))
        return Reply::failed();
    // The new passwords must be in the book before saveTo runs, so the old ones are kept to be put
    // back if it fails.
    const QString oldPassword = m_book->openPassword;
    const QVector<QPair<QString, QString>> oldSharing = m_book->document->workbook()->fileSharing();
    if (password.isValid())
        m_book->openPassword = password.toString();
    if (modifyPassword.isValid()) {
        // An xls file holds the 16-bit hash of the modify password, an xlsx package a salted SHA-512 one.
        QVector<QPair<QString, QString>> sharing;
        if (!modifyPassword.toString().isEmpty() && kind == Book::Kind::Xls) {
            // The hash is written as four upper-case hex digits padded with zeros: 0x1ab becomes
            // "01AB".
            sharing = {{QStringLiteral("reservationPassword"),
                        QStringLiteral("%1").arg(Crypto::legacyPasswordHash(modifyPassword.toString()), 4, 16,
                                                 QLatin1Char('0')).toUpper()}};
        } else if (!modifyPassword.toString().isEmpty()) {
            sharing = Crypto::modifyPasswordAttributes(modifyPassword.toString());
            if (sharing.isEmpty())
                return Reply::failed();
        }
        // For an empty password the list is still empty here, and setting it removes the old
        // modify password.
        m_book->document->workbook()->setFileSharing(sharing);
    }
    if (!m_book->saveTo(target, kind, formatNumber == xlsxFormat)) {
        m_book->openPassword = oldPassword;
        m_book->document->workbook()->setFileSharing(oldSharing);
        return Reply::failed(m_book->saveError);
    }
    // Changed only after a successful save, so that a later Save() writes this format and a failed
    // one keeps the old.
    m_book->kind = kind;
    // The workbook now is that file, which it may write.
    m_book->readOnly = false;
    if (modifyPassword.isValid())
        m_book->reserved = false; // the password it has now was given
    return Reply::done();
}

Reply Workbook::close(const QVariantList &args)
{
    if (!open())
        return Reply::failed();
    const QVariant &saveChanges = argument(args, 0);
    if (saveChanges.isValid() && saveChanges.toBool()) {
        // A save that was asked for must succeed before anything is torn down; otherwise the
        // workbook stays open and can still be used.
        if (m_book->path.isEmpty() || m_book->readOnly || !m_book->saveTo(m_book->path, m_book->kind))
            return Reply::failed(m_book->saveError);
    }
    // Other objects may still hold this Book. The flag makes their open() fail before they reach
    // the document, which is destroyed just below.
    m_book->closed = true;
    forgetXlsTargets(*m_book);
    m_book->document.reset();
    // The book does not keep its session alive; if the session is already gone, there is no list
    // to leave.
    if (const SessionPtr session = m_book->session.lock())
        session->books.removeAll(m_book);
    return Reply::done();
}

} // namespace Office
