#pragma once

#include "gridstore_global.h"

// Sets up the process's heap for large tables, once, at the start of main (before other threads exist).
// A table of a few hundred thousand rows makes millions of small allocations (cell texts, row lists), and
// with the allocator's defaults the heap grows a few pages at a time, each first touch a page fault. This
// reserves room at the heap's top in one step and asks the system to back it with huge pages, keeps large
// blocks in the heap instead of fresh mappings, gives freed memory back only above a generous threshold, and
// serves every thread from that one heap.
// Nothing else changes: allocations behave as before, only fewer of them reach the system. Later calls do
// nothing.
GRIDSTORE_EXPORT void prepareProcessHeap();

// Gives the heap's free memory back to the system, keeping the reserve at its top and its advice: called once a
// large table's source (a read workbook) is freed. Freed memory stays with the process until then: the heap gives
// back nothing by itself below its generous threshold, nor anything between blocks still in use.
GRIDSTORE_EXPORT void releaseFreeHeap();
