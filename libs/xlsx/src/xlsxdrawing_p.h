#pragma once
#include <QByteArray>
#include <QString>

#include <functional>

namespace Xlsx {

class WorksheetData;

// Relates the drawing of `sheet` (made when it has none) to `part` by a relationship of `type` ("chart",
// "image"...) and adds, at the drawing's end, the anchor `anchor` makes of that relationship's id and a shape id
// the drawing does not use yet.
bool addRelatedAnchor(WorksheetData &sheet, const char *type, const QString &part,
                      const std::function<QByteArray(const QString &relId, int shapeId)> &anchor);

} // namespace Xlsx
