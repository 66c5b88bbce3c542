/*
 * Marks symbols as exported while the library is built, imported elsewhere.
 */
#pragma once
#include <QtGlobal>

#if defined(HOSTPROBE_BUILD_LIBRARY)
#define HOSTPROBE_EXPORT Q_DECL_EXPORT
#else
#define HOSTPROBE_EXPORT Q_DECL_IMPORT
#endif
