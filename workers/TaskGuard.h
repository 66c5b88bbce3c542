#pragma once
// The boundary of a worker's slot: whatever the task's work throws (std::bad_alloc included) ends that task with
// an error the page shows, instead of unwinding into the thread's event loop, which would end the program.
#include <functional>

class Worker;

// Runs `work`. An escaping exception is reported through the worker's workerOnError as "任务异常结束：" and its
// text; the result is then false.
bool runGuarded(Worker *worker, const std::function<void()> &work);
