#include "app/AppWindow.h"
#include "app/Startup.h"

#include <ProcessHeap.h>

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    prepareProcessHeap();
    prepareApplication();
    // The locale codec stays Qt's default (UTF-8 here): a GBK locale codec would garble Chinese file names.
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(TABULON_VERSION));
    // The program's icon, for every window that sets none of its own (the tool pages).
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/Tabulon.png")));
    installQtTranslations(&app);
    app.setStyleSheet(readStyleSheet());
    installPlaceholderLook(&app);

    auto *window = new AppWindow;
    window->show();
    const int code = app.exec();
    window->deleteLater();
    return code;
}
