/*
 * Exports symbols marked CSV_EXPORT where CSV_BUILD_LIBRARY is defined, and imports them
 * elsewhere.
 */
#pragma once
#include <QtGlobal>

#if defined(CSV_BUILD_LIBRARY)
#define CSV_EXPORT Q_DECL_EXPORT
#else
#define CSV_EXPORT Q_DECL_IMPORT
#endif
