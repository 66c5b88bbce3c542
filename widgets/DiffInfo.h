#pragma once
// Options for comparing cell values as texts. The comparing tools apply them to both values before comparing.
#include <QMetaType>
#include <QString>

struct DiffInfo
{
    // Numbers and dates are turned into texts first; when false the values are compared as they are and the
    // options below have no effect.
    bool toText = true;
    bool ignoreCase = false;
    // Spaces, no-break spaces and tabs are removed first.
    bool ignoreSpace = false;
    // Carriage returns and line feeds are removed first.
    bool ignoreLine = false;
    // Full-width punctuation is read as its half-width counterpart.
    bool ignoreSymbols = false;
    // Removed wherever it occurs as a whole, matched with case; empty removes nothing.
    QString excludeChars;

    bool operator==(const DiffInfo &other) const
    {
        return toText == other.toText && ignoreCase == other.ignoreCase && ignoreSpace == other.ignoreSpace
            && ignoreLine == other.ignoreLine && ignoreSymbols == other.ignoreSymbols
            && excludeChars == other.excludeChars;
    }
    bool operator!=(const DiffInfo &other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(DiffInfo)
