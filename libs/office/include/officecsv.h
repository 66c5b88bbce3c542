#pragma once
// The csv settings the office engine reads and writes csv workbooks with ("Open" of a .csv or .txt file, "Save()"
// of such a workbook): the suites take the system's, this program has its own configuration.
#include "office_global.h"

#include <QString>
#include <QStringList>

class QAxObject;

namespace Office {

// The codec name ("GBK", "UTF-8"...) and the field separator; "GBK" and "," until set. Any thread may set them.
OFFICE_EXPORT void setCsvFormat(const QString &codec, const QString &separator);

// Whether the workbook (a "Workbook" object, or any object of one) was read from csv in another codec than the
// configured one, its text not being clean in it; `configured` and `used` then name both codecs.
OFFICE_EXPORT bool csvReadInOtherCodec(const QAxObject *workbook, QString *configured, QString *used);

// What the saves of the workbook (a "Workbook" object, or any object of one) wrote otherwise than it holds, or
// left out, one line each naming the workbook: a yen sign in the full-width form a codec holds, an object of an
// xls sheet that could not be converted, what an xls file cannot hold. Copies into the workbook add what they left
// out. Taken once.
OFFICE_EXPORT QStringList takeSaveNotes(const QAxObject *workbook);

} // namespace Office
