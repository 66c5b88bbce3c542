#include "Base/NamedButtons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace NamedButtons {

QMessageBox::StandardButton ask(QWidget *parent, Icon icon, const QString &title, const QString &text,
                                const ButtonTexts &buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox::StandardButtons standard;
    for (const auto &button : buttons)
        standard |= button.first;

    // Runs inside the box's own event loop, once it is the modal window; a box answered without showing (tests)
    // leaves nothing to rename, and a later box of other words is left alone.
    auto *renamer = new QTimer;
    renamer->setSingleShot(true);
    QObject::connect(renamer, &QTimer::timeout, renamer, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->windowTitle() == title && box->text() == text) {
            if (icon == Icon::None)
                box->setIcon(QMessageBox::NoIcon);
            for (const auto &button : buttons) {
                if (QAbstractButton *shown = box->button(button.first))
                    shown->setText(button.second);
            }
        }
        renamer->deleteLater();
    });
    renamer->start(0);
    const QPointer<QTimer> pending(renamer);

    const QMessageBox::StandardButton answer = icon == Icon::Question
        ? Prompt::question(parent, title, text, standard, defaultButton)
        : Prompt::information(parent, title, text, standard, defaultButton);
    if (pending && pending->isActive())
        delete pending.data();
    return answer;
}

} // namespace NamedButtons
