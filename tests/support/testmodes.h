#pragma once
// A test file whose cases run in each mode (normal, and call mode under the Excel and the WPS flavour) may be
// built as one executable per mode (tabulon_add_mode_tests in tests/CMakeLists.txt sets TABULON_TEST_MODE), so
// that the suite runs the modes side by side. Each executable then takes the cases of its mode; a case of no mode
// of its own names the executable it runs in. Built without the setting, one executable runs every mode.
#include <QString>
#include <QStringList>
#include <QTest>

namespace TestModes {

// Whether this executable runs the cases of `mode`.
inline bool runs(const QString &mode)
{
#ifdef TABULON_TEST_MODE
    return mode == QLatin1String(TABULON_TEST_MODE);
#else
    Q_UNUSED(mode);
    return true;
#endif
}

// The modes of `all` this executable runs, in their order.
inline QStringList of(const QStringList &all)
{
    QStringList here;
    for (const QString &mode : all) {
        if (runs(mode))
            here.append(mode);
    }
    return here;
}

} // namespace TestModes

// Skips the case (or the data row) unless this executable runs `mode`'s cases: it runs in the one that does.
#define TABULON_RUN_IN_MODE(mode)                                                                                  \
    do {                                                                                                           \
        if (!TestModes::runs(mode))                                                                                \
            QSKIP("another executable runs this mode");                                                           \
    } while (false)
