#include "widgets/TableFit.h"

#include "Base/TablePage.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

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
        TablePage::fitColumnsToContents(m_view);
    }

    QTableView *m_view;
};

} // namespace

void keepShowingAllRows(QTableView *view)
{
    TablePage::keepRowsFitting(view);
    view->setProperty("showsAllRows", true);
    new AllRowsFit(view);
}
