#pragma once
// Outputs that take the place of a file only once they are written whole: the new content goes under a temporary
// name beside the target (FileReplace), and an old file of the target's name goes to the recycle bin only then. A
// refused or failed write leaves the old file byte for byte and nothing under a new name.
#include <QString>

class SheetDoc;
class Worker;

namespace OutputReplace {

// "导出失败：导出位置存在同名文件且无法删除：\n": an old file that would not go to the recycle bin.
extern const QString oldFileRefusal;

// Makes `document`, a new workbook opened at FileReplace::temporaryPath(target), the workbook for `target`: its
// save() writes the temporary file and only then puts it in place, the old file going to the recycle bin
// (Worker::removeFile).
void replaceWhenSaved(SheetDoc &document, const QString &target);
// After a failed save of such a document: true when the old file would not go (the document then said nothing).
bool oldFileStayed(const SheetDoc &document);
// Saves such a document (or any other) through the save every normal-mode tool uses, so the formulas it holds
// store the results they give in it. A refusal is reported once: by the writer's reason when the document gave
// one, by oldFileRefusal and the path for an old file that would not go, else by `failure`.
bool save(SheetDoc &document, Worker *worker, const QString &failure);

// Puts the finished file at `temporary` in the place of `target`. With `trashOld` an old file there goes to the
// recycle bin first; without, it is replaced as a save in place would (覆盖原文件). False after removing the
// temporary file, with the user's text in `error`: oldFileRefusal and the path, or "保存失败：" with the reason.
bool commit(const QString &temporary, const QString &target, bool trashOld, QString *error);
// As above; `oldFileStayed` tells whether a refusal was the old file's that would not go to the recycle bin.
bool commit(const QString &temporary, const QString &target, bool trashOld, QString *error, bool *oldFileStayed);

// A task that changes a file in place changes a copy of it instead: the copy, byte for byte, under a new name beside
// `target` (where it ends once saved, through commit). Empty when the copy failed, with the copy's error text in
// `error`.
QString workingCopy(const QString &source, const QString &target, QString *error);

} // namespace OutputReplace
