#include "Base/Prompt.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QMessageBox>
#include <QTextDocument>

namespace Prompt {

namespace {

Handler &currentHandler()
{
    static Handler handler;
    return handler;
}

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
    if (currentHandler())
        return currentHandler()(request).button;

    QMessageBox box(request.icon, request.title, request.text, request.buttons, parent);
    box.setTextFormat(Qt::PlainText);
    // The informative line has no format of its own: text that could pass for markup is shown escaped.
    if (!request.informativeText.isEmpty())
        box.setInformativeText(Qt::mightBeRichText(request.informativeText)
                                   ? Qt::convertFromPlainText(request.informativeText)
                                   : request.informativeText);
    for (const auto &named : request.buttonTexts) {
        if (QAbstractButton *shown = box.button(named.first))
            shown->setText(named.second);
    }
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    const int result = box.exec();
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
    if (currentHandler())
        return currentHandler()(request).paths;

    switch (kind) {
    case Kind::OpenFile: {
        const QString path = QFileDialog::getOpenFileName(parent, title, directory, filter);
        return path.isEmpty() ? QStringList() : QStringList{path};
    }
    case Kind::OpenFiles:
        return QFileDialog::getOpenFileNames(parent, title, directory, filter);
    case Kind::SaveFile: {
        const QString path = QFileDialog::getSaveFileName(parent, title, directory, filter);
        return path.isEmpty() ? QStringList() : QStringList{path};
    }
    default: {
        const QString path = QFileDialog::getExistingDirectory(parent, title, directory, QFileDialog::ShowDirsOnly);
        return path.isEmpty() ? QStringList() : QStringList{path};
    }
    }
}

QString firstOf(const QStringList &paths)
{
    return paths.isEmpty() ? QString() : paths.first();
}

} // namespace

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
    for (const auto &named : buttons)
        request.buttons |= named.first;
    request.defaultButton = defaultButton;
    return showBox(parent, request);
}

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

QString saveFileName(QWidget *parent, const QString &title, const QString &directory, const QString &filter)
{
    return firstOf(askPaths(parent, Kind::SaveFile, title, directory, filter));
}

QString existingFolder(QWidget *parent, const QString &title, const QString &directory)
{
    return firstOf(askPaths(parent, Kind::ExistingFolder, title, directory, {}));
}

void setHandler(const Handler &handler)
{
    currentHandler() = handler;
}

Script::Script()
{
    setHandler([this](const Request &request) { return answer(request); });
}

Script::~Script()
{
    setHandler({});
}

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
    m_answers.append(Answer());
}

Answer Script::answer(const Request &request)
{
    m_requests.append(request);
    if (onRequest)
        onRequest(request);
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    Answer fallback;
    if (request.isMessage()) {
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
    return fallback;
}

} // namespace Prompt
