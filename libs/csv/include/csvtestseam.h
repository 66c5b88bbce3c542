#pragma once
// A way in for tests between a CSV file's open and the read of its bytes, where they change the file as another
// program may while it is read.
#include "csv_global.h"

#include <QString>

#include <functional>

namespace Csv {
namespace TestSeam {

// Called with the file's path each time the reader is about to read a file's bytes (once at the open, and again
// where a copy reads the file anew as it goes); an empty function removes it.
CSV_EXPORT void setBeforeRead(std::function<void(const QString &path)> hook);

} // namespace TestSeam
} // namespace Csv
