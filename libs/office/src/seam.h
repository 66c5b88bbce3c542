#pragma once
// The engine side of the test hooks (officetestseam.h): asked at every member use, silent unless a test set them.
#include <QString>
#include <QVariantList>

namespace Office {
namespace Seam {

enum class Use { Read, Write, Call };

// Whether any hook is in place; the functions below are called only then.
bool active();

// True when a test made this use of the member fail.
bool failing(const QString &member);
bool available(const QString &progId);
// The install path a test put in place of the suites' own; empty when none.
QString installPath();
// Where printing goes: nowhere when a test took the printer away, into a folder a test gave (printFile() names
// the next file there), else the system's printer (toFolder false).
struct PrintTarget
{
    bool available = true;
    bool toFolder = false;
};
PrintTarget printTarget();
QString printFile();
void printed(const QString &workbook, const QString &sheet, int from, int to, int firstPageNumber,
             const QString &file);
// Records a use in the trace when one is running.
void record(Use use, const char *type, const QString &member, const QVariantList &args);

} // namespace Seam

// Whether the task this thread works for was cancelled (watchRunFlag()): long walks over cells stop then.
bool runStopped();

// Counts the steps of a long walk and reads the run flag every few thousand of them.
class WalkCheck
{
public:
    bool stopped() { return (++m_steps & 0xFFF) == 0 && runStopped(); }

private:
    unsigned m_steps = 0;
};

} // namespace Office
