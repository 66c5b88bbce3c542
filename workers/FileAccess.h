#pragma once
// The file system questions the file helpers ask, in one place so tests can answer them: tests run as root, for
// whom every file is readable and writable, so a refusal can only be staged here.
#include <QString>
#include <functional>

namespace FileAccess {

bool isReadable(const QString &path);
bool isWritable(const QString &path);
// Moves a file or folder to the user's trash (the freedesktop trash on Linux).
bool moveToTrash(const QString &path);

struct Overrides {
    std::function<bool(const QString &)> readable;
    std::function<bool(const QString &)> writable;
    std::function<bool(const QString &)> moveToTrash;
    // Whether a finished file may take the place of the path it is written for (FileReplace's last step, which
    // every save replacing a file goes through); a refusal fails that save as a write refused by the folder.
    // (Initialised here so that overrides written before it was added still read whole.)
    std::function<bool(const QString &)> replace = {};
};
// Replaces the answers that are set; an empty Overrides restores the real file system for all four.
void setOverrides(const Overrides &overrides);

} // namespace FileAccess
