#include "dialogs/Prompt.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QSpacerItem>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace Prompt {

namespace {

Handler &currentHandler()
{
    static Handler handler;
    return handler;
}

bool isLongMessage(const QString &text)
{
    return text.count(QLatin1Char('\n')) + 1 > 20;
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

// A message too long for a box that grows with its text: the text scrolls in a pane sized to fit the screen,
// above the same buttons a message box would show.
class LongMessageBox : public QDialog
{
public:
    LongMessageBox(QWidget *parent, const Request &request) : QDialog(parent)
    {
        setWindowTitle(request.title);
        setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
        auto *column = new QVBoxLayout(this);
        auto *row = new QHBoxLayout;
        const QStyle::StandardPixmap pixmaps[] = {QStyle::SP_CustomBase, QStyle::SP_MessageBoxInformation,
                                                  QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical,
                                                  QStyle::SP_MessageBoxQuestion};
        if (request.icon != QMessageBox::NoIcon) {
            auto *icon = new QLabel(this);
            const int extent = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
            icon->setPixmap(style()->standardIcon(pixmaps[request.icon]).pixmap(extent, extent));
            icon->setAlignment(Qt::AlignTop);
            row->addWidget(icon);
        }
        textPane = new QPlainTextEdit(this);
        textPane->setObjectName(QStringLiteral("longMessageText"));
        textPane->setReadOnly(true);
        textPane->setPlainText(request.text);
        row->addWidget(textPane, 1);
        column->addLayout(row, 1);
        if (!request.informativeText.isEmpty()) {
            auto *informative = new QLabel(request.informativeText, this);
            informative->setTextFormat(Qt::PlainText);
            informative->setWordWrap(true);
            column->addWidget(informative);
        }
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::StandardButtons(int(request.buttons)), this);
        for (const auto &named : request.buttonTexts) {
            if (QPushButton *shown = buttons->button(QDialogButtonBox::StandardButton(named.first)))
                shown->setText(named.second);
        }
        if (request.defaultButton != QMessageBox::NoButton) {
            if (QPushButton *chosen = buttons->button(QDialogButtonBox::StandardButton(request.defaultButton))) {
                chosen->setDefault(true);
                chosen->setFocus();
            }
        }
        connect(buttons, &QDialogButtonBox::clicked, this, [this, buttons](QAbstractButton *button) {
            clicked = QMessageBox::StandardButton(int(buttons->standardButton(button)));
            accept();
        });
        // Closing the window counts as the button Escape stands for: the rejecting one, or the only one.
        const QList<QAbstractButton *> all = buttons->buttons();
        for (QAbstractButton *button : all) {
            const QDialogButtonBox::ButtonRole role = buttons->buttonRole(button);
            if (role == QDialogButtonBox::RejectRole || role == QDialogButtonBox::NoRole || all.size() == 1)
                escape = QMessageBox::StandardButton(int(buttons->standardButton(button)));
        }
        column->addWidget(buttons);

        // As wide as a long line asks (within limits), as high as the text asks, never beyond the screen.
        const QScreen *screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        // Measured in the font the pane will draw with, style sheet included.
        textPane->ensurePolished();
        const QFontMetrics metrics = textPane->fontMetrics();
        int widest = 0;
        const QStringList lines = request.text.split(QLatin1Char('\n'));
        for (const QString &line : lines)
            widest = qMax(widest, metrics.horizontalAdvance(line));
        const int chrome = 140;
        const int wanted = lines.size() * metrics.lineSpacing() + 2 * textPane->frameWidth() + 16;
        textPane->setMinimumHeight(qMin(wanted, qMax(80, area.height() * 3 / 5 - chrome)));
        resize(qBound(420, widest + 120, qMax(420, area.width() * 2 / 3)),
               qMin(wanted + chrome, area.height() * 4 / 5));
        setMaximumHeight(area.height());
    }

    QPlainTextEdit *textPane = nullptr;
    QMessageBox::StandardButton clicked = QMessageBox::NoButton;
    QMessageBox::StandardButton escape = QMessageBox::NoButton;
};

QMessageBox::StandardButton showBox(QWidget *parent, const Request &request)
{
    if (currentHandler())
        return currentHandler()(request).button;

    if (isLongMessage(request.text)) {
        LongMessageBox box(parent, request);
        box.exec();
        return box.clicked != QMessageBox::NoButton ? box.clicked : box.escape;
    }

    // The box of createMessageBox: its least width keeps the title readable.
    const std::unique_ptr<QMessageBox> shown(static_cast<QMessageBox *>(createMessageBox(parent, request)));
    QMessageBox &box = *shown;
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

    QFileDialog *dialog = createFileDialog(parent, kind, title, directory, filter);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    const QStringList paths = accepted ? dialog->selectedFiles() : QStringList();
    delete dialog;
    if (kind == Kind::OpenFiles || paths.isEmpty())
        return paths;
    return QStringList{paths.first()};
}

// Runs an action each time a window is shown (after its size is settled).
class ShowWatch : public QObject
{
public:
    ShowWatch(QWidget *window, std::function<void()> action) : QObject(window), m_action(std::move(action))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            QTimer::singleShot(0, this, m_action);
        return false;
    }

private:
    std::function<void()> m_action;
};

