// Starts the real program on a virtual X display, takes a picture of the screen and checks the main window is drawn.
// The picture stays in the build folder for a person to look at.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// Reads the screen Xvfb keeps in an XWD file (-fbdir): a big-endian header, a colour map, then the pixel rows.
QImage readXwd(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    if (data.size() < 100)
        return {};
    const auto field = [&data](int index) { return qFromBigEndian<quint32>(data.constData() + index * 4); };
    const quint32 headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
    const quint32 bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    const quint32 redMask = field(14), greenMask = field(15), blueMask = field(16);
    const qint64 offset = qint64(headerSize) + qint64(colours) * 12;
    if (bitsPerPixel != 32 || width == 0 || height == 0 || offset + qint64(bytesPerLine) * height > data.size())
        return {};
    const auto channel = [](quint32 pixel, quint32 mask) {
        if (!mask)
            return 0;
        int shift = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        return int((pixel & mask) >> shift);
    };
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (quint32 y = 0; y < height; ++y) {
        const char *row = data.constData() + offset + qint64(y) * bytesPerLine;
        for (quint32 x = 0; x < width; ++x) {
            const quint32 pixel = byteOrder == 0 ? qFromLittleEndian<quint32>(row + x * 4)
                                                 : qFromBigEndian<quint32>(row + x * 4);
            image.setPixel(int(x), int(y),
                           qRgb(channel(pixel, redMask), channel(pixel, greenMask), channel(pixel, blueMask)));
        }
    }
    return image;
}

struct Coverage {
    double drawnShare = 0; // share of pixels that are not the black root window
    int colours = 0;
};

Coverage measure(const QImage &image)
{
    Coverage coverage;
    if (image.isNull())
        return coverage;
    QSet<QRgb> colours;
    qint64 drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qRed(line[x]) | qGreen(line[x]) | qBlue(line[x]))
                ++drawn;
            if (colours.size() < 10000)
                colours.insert(line[x]);
        }
    }
    coverage.drawnShare = double(drawn) / (double(image.width()) * image.height());
    coverage.colours = colours.size();
    return coverage;
}

} // namespace

class TestScreenshot : public QObject
{
    Q_OBJECT

private slots:
    void mainWindowIsDrawn()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            QSKIP("Xvfb is not installed (Debian package xvfb)");

        QTemporaryDir work;
        QVERIFY(work.isValid());
        // A program folder of its own, so the configuration the window creates lands there.
        const QString program = work.filePath(QStringLiteral("program/Tabulon"));
        QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("program"))));
        QVERIFY(QFile::copy(QStringLiteral(TABULON_PROGRAM), program));
        QFile::setPermissions(program, QFile::permissions(QStringLiteral(TABULON_PROGRAM)));

        QProcess server;
        server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-br"),
                            QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-fbdir"), work.path()});
        QVERIFY2(server.waitForStarted(10000), qPrintable(server.errorString()));
        QByteArray display;
        QElapsedTimer waited;
        waited.start();
        while (!display.contains('\n') && waited.elapsed() < 15000 && server.state() == QProcess::Running) {
            server.waitForReadyRead(500);
            display += server.readAllStandardOutput();
        }
        QVERIFY2(display.contains('\n'), server.readAllStandardError().constData());
        display = display.trimmed();

        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(display));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(program, QStringList());
        QVERIFY2(app.waitForStarted(10000), qPrintable(app.errorString()));

        // Wait for the window to be drawn and to stop changing.
        const QString screenFile = work.filePath(QStringLiteral("Xvfb_screen0"));
        QImage screen, previous;
        waited.restart();
        while (waited.elapsed() < 30000 && app.state() == QProcess::Running) {
            QTest::qWait(500);
            screen = readXwd(screenFile);
            const Coverage coverage = measure(screen);
            if (coverage.drawnShare > 0.3 && coverage.colours > 64 && screen == previous)
                break;
            previous = screen;
        }

        const QString picture = QStringLiteral(TABULON_SCREENSHOT_DIR "/main-window.png");
        QDir().mkpath(QStringLiteral(TABULON_SCREENSHOT_DIR));
        if (!screen.isNull())
            screen.save(picture);
        const bool running = app.state() == QProcess::Running;
        app.terminate();
        if (!app.waitForFinished(5000))
            app.kill();
        server.terminate();
        if (!server.waitForFinished(5000))
            server.kill();

        QVERIFY2(running, "the program ended before its window was drawn");
        QVERIFY2(!screen.isNull(), "no screen picture");
        const Coverage coverage = measure(screen);
        qInfo("screenshot: %s (%.0f%% drawn, %d colours)", qPrintable(picture), coverage.drawnShare * 100,
              coverage.colours);
        QVERIFY2(coverage.drawnShare > 0.3, "the window covers too little of the screen");
        QVERIFY2(coverage.colours > 64, "the window is blank");
        QVERIFY(QFile::exists(work.filePath(QStringLiteral("program/config/config.ini"))));
    }
};

QTEST_GUILESS_MAIN(TestScreenshot)
#include "tst_screenshot.moc"
