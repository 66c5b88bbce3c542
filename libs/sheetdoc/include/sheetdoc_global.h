/*
 * Exports marked symbols when SHEETDOC_LIBRARY is defined, otherwise imports them.
 */
#pragma once
#include <QtGlobal>

#if defined(SHEETDOC_LIBRARY)
#define SHEETDOC_EXPORT Q_DECL_EXPORT
#else
#define SHEETDOC_EXPORT Q_DECL_IMPORT
#endif
