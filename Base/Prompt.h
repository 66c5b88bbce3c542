#pragma once
// Every message box and every file or folder dialog of the pages, dialogs and tools goes through here, so a test
// can answer them: with a handler installed nothing is shown and the handler's answer is returned instead.
// Message texts are shown as plain text: file, sheet and cell texts never turn into markup.
#include <QFileDialog>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

namespace Prompt {

enum class Kind {
    Information,
    Warning,
    Critical,
    Question,
    OpenFile,       // one existing file
    OpenFiles,      // several existing files
    SaveFile,       // a file name to write
    ExistingFolder, // a folder
};

struct Request
{
    Kind kind = Kind::Information;
    QString title;
    QString text;      // message boxes
    QString directory; // dialogs: the folder (or file) they start at
    QString filter;    // file dialogs
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;

    bool isMessage() const { return kind <= Kind::Question; }
};

struct Answer
{
    QMessageBox::StandardButton button = QMessageBox::NoButton; // message boxes
    QStringList paths; // dialogs; empty = cancelled
};

// Message boxes. The return value is the button pressed.
QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                     QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// File and folder dialogs. An empty answer means the user cancelled.
QString openFileName(QWidget *parent, const QString &title, const QString &directory, const QString &filter = {});
QStringList openFileNames(QWidget *parent, const QString &title, const QString &directory,
                          const QString &filter = {});
QString saveFileName(QWidget *parent, const QString &title, const QString &directory, const QString &filter = {});
QString existingFolder(QWidget *parent, const QString &title, const QString &directory);

// Answers every prompt instead of showing it; an empty handler shows real boxes and dialogs again.
using Handler = std::function<Answer(const Request &)>;
void setHandler(const Handler &handler);

// For tests: while it lives, prompts are recorded and answered from a queue, in order. A prompt with no queued
// answer gets the default: a message box's default button (else its first button: Ok, Yes...), a dialog's
// cancel.
class Script
{
public:
    Script();
    ~Script();
    Script(const Script &) = delete;
    Script &operator=(const Script &) = delete;

    void answerButton(QMessageBox::StandardButton button);
    void answerPaths(const QStringList &paths);
    void answerPath(const QString &path) { answerPaths(path.isEmpty() ? QStringList() : QStringList{path}); }

    // Every prompt asked so far, oldest first.
    const QList<Request> &requests() const { return m_requests; }
    // Forgets the recorded prompts (not the queued answers).
    void clearRequests() { m_requests.clear(); }

    // Runs when a prompt is asked, after it is recorded and before it is answered (tests use it to act while a
    // modal box would be open).
    std::function<void(const Request &)> onRequest;

private:
    Answer answer(const Request &request);

    QList<Answer> m_answers;
    QList<Request> m_requests;
};

} // namespace Prompt
