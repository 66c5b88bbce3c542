#pragma once
// Questions whose buttons carry their own words ("保留一行", "取消执行"...). The box still goes through the prompt
// module, so tests answer it as any other; when a real box shows, its standard buttons are renamed as it opens.
#include "Base/Prompt.h"

#include <QList>
#include <QPair>

namespace NamedButtons {

using ButtonTexts = QList<QPair<QMessageBox::StandardButton, QString>>;

enum class Icon { None, Question };

QMessageBox::StandardButton ask(QWidget *parent, Icon icon, const QString &title, const QString &text,
                                const ButtonTexts &buttons, QMessageBox::StandardButton defaultButton);

} // namespace NamedButtons
