#include "workers/WorkerCom.h"

#include <officecsv.h>
#include <officetestseam.h>

#include <QDebug>
#include <QThread>

SharedText WorkerCom::defaultOffice;
std::atomic<bool> WorkerCom::isWps{false};

WorkerCom::WorkerCom(QObject *parent)
    : Worker(parent)
{
}

WorkerCom::~WorkerCom()
{
    qDebug() << "***begin ~WorkerCom";
    quitWord();
    quitExcel();
    qDebug() << "*****end ~WorkerCom";
}

bool WorkerCom::startExcel()
{
    if (comInitialized) {
        emit workerOnError(QStringLiteral("多线程环境重复初始化！"));
        return false;
    }
    if (!Office::initializeThread()) {
        emit workerOnError(QStringLiteral("初始化多线程环境失败！"));
        return false;
    }
    comInitialized = true;
    // The engine's long walks end when the task is cancelled.
    Office::watchRunFlag(&running);
    excelApp = new QAxObject(this);
    if (defaultOffice.isEmpty())
        readConfig();
    Office::setCsvFormat(Worker::csvCode.value(), Worker::csvSplit.value());
    const QStringList progIds = defaultOffice.value() == QLatin1String("Excel")
        ? QStringList{QStringLiteral("Excel.Application"), QStringLiteral("kwps.Application"),
                      QStringLiteral("ket.Application")}
        : QStringList{QStringLiteral("kwps.Application"), QStringLiteral("ket.Application"),
                      QStringLiteral("Excel.Application")};
    bool started = false;
    for (const QString &progId : progIds) {
        if (excelApp->setControl(progId)) {
            started = true;
            break;
        }
    }
    if (!started) {
        emit workerOnError(QStringLiteral("启动办公软件失败！本功能需电脑安装Office Excel或WPS\n"
                                          "如果您的电脑已经安装了WPS，请到公众号功能介绍合集中查看倒数第二篇文章\n"
                                          "《调用模式失败处理办法》"));
        return false;
    }
    detectOffice(excelApp);
    workBooks = excelApp->querySubObject("WorkBooks");
    if (!workBooks) {
        emit workerOnError(QStringLiteral("获取工作簿失败"));
        return false;
    }
    emit workerShowLog(QStringLiteral("启动%1成功").arg(isWps ? QStringLiteral("WPS表格") : QStringLiteral("Office Excel")));
    // A successful start would set the run flag again; it is left as it is so that a cancel made meanwhile holds.
    setComProperty(excelApp, "ScreenUpdating", false);
    return true;
}

// The sub-objects a task still holds (in smart pointers or as locals) are children of the application and its
// workbooks; deleting those at once would delete them under their holders, which delete them again when they go
// out of scope after an error. The wrappers therefore go at the next turn of the thread's event loop (or when the
// thread ends), after every holder has let go; the suite itself is closed and quit right away.
void WorkerCom::quitExcel()
{
    if (excelApp)
        setComProperty(excelApp, "ScreenUpdating", true);
    if (workBooks) {
        workBooks->dynamicCall("Close");
        workBooks->deleteLater();
        workBooks = nullptr;
    }
    if (excelApp) {
        excelApp->dynamicCall("Quit(void)");
        excelApp->deleteLater();
        excelApp = nullptr;
    }
    if (comInitialized) {
        comInitialized = false;
        Office::uninitializeThread();
        qDebug() << "释放多线程内存" << QThread::currentThreadId();
    }
}

bool WorkerCom::startWord()
{
    wordApp = new QAxObject(this);
    if (!wordApp->setControl(QStringLiteral("Word.Application"))
        && !wordApp->setControl(QStringLiteral("kwps.Application"))) {
        emit workerOnError(QStringLiteral("启动办公软件失败！本功能需电脑安装Office Word或WPS"));
        return false;
    }
    detectOffice(wordApp);
    documents = wordApp->querySubObject("Documents");
    if (!documents) {
        emit workerOnError(QStringLiteral("获取所有文档失败"));
        return false;
    }
    emit workerShowLog(QStringLiteral("启动%1成功").arg(isWps ? QStringLiteral("WPS文档") : QStringLiteral("Office Word")));
    // As in startExcel, a cancel made meanwhile is not undone.
    return true;
}

void WorkerCom::quitWord()
{
    if (documents) {
        documents->deleteLater();
        documents = nullptr;
    }
    if (wordApp) {
        wordApp->dynamicCall("Quit(void)");
        wordApp->deleteLater();
        wordApp = nullptr;
    }
}

void WorkerCom::detectOffice(QAxObject *application)
{
    setComProperty(application, "Visible", false);
    setComProperty(application, "DisplayAlerts", false);
    QString path = application->property("Path").toString();
    if (path.isEmpty())
        path = application->dynamicCall("Path").toString();
    if (path.contains(QLatin1String("kingsoft"), Qt::CaseInsensitive)
        || path.contains(QLatin1String("WPS"), Qt::CaseInsensitive)
        || path.contains(QLatin1String("king"), Qt::CaseInsensitive)) {
        isWps = true;
        return;
    }
    isWps = false;
    if (!path.contains(QLatin1String("Microsoft"), Qt::CaseInsensitive)
        && !path.contains(QLatin1String("Office"), Qt::CaseInsensitive)) {
        qDebug().noquote() << QStringLiteral("获取办公软件版本失败\n处理办法：\n1、检查电脑上是否有精简版的Office，需要卸载\n"
                                             "2、开始菜单WPS配置工具里重新注册组件\n3、可联系客服远程协助\n"
                                             "4、如您修改了办公软件安装路径，可忽略此提示");
    }
}

bool WorkerCom::setComProperty(QAxObject *object, const char *name, const QVariant &value)
{
    if (!isWps)
        return object->setProperty(name, value);
    // The call may answer nothing; an answer of false is a refusal.
    const QByteArray call = QByteArrayLiteral("Set") + QByteArray(name) + QByteArrayLiteral("(Variant)");
    const QVariant answer = object->dynamicCall(call.constData(), value);
    return !(answer.userType() == QMetaType::Bool && !answer.toBool());
}

QVariant WorkerCom::getValue(QAxObject *range)
{
    return isWps ? range->dynamicCall("Value") : range->property("Value");
}
