#pragma once
// Why a save was refused when the workbook cannot be written as it is.
#include "xlsx_global.h"

#include <QString>

namespace Xlsx {

class Document;

// The reason the document's last save was refused (a number that is nan or infinite, with its cell); empty after
// a save that succeeded or failed for want of a file.
XLSX_EXPORT QString saveError(const Document &document);

} // namespace Xlsx
