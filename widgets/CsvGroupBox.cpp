/*
 * Builds two rows of radio buttons, encodings above separators, and translates between the checked
 * buttons and plain strings. Button ids equal list positions. The choice lives in the buttons
 * alone, so the getters read it afresh on each call.
 */
#include "widgets/CsvGroupBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

// separators and separatorNames are matched by position, so an entry added to one needs its
// partner at the same place in the other; tooltips are looked up by codec or separator text
// instead.
CsvGroupBox::CsvGroupBox(QWidget *parent)
    : QGroupBox(parent),
      codecNames{QStringLiteral("GBK"), QStringLiteral("UTF-8"), QStringLiteral("UTF-16LE"), QStringLiteral("UTF-16BE"),
                 QStringLiteral("Big5")},
      codecToolTips{{QStringLiteral("GBK"), QStringLiteral("Windows下默认的中文字符编码")},
                    {QStringLiteral("UTF-8"), QStringLiteral("CSV文件的常见字符编码，支持多语言")},
                    {QStringLiteral("UTF-16LE"), QStringLiteral("UTF-16 国际标准字符集，小端字节序")},
                    {QStringLiteral("UTF-16BE"), QStringLiteral("UTF-16 国际标准字符集，大端字节序")},
                    {QStringLiteral("Big5"), QStringLiteral("港澳台地区繁体字符编码")}},
      separators{QStringLiteral(","), QStringLiteral("\t"), QStringLiteral(";"), QStringLiteral(" "),
                 QStringLiteral("|")},
      separatorNames{QStringLiteral("逗号"), QStringLiteral("制表符"), QStringLiteral("分号"), QStringLiteral("空格"),
                     QStringLiteral("竖线")},
      separatorToolTips{{QStringLiteral(","), QStringLiteral("CSV文件默认的分割符号")},
                        {QStringLiteral("\t"), QStringLiteral("Tab键（缩进符）")},
                        {QStringLiteral(";"), QStringLiteral("英文分号")},
                        {QStringLiteral(" "), QStringLiteral("空格")},
                        {QStringLiteral("|"), QStringLiteral("|")}}
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setSpacing(5);

    grid->addWidget(new QLabel(QStringLiteral("字符编码："), this), 0, 0);
    for (int id = 0; id < codecNames.size(); ++id) {
        // The codec name itself is the button's text, and codecName() hands that text back, so a
        // translated label here would change the result.
        auto *button = new QRadioButton(codecNames.at(id), this);
        button->setToolTip(codecToolTips.value(codecNames.at(id)));
        // The two groups keep the rows independent; radio buttons sharing this parent without
        // groups would all exclude one another.
        codecGroup.addButton(button, id);
        codecButtons.append(button);
        grid->addWidget(button, 0, id + 1);
    }
    grid->addWidget(new QLabel(QStringLiteral("分割符号："), this), 1, 0);
    for (int id = 0; id < separators.size(); ++id) {
        auto *button = new QRadioButton(separatorNames.at(id), this);
        button->setToolTip(separatorToolTips.value(separators.at(id)));
        separatorGroup.addButton(button, id);
        separatorButtons.append(button);
        grid->addWidget(button, 1, id + 1);
    }
    codecButtons.first()->setChecked(true);
    separatorButtons.first()->setChecked(true);
}

QString CsvGroupBox::codecName() const
{
    const QAbstractButton *checked = codecGroup.checkedButton();
    return checked ? checked->text() : QStringLiteral("GBK");
}

QString CsvGroupBox::separator() const
{
    // checkedId() is -1 when no button is checked.
    const int id = separatorGroup.checkedId();
    return id >= 0 ? separators.at(id) : QStringLiteral(",");
}

void CsvGroupBox::setCodecAndSeparator(const QString &codec, const QString &separatorText)
{
    int codecIndex = codecNames.indexOf(codec);
    // The exact try comes first because "Big5" in upper case is "BIG5", which is not in the list;
    // "utf-8" fails it and is then found as "UTF-8" at position 1.
    if (codecIndex < 0)
        codecIndex = codecNames.indexOf(codec.toUpper());
    if (codecIndex >= 0)
        codecButtons.at(codecIndex)->setChecked(true);
    const int separatorIndex = separators.indexOf(separatorText);
    if (separatorIndex >= 0)
        separatorButtons.at(separatorIndex)->setChecked(true);
}
