/*
 * Computes what template cells become and manages the files they are written to. Keys and cell
 * texts both pass through plainBraces, so a key recorded by the analysis still matches when a cell
 * is filled. A TemplateCopies object goes through a cycle per output: copy writes the template's
 * bytes under a temporary name, the caller fills that file, and place moves it to its target. The
 * list m_created follows each file through this, so that removeIfCancelled knows what to delete.
 */
#include "tools/files/CreateExcelFill.h"

#include "workers/OutputReplace.h"
#include "workers/TextFunctions.h"
#include "workers/Worker.h"

#include <SheetDoc.h>
#include <sheetdoc_replace.h>
#include <xls.h>
#include <xlsxcell.h>
#include <xlsxdocument.h>
#include <xlsxworksheet.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace CreateExcelFill {

QString plainBraces(QString text)
{
    text.replace(QChar(0xFF5B), QLatin1Char('{'));
    text.replace(QChar(0xFF5D), QLatin1Char('}'));
    return text;
}

QString cellKey(const QString &text)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{([^\\}]+)\\}"));
    QString rest = plainBraces(text);
    QString key;
    // Each match is cut out and the search starts again on the rest: "{a}-{b}" yields "{a}", then
    // "{b}" from "-{b}". Every round shortens the text, so the loop ends.
    for (QRegularExpressionMatch match = placeholder.match(rest); match.hasMatch(); match = placeholder.match(rest)) {
        key += match.captured(0);
        rest.remove(match.capturedStart(0), match.capturedLength(0));
    }
    return key;
}

// Keeps a reference, so the document must outlive this object. The xlsx cells are those of the
// sheet open now; another sheet needs a new object.
FormulaCells::FormulaCells(const SheetDoc &doc) : m_doc(doc)
{
    const Xlsx::Worksheet *sheet = doc.currentWorksheet();
    if (!sheet)
        return;
    // Set before the early return below, so contains answers from the empty set for a sheet
    // without formulas.
    m_xlsx = true;
    if (!sheet->hasFormulas())
        return;
    // Only the cells marked as holding one are asked in full (the mark may outlive the formula).
    sheet->visitStoredRows([this, sheet](int row, const Xlsx::Worksheet::StoredCell *cells, int count) {
        for (int i = 0; i < count; ++i) {
            if (!cells[i].hasFormula)
                continue;
            const Xlsx::Cell *cell = sheet->cellAt(row, cells[i].column);
            // Row and column share one number: row 3, column 2 is stored as 3 * 2^32 + 2. contains
            // must build it the same way.
            if (cell && cell->hasFormula())
                m_cells.insert(quint64(row) << 32 | quint32(cells[i].column));
        }
        return true;
    });
}

bool FormulaCells::contains(int row, int col) const
{
    if (m_xlsx)
        return !m_cells.isEmpty() && m_cells.contains(quint64(row) << 32 | quint32(col));
    if (m_doc.m_fileType != SheetDoc::XlsType || !m_doc.m_xlsSheet)
        return false;
    // Rows and columns count from 1 here but from 0 in the xls sheet.
    const std::optional<Xls::Cell> cell = m_doc.m_xlsSheet->cell(row - 1, col - 1);
    return cell && cell->recordType == Xls::RecordType::Formula;
}

bool fillFromRow(const QString &cellText, const QMap<QString, QVariant> &vars, QVariant *value)
{
    if (cellText.isEmpty())
        return false;
    QString text = plainBraces(cellText);
    bool replaced = false;
    for (auto it = vars.cbegin(); it != vars.cend(); ++it) {
        // The keys of vars carry their braces. Returning the value itself keeps a number or date
        // from becoming text.
        if (text == it.key()) {
            *value = it.value();
            return true;
        }
        if (text.contains(it.key())) {
            text.replace(it.key(), variantToText(it.value()));
            replaced = true;
        }
    }
    // Without a replacement *value stays untouched, and the caller must not use it.
    if (replaced)
        *value = text;
    return replaced;
}

