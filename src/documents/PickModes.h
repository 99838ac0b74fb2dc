#pragma once

#include "db/Statement.h"
#include "db/StoreSide.h"

#include <QString>
#include <optional>

// The lists a party pick list shows (suppliers, handlers, receiving units) and, per FormMode, which one, with
// which caption, and which control of which window receives the picked name.
namespace PickModes {

enum class List { Suppliers, Handlers, ReceivingUnits, PharmacyUnits }; // PharmacyUnits: jb_ykf rows of pharmacy kind

struct Mode
{
    List list;
    QString caption;
    bool maintenance = false; // supplier buttons instead of the hint
    QString targetWindow;     // objectName of the window that receives the name
    QString targetControl;    // its line edit or drop-down list
    QString title = {};       // the name column's title when it is not the list's own
};

// The modes of the stock-in pick list of `side` (TfrmYKRKSS / TfrmYFRKSS); nothing for a mode it lacks.
std::optional<Mode> stockInMode(StoreSide side, int formMode);

// The modes of the stock-out pick list of `side` (TfrmYKCKSS / TfrmYFCKSS): 1 receiving units of pharmacy kind,
// 2 handlers, named 领货人员 or, for a loss write-off, 报损人员.
std::optional<Mode> stockOutMode(StoreSide side, int formMode, bool loss);

QString nameField(List list);   // jhs or mc
QString nameTitle(List list);   // 供货单位, 经办人, 领货单位
Statement listStatement(List list);
// Rows whose py or wb contain the trimmed text; an empty text lists every row.
Statement searchStatement(List list, const QString& text);

} // namespace PickModes
