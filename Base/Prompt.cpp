/*
 * Puts questions to the user and blocks until each is answered. Messages and choices become a
 * Request for showBox, file and folder questions go through askPaths, and textInput handles
 * itself. All three first look for the one process-wide handler and open a Qt dialog only when
 * none is set. Script installs itself as that handler, records what is asked and replays queued
 * answers in order.
 */
#include "Base/Prompt.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QInputDialog>
#include <QMessageBox>
#include <QTextDocument>

namespace Prompt {

namespace {

// Handing out a reference lets setHandler assign through it. As a local static the handler is
// built on first use, so it does not depend on the initialization order of other globals. While it
// is empty, real dialogs show.
Handler &currentHandler()
{
    static Handler handler;
    return handler;
}

// Serves showMessage only; choice takes its icon from the caller.
QMessageBox::Icon iconOf(Kind kind)
{
    switch (kind) {
    case Kind::Warning:
        return QMessageBox::Warning;
    case Kind::Critical:
        return QMessageBox::Critical;
    case Kind::Question:
        return QMessageBox::Question;
    default:
        return QMessageBox::Information;
    }
}

QMessageBox::StandardButton showBox(QWidget *parent, const Request &request)
{
    // Asked before any widget is built. The handler gets the whole request, including button words
    // and informative text.
    if (currentHandler())
        return currentHandler()(request).button;

    QMessageBox box(request.icon, request.title, request.text, request.buttons, parent);
    // Keeps characters such as "<" in file names visible instead of letting Qt guess at rich text.
    box.setTextFormat(Qt::PlainText);
    // The informative line has no format of its own: text that could pass for markup is shown escaped.
    if (!request.informativeText.isEmpty())
        box.setInformativeText(Qt::mightBeRichText(request.informativeText)
                                   ? Qt::convertFromPlainText(request.informativeText)
                                   : request.informativeText);
    // Only the label changes: callers still get the standard button value back. A button the box
    // does not have is skipped.
    for (const auto &named : request.buttonTexts) {
        if (QAbstractButton *shown = box.button(named.first))
            shown->setText(named.second);
    }
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    const int result = box.exec();
    // The clicked button decides; the result of exec stands in when the box recorded none.
    return box.clickedButton() ? box.standardButton(box.clickedButton())
                               : static_cast<QMessageBox::StandardButton>(result);
}

QMessageBox::StandardButton showMessage(QWidget *parent, Kind kind, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton)
{
    Request request;
    request.kind = kind;
    request.title = title;
    request.text = text;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    request.icon = iconOf(kind);
    return showBox(parent, request);
}

QStringList askPaths(QWidget *parent, Kind kind, const QString &title, const QString &directory,
                     const QString &filter)
{
    Request request;
    request.kind = kind;
    request.title = title;
    request.directory = directory;
    request.filter = filter;
    // The handler's list goes back uncut, even for the kinds that take one path; firstOf trims it
    // in the callers.
    if (currentHandler())
        return currentHandler()(request).paths;

    QFileDialog *dialog = createFileDialog(parent, kind, title, directory, filter);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    const QStringList paths = accepted ? dialog->selectedFiles() : QStringList();
    // The selection is read before this. Although the dialog has a parent, it is deleted here so
    // that used dialogs do not pile up until the parent goes.
    delete dialog;
    if (kind == Kind::OpenFiles || paths.isEmpty())
        return paths;
    return QStringList{paths.first()};
}

// The nearest folder at or above `path` that exists; the home folder when none does.
QString existingFolderOf(const QString &path)
{
    QString folder = QDir::cleanPath(path.isEmpty() ? QDir::homePath() : path);
    // Climbs one level per turn. At a root, path() returns the root itself, so a missing drive
    // ends in the home folder instead of looping forever.
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            return QDir::homePath();
        folder = parent;
    }
    return folder;
}

QString firstOf(const QStringList &paths)
{
    return paths.isEmpty() ? QString() : paths.first();
}

} // namespace

