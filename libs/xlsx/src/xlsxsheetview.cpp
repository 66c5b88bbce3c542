// The selection of a work sheet, kept in the first <sheetView> of its <sheetViews>, which is otherwise stored as
// it was read.
#include "xlsxworkbook_p.h"
#include "xlsxworksheet.h"

#include <QRegularExpression>

namespace Xlsx {

namespace {

const QString TopLeft = QStringLiteral("topLeft");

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
    QRegularExpressionMatch selection; // the active pane's selection, when there is one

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
        const QString p = QRegularExpression::escape(prefix);
        insertAt = viewEnd;
        const QRegularExpression paneTag(QStringLiteral("<%1pane\\b([^>]*?)(?:/>|>\\s*</%1pane>)").arg(p));
        const QRegularExpressionMatch paneMatch = paneTag.match(text, viewEnd);
        if (paneMatch.hasMatch() && paneMatch.capturedStart() < contentEnd) {
            insertAt = paneMatch.capturedEnd();
            pane = attribute(paneMatch.captured(1), QStringLiteral("activePane"), TopLeft);
        }
        const QRegularExpression selectionTag(
            QStringLiteral("<%1selection\\b([^>]*?)(?:/>|>\\s*</%1selection>)").arg(p));
        auto it = selectionTag.globalMatch(text, viewEnd);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            if (match.capturedStart() >= contentEnd)
                break;
            if (attribute(match.captured(1), QStringLiteral("pane"), TopLeft) == pane) {
                selection = match;
                break;
            }
        }
    }

    static QString attribute(const QString &attributes, const QString &name, const QString &fallback)
    {
        const QRegularExpression pattern(QStringLiteral("\\b%1\\s*=\\s*[\"']([^\"']*)[\"']").arg(name));
        const QRegularExpressionMatch match = pattern.match(attributes);
        return match.hasMatch() ? match.captured(1) : fallback;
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
    if (!view.selection.hasMatch())
        return CellRange(1, 1, 1, 1);
    const QString sqref = ViewText::attribute(view.selection.captured(1), QStringLiteral("sqref"), QStringLiteral("A1"));
    const CellRange range(sqref.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty));
    return range.isValid() ? range : CellRange(1, 1, 1, 1);
}

CellReference Worksheet::activeCell() const
{
    const XmlItem *item = sheetViewsItem(*ws());
    const ViewText view(item ? QString::fromUtf8(item->raw) : QString());
    if (!view.selection.hasMatch())
        return CellReference(1, 1);
    const CellReference cell(
        ViewText::attribute(view.selection.captured(1), QStringLiteral("activeCell"), QStringLiteral("A1")));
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
    } else if (view.selection.hasMatch()) {
        text.replace(view.selection.capturedStart(), view.selection.capturedLength(), tag);
    } else {
        text.insert(view.insertAt, tag);
    }
    item->raw = text.toUtf8();
    return true;
}

} // namespace Xlsx
