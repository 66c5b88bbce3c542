#pragma once
// Small tables shown whole in a dialog: an example or a row of choices the user reads at a glance.
class QTableView;

// Keeps `view` as high as its header, every row and its horizontal scroll bar (when it shows one) need, and its
// columns as wide as their titles and texts (within the shown tables' cap), now and whenever its font, style,
// rows or their sizes change; its rows fit a line of text of its font.
void keepShowingAllRows(QTableView *view);
