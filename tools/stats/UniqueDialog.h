#pragma once
// The choices of the unique-rows tool: the key columns ticked in one row of check boxes, what happens to the other
// columns of rows sharing a key, and how texts compare.
#include <QDialog>
#include <QStringList>
#include <QVector>

class GridStore;
class QButtonGroup;

class UniqueDialog : public QDialog
{
    Q_OBJECT

public:
    UniqueDialog(const QStringList &titles, const QVector<int> &priCols, int otherType, bool ignoreCase,
                 bool ignoreSpace, bool ignoreLine, QWidget *parent = nullptr);
    ~UniqueDialog() override;

signals:
    void signalOnDialogAccept(QVector<int> priCols, int otherType, bool ignoreCase, bool ignoreSpace,
                              bool ignoreLine);

public slots:
    void slotOnPushButtonAcceptClicked();

private:
    struct Form;
    Form *ui = nullptr;
    QStringList m_titles;
    GridStore *m_checks = nullptr;
    QButtonGroup *m_buttonGroup = nullptr;
};
