#pragma once
// What the table page tests share: answering the modal dialogs a command opens (sheet choice, range dialog) as a
// user would and its text inputs through the prompt script, finding menu entries, workbooks written by openpyxl,
// and small models.
#include "dialogs/Prompt.h"
#include "app/Startup.h"

#include <GridStore.h>

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QPointer>
#include <QTableView>
#include <QTableWidget>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <functional>

namespace TablePageTest {

// Dresses `page` in the program's style sheet (its 11-point font among the rest), as the program shows it.
inline void wearProgramLook(QWidget *page)
{
    page->setStyleSheet(readStyleSheet());
    page->ensurePolished();
}

// The rows of `view` too low for a line of Chinese text in the view's font (glyphs as laid out, plus the cell
// padding), as "row:height"; empty when every row fits.
inline QStringList rowsTooLow(const QTableView *view)
{
    QTextLayout layout(QStringLiteral("王经理白板"), view->font());
    layout.beginLayout();
    const qreal line = layout.createLine().height();
    layout.endLayout();
    const int least = qMax(int(std::ceil(line)),
                           QFontMetrics(view->font()).boundingRect(QStringLiteral("王经理白板")).height())
                      + 4;
    QStringList low;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        if (!view->isRowHidden(row) && view->rowHeight(row) < least)
            low << QStringLiteral("%1:%2<%3").arg(row).arg(view->rowHeight(row)).arg(least);
    }
    return low;
}

// What a user sees of the tick in cell (row, column) of a table of ticks once they clicked it: empty when the cell
// shows nothing beside its tick; else why not ("selected", "editor", "focus frame": the cell drawn as current
// differs from the cell drawn as any other).
inline QStringList besideTheTick(QAbstractItemView *view, int row, int column)
{
    const QModelIndex index = view->model()->index(row, column);
    const QRect rect = view->visualRect(index);
    QStringList seen;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    if (view->selectionModel()->hasSelection())
        seen << QStringLiteral("selected");
    // An open editor is a widget of the viewport's own.
    if (view->indexWidget(index) || !view->viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).isEmpty())
        seen << QStringLiteral("editor");
    const auto drawn = [&](QStyle::State state) {
        QImage image(rect.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        option.rect = QRect(QPoint(0, 0), rect.size());
        option.state = state;
        option.widget = view;
        view->itemDelegate(index)->paint(&painter, option, index);
        return image;
    };
    const QStyle::State plain = QStyle::State_Enabled | QStyle::State_Active;
    if (drawn(plain | QStyle::State_HasFocus) != drawn(plain))
        seen << QStringLiteral("focus frame");
    return seen;
}

// Runs `act` on the next modal window that opens (polled, so it works inside the window's own event loop).
inline void onNextModal(const std::function<void(QWidget *)> &act)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QPointer<QWidget> before = QApplication::activeModalWidget();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, before] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == before)
            return;
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start();
}

// Answers the next sheet choice as a user would: ticks the sheet named `name` and accepts; `offered`, when given,
// receives the names the choice listed.
inline void answerSheetChoice(const QString &name, QStringList *offered = nullptr)
{
    onNextModal([name, offered](QWidget *modal) {
        const auto *table = modal->findChild<QTableWidget *>();
        for (int row = 0; table && row < table->rowCount(); ++row) {
            const QString listed = table->item(row, 1) ? table->item(row, 1)->text() : QString();
            if (offered)
                offered->append(listed);
            if (listed == name)
                table->item(row, 0)->setCheckState(Qt::Checked);
        }
        QMetaObject::invokeMethod(modal, "slotOnPushButtonAcceptClicked");
    });
}

// Queues the answer of the next text input: `text` accepted as typed, or a cancel for a null text.
inline void answerInput(Prompt::Script &script, const QString &text)
{
    if (text.isNull())
        script.cancelText();
    else
        script.answerText(text);
}

// The message boxes asked so far, oldest first, each as "title|text".
inline QStringList messages(const Prompt::Script &script)
{
    QStringList texts;
    for (const Prompt::Request &request : script.requests()) {
        if (request.isMessage())
            texts.append(request.title + QLatin1Char('|') + request.text);
    }
    return texts;
}

// Answers the save dialog with `path`, presses `button` and waits until `exported` heard the export's end and one
// box said "导出成功：" with the path.
inline void exportThrough(QPushButton *button, QSignalSpy &exported, const QString &path)
{
    Prompt::Script script;
    script.answerPath(path);
    const int before = exported.count();
    button->click();
    QTRY_VERIFY_WITH_TIMEOUT(exported.count() > before, 60000);
    QTRY_COMPARE(messages(script), QStringList{QStringLiteral("提示|导出成功：") + QDir::toNativeSeparators(path)});
}

// The labels of the text inputs asked so far, oldest first.
inline QStringList inputLabels(const Prompt::Script &script)
{
    QStringList labels;
    for (const Prompt::Request &request : script.requests()) {
        if (request.kind == Prompt::Kind::TextInput)
            labels.append(request.text);
    }
    return labels;
}

// The entry of that text in the menu or, depth first, in its submenus.
inline QAction *findAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text && !action->menu())
            return action;
        if (action->menu()) {
            if (QAction *found = findAction(action->menu(), text))
                return found;
        }
    }
    return nullptr;
}

// The entry of that text in the submenu of that title.
inline QAction *findAction(QMenu *menu, const QString &submenu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->menu() && action->menu()->title() == submenu)
            return findAction(action->menu(), text);
    }
    return nullptr;
}

// The menu most recently opened as a child of `parent`.
inline QMenu *openMenu(QWidget *parent)
{
    const QList<QMenu *> menus = parent->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
    return menus.isEmpty() ? nullptr : menus.last();
}

// The texts of a menu's entries (submenus by title), in order.
inline QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// A model of text rows under the given titles.
inline void fillModel(GridStore *model, const QStringList &titles, const QList<QVariantList> &rows)
{
    model->clear();
    model->setColumnCount(titles.size());
    model->setHeadList(titles);
    for (const QVariantList &row : rows)
        model->appendRow(row);
}

inline QStringList columnTexts(const QAbstractItemModel *model, int column)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts.append(model->data(model->index(row, column)).toString());
    return texts;
}

// The rows of a model as "a|b|c" texts.
inline QStringList rowTexts(const QAbstractItemModel *model)
{
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells.append(model->data(model->index(row, column)).toString());
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

// The rows of a sheet table as the user reads them: "工作表|总行数|总列数|行范围|列范围", "|调整" when the row's range
// button is enabled.
inline QStringList sheetRows(const QTableWidget *table)
{
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 1; column <= 5; ++column)
            cells.append(table->item(row, column) ? table->item(row, column)->text() : QString());
        const QWidget *range = table->cellWidget(row, 6);
        rows.append(cells.join(QLatin1Char('|')) + (range && range->isEnabled() ? QStringLiteral("|调整") : QString()));
    }
    return rows;
}

} // namespace TablePageTest
