#include "widgets/TableFit.h"

#include "widgets/DateTimeDelegate.h"
#include "widgets/ScreenScale.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTextLayout>
#include <QVector>

#include <cmath>
#include <vector>

namespace TableFit {

namespace {

// Follows a view's font: its rows' least and default heights fit a line of text again after each change.
class RowFit : public QObject
{
public:
    explicit RowFit(QTableView *view) : QObject(view), m_view(view)
    {
        setObjectName(QStringLiteral("rowFit"));
        view->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_view
            && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
                || event->type() == QEvent::Polish || event->type() == QEvent::Show))
            apply();
        return false;
    }

private:
    void apply()
    {
        const int fit = fittingRowHeight(m_view);
        QHeaderView *rows = m_view->verticalHeader();
        rows->setMinimumSectionSize(fit);
        // Rows of no height of their own (a table loaded without the sheet's sizes, rows added later) are a line
        // of text high, not the style's taller default.
        if (rows->defaultSectionSize() != fit)
            rows->setDefaultSectionSize(fit);
        // Rows already there that are lower grow to the fitting height.
        for (int row = 0; row < rows->count(); ++row) {
            if (rows->sectionSize(row) > 0 && rows->sectionSize(row) < fit)
                rows->resizeSection(row, fit);
        }
    }

    QTableView *m_view;
};

} // namespace

int fittingRowHeight(QWidget *view)
{
    view->ensurePolished();
    QTextLayout layout(QStringLiteral("王经理白板Ag"), view->font());
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const int textHeight = qMax(int(std::ceil(line.height())), QFontMetrics(view->font()).height());
    // Two pixels of cell padding above and below, the grid line, and a pixel of air.
    return textHeight + 2 * 2 + 1 + 1;
}

namespace {

// The width the view's delegate gives a cell, found more cheaply where that is exact. The table pages draw with a
// DateTimeDelegate: for a cell without check box, decoration or size of its own whose text it gives (its cellText,
// or a text value with its line feeds as line separators), its size hint is the width of that text laid out in the
// cell's font (the cell's own resolved over the view's), wrapped at words within a line no text reaches, plus the
// fixed margins of QItemDelegate (the focus frame's, once around the text's rectangle and once around the cell).
// Such a text is laid out so here, once per font, through one font object per font, which finds its font engines
// once instead of once per cell; a number the delegate writes itself is asked of it once per value and font. Every
// other cell is asked of the delegate.
class CellWidths
{
public:
    explicit CellWidths(const QStyleOptionViewItem &option) : m_option(option)
    {
        const QStyle *frameStyle = option.widget ? option.widget->style() : QApplication::style();
        m_margins = 2 * (QApplication::style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, nullptr) + 1)
                    + 2 * (frameStyle->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1);
        m_textOption.setWrapMode(QTextOption::WordWrap);
    }

    int width(QAbstractItemDelegate *delegate, const QModelIndex &index)
    {
        auto *dates = dynamic_cast<DateTimeDelegate *>(delegate);
        if (!dates || index.data(Qt::SizeHintRole).isValid() || index.data(Qt::DecorationRole).isValid()
            || index.data(Qt::CheckStateRole).isValid())
            return delegate->sizeHint(m_option, index).width();
        QString text = dates->cellText(index);
        const QVariant font = index.data(Qt::FontRole);
        FontTexts &texts =
            textsOf(font.isValid() ? qvariant_cast<QFont>(font).resolve(m_option.font) : m_option.font);
        if (text.isNull()) {
            const QVariant value = index.data(Qt::DisplayRole);
            const int type = value.userType();
            if (type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong)
                text = m_numbers.displayText(value, m_option.locale);
            else if (type == QMetaType::QString)
                text = value.toString();
            else
                return delegate->sizeHint(m_option, index).width();
        }
        return textWidth(texts, text) + m_margins;
    }

private:
    struct FontTexts
    {
        QFont font;
        QHash<QString, int> widths; // of texts, without the margins
    };

    FontTexts &textsOf(const QFont &font)
    {
        for (FontTexts &known : m_fonts) {
            if (known.font == font)
                return known;
        }
        m_fonts.push_back({font, {}});
        return m_fonts.back();
    }

    int textWidth(FontTexts &texts, const QString &text)
    {
        const auto found = texts.widths.constFind(text);
        if (found != texts.widths.constEnd())
            return found.value();
        QTextLayout layout(QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator), texts.font);
        layout.setTextOption(m_textOption);
        qreal widest = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(1 << 20);
            widest = qMax(widest, line.naturalTextWidth());
        }
        layout.endLayout();
        const int width = int(std::ceil(widest));
        texts.widths.insert(text, width);
        return width;
    }

    const QStyleOptionViewItem &m_option;
    int m_margins = 0;
    QTextOption m_textOption;
    QStyledItemDelegate m_numbers;
    std::vector<FontTexts> m_fonts;
};

// What each column needs to show its title and the texts of its first rows whole (0 for a hidden column).
QVector<int> neededWidths(QTableView *view, int limit)
{
    QAbstractItemModel *model = view->model();
    // The first rows stand for the column: measuring a whole large sheet would hold the page up.
    constexpr int sampledRows = 500;
    QHeaderView *header = view->horizontalHeader();
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    CellWidths cells(option);
    const int rows = qMin(model->rowCount(), sampledRows);
    QVector<int> needed(model->columnCount(), 0);
    for (int column = 0; column < needed.size(); ++column) {
        if (view->isColumnHidden(column))
            continue;
        int width = header->isHidden() ? 0 : header->sectionSizeHint(column);
        for (int row = 0; row < rows && width < limit; ++row) {
            const QModelIndex index = model->index(row, column);
            if (view->columnSpan(row, column) > 1 || !index.data(Qt::DisplayRole).isValid())
                continue;
            width = qMax(width, cells.width(view->itemDelegate(index), index));
        }
        needed[column] = qMin(width, limit);
    }
    return needed;
}

