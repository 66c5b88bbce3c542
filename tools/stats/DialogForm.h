#pragma once
// Building blocks of the statistics tools' dialog forms.
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace DialogForm {

// A widget of `parent` with its object name and, when given, its text.
template <typename Widget>
Widget *named(QWidget *parent, const char *name, const QString &text = QString())
{
    auto *widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    if (!text.isEmpty())
        widget->setProperty("text", text);
    return widget;
}

// A titled section: a label above a box holding the widgets side by side.
inline QHBoxLayout *section(QDialog *dialog, QVBoxLayout *layout, const QString &title)
{
    layout->addWidget(new QLabel(title, dialog));
    auto *box = new QGroupBox(dialog);
    auto *row = new QHBoxLayout(box);
    layout->addWidget(box);
    return row;
}

} // namespace DialogForm
