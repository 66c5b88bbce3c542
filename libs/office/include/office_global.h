/*
 * Marks symbols as exported while the library is built, imported elsewhere.
 */
#pragma once
#include <QtGlobal>

#if defined(OFFICE_LIBRARY)
#define OFFICE_EXPORT Q_DECL_EXPORT
#else
#define OFFICE_EXPORT Q_DECL_IMPORT
#endif
