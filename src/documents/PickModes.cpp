/*
 * Maps a pick list and a FormMode to a Mode: which table it lists, its caption, whether supplier
 * maintenance is on, and which window and control receive the picked name. It also builds the
 * select statements for listing a table and for searching it by py and wb codes. Stock-in modes
 * cover the header dialogs and the query and statistics windows; stock-out modes cover only 1 and
 * 2.
 */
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
    case List::ReceivingUnits:
    // Receiving units and pharmacy units share a table; only pharmacy units add the filter.
    case List::PharmacyUnits: return QStringLiteral("jb_ykf");
    }
    return {};
}

// The condition a list puts before the search; empty for lists of every row.
QString filter(List list)
{
    return list == List::PharmacyUnits ? QStringLiteral("lb like '%药房%'") : QString();
}

// Builds a non-maintenance mode captioned by its list kind; both unit lists share UnitCaption.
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
    // The pharmacy side knows only 67 beyond modes 1 and 2, so modes 50–65 are reachable only on
    // the warehouse side.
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
    // 57 → pair 3, odd → handlers of TfrmYfRkTj into edt3; 58 → pair 4, even → receiving units of
    // TfrmYkCkGjCx into edt1. Pairs 0–3 list suppliers.
    const int pair = (formMode - 50) / 2;
    const bool handlers = (formMode - 50) % 2 == 1;
    if (handlers)
        return hinted(List::Handlers, windows[pair], QStringLiteral("edt3"));
    return hinted(pair < 4 ? List::Suppliers : List::ReceivingUnits, windows[pair], QStringLiteral("edt1"));
}

std::optional<Mode> stockOutMode(StoreSide side, int formMode, bool loss)
{
    const QString header = side.pick("TfrmYkCkS", "TfrmYfCkS");
    if (formMode == 1)
        return Mode{List::PharmacyUnits, UnitCaption, false, header, QStringLiteral("cbbGHDW")};
    if (formMode == 2) {
        const QString person = loss ? QStringLiteral("报损人员") : QStringLiteral("领货人员");
        return Mode{List::Handlers, person + QStringLiteral("选择-双击表格内容进行选择"), false, header,
                    QStringLiteral("cbbRY"), person};
    }
    return std::nullopt;
}

QString nameField(List list)
{
    // Suppliers keep their name in jhs; the other tables use mc.
    return list == List::Suppliers ? QStringLiteral("jhs") : QStringLiteral("mc");
}

QString nameTitle(List list)
{
    switch (list) {
    case List::Suppliers: return QStringLiteral("供货单位");
    case List::Handlers: return QStringLiteral("经办人");
    case List::ReceivingUnits:
    case List::PharmacyUnits: return QStringLiteral("领货单位");
    }
    return {};
}

Statement listStatement(List list)
{
    // The where clause is added only when the list has a filter.
    const QString where = filter(list).isEmpty() ? QString() : QStringLiteral(" where ") + filter(list);
    return {QStringLiteral("select * from %1%2 order by id asc").arg(table(list), where), {}};
}

Statement searchStatement(List list, const QString& text)
{
    const QString pattern = containsPattern(text.trimmed());
    const QString codes = QStringLiteral("py like ? escape '\\' or wb like ? escape '\\'");
    // The filter is ANDed with the parenthesised code tests so it limits both of them; py and wb
    // bind the same pattern.
    if (!filter(list).isEmpty())
        return {QStringLiteral("select * from %1 where %2 and (%3)").arg(table(list), filter(list), codes),
                {pattern, pattern}};
    return {QStringLiteral("select * from %1 where %2").arg(table(list), codes), {pattern, pattern}};
}

} // namespace PickModes
