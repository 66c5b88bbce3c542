#pragma once
// The placeholder rules of the workbook-creation tool, shared by its page (template analysis) and both workers:
// a placeholder is a task-table column title in braces, "{姓名}"; wide braces "｛姓名｝" count as the same.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <xlsxcellreference.h>

#include <memory>

namespace Xlsx {
class Document;
}

class SheetDoc;
class Worker;

namespace CreateExcelFill {

// Template cell key -> the cells holding it, in scan order (rows top to bottom, columns left to right).
using KeyMap = QMap<QString, QList<Xlsx::CellReference>>;

// The text with every wide brace made an ASCII one.
QString plainBraces(QString text);

// A cell's key: every placeholder of its text, braces included, in the order found; empty when it holds none.
QString cellKey(const QString &text);

// The cells of the document's open sheet (xlsx or xls) holding a formula: the template's own, which shows a
// placeholder's text only as its result and is never filled. An xlsx sheet's are found once, from its stored cells
// (a sheet without formulas at once), so asking for each cell builds nothing of it.
class FormulaCells
{
public:
    explicit FormulaCells(const SheetDoc &doc);
    bool contains(int row, int col) const;

private:
    const SheetDoc &m_doc;
    bool m_xlsx = false;
    QSet<quint64> m_cells; // row << 32 | column, of an xlsx sheet
};

// One task row per workbook. What a cell holding `text` becomes with the row's values: false when it stays as it
// is. A cell that is exactly one of the row's placeholders takes the value with its own type; other text takes
// the values' texts in place of the placeholders and is written as text. Placeholders without a column stay.
bool fillFromRow(const QString &text, const QMap<QString, QVariant> &vars, QVariant *value);

// Several task rows per workbook: the value of a recorded cell of key `key` for the row `vars`. A cell holding
// only its one placeholder takes the row's value with its type (invalid when the row has no such column); with
// text around one placeholder, the value's text replaces it (nothing when there is no column); a cell of several
// placeholders gets every column of the row replaced, others kept.
QVariant fillFromGroupRow(const QString &text, const QString &key, const QMap<QString, QVariant> &vars);

// The outputs one task copied from the template. Each is filled in a copy beside its path and put in the place of
// that path only once saved whole (place): an old file there stays byte for byte until then.
class TemplateCopies
{
public:
    // Copies the template file to a new name beside `target`; that name, or empty after the worker reported why.
    // The template is read once per task; the copies keep its modification time.
    QString copy(Worker *worker, const QString &templatePath, const QString &target);
    // After the filling of the copy `working` (empty when the copy failed; `filled` false when the filling did):
    // the copy takes the place of `target`, an old file there going to the trash; a failed or cancelled one goes.
    // False when the task ends here; a refused place is reported by the worker.
    bool place(Worker *worker, bool filled, const QString &working, const QString &target);
    TemplateCopies();
    ~TemplateCopies();
    // The template's bytes as read for the copies (empty before the first copy).
    const QByteArray &templateBytes() const { return m_template; }
    // The template as an xlsx workbook, loaded from those bytes once per task so each output starts from a copy of
    // it; null before the first copy and when the bytes are no xlsx package (an xls workbook under an xlsx name).
    const Xlsx::Document *templateDocument();
    // After a cancel, deletes every output copied or placed so far.
    void removeIfCancelled(const Worker &worker) const;

private:
    QStringList m_created;
    QString m_templatePath;
    QByteArray m_template;
    QDateTime m_templateTime;
    std::unique_ptr<Xlsx::Document> m_document;
    bool m_documentTried = false;
};

// Writes a filled workbook over the copy it was opened from (an output of this task, which nothing else reads
// yet), in place: no temporary file and no sync as a save over someone's file needs. A write that fails half way
// leaves no file behind.
bool writeOverCopy(const QByteArray &package, const QString &path);

} // namespace CreateExcelFill
