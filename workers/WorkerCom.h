#pragma once
// The base of the call-mode workers, which drive an office suite. For now it holds the process-wide office choice
// and the configuration file functions; the office connection joins it with the office layer.
#include "workers/Worker.h"

#include <QString>

class WorkerCom : public Worker
{
    Q_OBJECT

public:
    explicit WorkerCom(QObject *parent = nullptr);
    ~WorkerCom() override;

    // Fills defaultOffice, Worker::csvCode and Worker::csvSplit from "config.ini"; creates the file from the
    // current values when it is missing. False when the folder or the file cannot be used.
    static bool readConfig();
    // Saves the three settings into "config.ini"; false when the file could not be written.
    static bool writeConfig();

    // The preferred spreadsheet suite: "Excel" tries Microsoft Excel first, anything else WPS first.
    static QString defaultOffice;
    // The suite recognised last is WPS.
    static bool isWps;
};