// Builds and configures the dialog without showing it; the caller runs and deletes it.
QFileDialog *createFileDialog(QWidget *parent, Kind kind, const QString &title, const QString &directory,
                              const QString &filter)
{
    // Starts in the given folder; a missing one (a user without a Desktop folder) gives way to the nearest folder
    // above it, and never turns into a file name. Only a save dialog proposes a name: the last part of a path that
    // is not a folder.
    const QFileInfo given(directory);
    // For a save proposal "/home/u/Desktop/Report.xlsx" this is false: the dialog opens in
    // "/home/u/Desktop", or in "/home/u" if Desktop is missing, and "Report.xlsx" is filled in
    // below. An empty directory counts as a folder, so no empty name is selected.
    const bool isFolder = directory.isEmpty() || given.isDir();
    auto *dialog = new QFileDialog(parent, title, existingFolderOf(isFolder ? directory : given.path()), filter);
    switch (kind) {
    case Kind::OpenFile:
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
    case Kind::OpenFiles:
        dialog->setFileMode(QFileDialog::ExistingFiles);
        break;
    case Kind::SaveFile:
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        if (!isFolder)
            dialog->selectFile(given.fileName());
        break;
    default:
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    // Names are listed in one column as wide as the longest of them, and the detail view opens with readable
    // columns: the list is never a row of "…".
    dialog->setViewMode(QFileDialog::Detail);
    dialog->resize(dialog->size().expandedTo(QSize(900, 520)));
    // The tree is an inner child of Qt's own dialog, found by its object name. If the lookup gives
    // null, the dialog still works, just without fitted columns.
    if (auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = details->header();
        header->setMinimumSectionSize(60);
        // A stretched last section would override the width fitted to its contents.
        header->setStretchLastSection(false);
        const auto fit = [details] {
            for (int column = 0; column < details->header()->count(); ++column) {
                details->resizeColumnToContents(column);
                // The first column gets at least 320 pixels: contents of 180 widen to 320,
                // contents of 500 stay at 500.
                if (column == 0)
                    details->setColumnWidth(0, qMax(details->columnWidth(0), 320));
            }
        };
        // The folder is read in the background: the columns take their widths once its entries are known.
        if (auto *model = qobject_cast<QFileSystemModel *>(details->model()))
            QObject::connect(model, &QFileSystemModel::directoryLoaded, details, fit);
        // Fits what is already known; the connection above repeats it after each folder load, and
        // ends with the tree because the tree is its context object.
        fit();
    }
    return dialog;
}

QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton)
{
    return showMessage(parent, Kind::Information, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                                    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return showMessage(parent, Kind::Warning, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return showMessage(parent, Kind::Critical, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return showMessage(parent, Kind::Question, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton choice(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                                   const ButtonTexts &buttons, QMessageBox::StandardButton defaultButton,
                                   const QString &informativeText)
{
    Request request;
    request.kind = Kind::Choice;
    request.title = title;
    request.text = text;
    request.informativeText = informativeText;
    request.icon = icon;
    request.buttonTexts = buttons;
    request.buttons = QMessageBox::NoButton;
    // The button set is derived from the named buttons, so the two cannot disagree: names for Yes
    // and Cancel give Yes | Cancel.
    for (const auto &named : buttons)
        request.buttons |= named.first;
    request.defaultButton = defaultButton;
    return showBox(parent, request);
}

// A null text means cancelled and an empty one means accepted with nothing typed, so callers may
// pass a null `ok` and test isNull instead.
QString textInput(QWidget *parent, const QString &title, const QString &label, const QString &initialText, bool *ok)
{
    bool accepted = false;
    QString text;
    if (currentHandler()) {
        Request request;
        request.kind = Kind::TextInput;
        request.title = title;
        request.text = label;
        request.initialText = initialText;
        text = currentHandler()(request).text;
        accepted = !text.isNull();
    } else {
        text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, initialText, &accepted);
        if (accepted && text.isNull())
            text = QStringLiteral(""); // accepted empty stays apart from a cancel, as with a handler
    }
    if (ok)
        *ok = accepted;
    return text;
}

QString openFileName(QWidget *parent, const QString &title, const QString &directory, const QString &filter)
{
    return firstOf(askPaths(parent, Kind::OpenFile, title, directory, filter));
}

QStringList openFileNames(QWidget *parent, const QString &title, const QString &directory, const QString &filter)
{
    return askPaths(parent, Kind::OpenFiles, title, directory, filter);
}

// `directory` may be a full proposed path; createFileDialog splits it into folder and file name.
QString saveFileName(QWidget *parent, const QString &title, const QString &directory, const QString &filter)
{
    return firstOf(askPaths(parent, Kind::SaveFile, title, directory, filter));
}

QString existingFolder(QWidget *parent, const QString &title, const QString &directory)
{
    return firstOf(askPaths(parent, Kind::ExistingFolder, title, directory, {}));
}

// There is one slot and no stack: a new handler replaces the old one, and an empty one brings back
// the real dialogs.
void setHandler(const Handler &handler)
{
    currentHandler() = handler;
}

Script::Script()
{
    // The handler holds a bare `this`, so the script must stay at its address while installed; the
    // destructor removes the handler for that reason.
    setHandler([this](const Request &request) { return answer(request); });
}

Script::~Script()
{
    setHandler({});
}

// Answers are matched by position, not by kind, so they must be queued in the order the questions
// will come.
void Script::answerButton(QMessageBox::StandardButton button)
{
    Answer queued;
    queued.button = button;
    m_answers.append(queued);
}

void Script::answerPaths(const QStringList &paths)
{
    Answer queued;
    queued.paths = paths;
    m_answers.append(queued);
}

void Script::answerText(const QString &text)
{
    Answer queued;
    queued.text = text.isNull() ? QStringLiteral("") : text; // a null text would read as a cancel
    m_answers.append(queued);
}

void Script::cancelText()
{
    // A default Answer has a null text, which textInput reads as a cancel.
    m_answers.append(Answer());
}

Answer Script::answer(const Request &request)
{
    // The request is recorded and onRequest runs before the queue is looked at, so the hook can
    // still queue the answer to this very request.
    m_requests.append(request);
    if (onRequest)
        onRequest(request);
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    Answer fallback;
    if (request.isMessage()) {
        // With nothing queued, a message gets its default button, or else the offered button with
        // the lowest bit: Yes | No without a default answers Yes, as its bit 0x4000 comes before
        // 0x10000.
        fallback.button = request.defaultButton;
        if (fallback.button == QMessageBox::NoButton) {
            for (unsigned bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1) {
                if (request.buttons & bit) {
                    fallback.button = static_cast<QMessageBox::StandardButton>(bit);
                    break;
                }
            }
        }
    }
    // For requests that are not messages this is still an untouched Answer, which the file and
    // text functions take as a cancel.
    return fallback;
}

} // namespace Prompt
