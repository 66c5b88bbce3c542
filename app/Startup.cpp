/*
 * Sets up application-wide look and language: scaling and font, translators, the style sheet text
 * and an event filter for text fields. prepareApplication has to run before QApplication is
 * constructed, since Qt reads the scaling settings at that point; the functions taking `app` need
 * it to exist. The translators and the filter are children of the application object and live as
 * long as it does.
 */
#include "app/Startup.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTranslator>

namespace {

// Watches every text field: whenever its palette gives the placeholder the colour of the text, the placeholder
// gets that colour at half strength.
class PlaceholderLook : public QObject
{
public:
    using QObject::QObject;

    // Returns false on every path, so the widget still receives the event. The setPalette call
    // below can raise another PaletteChange and re-enter here; opaque text has alpha 255 and the
    // dimmed colour 127, so the two no longer match and the second pass changes nothing.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // As an application-wide filter this sees the events of all kinds of objects, so the cheap
        // type test comes before the casts.
        if (type != QEvent::PaletteChange && type != QEvent::Show && type != QEvent::StyleChange)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || !(qobject_cast<QLineEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget)
                         || qobject_cast<QTextEdit *>(widget)))
            return false;
        QPalette palette = widget->palette();
        bool changed = false;
        // The Disabled group keeps its colours.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QColor text = palette.color(group, QPalette::Text);
            if (palette.color(group, QPalette::PlaceholderText) != text)
                continue;
            QColor dimmed = text;
            dimmed.setAlpha(text.alpha() / 2);
            palette.setColor(group, QPalette::PlaceholderText, dimmed);
            changed = true;
        }
        if (changed)
            widget->setPalette(palette);
        return false;
    }
};

} // namespace

void prepareApplication()
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // 125 % and 150 % displays scale by exactly that, not by a rounded 1 or 2.
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QFont font;
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    QApplication::setFont(font);
}

void installQtTranslations(QCoreApplication *app)
{
    for (const char *file : {":/translations/qt_zh_CN.qm", ":/translations/qtbase_zh_CN.qm"}) {
        // Qt searches the translator installed last first, so qtbase_zh_CN takes precedence over
        // qt_zh_CN for a text found in both.
        auto *translator = new QTranslator(app);
        if (translator->load(QString::fromLatin1(file)))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

QString applyStyleColours(QString styleSheet)
{
    // Placeholders include their braces, so "{gradual-color}" never touches "{gradual-color-1}".
    static const struct {
        const char *placeholder;
        const char *value;
    } colours[] = {
        {"{background-color}", "white"},
        {"{font-color}", "black"},
        {"{gradual-color-1}", "#EDEDED"},
        {"{gradual-color-2}", "#D7D7D7"},
        {"{gradual-color}", "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #EDEDED, stop:1.0 #D7D7D7)"},
        {"{hover-color}", "#F2F2F2"},
        {"{press-color}", "#00A289"},
        {"{border-color}", "#888888"},
        {"{space-color}", "#DEDEDE"},
        {"{bright-color}", "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #00ADF3, stop:1.0 #00E37C)"},
        {"{button-color}", "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #EBEBEB, stop:1.0 #CFCFCF)"},
        {"{Splitter-Color-Ver}",
         "qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #D7D7D7, stop:0.5 #C4C4C4, stop:1.0 #D7D7D7)"},
        {"{Splitter-Color-Hor}",
         "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #D7D7D7, stop:0.5 #C4C4C4, stop:1.0 #D7D7D7)"},
    };
    // None of the values contains a brace, so a replaced text cannot form a new placeholder and
    // the table's order does not matter. Names must match exactly, including the capitals in
    // "{Splitter-Color-Ver}"; an unknown placeholder stays in the text.
    for (const auto &colour : colours)
        styleSheet.replace(QLatin1String(colour.placeholder), QLatin1String(colour.value), Qt::CaseSensitive);
    return styleSheet;
}

QString readStyleSheet(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    return applyStyleColours(text);
}

void installPlaceholderLook(QApplication *app)
{
    // Installed on the application rather than on single widgets, so fields created later are
    // covered too.
    app->installEventFilter(new PlaceholderLook(app));
}
