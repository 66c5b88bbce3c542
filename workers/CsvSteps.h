#pragma once
// The steps the CSV tools' workers share for one file: reading it whole with the settings' read codec and
// separator, leaving its empty rows out, writing rows with the write codec and separator, or copying its rows
// from file to file as a stream; and the progress.
#include "workers/CsvSet.h"

#include <csvcopy.h>
#include <csvvariantdata.h>
#include <csvwriter.h>

#include <QString>

class Worker;

namespace CsvSteps {

// "\n开始读取：" + name, then the whole file into `data` (cleared first). A file that cannot be read or holds no row
// is reported and gives false. A file read in another codec than the chosen one is said in the log.
bool read(Worker &worker, const QString &path, const QString &name, const CsvSet &set, Csv::VariantData &data);

// The log line of a file read in another codec than the chosen one, when it was.
void reportCodec(Worker &worker, const QString &name, const CsvSet &set, const Csv::ReadReport &report);

// After a file's rows were counted as a stream: its codec line, then "文件为空" (false) or its row count.
bool reportRows(Worker &worker, const QString &name, const CsvSet &set, const Csv::CopyReport &report);

// Whether the file is a regular file that can be opened and holds any bytes; when not, the file's line is logged
// ("读取失败" or "文件为空") and it is to be skipped. Checked before an output is claimed for a streamed copy.
bool readableAndNotEmpty(Worker &worker, const QString &path, const QString &name);

// The settings of a streamed copy: the read and write codecs and separators, empty rows left out with 跳过空行.
Csv::CopySettings copySettings(const CsvSet &set);

// Removes the empty rows while the task runs and logs how many; false, reported, when no row remains.
bool removeEmptyRows(Worker &worker, const QString &name, Csv::VariantData &data);
// The same log for `removed` empty rows left out and `remaining` rows kept.
bool reportEmptyRows(Worker &worker, const QString &name, int removed, int remaining);

// Writes the rows with the write codec and separator (fields quoted where they must be); false with the reason.
bool write(const QString &path, const Csv::VariantData &data, const CsvSet &set, Csv::Writer::WriteMode mode,
           QString *error = nullptr);

// The ceiling of done x 100 / total.
int progressOf(int done, int total);

} // namespace CsvSteps
