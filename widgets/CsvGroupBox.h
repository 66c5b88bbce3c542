#pragma once
// Picks the text encoding and the field separator of CSV files. The embedding form titles the box and reads the
// choice when its own accept button is pressed.
#include <QButtonGroup>
#include <QGroupBox>
#include <QMap>
#include <QStringList>

class QRadioButton;

class CsvGroupBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit CsvGroupBox(QWidget *parent = nullptr);

    // The checked codec's name as Qt's text codecs know it; "GBK" when none is checked.
    QString codecName() const;
    // The checked separator as a one-character string; "," when none is checked.
    QString separator() const;
    // Checks the codec of that name (exact, else in upper case) and the separator equal to the text; a value that
    // matches no button leaves its row as it was.
    void setCodecAndSeparator(const QString &codec, const QString &separatorText);

private:
    QButtonGroup codecGroup;
    QButtonGroup separatorGroup;
    QList<QRadioButton *> codecButtons;
    QStringList codecNames;
    QMap<QString, QString> codecToolTips;
    QList<QRadioButton *> separatorButtons;
    QStringList separators;
    QStringList separatorNames;
    QMap<QString, QString> separatorToolTips;
};
