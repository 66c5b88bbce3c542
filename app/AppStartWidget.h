#pragma once
// The start page of one tool: its numbered description lines, the start button that opens the tool's page, and the
// tool's example pictures from the "images" folder (or, without pictures, the notes kept for the tool).
#include "app/AppInfo.h"

#include <QImage>
#include <QList>
#include <QWidget>

namespace Ui {
class AppStartWidget;
}

class AppStartWidget : public QWidget
{
    Q_OBJECT

public:
    AppStartWidget(const AppInfo &info, QWidget *parent);
    ~AppStartWidget() override;

    // The folder that holds the example pictures, for a program in `programFolder`: its "images" folder, or that of
    // its parent when the program folder's own name begins with "lib".
    static QString picturesFolder(const QString &programFolder);
    // The picture files of `folder` (jpg, png, bmp, in any letter case) whose names begin with `toolName`.
    static QStringList picturePaths(const QString &folder, const QString &toolName);

public slots:
    // The tool factory: opens the tool's page as a window of its own.
    void slotOnPushButtonStartClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void addDescriptions();
    void loadPictures();
    void showPicture(int index);
    void showPreviousPicture();
    void showNextPicture();

    AppInfo appInfo;
    QList<QImage> imageList;
    int imageIndex = -1;
    Ui::AppStartWidget *ui = nullptr;
};
