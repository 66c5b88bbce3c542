// Writing the document model back: replaced cell contents spliced into the main part, every other part as read.
#include "docx.h"

#include <xlsxpackage.h>

#include <QStringList>
#include <QTextCodec>

#include <algorithm>

namespace Office {
namespace Docx {

namespace {

// The lines of a cell's new text: "\r\n", "\r" and "\n" each end one.
QStringList linesOf(const QString &text)
{
    // The pair is folded first, or "\r\n" would end two lines. "a\r\nb\r" gives "a", "b" and an
    // empty last line; empty text gives one empty line.
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return normal.split(QLatin1Char('\n'));
}

// Characters XML cannot hold (and the end-of-cell mark) are dropped.
bool writable(QChar c)
{
    // Tab and U+000B lie below 0x20 and fail here too, so cellContent and cellText deal with them
    // separately.
    const ushort u = c.unicode();
    return u >= 0x20 ? u != 0xFFFE && u != 0xFFFF : false;
}

} // namespace

void appendEscaped(QString &out, const QString &text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        default:
            if (writable(c))
                out += c;
        }
    }
}

// With "a\tb" the paragraph gets one run holding the text "a", a tab element and the text "b". An
// empty line gets a paragraph without a run, so even empty text leaves the cell with one
// paragraph. The stored properties are raw XML and go in unescaped.
QString cellContent(const Cell &cell, const QString &text)
{
    const QString p = cell.prefix.isEmpty() ? QString() : cell.prefix + QLatin1Char(':');
    QString out;
    for (const QString &line : linesOf(text)) {
        out += QLatin1Char('<') + p + QLatin1String("p>") + cell.paragraphProperties;
        QString run;
        // Writes the characters collected so far as one text element. With nothing collected it
        // writes nothing, so two tabs in a row have no empty text between them.
        const auto flush = [&]() {
            if (run.isEmpty())
                return;
            out += QLatin1Char('<') + p + QLatin1String("t xml:space=\"preserve\">");
            appendEscaped(out, run);
            out += QLatin1String("</") + p + QLatin1String("t>");
            run.clear();
        };
        if (!line.isEmpty()) {
            out += QLatin1Char('<') + p + QLatin1String("r>") + cell.runProperties;
            for (const QChar c : line) {
                if (c == QLatin1Char('\t') || c.unicode() == 0x000B) {
                    flush();
                    out += QLatin1Char('<') + p + (c == QLatin1Char('\t') ? QLatin1String("tab/>") : QLatin1String("br/>"));
                } else {
                    run += c;
                }
            }
            flush();
            out += QLatin1String("</") + p + QLatin1String("r>");
        }
        out += QLatin1String("</") + p + QLatin1String("p>");
    }
    return out;
}

// Must match what readContent reports for cellContent's output, plus the cell's end mark: "a\nb"
// gives "a\rb\r\a" and empty text gives "\r\a".
QString cellText(const QString &text)
{
    QString out;
    for (const QString &line : linesOf(text)) {
        for (const QChar c : line) {
            if (writable(c) || c == QLatin1Char('\t') || c.unicode() == 0x000B)
                out += c;
        }
        out += QLatin1Char('\r');
    }
    return out + QLatin1Char('\a');
}

QString Package::mainText() const
{
    struct Splice
    {
        int begin;
        int end;
        const QString *content;
    };
    QVector<Splice> splices;
    for (const Table &table : tables) {
        for (const Cell &cell : table.cells) {
            if (cell.replaced)
                splices.append({cell.contentBegin, cell.contentEnd, &cell.replacement});
        }
    }
    // Replacements never alter xml itself, so the stored offsets stay right and a later save
    // splices again from the same original.
    if (splices.isEmpty())
        return xml;
    // The copy below only moves forward, so the ranges must be in ascending order; they do not
    // overlap, as cells inside a nested table are not listed.
    std::sort(splices.begin(), splices.end(), [](const Splice &a, const Splice &b) { return a.begin < b.begin; });
    QString out;
    out.reserve(xml.size() + xml.size() / 4);
    int at = 0;
    // With contents at 10 to 20 and 40 to 45, this copies 0 to 10, the first replacement, 20 to
    // 40, the second replacement, and the rest from 45 on.
    for (const Splice &splice : splices) {
        out += xml.midRef(at, splice.begin - at);
        out += *splice.content;
        at = splice.end;
    }
    out += xml.midRef(at);
    return out;
}

bool Package::write(const QString &target)
{
    // With no cell replaced, the main part takes the same path as the others and is not encoded
    // again.
    bool mainChanged = false;
    for (const Table &table : tables) {
        for (const Cell &cell : table.cells)
            mainChanged = mainChanged || cell.replaced;
    }
    Xlsx::PackageWriter writer(target);
    if (!writer.isOpen())
        return false;
    // Parts go out in the order they were read. Any failure returns before commit is reached.
    for (const auto &part : parts) {
        if (part.first == mainPart && mainChanged) {
            QTextCodec *codec = QTextCodec::codecForName(codecName);
            if (!codec)
                return false;
            QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
            const QString text = mainText();
            QByteArray bytes = codec->fromUnicode(text.constData(), text.size(), &state);
            // A byte-order mark the part began with stays.
            if (mainHadByteOrderMark && !bytes.startsWith("\xEF\xBB\xBF"))
                bytes.prepend("\xEF\xBB\xBF");
            if (!writer.writePart(part.first, bytes))
                return false;
        } else if (!writer.writeStoredPart(part.first, part.second)) {
            return false;
        }
    }
    return writer.commit();
}

} // namespace Docx
} // namespace Office
