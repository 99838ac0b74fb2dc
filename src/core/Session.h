#pragma once

#include "db/Statement.h"

#include <QString>

// The process-wide values that windows hand to each other. One instance lives for the run.
struct Session
{
    QString OperatorNo;      // 工号 of the logged-in operator
    QString OperatorName;    // name of the logged-in operator
    QString OperatorRights;  // permission string of the logged-in operator
    QString OrgName;         // the organisation's name, printed in report headers
    QString CurrentDocNo;    // the document the print buttons and detail windows work on
    int PrintKind = 0;       // the command that opened the current window; chooses the report template
    Statement PrintSql;      // the rows a list report prints
    int FormMode = 0;        // which dictionary a generic list shows; overstock (6) or shortage (7)
    bool AddMode = false;    // an editor opens for a new record (true) or the selected one (false)
    int UnitPickTarget = 0;  // which unit field of the drug editor the unit list fills (1 or 2)
    QString BackupFolder;    // the folder last picked in the backup window, kept for the run
    QString RestoreFolder;   // the folder last picked in the restore window, kept for the run
};
