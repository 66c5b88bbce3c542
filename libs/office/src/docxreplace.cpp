// Replacing text inside a cell's runs, as the word processor's find and replace does: the runs around an
// occurrence keep their formats, and nothing but the run texts concerned is rewritten.
#include "docx.h"

namespace Office {
namespace Docx {

namespace {

// The text elements that hold `text` under the qualified name `name`: tabs and line breaks become their own
// elements between them.
QString textElements(const QString &name, const QString &text)
{
    const int colon = name.indexOf(QLatin1Char(':'));
    const QString prefix = colon < 0 ? QString() : name.left(colon + 1);
    const QString open = QLatin1Char('<') + name + QLatin1String(" xml:space=\"preserve\">");
    const QString close = QLatin1String("</") + name + QLatin1Char('>');
    QString out = open;
    QString piece;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool tab = c == QLatin1Char('\t');
        const bool lineBreak = c == QLatin1Char('\n') || c == QLatin1Char('\r') || c.unicode() == 0x000B;
        if (!tab && !lineBreak) {
            piece += c;
            continue;
        }
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i; // "\r\n" is one break
        appendEscaped(out, piece);
        piece.clear();
        out += close + QLatin1Char('<') + prefix + (tab ? QLatin1String("tab/>") : QLatin1String("br/>")) + open;
    }
    appendEscaped(out, piece);
    return out + close;
}

} // namespace

int replaceInContent(QString &fragment, const QString &scope, const QString &find, const QString &with,
                     Qt::CaseSensitivity sensitivity, int most)
{
    if (find.isEmpty())
        return 0;
    ContentText content;
    if (!readContent(fragment, scope, &content))
        return -1;
    const QString &text = content.text;
    const QVector<TextElement> &elements = content.elements;
    // The text element each character of the text comes from (-1: a mark, a tab, a break).
    QVector<int> owner(text.size(), -1);
    for (int e = 0; e < elements.size(); ++e) {
        for (int k = elements.at(e).textBegin; k < elements.at(e).textEnd; ++k)
            owner[k] = e;
    }
    // Occurrences within one paragraph's run texts, left to right without overlapping: 1 marks the first
    // character of one, 2 the others.
    QVector<char> mark(text.size(), 0);
    int count = 0;
    for (int at = text.indexOf(find, 0, sensitivity); at >= 0 && (most < 0 || count < most);) {
        bool whole = true;
        for (int k = at; k < at + find.size() && whole; ++k)
            whole = owner.at(k) >= 0 && elements.at(owner.at(k)).paragraph == elements.at(owner.at(at)).paragraph;
        if (!whole) {
            at = text.indexOf(find, at + 1, sensitivity);
            continue;
        }
        mark[at] = 1;
        for (int k = at + 1; k < at + find.size(); ++k)
            mark[k] = 2;
        ++count;
        at = text.indexOf(find, at + find.size(), sensitivity);
    }
    if (count == 0)
        return 0;
    QString out;
    out.reserve(fragment.size() + count * with.size());
    int copied = 0;
    for (const TextElement &element : elements) {
        bool touched = false;
        QString changed;
        for (int k = element.textBegin; k < element.textEnd; ++k) {
            if (mark.at(k) == 0)
                changed += text.at(k);
            else if (mark.at(k) == 1)
                changed += with;
            touched = touched || mark.at(k) != 0;
        }
        if (!touched)
            continue;
        out += fragment.midRef(copied, element.begin - copied);
        out += textElements(element.name, changed);
        copied = element.end;
    }
    out += fragment.midRef(copied);
    fragment = out;
    return count;
}

} // namespace Docx
} // namespace Office
