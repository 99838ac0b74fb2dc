#include "documents/PickModes.h"

namespace PickModes {

namespace {

const QString SupplierCaption = QStringLiteral("供货单位选择-双击表格内容进行选择");
const QString HandlerCaption = QStringLiteral("经办人选择-双击表格内容进行选择");
const QString UnitCaption = QStringLiteral("领货单位选择-双击表格内容进行选择");

QString table(List list)
{
    switch (list) {
    case List::Suppliers: return QStringLiteral("jb_jhs");
    case List::Handlers: return QStringLiteral("jb_cgry");
    case List::ReceivingUnits: return QStringLiteral("jb_ykf");
    }
    return {};
}

Mode hinted(List list, const QString& window, const QString& control)
{
    const QString caption = list == List::Suppliers ? SupplierCaption
                            : list == List::Handlers ? HandlerCaption
                                                     : UnitCaption;
    return {list, caption, false, window, control};
}

} // namespace

std::optional<Mode> stockInMode(StoreSide side, int formMode)
{
    const QString header = side.pick("TfrmYkRkS", "TfrmYfRkS");
    if (formMode == 1)
        return Mode{List::Suppliers, SupplierCaption, true, header, QStringLiteral("cbbGHDW")};
    if (formMode == 2)
        return hinted(List::Handlers, header, QStringLiteral("cbbRY"));
    if (!side.isWarehouse()) {
        if (formMode == 67)
            return Mode{List::Suppliers, SupplierCaption, true, QStringLiteral("TfrmYfKcGjCx"), QStringLiteral("edt1")};
        return std::nullopt;
    }
    if (formMode == 66)
        return Mode{List::Suppliers, SupplierCaption, true, QStringLiteral("TfrmYkKcGjCx"), QStringLiteral("edt1")};
    // the query and statistics windows: pairs of (name list, handler list) from 50 to 65
    static const QStringList windows{"TfrmYkGjCx",   "TfrmYkRkTj",   "TfrmYfGjCx", "TfrmYfRkTj",
                                     "TfrmYkCkGjCx", "TfrmYfCkGjCx", "TfrmYkCkTj", "TfrmYfCkTj"};
    if (formMode < 50 || formMode > 65)
        return std::nullopt;
    const int pair = (formMode - 50) / 2;
    const bool handlers = (formMode - 50) % 2 == 1;
    if (handlers)
        return hinted(List::Handlers, windows[pair], QStringLiteral("edt3"));
    return hinted(pair < 4 ? List::Suppliers : List::ReceivingUnits, windows[pair], QStringLiteral("edt1"));
}

QString nameField(List list)
{
    return list == List::Suppliers ? QStringLiteral("jhs") : QStringLiteral("mc");
}

QString nameTitle(List list)
{
    switch (list) {
    case List::Suppliers: return QStringLiteral("供货单位");
    case List::Handlers: return QStringLiteral("经办人");
    case List::ReceivingUnits: return QStringLiteral("领货单位");
    }
    return {};
}

Statement listStatement(List list)
{
    return {QStringLiteral("select * from %1 order by id asc").arg(table(list)), {}};
}

Statement searchStatement(List list, const QString& text)
{
    const QString pattern = containsPattern(text.trimmed());
    return {QStringLiteral("select * from %1 where py like ? escape '\\' or wb like ? escape '\\'").arg(table(list)),
            {pattern, pattern}};
}

} // namespace PickModes
