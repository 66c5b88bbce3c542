// The selection of a work sheet, kept in the first <sheetView> of its <sheetViews>, which is otherwise stored as
// it was read.
#include "xlsxworkbook_p.h"
#include "xlsxworksheet.h"

#include <QRegularExpression>

namespace Xlsx {

namespace {

const QString TopLeft = QStringLiteral("topLeft");

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// An element <prefix+name ...> either empty ("/>") or closed at once by its end tag (only spaces between), found
// by hand: the views are read and written for every Select and Activate, too often to build patterns each time.
struct Tag
{
    int start = -1;
    int end = -1;       // just past the element
    QString attributes; // the text between the name and the tag's end
    bool found() const { return start >= 0; }
};

Tag findTag(const QString &text, int from, const QString &prefix, const QString &name)
{
    const QString open = QLatin1Char('<') + prefix + name;
    const QString close = QStringLiteral("</") + prefix + name + QLatin1Char('>');
    for (int at = text.indexOf(open, from); at >= 0; at = text.indexOf(open, at + 1)) {
        const int afterName = at + open.size();
        if (afterName < text.size() && isWordChar(text.at(afterName)))
            continue;
        const int gt = text.indexOf(QLatin1Char('>'), afterName);
        if (gt < 0)
            return {};
        if (gt > afterName && text.at(gt - 1) == QLatin1Char('/'))
            return {at, gt + 1, text.mid(afterName, gt - 1 - afterName)};
        int next = gt + 1;
        while (next < text.size() && text.at(next).isSpace())
            ++next;
        if (text.midRef(next, close.size()) == close)
            return {at, next + close.size(), text.mid(afterName, gt - afterName)};
    }
    return {};
}

// Where the first view and its selection of the active pane lie in the text of <sheetViews>.
struct ViewText
{
    QString text;
    QString prefix;          // namespace prefix with its colon, usually empty
    int viewEnd = -1;        // end of the view's start tag; -1 when there is no view
    bool selfClosing = false;
    int contentEnd = -1;     // start of the view's end tag
    int insertAt = -1;       // where a new selection goes: after the pane, else at the content's start
    QString pane = TopLeft;  // the active pane
    Tag selection;           // the active pane's selection, when there is one

    explicit ViewText(const QString &sheetViews) : text(sheetViews)
    {
        static const QRegularExpression view(QStringLiteral("<((?:[A-Za-z_][\\w.-]*:)?)sheetView\\b[^>]*?(/?)>"));
        const QRegularExpressionMatch start = view.match(text);
        if (!start.hasMatch())
            return;
        prefix = start.captured(1);
        viewEnd = start.capturedEnd();
        selfClosing = !start.captured(2).isEmpty();
        if (selfClosing)
            return;
        contentEnd = text.indexOf(QStringLiteral("</") + prefix + QStringLiteral("sheetView>"), viewEnd);
        if (contentEnd < 0) {
            viewEnd = -1;
            return;
        }
        insertAt = viewEnd;
        const Tag paneTag = findTag(text, viewEnd, prefix, QStringLiteral("pane"));
        if (paneTag.found() && paneTag.start < contentEnd) {
            insertAt = paneTag.end;
            pane = attribute(paneTag.attributes, QStringLiteral("activePane"), TopLeft);
        }
        for (Tag tag = findTag(text, viewEnd, prefix, QStringLiteral("selection")); tag.found() && tag.start < contentEnd;
             tag = findTag(text, tag.end, prefix, QStringLiteral("selection"))) {
            if (attribute(tag.attributes, QStringLiteral("pane"), TopLeft) == pane) {
                selection = tag;
                break;
            }
        }
    }

