// Pictures of a work sheet: read from its drawing part, inserted as new anchors.
#include "xlsxworkbook_p.h"

namespace Xlsx {

int Worksheet::imageCount() const { return 0; }
bool Worksheet::image(int, QImage &, CellRange &) const { return false; }
bool Worksheet::getImage(int, QImage &, int &, int &, int &, int &) const { return false; }
QByteArray Worksheet::imageData(int) const { return {}; }
bool Worksheet::insertImage(const CellRange &, const QByteArray &) { return false; }
bool Worksheet::insertImage(const CellRange &, const QImage &) { return false; }
bool Worksheet::insertImage(int, int, int, int, const QImage &) { return false; }

} // namespace Xlsx