QVariant fillFromGroupRow(const QString &cellText, const QString &key, const QMap<QString, QVariant> &vars)
{
    QString text = plainBraces(cellText);
    if (text.count(QLatin1Char('{')) == 1 && text.count(QLatin1Char('}')) == 1) {
        const QVariant value = vars.value(key);
        // With just one brace of each kind, these two tests prove that nothing stands around the
        // placeholder.
        if (text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}')))
            return value;
        return text.replace(key, variantToText(value));
    }
    for (auto it = vars.cbegin(); it != vars.cend(); ++it)
        text.replace(it.key(), variantToText(it.value()));
    return text;
}

TemplateCopies::TemplateCopies() = default;
// Defined here because the header only declares Xlsx::Document, and deleting it through the
// unique_ptr needs the complete type.
TemplateCopies::~TemplateCopies() = default;

const Xlsx::Document *TemplateCopies::templateDocument()
{
    if (!m_documentTried && !m_template.isEmpty()) {
        // Marked before loading, so bytes that are no usable package are tried once and not again
        // for each output.
        m_documentTried = true;
        auto document = std::make_unique<Xlsx::Document>(m_templatePath, m_template);
        if (document->isLoadPackage() && !document->sheetNames().isEmpty())
            m_document = std::move(document);
    }
    return m_document.get();
}

QString TemplateCopies::copy(Worker *worker, const QString &templatePath, const QString &target)
{
    // A plain byte copy beside the target: the copy is written over once it is filled, then takes the target's
    // place.
    const QString path = FileReplace::temporaryPath(target);
    const auto fail = [worker, &target](const QString &error) {
        emit worker->workerOnError(QStringLiteral("拷贝文件失败：\n") + target + QLatin1Char('\n') + error);
        return QString();
    };
    if (m_template.isEmpty() || templatePath != m_templatePath) {
        QFile source(templatePath);
        if (!source.open(QIODevice::ReadOnly))
            return fail(source.errorString());
        QByteArray bytes = source.readAll();
        if (source.error() != QFileDevice::NoError)
            return fail(source.errorString());
        // Taken over only after a complete read; the parsed document below belongs to the former
        // bytes and is dropped with them.
        m_template = std::move(bytes);
        m_templatePath = templatePath;
        m_templateTime = QFileInfo(source).lastModified();
        m_document.reset();
        m_documentTried = false;
    }
    QFile copied(path);
    // NewOnly refuses a name that already exists, and without buffering a failed write shows up in
    // the size check below.
    if (!copied.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return fail(copied.errorString());
    if (copied.write(m_template) != m_template.size()) {
        const QString error = copied.errorString();
        copied.remove(); // a copy that fails half way is not left behind
        return fail(error);
    }
    // Set after the last write, which would otherwise change the time again.
    copied.setFileTime(m_templateTime, QFileDevice::FileModificationTime);
    m_created.append(path);
    return path;
}

bool TemplateCopies::place(Worker *worker, bool filled, const QString &working, const QString &target)
{
    // An unfilled template is no output, and a cancelled one takes no place.
    if (!filled || !worker->running) {
        // Only a file this object created is deleted; the empty name of a failed copy is not in
        // the list.
        if (m_created.contains(working) && QFileInfo(working).isFile())
            QFile::remove(working);
        return false;
    }
    QString error;
    m_created.removeAll(working);
    if (!OutputReplace::commit(working, target, true, &error)) {
        emit worker->workerOnError(error);
        return false;
    }
    // Listed only once the commit has succeeded, so a cancel before that cannot delete an older
    // file at the target.
    m_created.append(target);
    return true;
}

bool writeOverCopy(const QByteArray &package, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    // A short write counts as a failure, as on a full disk.
    if (file.write(package) == package.size())
        return true;
    file.remove();
    return false;
}

void TemplateCopies::removeIfCancelled(const Worker &worker) const
{
    if (worker.running)
        return;
    for (const QString &path : m_created)
        if (QFileInfo(path).isFile())
            QFile::remove(path);
}

} // namespace CreateExcelFill
