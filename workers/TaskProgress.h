#pragma once
// The progress rule of the tasks that count lines (rows or columns) against a total.
#include <QtGlobal>

class Worker;

// Sends workerComplete when the whole percentage of the worker's progress over `total` (rounded down) has grown
// since the lines last reported (lastProgress), with the percentage rounded up; lastProgress then takes progress.
// So 11 of 1000 lines send 2 after 0. Returns whether it sent.
bool reportLineProgress(Worker *worker, qint64 total);
