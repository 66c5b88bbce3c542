#pragma once
// A direction relative to a sheet's used range: where the header-insertion and extraction tools put things.
// Stored and passed as its number (1 to 4).
#include <QMetaType>

enum class DirectType {
    Top = 1,
    Bottom = 2,
    Left = 3,
    Right = 4,
};

Q_DECLARE_METATYPE(DirectType)
