#pragma once
// Tables whose rows and columns fit what they show: rows a line of text high, columns as wide as their texts, and
// small tables shown whole in a dialog (an example or a row of choices the user reads at a glance).
class QTableView;
class QWidget;

namespace TableFit {

// The height a row of `view` needs to show a line of its text whole, in the view's font: the line of Chinese
// text is measured as laid out, since the font that draws Chinese glyphs is often taller than the one asked for.
// The cell padding of the style sheet and the grid line are included.
int fittingRowHeight(QWidget *view);
// Keeps the rows of `view` at least fittingRowHeight high, and its default row height (of rows without a height of
// their own) just that, now and whenever its font or style changes.
void keepRowsFitting(QTableView *view);

// Widens each column of `view` to show its title and the texts of its first rows whole, but not past a cap (about
// 400 pixels at 96 DPI) unless its pane has room left for the whole text; a column already wider stays so, and the
// user can still widen any column.
void fitColumnsToContents(QTableView *view);
// Keeps fitting the columns of `view` so: when its pane is shown or grows, and when its model is filled again (its
// first rows added or changed); columns are only ever widened, so the user's own widths stay.
void keepColumnsFitting(QTableView *view);

} // namespace TableFit

// Keeps `view` as high as its header, every row and its horizontal scroll bar (when it shows one) need, and its
// columns as wide as their titles and texts (within the shown tables' cap), now and whenever its font, style,
// rows or their sizes change; its rows fit a line of text of its font.
void keepShowingAllRows(QTableView *view);
