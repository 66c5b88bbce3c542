/*
 * Rewrites the cell references inside the charts of a chart sheet when the cells they plot have
 * moved. The entry point finds the chart parts by following relationships from the sheet, takes
 * the text of each reference element, unescapes it, splits it into blocks and asks the caller's
 * move function for the new place of each block. The answers are quoted, escaped and spliced back
 * into otherwise unchanged XML. Parts are stored only after every reference in every chart has
 * been rewritten, so a false result stores nothing.
 */
#include "xlsxchartsheetmove.h"

#include "xlsxsheetdata_p.h"
#include "xlsxworkbook_p.h"

#include <QRegularExpression>
#include <QSet>

namespace Xlsx {

namespace {

const QRegularExpression &referenceElement()
{
    // Group 2 is the text between the tags, and only its span is replaced later. An opening tag
    // with attributes does not match, nor does an element with child elements.
    static const QRegularExpression element(QStringLiteral("(<(?:\\w+:)?f>)([^<]*)(</(?:\\w+:)?f>)"));
    return element;
}

QString unescaped(QString text)
{
    // The ampersand entity goes last: replaced first, the text &amp;lt; would be decoded twice and
    // end as < instead of &lt;.
    return text.replace(QLatin1String("&apos;"), QLatin1String("'"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

// The blocks of a reference ("'数据'!$B$2:$B$6", "(数据!A1,数据!B1)"); false when it reads anything else.
bool blocksOf(QString formula, QList<ChartCells> &blocks)
{
    formula = formula.trimmed();
    if (formula.startsWith(QLatin1Char('(')) && formula.endsWith(QLatin1Char(')')))
        formula = formula.mid(1, formula.size() - 2);
    int at = 0;
    while (at < formula.size()) {
        ChartCells block;
        // A quoted name may hold commas, exclamation marks and doubled quotes: 'It''s'!A1 gives
        // the sheet It's, and i stops on the closing quote.
        if (formula.at(at) == QLatin1Char('\'')) {
            int i = at + 1;
            for (; i < formula.size(); ++i) {
                if (formula.at(i) != QLatin1Char('\''))
                    block.sheet.append(formula.at(i));
                else if (i + 1 < formula.size() && formula.at(i + 1) == QLatin1Char('\''))
                    block.sheet.append(formula.at(++i));
                else
                    break;
            }
            at = i + 1;
        } else {
            const int bang = formula.indexOf(QLatin1Char('!'), at);
            if (bang < 0)
                return false;
            block.sheet = formula.mid(at, bang - at);
            at = bang;
        }
        if (at >= formula.size() || formula.at(at) != QLatin1Char('!') || block.sheet.isEmpty())
            return false;
        // The search for the comma starts at the exclamation mark, so a comma inside a quoted
        // sheet name does not split the block.
        int end = formula.indexOf(QLatin1Char(','), at);
        if (end < 0)
            end = formula.size();
        QString cells = formula.mid(at + 1, end - at - 1);
        cells.remove(QLatin1Char('$'));
        static const QRegularExpression shape(QStringLiteral("^[A-Za-z]{1,3}[0-9]{1,7}(:[A-Za-z]{1,3}[0-9]{1,7})?$"));
        if (!shape.match(cells).hasMatch())
            return false;
        block.cells = CellRange(cells);
        if (!block.cells.isValid())
            return false;
        blocks.append(block);
        at = end + 1;
    }
    return !blocks.isEmpty();
}

QString quotedSheet(const QString &sheet)
{
    QString doubled = sheet;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString escaped(const QString &text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&apos;"));
}

// The chart parts below the chart sheet's own relationships.
QStringList chartParts(const SheetData &data)
{
    const WorkbookData &book = *data.workbook;
    QStringList charts;
    QStringList pending;
    for (const Relationship &rel : data.rels)
        if (!rel.external)
            pending.append(rel.part);
    // Relationships can form cycles or meet at one part; this set makes each part count once, so
    // the walk ends.
    QSet<QString> seen;
    while (!pending.isEmpty()) {
        const QString part = pending.takeFirst();
        if (seen.contains(part) || !book.parts.contains(part))
            continue;
        seen.insert(part);
        if (book.types.overrides.value(part) == chartContentType())
            charts.append(part);
        for (const Relationship &rel : book.partRels.value(part.toLower()))
            if (!rel.external)
                pending.append(rel.part);
    }
    return charts;
}

const SheetData *chartSheetData(const AbstractSheet &sheet)
{
    const SheetData *data = SheetAccess::data(&sheet);
    return data && data->type == AbstractSheet::ST_ChartSheet && data->workbook ? data : nullptr;
}

} // namespace

bool moveChartSheetReferences(AbstractSheet &sheet, const ChartBlockMove &move)
{
    const SheetData *data = chartSheetData(sheet);
    if (!data)
        return false;
    WorkbookData &book = *data->workbook;
    // Results wait here until all parts are rewritten: one unreadable reference or refused block
    // returns false before anything is stored.
    QHash<QString, QByteArray> moved;
    for (const QString &part : chartParts(*data)) {
        const QString xml = QString::fromUtf8(book.parts.value(part));
        QString out;
        int last = 0;
        for (auto match = referenceElement().globalMatch(xml); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            QList<ChartCells> blocks;
            if (!blocksOf(unescaped(found.captured(2)), blocks))
                return false;
            QStringList written;
            for (const ChartCells &block : qAsConst(blocks)) {
                ChartCells to;
                if (!move(block, to) || !to.cells.isValid())
                    return false;
                written.append(quotedSheet(to.sheet) + QLatin1Char('!') + to.cells.toString(true, true));
            }
            // blocksOf succeeds only with at least one block, so first() has an element. Two or
            // more blocks get back the parentheses that blocksOf strips.
            const QString formula = written.size() > 1 ? QLatin1Char('(') + written.join(QLatin1Char(',')) + QLatin1Char(')')
                                                       : written.first();
            out += xml.mid(last, found.capturedStart(2) - last) + escaped(formula);
            last = found.capturedEnd(2);
        }
        out += xml.mid(last);
        moved.insert(part, out.toUtf8());
    }
    for (auto it = moved.cbegin(); it != moved.cend(); ++it) {
        book.parts.insert(it.key(), it.value());
        // The stored copy belongs to the old content, so it goes when the content is replaced.
        book.storedParts.remove(it.key());
    }
    return true;
}

} // namespace Xlsx
