#pragma once
#include <QtGlobal>

#if defined(XLSX_LIBRARY)
#define XLSX_EXPORT Q_DECL_EXPORT
#else
#define XLSX_EXPORT Q_DECL_IMPORT
#endif

namespace Xlsx {
// The largest sheet a SpreadsheetML workbook can hold.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;
} // namespace Xlsx
