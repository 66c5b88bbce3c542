#pragma once
// The read-only information pages of the bottom bar: an HTML resource in a fixed-size dialog whose links open in the
// desktop's browser.
#include <QSize>
#include <QString>

class QDialog;
class QWidget;

struct InfoPage {
    QString title;
    QSize size;
    QString resource;

    static InfoPage download();
    static InfoPage help();
    static InfoPage license();
};

// Builds the page's dialog; a resource that cannot be read gives an empty page.
QDialog *createInfoDialog(const InfoPage &page, QWidget *parent);

// Shows the page modally over `parent` and returns when it is closed.
void showInfoPage(const InfoPage &page, QWidget *parent);
