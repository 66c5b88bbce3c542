#pragma once
// The state behind one started application: which suite it plays, its settings and its open workbooks.
// Objects handed out keep what they need alive (shared pointers) and check that it is still open before use, so a
// range kept after its workbook was closed fails instead of touching freed memory.
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace Xlsx {
class Document;
class AbstractSheet;
class Worksheet;
} // namespace Xlsx

namespace Office {

enum class Flavour { Microsoft, Wps };

struct Session;

// One open workbook.
struct Book
{
    std::weak_ptr<Session> session;
    std::unique_ptr<Xlsx::Document> document;
    QString path;      // empty until a new workbook is saved
    QString name;      // "Book1" for a new one, else the file name
    bool closed = false;
    // Read from a legacy (xls) file, which cannot be written back in its own format yet: Save fails, SaveAs to
    // xlsx works.
    bool legacy = false;

    ~Book();
    // The sheet is still one of this open workbook's sheets.
    bool holds(const Xlsx::AbstractSheet *sheet) const;
    // Writes the workbook as xlsx; false (and nothing replaced) when it cannot.
    bool saveTo(const QString &path);

    // Whether a sheet may hold formulas: values of a sheet without any are read straight from the store. Found
    // once per sheet; the engine reports the formulas it writes.
    bool mayHoldFormulas(const Xlsx::Worksheet *sheet);
    void formulasWritten(const Xlsx::Worksheet *sheet) { formulaSheets.insert(sheet, true); }

private:
    QHash<const Xlsx::Worksheet *, bool> formulaSheets;
};
using BookPtr = std::shared_ptr<Book>;

struct Session
{
    Flavour flavour = Flavour::Microsoft;
    bool spreadsheets = true;   // has a workbook collection
    bool documents = false;     // has a document collection
    bool quit = false;
    bool visible = true;
    bool displayAlerts = true;
    bool screenUpdating = true;
    int newBookCount = 0;
    QList<BookPtr> books;
    // What Range.Copy() without a destination put on this application's own clipboard, for PasteSpecial: no other
    // task and not the user can come between the copy and the paste.
    std::weak_ptr<Book> clipboardBook;
    const Xlsx::Worksheet *clipboardSheet = nullptr;
    int clipboardArea[4] = {0, 0, 0, 0}; // first row, first column, last row, last column

    // Closes every workbook without saving.
    void closeAll();
};
using SessionPtr = std::shared_ptr<Session>;

// A sheet of an open workbook; null when the workbook is closed or the sheet gone.
inline bool sheetAlive(const BookPtr &book, const Xlsx::AbstractSheet *sheet)
{
    return book && !book->closed && book->holds(sheet);
}

} // namespace Office

namespace Office {
// Whether objects of this workbook take the WPS call form "Set<Name>(Variant)".
inline bool takesWpsForm(const BookPtr &book)
{
    const SessionPtr session = book ? book->session.lock() : nullptr;
    return session && session->flavour == Flavour::Wps;
}
} // namespace Office
