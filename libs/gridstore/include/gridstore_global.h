/*
 * Exports marked symbols when GRIDSTORE_BUILD_LIBRARY is defined, and imports them otherwise.
 */
#pragma once
#include <QtGlobal>

#if defined(GRIDSTORE_BUILD_LIBRARY)
#define GRIDSTORE_EXPORT Q_DECL_EXPORT
#else
#define GRIDSTORE_EXPORT Q_DECL_IMPORT
#endif
