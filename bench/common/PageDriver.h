#pragma once
// What a benchmark needs to drive a tool page offscreen as a user would: the file dialogs answered (the files to
// open in turn, the path to save to, which also answers a folder dialog), the message boxes answered with OK, the run's end recognised by the text of
// its closing box (any other box is a failure), and the event loop run until something is ready. Set BENCH_STEPS=1
// for the time of each step, the resident memory after it and its peak during it on the error output.
#include "dialogs/Prompt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <unistd.h>

class PageDriver
{
public:
    // doneText: the start of the box that ends the run; expected: texts of boxes that come on the way.
    PageDriver(const QStringList &toOpen, const QString &toSave, const QString &doneText,
               const QStringList &expected = {})
        : m_toOpen(toOpen)
    {
        Prompt::setHandler([this, toSave, doneText, expected](const Prompt::Request &request) {
            if (request.kind == Prompt::Kind::OpenFile)
                return Prompt::Answer{QMessageBox::NoButton, {m_toOpen.isEmpty() ? QString() : m_toOpen.takeFirst()},
                                      {}};
            if (request.kind == Prompt::Kind::SaveFile || request.kind == Prompt::Kind::ExistingFolder)
                return Prompt::Answer{QMessageBox::NoButton, {toSave}, {}};
            if (request.text.startsWith(doneText))
                done = true;
            else if (!expected.contains(request.text))
                failure = request.text;
            return Prompt::Answer{QMessageBox::Ok, {}, {}};
        });
        m_clock.start();
    }

    // Runs the event loop until `ready` holds; false when a box reported a failure first.
    bool waitUntil(const std::function<bool()> &ready)
    {
        while (!ready() && failure.isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return failure.isEmpty();
    }
    bool waitForDone()
    {
        return waitUntil([this] { return done; });
    }

    // Calls `answer` with the next modal dialog of class `className` once it is open (a dialog's exec() returns
    // only when it is answered).
    static void onModal(const char *className, const std::function<void(QWidget *)> &answer)
    {
        auto *timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, className, answer] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog || !dialog->inherits(className))
                return;
            timer->stop();
            timer->deleteLater();
            answer(dialog);
        });
        timer->start();
    }

    // The process's resident memory now, in MB (0 where it cannot be read).
    static long residentMB()
    {
        long pages = 0, resident = 0;
        if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
                resident = 0;
            std::fclose(statm);
        }
        return resident * sysconf(_SC_PAGESIZE) / 1000000;
    }

    // The process's peak resident memory since it started or since the last step, in MB (0 where it cannot be
    // read).
    static long peakMB()
    {
        long kb = 0;
        if (FILE *status = std::fopen("/proc/self/status", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, status)) {
                if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1)
                    break;
            }
            std::fclose(status);
        }
        return kb * 1024 / 1000000;
    }

    void step(const char *name)
    {
        if (!qEnvironmentVariableIsSet("BENCH_STEPS"))
            return;
        std::fprintf(stderr, "%s: %.3f s (resident %ld MB, peak %ld MB)\n", name, m_clock.restart() / 1000.0,
                     residentMB(), peakMB());
        // The next step's peak starts from what is resident now.
        if (FILE *refs = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", refs);
            std::fclose(refs);
        }
    }

    // The process's exit code: 0 when the run ended, else 1 with the reason on the error output.
    int exitCode() const
    {
        if (done)
            return 0;
        std::fprintf(stderr, "%s\n", qPrintable(failure.isEmpty() ? QStringLiteral("no result") : failure));
        return 1;
    }

    bool done = false;
    QString failure;

private:
    QStringList m_toOpen;
    QElapsedTimer m_clock;
};
