// The prompt module's test answers: what a scripted prompt returns when nothing is queued, queued answers in order,
// and real prompts again once the script ends.
#include "Base/Prompt.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

// Drives the Prompt functions with and without a Prompt::Script alive. While a script exists,
// prompts take its queued answers or a default and are recorded as requests; when it is destroyed,
// they open real boxes again. Each test therefore creates its script before prompting and reads
// the requests while it still lives.
class TestPrompt : public QObject
{
    Q_OBJECT

private slots:
    void defaultAnswers_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("answer");
        QTest::newRow("ok") << int(QMessageBox::Ok) << int(QMessageBox::NoButton) << int(QMessageBox::Ok);
        QTest::newRow("yes or no") << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::NoButton)
                                   << int(QMessageBox::Yes);
        QTest::newRow("default no") << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::No)
                                    << int(QMessageBox::No);
        // OK wins over Cancel when no default button is named, just as Yes wins over No above.
        QTest::newRow("cancel or ok") << int(QMessageBox::Cancel | QMessageBox::Ok) << int(QMessageBox::NoButton)
                                      << int(QMessageBox::Ok);
    }
    void defaultAnswers()
    {
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(int, answer);
        // Nothing is queued here, so both prompts below must fall back to default answers instead
        // of waiting for a user.
        Prompt::Script script;
        const auto pressed = Prompt::question(nullptr, QStringLiteral("提示"), QStringLiteral("继续？"),
                                              QMessageBox::StandardButtons(buttons),
                                              QMessageBox::StandardButton(defaultButton));
        QCOMPARE(int(pressed), answer);
        // An unqueued path prompt gives an empty path, and it is still recorded as the second
        // request.
        QVERIFY(Prompt::openFileName(nullptr, QStringLiteral("选择文件"), QStringLiteral("/")).isEmpty());
        QCOMPARE(script.requests().size(), 2);
        QCOMPARE(script.requests().first().kind, Prompt::Kind::Question);
        QCOMPARE(script.requests().last().kind, Prompt::Kind::OpenFile);
    }

    void queuedAnswersInOrder()
    {
        Prompt::Script script;
        script.answerButton(QMessageBox::No);
        // One queued entry can hold several paths, and openFileNames takes them all in a single
        // answer.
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
        // Requests are kept in call order from 0, so index 1 is openFileNames, between the warning
        // and the folder prompt.
        QCOMPARE(script.requests().at(1).filter, QStringLiteral("(*.csv )"));
    }

    // Once the script is gone, a real box is shown again, with its text as plain text.
    void realBoxAfterTheScript()
    {
        {
            Prompt::Script script;
        }
        QString text;
        // Starts at a value other than the expected one, so PlainText can only have come from the
        // box itself.
        Qt::TextFormat format = Qt::AutoText;
        // The timer has to be set first because the information call blocks until the box closes.
        // It fires inside the box's own event loop, reads the box and closes it, which lets the
        // call return while the captured locals are still alive.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            text = box->text();
            format = box->textFormat();
            box->done(QMessageBox::Ok);
        });
        Prompt::information(nullptr, QStringLiteral("提示"), QStringLiteral("<b>a.xlsx</b>"));
        // The tags must come back untouched, since a file name may look like markup.
        QCOMPARE(text, QStringLiteral("<b>a.xlsx</b>"));
        QCOMPARE(format, Qt::PlainText);
    }
};

// Real message boxes need a QApplication, which this macro creates.
QTEST_MAIN(TestPrompt)
#include "tst_prompt.moc"
