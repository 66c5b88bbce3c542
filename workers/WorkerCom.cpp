#include "workers/WorkerCom.h"

QString WorkerCom::defaultOffice;
bool WorkerCom::isWps = false;

WorkerCom::WorkerCom(QObject *parent)
    : Worker(parent)
{
}

WorkerCom::~WorkerCom() = default;
