/*
 * Turns a page description (title, size, HTML resource) into a dialog holding one text browser.
 * The three factories supply the descriptions, createInfoDialog builds the widgets, and
 * showInfoPage runs the dialog and disposes of it.
 */
#include "app/InfoPages.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

InfoPage InfoPage::download()
{
    return {QStringLiteral("下载地址"), QSize(640, 420), QStringLiteral(":/html/Download.html")};
}

InfoPage InfoPage::help()
{
    return {QStringLiteral("常见问题"), QSize(640, 480), QStringLiteral(":/html/Help.html")};
}

InfoPage InfoPage::license()
{
    return {QStringLiteral("使用开源库声明"), QSize(640, 480), QStringLiteral(":/html/License.html")};
}

QDialog *createInfoDialog(const InfoPage &page, QWidget *parent)
{
    QString html;
    QFile file(page.resource);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        html = QString::fromUtf8(file.readAll());
        file.close();
    }

    auto *dialog = new QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint);
    dialog->setWindowTitle(page.title);
    dialog->setFixedSize(page.size);
    // Layout and browser both belong to the dialog, so deleting the dialog frees them too.
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *browser = new QTextBrowser(dialog);
    layout->addWidget(browser);
    browser->setHtml(html);
    // The page never navigates: a link goes to the desktop's own handler.
    browser->setOpenLinks(false);
    browser->setOpenExternalLinks(false);
    // The browser is also the context object, so the connection ends with it.
    QObject::connect(browser, &QTextBrowser::anchorClicked, browser,
                     [](const QUrl &url) { QDesktopServices::openUrl(url); });
    return dialog;
}

void showInfoPage(const InfoPage &page, QWidget *parent)
{
    QDialog *dialog = createInfoDialog(page, parent);
    dialog->exec();
    // Without this the dialog would stay allocated as a child of `parent` after closing, one more
    // for each showing.
    dialog->deleteLater();
}
