#pragma once
// Every message box, text input and file or folder dialog of the pages, dialogs and tools goes through here, so a
// test can answer them: with a handler installed nothing is shown and the handler's answer is returned instead.
// Message texts are shown as plain text: file, sheet and cell texts never turn into markup.
#include <QFileDialog>
#include <QList>
#include <QMessageBox>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

namespace Prompt {

enum class Kind {
    Information,
    Warning,
    Critical,
    Question,
    Choice,         // a question whose buttons show their own words
    TextInput,      // one line of text
    ItemChoice,     // one item of a list
    IntInput,       // a whole number within a range
    OpenFile,       // one existing file
    OpenFiles,      // several existing files
    SaveFile,       // a file name to write
    ExistingFolder, // a folder
};

// The words shown on each button of a choice, in the order given; the standard button stands for it (its role
// places it in the box and picks the button Escape presses) and is what the choice returns.
using ButtonTexts = QList<QPair<QMessageBox::StandardButton, QString>>;

struct Request
{
    Kind kind = Kind::Information;
    QString title;
    QString text;      // message boxes; a text input's label
    QString informativeText; // choices: the line under the text
    QString directory; // dialogs: the folder (or file) they start at
    QString filter;    // file dialogs
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon; // message boxes
    ButtonTexts buttonTexts;                      // choices
    QString initialText;                          // text inputs
    QStringList items;                            // item choices: the list offered
    int currentItem = 0;                          // item choices: the item first shown as chosen
    bool editable = false;                        // item choices: whether another text may be typed
    int intValue = 0;                             // whole-number inputs: the value shown first,
    int intMinimum = 0;                           // the smallest and
    int intMaximum = 0;                           // the largest value accepted,
    int intStep = 1;                              // and the step of the arrows

    bool isMessage() const { return kind <= Kind::Choice; }
};

struct Answer
{
    QMessageBox::StandardButton button = QMessageBox::NoButton; // message boxes
    QStringList paths; // dialogs; empty = cancelled
    QString text;      // text inputs and item choices; a null text = cancelled, an empty one = accepted empty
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

// A question whose buttons show the given words, with the given icon (NoIcon for none). The return value is the
// standard button standing for the one pressed.
QMessageBox::StandardButton choice(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                                   const ButtonTexts &buttons,
                                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                   const QString &informativeText = {});

// A line of text asked for under `label`, starting as `initialText`. On cancel it returns a null string; `ok`, when
// given, tells an accepted empty text from a cancel.
QString textInput(QWidget *parent, const QString &title, const QString &label, const QString &initialText = {},
                  bool *ok = nullptr);

// One of `items` chosen under `label`, `current` first shown as chosen; with `editable` another text may be typed.
// On cancel it returns a null string.
QString itemChoice(QWidget *parent, const QString &title, const QString &label, const QStringList &items,
                   int current = 0, bool editable = false);

// A whole number from `minimum` to `maximum` asked for under `label`, starting at `value`. `ok` tells an accepted
// number from a cancel (which returns `value`). Scripts answer it as a text input: answerText("2") or cancelText().
int intInput(QWidget *parent, const QString &title, const QString &label, int value, int minimum, int maximum,
             int step, bool *ok);

// File and folder dialogs. An empty answer means the user cancelled.
QString openFileName(QWidget *parent, const QString &title, const QString &directory, const QString &filter = {});
QStringList openFileNames(QWidget *parent, const QString &title, const QString &directory,
                          const QString &filter = {});
QString saveFileName(QWidget *parent, const QString &title, const QString &directory, const QString &filter = {});
QString existingFolder(QWidget *parent, const QString &title, const QString &directory);

// The dialog the file and folder prompts show (not yet run): it starts in `directory`, or in the nearest folder
// above it that exists; a save dialog given a file path proposes that file's name.
QFileDialog *createFileDialog(QWidget *parent, Kind kind, const QString &title, const QString &directory,
                              const QString &filter);

// The box a message prompt shows (not yet run). A text of more than twenty lines scrolls in a pane that keeps
// the box within the screen; a shorter one is a plain message box.
QDialog *createMessageBox(QWidget *parent, const Request &request);

// Answers every prompt instead of showing it; an empty handler shows real boxes and dialogs again.
using Handler = std::function<Answer(const Request &)>;
void setHandler(const Handler &handler);

// For tests: while it lives, prompts are recorded and answered from a queue, in order. A prompt with no queued
// answer gets the default: a message box's default button (else its first button: Ok, Yes...), a text input's or
// a dialog's cancel.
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
    // Accepts the next text input with `text` (which may be empty), or picks `text` in the next item choice.
    void answerText(const QString &text);
    void cancelText();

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
