#pragma once
// What main() prepares before and after the application object exists: high-DPI behaviour, the application font,
// the Chinese translations of Qt's own texts and the style sheet.
#include <QString>

class QApplication;
class QCoreApplication;

// Before the application object exists: unrounded high-DPI scale factors and a smooth default font.
void prepareApplication();

// Installs Qt's Chinese translations from the resources; files that do not load are skipped.
void installQtTranslations(QCoreApplication *app);

// The style sheet with its colour placeholders ("{border-color}", ...) replaced by the program's colours.
QString applyStyleColours(QString styleSheet);

// Reads the style sheet resource and applies its colours; empty when the resource cannot be read.
QString readStyleSheet(const QString &resource = QStringLiteral(":/Tabulon.qss"));

// Keeps placeholder texts dimmer than typed text: the style sheet gives text fields one colour for both, so a hint
// such as "支持{文件名}" would read as a value already filled in.
void installPlaceholderLook(QApplication *app);
