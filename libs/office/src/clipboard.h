#pragma once
// The engine's own clipboard. The applications a worker starts share it (it belongs to their thread), and no other
// task reaches it, nor does the user's desktop clipboard: a background task neither reads nor overwrites what the
// user copied. It holds a sheet area copied by Range "Copy()" (pasted by "PasteSpecial") or a Word table's grid
// of cell texts copied by its Range "Copy()" (pasted by a sheet's "Paste()"), or a picture copied by its Shape
// "Copy()" (pasted by a sheet's "Paste(Destination)").
#include <QByteArray>
#include <QStringList>
#include <QVector>

#include <memory>

namespace Xlsx {
class Worksheet;
}

namespace Office {

struct Book;

struct Clipboard
{
    std::weak_ptr<Book> book;
    const Xlsx::Worksheet *sheet = nullptr;
    int area[4] = {0, 0, 0, 0}; // first row, first column, last row, last column
    // A Word table: one list of cell texts per row, by grid column, empty where no cell starts.
    bool holdsWordTable = false;
    QVector<QStringList> wordTable;
    // Its merged cells: first row and column (from 0, in the grid above) and the rows and columns covered.
    struct Merge
    {
        int row, column, rows, columns;
    };
    QVector<Merge> wordMerges;
    // A picture: its bytes as stored and the rows and columns it covers.
    bool holdsPicture = false;
    QByteArray picture;
    int pictureRows = 0, pictureColumns = 0;

    void clear()
    {
        holdsPicture = false;
        picture.clear();
        book.reset();
        sheet = nullptr;
        holdsWordTable = false;
        wordTable.clear();
        wordMerges.clear();
    }
};

// The clipboard of the calling thread's applications.
Clipboard &threadClipboard();

} // namespace Office
