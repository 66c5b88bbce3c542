#pragma once
// The csv settings the office engine reads and writes csv workbooks with ("Open" of a .csv or .txt file, "Save()"
// of such a workbook): the suites take the system's, this program has its own configuration.
#include "office_global.h"

#include <QString>

namespace Office {

// The codec name ("GBK", "UTF-8"...) and the field separator; "GBK" and "," until set. Any thread may set them.
OFFICE_EXPORT void setCsvFormat(const QString &codec, const QString &separator);

} // namespace Office