    // The value of name="..." (or '...') among the attributes; the name stands alone, not as the end of another.
    static QString attribute(const QString &attributes, const QString &name, const QString &fallback)
    {
        for (int at = attributes.indexOf(name); at >= 0; at = attributes.indexOf(name, at + 1)) {
            if (at > 0 && isWordChar(attributes.at(at - 1)))
                continue;
            int i = at + name.size();
            while (i < attributes.size() && attributes.at(i).isSpace())
                ++i;
            if (i >= attributes.size() || attributes.at(i) != QLatin1Char('='))
                continue;
            ++i;
            while (i < attributes.size() && attributes.at(i).isSpace())
                ++i;
            if (i >= attributes.size() || (attributes.at(i) != QLatin1Char('"') && attributes.at(i) != QLatin1Char('\'')))
                continue;
            const int first = i + 1;
            int last = first;
            while (last < attributes.size() && attributes.at(last) != QLatin1Char('"') && attributes.at(last) != QLatin1Char('\''))
                ++last;
            if (last < attributes.size())
                return attributes.mid(first, last - first);
        }
        return fallback;
    }
};

XmlItem *sheetViewsItem(WorksheetData &sheet)
{
    for (XmlItem &item : sheet.items)
        if (item.name == QLatin1String("sheetViews"))
            return &item;
    return nullptr;
}

} // namespace

CellRange Worksheet::selection() const
{
    const XmlItem *item = sheetViewsItem(*ws());
    const ViewText view(item ? QString::fromUtf8(item->raw) : QString());
    if (!view.selection.found())
        return CellRange(1, 1, 1, 1);
    const QString sqref = ViewText::attribute(view.selection.attributes, QStringLiteral("sqref"), QStringLiteral("A1"));
    const CellRange range(sqref.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty));
    return range.isValid() ? range : CellRange(1, 1, 1, 1);
}

CellReference Worksheet::activeCell() const
{
    const XmlItem *item = sheetViewsItem(*ws());
    const ViewText view(item ? QString::fromUtf8(item->raw) : QString());
    if (!view.selection.found())
        return CellReference(1, 1);
    const CellReference cell(
        ViewText::attribute(view.selection.attributes, QStringLiteral("activeCell"), QStringLiteral("A1")));
    return cell.isValid() ? cell : CellReference(1, 1);
}

bool Worksheet::setSelection(const CellRange &selected, const CellReference &activeCell)
{
    if (!selected.isValid() || !activeCell.isValid() || !selected.contains(activeCell.row(), activeCell.column()))
        return false;
    WorksheetData &sheet = *ws();
    XmlItem *item = sheetViewsItem(sheet);
    if (!item) {
        const int rank = worksheetElementRank(QStringLiteral("sheetViews"));
        int at = sheet.items.size();
        for (int i = 0; i < sheet.items.size(); ++i)
            if (worksheetElementRank(sheet.items.at(i).name) > rank) {
                at = i;
                break;
            }
        sheet.items.insert(at, {QStringLiteral("sheetViews"), QByteArray()});
        item = &sheet.items[at];
    }
    ViewText view(QString::fromUtf8(item->raw));
    if (view.viewEnd < 0) {
        item->raw = QByteArrayLiteral("<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>");
        view = ViewText(QString::fromUtf8(item->raw));
    }
    const QString tag = QStringLiteral("<%1selection%2 activeCell=\"%3\" sqref=\"%4\"/>")
                            .arg(view.prefix,
                                 view.pane == TopLeft ? QString() : QStringLiteral(" pane=\"%1\"").arg(view.pane),
                                 activeCell.toString(), selected.toString());
    QString text = view.text;
    if (view.selfClosing) {
        const int close = view.text.lastIndexOf(QLatin1Char('/'), view.viewEnd - 1);
        text.replace(close, view.viewEnd - close,
                     QStringLiteral(">") + tag + QStringLiteral("</") + view.prefix + QStringLiteral("sheetView>"));
    } else if (view.selection.found()) {
        text.replace(view.selection.start, view.selection.end - view.selection.start, tag);
    } else {
        text.insert(view.insertAt, tag);
    }
    item->raw = text.toUtf8();
    return true;
}

} // namespace Xlsx
