/*
 * Builds the password form and turns it into one PasswordInfo when the user submits. The accept
 * slot reads four of the six fields into the record and uses the two repeat fields only for
 * comparison. Each check that fails shows its message and leaves the form open with its entries;
 * once all pass, the record is emitted and the dialog closes.
 */
#include "tools/files/PasswordDialog.h"

#include "dialogs/Prompt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

QLineEdit *passwordEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setEchoMode(QLineEdit::Password); // typed passwords are not shown on screen
    return edit;
}

// A caption above a group box holding the old and the new password of one kind, the new one twice.
QVBoxLayout *passwordGroup(QWidget *parent, const QString &caption, QLineEdit *oldEdit, QLineEdit *newEdit,
                           QLineEdit *againEdit)
{
    // The column has no parent here; it gets its owner when the constructor adds it to the
    // dialog's grid.
    auto *column = new QVBoxLayout;
    column->addWidget(new QLabel(caption, parent));
    auto *box = new QGroupBox(parent);
    box->setTitle(QString());
    auto *grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("旧密码："), box), 0, 0);
    // The grid belongs to the box, so adding the edit moves it from the dialog to the box as its
    // parent.
    grid->addWidget(oldEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("新密码："), box), 1, 0);
    grid->addWidget(newEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("确认新密码："), box), 2, 0);
    grid->addWidget(againEdit, 2, 1);
    column->addWidget(box);
    return column;
}

} // namespace

PasswordDialog::PasswordDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PasswordDialog"));
    QFont formFont = font();
    formFont.setPointSize(11);
    setFont(formFont);
    resize(580, 360);

    lineEditOpenOld = passwordEdit(this, "lineEditOpenOld");
    lineEditOpenNew = passwordEdit(this, "lineEditOpenNew");
    lineEditEditOld = passwordEdit(this, "lineEditEditOld");
    lineEditEditNew = passwordEdit(this, "lineEditEditNew");
    lineEditOpenAgain = passwordEdit(this, "lineEditOpenAgain");
    lineEditEditAgain = passwordEdit(this, "lineEditEditAgain");
    checkBoxShow = new QCheckBox(QStringLiteral("显示密码"), this);
    checkBoxShow->setObjectName(QStringLiteral("checkBoxShow"));
    // All six fields switch together, the repeated ones included, so none stays readable after the
    // box is unticked.
    connect(checkBoxShow, &QCheckBox::toggled, this, [this](bool shown) {
        for (QLineEdit *edit : {lineEditOpenOld, lineEditOpenNew, lineEditOpenAgain, lineEditEditOld, lineEditEditNew,
                                lineEditEditAgain})
            edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });

    auto *grid = new QGridLayout(this);
    grid->setSpacing(6);
    grid->setContentsMargins(9, 9, 9, 9);
    grid->addLayout(
        passwordGroup(this, QStringLiteral("打开权限密码"), lineEditOpenOld, lineEditOpenNew, lineEditOpenAgain), 0, 0);
    grid->addLayout(
        passwordGroup(this, QStringLiteral("修改权限密码"), lineEditEditOld, lineEditEditNew, lineEditEditAgain), 1, 0);

    auto *explanation = new QVBoxLayout;
    explanation->setSpacing(8);
    explanation->setContentsMargins(8, 8, 8, 8);
    for (const QString &line : {QStringLiteral("仅填写旧密码代表：批量解除密码"), QStringLiteral("仅填写新密码代表：批量设置密码"),
                                QStringLiteral("填写新旧密码代表：批量修改密码")})
        explanation->addWidget(new QLabel(line, this));
    grid->addLayout(explanation, 0, 1);

    auto *notes = new QVBoxLayout;
    QFont noteFont(QStringLiteral("Microsoft YaHei UI"));
    noteFont.setPointSize(12);
    for (const QString &line : {QStringLiteral("本程序不记录您填写的密码"), QStringLiteral("且不具备破解文件密码功能"),
                                QStringLiteral("请您妥善保管设置的密码！")}) {
        auto *label = new QLabel(line, this);
        label->setFont(noteFont);
        label->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
        notes->addWidget(label);
    }
    // The stretching spacer takes the spare height and keeps the red notes at the top of their
    // cell.
    notes->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    grid->addLayout(notes, 1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(checkBoxShow);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButtonAccept = new QPushButton(QStringLiteral("提交"), this);
    pushButtonAccept->setObjectName(QStringLiteral("pushButtonAccept"));
    pushButtonAccept->setIcon(QIcon(QStringLiteral(":/images/button/ok.png")));
    buttons->addWidget(pushButtonAccept);
    grid->addLayout(buttons, 2, 0, 1, 2);

    setWindowTitle(QStringLiteral("密码设置"));
    // Naming the flags in full leaves only the close button in the title bar.
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    // Registration lets the record travel in a queued signal, as it must when it goes on to a
    // worker in another thread.
    qRegisterMetaType<PasswordInfo>("PasswordInfo");
    connect(pushButtonAccept, &QPushButton::clicked, this, &PasswordDialog::slotOnPushButtonAcceptClicked);
}

