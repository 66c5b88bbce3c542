// The prompt module's test answers: what a scripted prompt returns when nothing is queued, queued answers in order,
// choices and text inputs as recorded and answered, and real prompts again once the script ends.
#include "dialogs/Prompt.h"
#include "Base/UnreadableFiles.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>
#include <memory>

// Checks the Prompt functions in their two states. While a Prompt::Script object lives, calls are
// answered from what was queued on it and recorded as requests, which the scripted tests then
// compare. Without a script a real modal dialog opens and the call blocks, so the real tests first
// start a zero-delay timer; its lambda runs inside the dialog's event loop, copies what is shown
// into local variables and closes the dialog. The checks on those variables come after the call
// has returned. One test also builds a message box directly, to measure it without blocking.
class TestPrompt : public QObject
{
    Q_OBJECT

private slots:
    void defaultAnswers_data()
    {
        // The button sets and the answer travel as int and are cast back to the QMessageBox types
        // in defaultAnswers().
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("answer");
        QTest::newRow("ok") << int(QMessageBox::Ok) << int(QMessageBox::NoButton) << int(QMessageBox::Ok);
        QTest::newRow("yes or no") << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::NoButton)
                                   << int(QMessageBox::Yes);
        // A named default button wins: the same Yes and No pair that gives Yes without a default
        // gives No here.
        QTest::newRow("default no") << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::No)
                                    << int(QMessageBox::No);
        // The buttons are flags combined into one value, so writing Cancel first carries no
        // meaning. Ok is the expected answer, not the cancelling button.
        QTest::newRow("cancel or ok") << int(QMessageBox::Cancel | QMessageBox::Ok) << int(QMessageBox::NoButton)
                                      << int(QMessageBox::Ok);
    }
    void defaultAnswers()
    {
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(int, answer);
        // Nothing is queued on this script, so both prompts below have to fall back to their
        // default answers instead of opening a dialog.
        Prompt::Script script;
        const auto pressed = Prompt::question(nullptr, QStringLiteral("提示"), QStringLiteral("继续？"),
                                              QMessageBox::StandardButtons(buttons),
                                              QMessageBox::StandardButton(defaultButton));
        QCOMPARE(int(pressed), answer);
        // A file prompt with nothing queued returns an empty path. It is still recorded, which is
        // why two requests are expected below.
        QVERIFY(Prompt::openFileName(nullptr, QStringLiteral("选择文件"), QStringLiteral("/")).isEmpty());
        QCOMPARE(script.requests().size(), 2);
        QCOMPARE(script.requests().first().kind, Prompt::Kind::Question);
        QCOMPARE(script.requests().last().kind, Prompt::Kind::OpenFile);
    }

    void queuedAnswersInOrder()
    {
        Prompt::Script script;
        // The answers are queued in the order in which the prompts below ask for them: a button, a
        // list of paths, then a folder.
        script.answerButton(QMessageBox::No);
        script.answerPaths({QStringLiteral("/a"), QStringLiteral("/b")});
        script.answerPath(QStringLiteral("/folder"));
        QCOMPARE(Prompt::warning(nullptr, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Yes | QMessageBox::No),
                 QMessageBox::No);
        QCOMPARE(Prompt::openFileNames(nullptr, QStringLiteral("t"), QStringLiteral("/"), QStringLiteral("(*.csv )")),
                 QStringList({QStringLiteral("/a"), QStringLiteral("/b")}));
        QCOMPARE(Prompt::existingFolder(nullptr, QStringLiteral("选择位置"), QStringLiteral("/d")),
                 QStringLiteral("/folder"));
        const Prompt::Request folder = script.requests().last();
        QCOMPARE(folder.kind, Prompt::Kind::ExistingFolder);
        QCOMPARE(folder.title, QStringLiteral("选择位置"));
        QCOMPARE(folder.directory, QStringLiteral("/d"));
        // Index 1 is the second prompt, the one asking for several files; its filter text is
        // recorded exactly as passed, inner space included.
        QCOMPARE(script.requests().at(1).filter, QStringLiteral("(*.csv )"));
    }

    void scriptedChoice()
    {
        Prompt::Script script;
        // The order of the pairs matters: YesToAll stands first, so it is the answer when nothing
        // is queued and no default button is named.
        const Prompt::ButtonTexts buttons{{QMessageBox::YesToAll, QStringLiteral("保留一行")},
                                          {QMessageBox::NoToAll, QStringLiteral("都删除")}};
        script.answerButton(QMessageBox::NoToAll);
        QCOMPARE(Prompt::choice(nullptr, QMessageBox::Question, QStringLiteral("选项"), QStringLiteral("删几行？"),
                                buttons),
                 QMessageBox::NoToAll);
        const Prompt::Request asked = script.requests().first();
        QCOMPARE(asked.kind, Prompt::Kind::Choice);
        QVERIFY(asked.isMessage());
        QCOMPARE(asked.icon, QMessageBox::Question);
        QCOMPARE(asked.title, QStringLiteral("选项"));
        QCOMPARE(asked.text, QStringLiteral("删几行？"));
        QCOMPARE(asked.buttonTexts, buttons);
        // The recorded button set is the union of the standard buttons in the pairs, although the
        // call passed them only together with their captions.
        QCOMPARE(asked.buttons, QMessageBox::YesToAll | QMessageBox::NoToAll);

        // Nothing queued: the default button, else the first.
        QCOMPARE(Prompt::choice(nullptr, QMessageBox::NoIcon, QStringLiteral("提示"), QStringLiteral("x"), buttons,
                                QMessageBox::NoToAll),
                 QMessageBox::NoToAll);
        // The single queued answer was used by the first call, so this one has neither an answer
        // nor a default and takes the first pair, YesToAll.
        QCOMPARE(Prompt::choice(nullptr, QMessageBox::NoIcon, QStringLiteral("提示"), QStringLiteral("x"), buttons),
                 QMessageBox::YesToAll);
        QCOMPARE(script.requests().last().icon, QMessageBox::NoIcon);
    }

    void scriptedTextInput()
    {
        Prompt::Script script;
        // Each textInput call below uses up one of these three entries: a text, an accepted empty
        // text and a cancel. The fourth call then finds nothing left.
        script.answerText(QStringLiteral("1,3"));
        script.answerText(QString()); // accepted with nothing typed
        script.cancelText();
        // Starts as false, so the first check of ok proves that the call has set it.
        bool ok = false;
        QCOMPARE(Prompt::textInput(nullptr, QStringLiteral("提示"), QStringLiteral("请输入："), QStringLiteral("2"), &ok),
                 QStringLiteral("1,3"));
        QVERIFY(ok);
        const QString empty = Prompt::textInput(nullptr, QStringLiteral("提示"), QStringLiteral("请输入："), {}, &ok);
        QVERIFY(ok);
        // An empty and a null QString compare equal, so isNull() is what tells an accepted empty
        // text from a cancel. The queued QString() is null itself, yet the prompt has to return a
        // non-null empty string.
        QVERIFY(empty.isEmpty() && !empty.isNull());
        // ok is still true from the call before, so the check that follows proves that a cancel
        // resets it.
        QVERIFY(Prompt::textInput(nullptr, QStringLiteral("提示"), QStringLiteral("请输入："), {}, &ok).isNull());
        QVERIFY(!ok);
        // Nothing queued: cancelled.
        QVERIFY(Prompt::textInput(nullptr, QStringLiteral("输入"), QStringLiteral("字符"), {}, &ok).isNull());
        QVERIFY(!ok);

        const Prompt::Request first = script.requests().first();
        QCOMPARE(first.kind, Prompt::Kind::TextInput);
        QVERIFY(!first.isMessage());
        QCOMPARE(first.title, QStringLiteral("提示"));
        QCOMPARE(first.text, QStringLiteral("请输入："));
        QCOMPARE(first.initialText, QStringLiteral("2"));
        // Four requests for three queued answers: the call that found nothing queued was recorded
        // as well.
        QCOMPARE(script.requests().size(), 4);
    }

    // A choice from a list: scripted, the queued text is the pick and a cancel is a null text; the request names
    // the list, the current item and whether it is editable.
    void scriptedItemChoice()
    {
        Prompt::Script script;
        script.answerText(QStringLiteral("乙"));
        script.cancelText();
        const QStringList items{QStringLiteral("甲"), QStringLiteral("乙")};
        // The pick is queued as the item's text, not its index; the last argument, 1, is the item
        // shown as current.
        QCOMPARE(Prompt::itemChoice(nullptr, QStringLiteral("选择"), QStringLiteral("请选择"), items, 1),
                 QStringLiteral("乙"));
        QVERIFY(Prompt::itemChoice(nullptr, QStringLiteral("选择"), QStringLiteral("请选择"), items, 0, true).isNull());
        // The queue is empty by now, so a list choice without an answer ends like a cancel, with a
        // null text.
        QVERIFY(Prompt::itemChoice(nullptr, QStringLiteral("选择"), QStringLiteral("请选择"), items).isNull());
        const Prompt::Request first = script.requests().first();
        QCOMPARE(first.kind, Prompt::Kind::ItemChoice);
        QVERIFY(!first.isMessage());
        QCOMPARE(first.title, QStringLiteral("选择"));
        QCOMPARE(first.text, QStringLiteral("请选择"));
        QCOMPARE(first.items, items);
        QCOMPARE(first.currentItem, 1);
        QVERIFY(!first.editable);
        // Index 1 is the second call, which passed true for editable; the first left it out and
        // was recorded as not editable.
        QVERIFY(script.requests().at(1).editable);
    }

    // Without a script a real list dialog asks: its items, the current one, editable or not; OK gives the chosen
    // item, a cancel a null text.
    void realItemChoice_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QString>("pick"); // null: cancel
        // The pick is the second item while the dialog opens on the first, so returning the start
        // item unchanged would fail this row.
        QTest::newRow("chosen") << false << "女性职工";
        // This text is not in the list, so it can come back only from an editable box.
        QTest::newRow("typed") << true << "其他";
        QTest::newRow("cancelled") << false << QString();
    }
    void realItemChoice()
    {
        QFETCH(bool, editable);
        QFETCH(QString, pick);
        QStringList shown;
        QString current;
        QString label;
        // Starts as the opposite of the expected value, so the comparison fails if the lambda
        // never read the dialog.
        bool shownEditable = !editable;
        bool closeButton = false;
        // The timer has to be started before the prompt is called, because the call does not
        // return until the dialog has closed. The lambda captures the locals by reference, which
        // holds because they outlive the blocking call.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            shown = dialog->comboBoxItems();
            current = dialog->textValue();
            label = dialog->labelText();
            shownEditable = dialog->isComboBoxEditable();
            closeButton = dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint);
            if (pick.isNull()) {
                dialog->reject();
                return;
            }
            // For a fixed list this selects the entry with the same text; an editable box also
            // takes text that is not in the list.
            dialog->setTextValue(pick);
            dialog->accept();
        });
        const QStringList items{QStringLiteral("女性干部"), QStringLiteral("女性职工")};
        const QString chosen = Prompt::itemChoice(nullptr, QStringLiteral("选择"), QStringLiteral("请选择人员类型"), items,
                                                  0, editable);
        QCOMPARE(shown, items);
        QCOMPARE(current, QStringLiteral("女性干部"));
        QCOMPARE(label, QStringLiteral("请选择人员类型"));
        QCOMPARE(shownEditable, editable);
        QVERIFY(closeButton);
        // Comparing the texts alone would let an empty string pass for a cancel, so whether the
        // result is null is checked on its own first.
        QCOMPARE(chosen.isNull(), pick.isNull());
        QCOMPARE(chosen, pick);
    }

    // A whole number: scripted as a text input (a cancel keeps the start value, a number beyond the range is held
    // at its end); for real, a spin box with the range and step whose OK gives the number.
    void scriptedIntInput()
    {
        Prompt::Script script;
        // Numbers are queued as text and converted by the prompt: "2" comes back as the int 2.
        script.answerText(QStringLiteral("2"));
        script.cancelText();
        script.answerText(QStringLiteral("99"));
        bool ok = false;
        QCOMPARE(Prompt::intInput(nullptr, QStringLiteral("位数设置"), QStringLiteral("位数"), 0, 0, 13, 1, &ok), 2);
        QVERIFY(ok);
        // The start value is 4 and this call is cancelled, so 4 comes back with ok false. A caller
        // has to look at ok to tell this from an accepted 4.
        QCOMPARE(Prompt::intInput(nullptr, QStringLiteral("位数设置"), QStringLiteral("位数"), 4, 0, 13, 1, &ok), 4);
        QVERIFY(!ok);
        // The queued 99 lies above the maximum of 13, so 13 is returned, and ok is true because
        // the input counts as accepted.
        QCOMPARE(Prompt::intInput(nullptr, QStringLiteral("位数设置"), QStringLiteral("位数"), 0, 0, 13, 1, &ok), 13);
        QVERIFY(ok);
        const Prompt::Request first = script.requests().first();
        QCOMPARE(first.kind, Prompt::Kind::IntInput);
        QVERIFY(!first.isMessage());
        QCOMPARE(first.title, QStringLiteral("位数设置"));
        QCOMPARE(first.text, QStringLiteral("位数"));
        QCOMPARE(first.intMaximum, 13);
        // The second request holds its start value, 4, so intValue records what was offered and
        // not what was answered.
        QCOMPARE(script.requests().at(1).intValue, 4);
    }

    void realIntInput_data()
    {
        QTest::addColumn<int>("typed"); // -1: cancel
        QTest::newRow("accepted") << 7;
        QTest::newRow("cancelled") << -1;
    }
    void realIntInput()
    {
        QFETCH(int, typed);
        // None of the expected values is -1, so a variable the lambda did not fill shows up as a
        // failure.
        int minimum = -1, maximum = -1, step = -1, shown = -1;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            minimum = dialog->intMinimum();
            maximum = dialog->intMaximum();
            step = dialog->intStep();
            shown = dialog->intValue();
            if (typed < 0) {
                dialog->reject();
                return;
            }
            // 7 lies inside the range of 0 to 13, so the spin box takes it unchanged.
            dialog->setIntValue(typed);
            dialog->accept();
        });
        bool ok = false;
        const int value = Prompt::intInput(nullptr, QStringLiteral("位数设置"), QStringLiteral("请输入保留到小数位数"), 0, 0,
                                           13, 1, &ok);
        QCOMPARE(minimum, 0);
        QCOMPARE(maximum, 13);
        QCOMPARE(step, 1);
        QCOMPARE(shown, 0);
        QCOMPARE(ok, typed >= 0);
        // A cancel returns the start value passed in, 0, as the scripted prompt does with its 4.
        QCOMPARE(value, typed >= 0 ? typed : 0);
    }

    // Without a script the box shows the given words and icon, and returns the standard button of the one pressed
    // (Escape included: it presses the button of the reject role).
    void realChoice_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("answer");
        QTest::newRow("no icon, named ok") << int(QMessageBox::NoIcon) << "确定" << int(QMessageBox::Ok);
        QTest::newRow("question, named cancel") << int(QMessageBox::Question) << "取消执行"
                                                << int(QMessageBox::Cancel);
        // The empty caption matches no button, so realChoice() finds no target and presses Escape
        // instead.
        QTest::newRow("escape") << int(QMessageBox::NoIcon) << "" << int(QMessageBox::Cancel);
    }
    void realChoice()
    {
        QFETCH(int, icon);
        QFETCH(QString, press);
        QFETCH(int, answer);
        QStringList words;
        int shownIcon = -1;
        QString defaultWord;
        // Starts as AutoText, under which Qt could read the tags in the message as markup. The
        // final comparison wants PlainText, so a file name containing tags is shown literally.
        Qt::TextFormat format = Qt::AutoText;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            shownIcon = box->icon();
            format = box->textFormat();
            defaultWord = box->defaultButton() ? box->defaultButton()->text() : QString();
            QAbstractButton *target = nullptr;
            // Collects the captions and looks for the button to press in one pass; the captions
            // are compared only after the box has closed.
            for (QAbstractButton *button : box->buttons()) {
                words.append(button->text());
                if (button->text() == press)
                    target = button;
            }
            // The click or key press has to happen in here: it closes the box, and only then does
            // the choice call return.
            if (target)
                target->click();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        // Cancel is named as the default button, so the row that clicks the other one and gets Ok
        // shows that the click decides, not the default.
        const auto pressed = Prompt::choice(nullptr, QMessageBox::Icon(icon), QStringLiteral("提示"),
                                            QStringLiteral("<i>a.csv</i>"),
                                            {{QMessageBox::Ok, QStringLiteral("确定")},
                                             {QMessageBox::Cancel, QStringLiteral("取消执行")}},
                                            QMessageBox::Cancel);
        QCOMPARE(int(pressed), answer);
        // The order of the buttons in a box depends on the platform's style, so the captions are
        // sorted before they are compared.
        words.sort();
        QCOMPARE(words, (QStringList{"取消执行", "确定"}));
        QCOMPARE(shownIcon, icon);
        QCOMPARE(defaultWord, QStringLiteral("取消执行"));
        QCOMPARE(format, Qt::PlainText);
    }

    // Without a script a real input dialog asks; an accepted empty text still differs from a cancel.
    void realTextInput_data()
    {
        QTest::addColumn<QString>("typed"); // null: cancel
        QTest::addColumn<bool>("accepted");
        // The full-width comma has to come back as typed; the prompt passes the text on without
        // converting it.
        QTest::newRow("typed") << "1，3" << true;
        // The "" literal becomes an empty but non-null QString, so realTextInput() accepts the
        // dialog here. The row below passes QString(), which is null, and takes the reject branch.
        QTest::newRow("emptied") << "" << true;
        QTest::newRow("cancelled") << QString() << false;
    }
    void realTextInput()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QString title;
        QString label;
        QString initial;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            title = dialog->windowTitle();
            label = dialog->labelText();
            initial = dialog->textValue();
            if (typed.isNull()) {
                dialog->reject();
            } else {
                dialog->setTextValue(typed);
                dialog->accept();
            }
        });
        // Starts as the opposite of what is expected, so the check on ok fails if the call leaves
        // it alone.
        bool ok = !accepted;
        const QString text = Prompt::textInput(nullptr, QStringLiteral("提示"),
                                               QStringLiteral("请输入列编号：（以逗号隔开）"), QStringLiteral("2"), &ok);
        QCOMPARE(title, QStringLiteral("提示"));
        QCOMPARE(label, QStringLiteral("请输入列编号：（以逗号隔开）"));
        QCOMPARE(initial, QStringLiteral("2"));
        QCOMPARE(ok, accepted);
        // Separates the emptied row from the cancelled one: both texts are empty, but only the
        // cancelled one may be null.
        QCOMPARE(text.isNull(), !accepted);
        QCOMPARE(text, accepted ? typed : QString());
    }

    // Once the script is gone, a real box is shown again, with its text as plain text.
    void realBoxAfterTheScript()
    {
        {
            // The inner braces end the script's life at once; the prompts below then have to open
            // real boxes again.
            Prompt::Script script;
        }
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        int width = 0;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            text = box->text();
            format = box->textFormat();
            // Ends the box with Ok as its result, which lets the blocked information() call
            // return.
            box->done(QMessageBox::Ok);
        });
        Prompt::information(nullptr, QStringLiteral("提示"), QStringLiteral("<b>a.xlsx</b>"));
        // text() gives back the string that was set, whatever the format, so the format is
        // compared separately to show that the tags are not rendered.
        QCOMPARE(text, QStringLiteral("<b>a.xlsx</b>"));
        QCOMPARE(format, Qt::PlainText);

        // A box of two characters ("完成") is still wide enough for its title bar, title and window buttons.
        QTimer::singleShot(0, [&] {
            QWidget *box = QApplication::activeModalWidget();
            QVERIFY(box);
            width = box->width();
            // The cast relies on a short message being shown in a QMessageBox; the long list in
            // the next test is shown in a dialog with a text pane.
            static_cast<QMessageBox *>(box)->done(QMessageBox::Ok);
        });
        Prompt::information(nullptr, QStringLiteral("提示"), QStringLiteral("完成"));
        // The limit is the width of the title in the application font plus 160 pixels, so it grows
        // with the font. The message is as short as the title, so its own width would not be
        // enough.
        QVERIFY2(width >= QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("提示")) + 160,
                 qPrintable(QString::number(width)));
    }

    // Thirty unreadable files: one box, each file on its line with its reason, the guesses once at the end, and
    // the box within the screen, its text scrolling; OK answers it as it would a short box.
    void longListStaysWithinTheScreen()
    {
        QStringList lines;
        // Files 1 to 29 get a reason and file 30 an empty one. That single missing reason is what
        // makes the block of guesses appear.
        for (int i = 1; i <= 30; ++i)
            lines << UnreadableFiles::lineFor(QStringLiteral("分公司%1.xlsx").arg(i),
                                              i == 30 ? QString() : QStringLiteral("文件有密码保护"));
        const QString text = UnreadableFiles::text(QStringLiteral("以下文件无法读取（已跳过）：\n"), lines);
        QCOMPARE(text.count(QStringLiteral("可能的原因")), 1);
        // Shows the layout: a file with a reason has it after a full-width colon, file 30 stands
        // as a bare name, and a blank line separates the list from the guesses.
        QVERIFY(text.contains(QStringLiteral("分公司29.xlsx：文件有密码保护\n分公司30.xlsx\n\n可能的原因：")));
        // Every file with its reason: no guesses.
        QVERIFY(!UnreadableFiles::text(QString(), lines.mid(0, 29)).contains(QStringLiteral("可能的原因")));

        // The request is filled by hand because createMessageBox() is called directly. The box can
        // then be measured with show(), without a blocking prompt.
        Prompt::Request request;
        request.kind = Prompt::Kind::Information;
        request.title = QStringLiteral("提示");
        request.text = text;
        request.icon = QMessageBox::Information;
        // The box has no parent, so the pointer owns it and deletes it at the end of the test.
        std::unique_ptr<QDialog> box(Prompt::createMessageBox(nullptr, request));
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // frameGeometry() includes the title bar and borders, unlike height(), and is read after
        // the window is exposed, when the frame is known.
        QVERIFY2(box->frameGeometry().height() <= screen.height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(box->frameGeometry().height()).arg(screen.height())));
        auto *pane = box->findChild<QPlainTextEdit *>(QStringLiteral("longMessageText"));
        QVERIFY(pane);
        // Limiting the height must not shorten the message: the pane still holds the full text.
        QCOMPARE(pane->toPlainText(), text);
        QVERIFY(pane->verticalScrollBar()->maximum() > 0 || pane->height() >= pane->document()->size().height());
        auto *ok = box->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        // Maps the bottom right corner of OK into the box's coordinates; if that point lies
        // inside, the long text has not pushed the button out of view.
        QVERIFY(ok && ok->isVisible() && box->rect().contains(ok->mapTo(box.get(), ok->rect().bottomRight())));
        box->close();

        // Shown for real, OK is the answer.
        QTimer::singleShot(0, [] {
            QWidget *modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        // The long form closes through a QDialogButtonBox, but the caller still gets the
        // QMessageBox button, so it need not know which form was shown.
        QCOMPARE(Prompt::information(nullptr, QStringLiteral("提示"), text), QMessageBox::Ok);
    }
};

QTEST_MAIN(TestPrompt)
#include "tst_prompt.moc"