// The nearest folder at or above `path` that exists; the home folder when none does.
QString existingFolderOf(const QString &path)
{
    QString folder = QDir::cleanPath(path.isEmpty() ? QDir::homePath() : path);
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

QFileDialog *createFileDialog(QWidget *parent, Kind kind, const QString &title, const QString &directory,
                              const QString &filter)
{
    // Starts in the given folder; a missing one (a user without a Desktop folder) gives way to the nearest folder
    // above it, and never turns into a file name. Only a save dialog proposes a name: the last part of a path that
    // is not a folder.
    const QFileInfo given(directory);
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
    if (auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = details->header();
        header->setMinimumSectionSize(60);
        header->setStretchLastSection(false);
        // Size, type and date take the widths their texts ask, measured in the font the dialog is drawn with; the
        // window grows (within the screen) until the name column has room beside them, so no column ends beyond
        // the view's right edge. Only on a screen too narrow for that do long names give way.
        auto fit = std::make_shared<std::function<void()>>();
        *fit = [dialog, details, weak = std::weak_ptr<std::function<void()>>(fit)] {
            details->ensurePolished();
            int others = 0;
            for (int column = 1; column < details->header()->count(); ++column) {
                if (details->isColumnHidden(column))
                    continue;
                details->resizeColumnToContents(column);
                others += details->columnWidth(column);
            }
            details->resizeColumnToContents(0);
            const int names = qMax(details->columnWidth(0), 320);
            const int lacking = names + others - details->viewport()->width();
            if (lacking > 0 && dialog->isVisible()) {
                const QScreen *screen = dialog->screen();
                const int widest = screen ? screen->availableGeometry().width() - 40 : dialog->width() + lacking;
                const int width = qMin(dialog->width() + lacking, qMax(widest, dialog->width()));
                if (width > dialog->width()) {
                    // Measured again once the window has its new width.
                    dialog->resize(width, dialog->height());
                    if (const auto again = weak.lock())
                        QTimer::singleShot(50, details, *again);
                    details->setColumnWidth(0, names);
                    return;
                }
            }
            const int room = details->viewport()->width() - others;
            details->setColumnWidth(0, dialog->isVisible() ? qMax(qMin(names, room), 240) : names);
        };
        // The folder is read in the background: the columns take their widths once its entries are known, and
        // again once the window is shown at its size.
        if (auto *model = qobject_cast<QFileSystemModel *>(details->model()))
            QObject::connect(model, &QFileSystemModel::directoryLoaded, details, [fit] { (*fit)(); });
        new ShowWatch(dialog, [fit] { (*fit)(); });
        (*fit)();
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

QString itemChoice(QWidget *parent, const QString &title, const QString &label, const QStringList &items, int current,
                   bool editable)
{
    if (currentHandler()) {
        Request request;
        request.kind = Kind::ItemChoice;
        request.title = title;
        request.text = label;
        request.items = items;
        request.currentItem = current;
        request.editable = editable;
        return currentHandler()(request).text;
    }
    bool accepted = false;
    const QString text = QInputDialog::getItem(parent, title, label, items, current, editable, &accepted,
                                               Qt::Dialog | Qt::WindowCloseButtonHint);
    return accepted ? (text.isNull() ? QStringLiteral("") : text) : QString();
}

int intInput(QWidget *parent, const QString &title, const QString &label, int value, int minimum, int maximum,
             int step, bool *ok)
{
    bool accepted = false;
    int result = value;
    if (currentHandler()) {
        Request request;
        request.kind = Kind::IntInput;
        request.title = title;
        request.text = label;
        request.intValue = value;
        request.intMinimum = minimum;
        request.intMaximum = maximum;
        request.intStep = step;
        const QString text = currentHandler()(request).text;
        const int number = text.toInt(&accepted);
        // As the dialog's spin box does, a number outside the range is held at its nearer end.
        if (accepted)
            result = qBound(minimum, number, maximum);
    } else {
        result = QInputDialog::getInt(parent, title, label, value, minimum, maximum, step, &accepted,
                                      Qt::Dialog | Qt::WindowCloseButtonHint);
    }
    if (ok)
        *ok = accepted;
    return accepted ? result : value;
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

QDialog *createMessageBox(QWidget *parent, const Request &request)
{
    if (isLongMessage(request.text))
        return new LongMessageBox(parent, request);
    auto *box = new QMessageBox(request.icon, request.title, request.text, request.buttons, parent);
    box->setTextFormat(Qt::PlainText);
    // A short text ("完成") makes a box narrower than its title bar needs: the window manager would cut the title.
    // The box sizes itself on showing, so the least width goes into its layout.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) {
        const int titleWidth =
            qMax(QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(request.title),
                 QFontMetrics(box->font()).horizontalAdvance(request.title));
        grid->addItem(new QSpacerItem(titleWidth + 160, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(),
                      0, 1, grid->columnCount());
    }
    return box;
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