bool PasswordDialog::checkPassword(const QString &text) const
{
    // The ranges are compared by code because QChar's own digit and letter tests accept other
    // scripts: a full-width １ (U+FF11) is refused here. A space is refused too, as it is not among
    // the symbols.
    for (const QChar c : text) {
        const ushort code = c.unicode();
        const bool asciiDigit = code >= '0' && code <= '9';
        const bool asciiLetter = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
        if (!asciiDigit && !asciiLetter && !allowedSymbols.contains(c))
            return false;
    }
    return true;
}

void PasswordDialog::slotOnPushButtonAcceptClicked()
{
    // The values are matched by position, so their order must stay that of the fields in
    // PasswordInfo.
    const PasswordInfo info{lineEditOpenOld->text(), lineEditOpenNew->text(), lineEditEditOld->text(),
                            lineEditEditNew->text()};
    if (info.openOld.isEmpty() && info.openNew.isEmpty() && info.modifyOld.isEmpty() && info.modifyNew.isEmpty())
        return;
    const auto refuse = [this](const QString &text) {
        Prompt::information(this, QStringLiteral("提示"), text, QMessageBox::Ok);
    };
    // The comparison also runs when the new password is empty: an old password with text in the
    // repeat field alone is refused, not taken as a removal.
    if (lineEditOpenAgain->text() != info.openNew) {
        refuse(QStringLiteral("两次填写的新打开密码不一致，请重新填写"));
        return;
    }
    if (lineEditEditAgain->text() != info.modifyNew) {
        refuse(QStringLiteral("两次填写的新修改密码不一致，请重新填写"));
        return;
    }
    // Refused only when neither pair changes anything. An untouched pair is equal because both its
    // texts are empty, so open a1 to a1 with modify empty to b2 still passes.
    if (info.openOld == info.openNew && info.modifyOld == info.modifyNew) {
        refuse(QStringLiteral("新旧密码完全相同"));
        return;
    }
    // Fifteen characters pass, sixteen are refused; the old passwords are held to the same limit
    // as the new ones.
    constexpr int longest = 15;
    for (const QString *text : {&info.openOld, &info.openNew, &info.modifyOld, &info.modifyNew}) {
        if (text->size() > longest) {
            refuse(QStringLiteral("密码长度最多不能超过15位"));
            return;
        }
    }
    // The pointers refer to info, which outlives the table within this call. The order of the rows
    // decides which message appears when several texts are wrong, since the loop stops at the
    // first.
    const QPair<const QString *, const char *> checks[] = {
        {&info.openOld, "旧打开密码填写错误，只能填写数字、字母、常见英文符号"},
        {&info.openNew, "新打开密码填写错误，只能填写数字、字母、常见英文符号"},
        {&info.modifyOld, "旧修改密码填写错误，只能填写数字、字母、常见英文符号"},
        {&info.modifyNew, "新修改密码填写错误，只能填写数字、字母、常见英文符号"},
    };
    for (const auto &check : checks) {
        if (!checkPassword(*check.first)) {
            refuse(QString::fromUtf8(check.second));
            return;
        }
    }
    // A receiver in the same thread runs inside this emit, so it has finished before the dialog
    // closes.
    emit signalOnDialogAccept(info);
    close();
}