// Widens the columns to what they need: each up to the cap, then, while the pane has room left, the columns the
// cap cut up to their whole text, so a long name or path shows whole when the pane can hold it.
void applyWidths(QTableView *view, const QVector<int> &needed)
{
    QHeaderView *header = view->horizontalHeader();
    const int cap = qRound(400 * dpiScale());
    QVector<int> widths(needed.size(), 0);
    int total = 0;
    for (int column = 0; column < needed.size(); ++column) {
        if (view->isColumnHidden(column))
            continue;
        widths[column] = qMax(header->sectionSize(column), qMin(needed.at(column), cap));
        total += widths.at(column);
    }
    int spare = view->viewport()->width() - total;
    for (int column = 0; column < needed.size() && spare > 0; ++column) {
        const int more = qMin(needed.at(column) - widths.at(column), spare);
        if (more > 0) {
            widths[column] += more;
            spare -= more;
        }
    }
    const bool painting = header->updatesEnabled();
    header->setUpdatesEnabled(false);
    for (int column = 0; column < widths.size(); ++column) {
        if (widths.at(column) > header->sectionSize(column))
            header->resizeSection(column, widths.at(column));
    }
    header->setUpdatesEnabled(painting);
}

// Follows a table's pane and contents: a pane grown, or a table filled or refilled, widens its columns again.
class ColumnFit : public QObject
{
public:
    explicit ColumnFit(QTableView *view) : QObject(view), m_view(view)
    {
        setObjectName(QStringLiteral("columnFit"));
        view->installEventFilter(this);
        connect(view->horizontalHeader(), &QHeaderView::sectionCountChanged, this, [this] { schedule(true); });
        watchModel();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_view && (event->type() == QEvent::Show || event->type() == QEvent::Resize))
            schedule(false);
        return false;
    }

private:
    void watchModel()
    {
        QAbstractItemModel *model = m_view->model();
        if (!model || model == m_model)
            return;
        m_model = model;
        connect(model, &QAbstractItemModel::modelReset, this, [this] { schedule(true); });
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first) {
            if (first < 500)
                schedule(true);
        });
        connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &topLeft) {
            if (topLeft.row() < 500)
                schedule(true);
        });
    }

    // Changes come in bursts (a table filled row by row): one fit after the burst.
    void schedule(bool remeasure)
    {
        m_remeasure = m_remeasure || remeasure;
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(this, [this] { apply(); }, Qt::QueuedConnection);
    }

    void apply()
    {
        m_pending = false;
        watchModel();
        if (!m_view->model() || !m_view->isVisible())
            return;
        if (m_remeasure || m_needed.size() != m_view->model()->columnCount())
            m_needed = neededWidths(m_view, qMax(m_view->viewport()->width(), qRound(400 * dpiScale())));
        m_remeasure = false;
        applyWidths(m_view, m_needed);
    }

    QTableView *m_view;
    QPointer<QAbstractItemModel> m_model;
    QVector<int> m_needed;
    bool m_pending = false;
    bool m_remeasure = true;
};

} // namespace

void fitColumnsToContents(QTableView *view)
{
    if (!view->model())
        return;
    const int limit = qMax(view->viewport()->width(), qRound(400 * dpiScale()));
    applyWidths(view, neededWidths(view, limit));
}

void keepColumnsFitting(QTableView *view)
{
    if (!view->findChild<QObject *>(QStringLiteral("columnFit"), Qt::FindDirectChildrenOnly))
        new ColumnFit(view);
}

void keepRowsFitting(QTableView *view)
{
    if (!view->findChild<QObject *>(QStringLiteral("rowFit"), Qt::FindDirectChildrenOnly))
        new RowFit(view);
}

} // namespace TableFit

namespace {

class AllRowsFit : public QObject
{
public:
    explicit AllRowsFit(QTableView *view) : QObject(view), m_view(view)
    {
        view->installEventFilter(this);
        connect(view->verticalHeader(), &QHeaderView::sectionResized, this, [this] { apply(); });
        connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { apply(); });
        connect(view->horizontalHeader(), &QHeaderView::geometriesChanged, this, [this] { apply(); });
        // Rows come and go through the header (the model may outlive the view's own parts when both go).
        connect(view->verticalHeader(), &QHeaderView::sectionCountChanged, this, [this] { apply(); });
        apply();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_view
            && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
                || event->type() == QEvent::Polish || event->type() == QEvent::Show
                || event->type() == QEvent::Resize))
            apply();
        return false;
    }

private:
    void apply()
    {
        const QHeaderView *columns = m_view->horizontalHeader();
        const int header = columns->isHidden() ? 0 : qMax(columns->height(), columns->sizeHint().height());
        const int rows = m_view->verticalHeader()->length();
        // The scroll bar shows when the columns are wider than the view.
        const bool scrolls = m_view->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn
                             || (m_view->horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded
                                 && columns->length() > m_view->viewport()->width());
        const int bar = scrolls ? m_view->horizontalScrollBar()->sizeHint().height() : 0;
        const int height = header + rows + bar + 2 * m_view->frameWidth();
        if (m_view->height() != height || m_view->minimumHeight() != height)
            m_view->setFixedHeight(height);
        // Titles whole, too.
        TableFit::fitColumnsToContents(m_view);
    }

    QTableView *m_view;
};

} // namespace

void keepShowingAllRows(QTableView *view)
{
    TableFit::keepRowsFitting(view);
    view->setProperty("showsAllRows", true);
    new AllRowsFit(view);
}
