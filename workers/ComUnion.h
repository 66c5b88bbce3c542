#pragma once
// Ranges of one sheet joined into one through the application's "Union", so that one call (a Delete) serves them all.
#include <QAxObject>

#include <memory>
#include <vector>

// The union of `ranges` (at least one; none null). "Union" takes at most thirty ranges at a call: the union so far
// is passed on with the next ones. Null when the suite refuses a call.
std::unique_ptr<QAxObject> comUnion(QAxObject *application, const std::vector<QAxObject *> &ranges);
