#pragma once
// The workbooks a listing read whole and kept for the next SheetDoc that opens them (see SheetDocList::KeepRead).
#include <QString>

#include <memory>

class QFileInfo;
class QObject;
namespace Xlsx {
class Document;
}

namespace SheetDocKeep {

// Whether a listing on this thread reads the xlsx workbook `file` whole and keeps it: keeping is on for the thread
// and the file fits in what may be kept.
bool keeping(const QFileInfo &file);
// Keeps a workbook read from `file` (a replaced earlier one of the same file is dropped).
void keep(const QFileInfo &file, std::unique_ptr<Xlsx::Document> document);
// The workbook kept for the file at `canonicalPath`, now owned by `parent`; null when none is kept or the file
// changed since it was read (the kept one is dropped then).
Xlsx::Document *take(const QString &canonicalPath, QObject *parent);

} // namespace SheetDocKeep
