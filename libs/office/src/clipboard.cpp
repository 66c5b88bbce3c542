/*
 * Keeps one clipboard per thread, created on first use there.
 */
#include "clipboard.h"

namespace Office {

Clipboard &threadClipboard()
{
    thread_local Clipboard clipboard;
    return clipboard;
}

} // namespace Office
