/*
 * Turns logical DPI into a factor where 96 is 1.0: 120 by 144 gives 1.25.
 */
#include "widgets/ScreenScale.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

double dpiScale(double dpiX, double dpiY)
{
    return std::min(dpiX, dpiY) / 96.0;
}

double dpiScale()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen, sizes stay unscaled.
    if (!screen)
        return 1.0;
    return dpiScale(screen->logicalDotsPerInchX(), screen->logicalDotsPerInchY());
}
