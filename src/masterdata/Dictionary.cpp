/*
 * Describes each dictionary as a DictionaryKind value and builds the SQL that reads and writes one
 * dictionary table. The factory functions in Dictionaries fill a kind with its table, name column,
 * window names, captions, grid columns and editor fields. DictionaryTable then uses the kind's
 * table and field columns to build the list and search statements, and to load, insert, update and
 * delete a row by id. The values that load returns and that insert and update take are matched to
 * the editor fields by position, in fieldColumns order. Every table and column name is
 * double-quoted, and every value is bound.
 */
#include "masterdata/Dictionary.h"

#include "core/AppContext.h"
#include "db/Database.h"
#include "masterdata/SupplierRefresh.h"

namespace {

// Double quotes make the name a delimited SQL identifier. Every table and column name placed into
// statement text goes through here.
QString quoted(const QString& name)
{
    return '"' + name + '"';
}

// Quotes each name and keeps the input order, so a joined result lines up with values bound in the
// same order.
QStringList quotedList(const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        out << quoted(n);
    return out;
}

// The spaces inside these labels pad them to a common width in the editor grid. LongLabel is used
// by stores and the classifications; ShortLabel by the simple dictionaries and suppliers.
const QString Title = QStringLiteral("标    题");
const QString ShortLabel = QStringLiteral("标        题：");
const QString LongLabel = QStringLiteral("标         题：");
const QString PyLabel = QStringLiteral("拼  音  码：");
const QString WbLabel = QStringLiteral("五  笔  码：");
const QString EditorCaption = QStringLiteral("记录编辑");

// These are the two input-code columns every dictionary grid shows right after its name column,
// each 80 wide.
QList<DictionaryColumn> codeColumns()
{
    return {{"py", QStringLiteral("拼音码"), 80}, {"wb", QStringLiteral("五笔码"), 80}};
}

} // namespace

// The editor fields' columns in cursor order. Index i of any values list read or written by
// DictionaryTable belongs to fields[i].
QStringList DictionaryKind::fieldColumns() const
{
    QStringList out;
    for (const DictionaryField& f : fields)
        out << f.column;
    return out;
}

namespace Dictionaries {

// Looks the mode up in a static table. For a mode outside 2–5, only the window names and the
// editor caption are set, so table stays empty and isValid() is false.
DictionaryKind simple(int formMode)
{
    // Plain character pointers keep the table a literal. They are converted with fromUtf8 because
    // the literals hold UTF-8 text.
    struct Simple { const char* table; const char* column; const char* caption; const char* title; int width; };
    static const QHash<int, Simple> kinds{
        {2, {"jb_cd", "cd", "生产厂商", "生产厂商", 180}},
        {3, {"jb_gg", "ypgg", "药品规格", "药品规格", 180}},
        {4, {"jb_dw", "jldw", "计量单位", "计量单位", 200}},
        {5, {"jb_cgry", "mc", "经办人", "姓    名", 200}},
    };
    // The window names are set before the lookup, so even an invalid kind gives the list window
    // and editor their objectNames.
    DictionaryKind kind;
    kind.listWindow = QStringLiteral("TfrmDictList");
    kind.editorWindow = QStringLiteral("TfrmSetupMod");
    kind.editorCaption = EditorCaption;
    const auto found = kinds.constFind(formMode);
    if (found == kinds.constEnd())
        return kind;
    const QString column = QString::fromUtf8(found->column);
    kind.table = QString::fromUtf8(found->table);
    kind.nameColumn = column;
    kind.listCaption = QStringLiteral("Vemra药库药房管理系统----") + QString::fromUtf8(found->caption);
    // The grid gets the name column with the mode's title and width, then the two code columns,
    // then a hidden id with width 0. Example: mode 4 gives jldw (200), py (80), wb (80) and the
    // hidden id.
    kind.columns = {{column, QString::fromUtf8(found->title), found->width}};
    kind.columns += codeColumns();
    kind.columns.append({"id", QStringLiteral("ID"), 0, true});
    // There are exactly three editor fields (name, py, wb), so the editor attaches its input-code
    // filling to them.
    kind.fields = {{column, ShortLabel}, {"py", PyLabel}, {"wb", WbLabel}};
    // Mode 5 ignores double clicks and mode 4 picks only when a unit field is the target; modes 2
    // and 3 pick.
    kind.doubleClick = formMode == 5 ? RowDoubleClick::Nothing
                     : formMode == 4 ? RowDoubleClick::PickUnit
                                     : RowDoubleClick::Pick;
    return kind;
}

// The last of the four editor fields is lb, so the kindChoices drop-down, which the editor places
// beside the last field, writes into lb.
DictionaryKind stores()
{
    DictionaryKind kind;
    kind.table = QStringLiteral("jb_ykf");
    kind.nameColumn = QStringLiteral("mc");
    kind.listWindow = QStringLiteral("TfrmYKLhdw");
    kind.listCaption = QStringLiteral("库房和领货单位");
    kind.editorWindow = QStringLiteral("TfrmYKLydwS");
    kind.editorCaption = QStringLiteral("库房和领货单位");
    kind.columns = {{"mc", QStringLiteral("名称"), 160}};
    kind.columns += codeColumns();
    kind.columns.append({"lb", QStringLiteral("所属类别"), 100});
    kind.fields = {{"mc", LongLabel}, {"py", PyLabel}, {"wb", WbLabel}, {"lb", QStringLiteral("所属类别：")}};
    kind.kindChoices = {QStringLiteral("药库"), QStringLiteral("门诊药房"), QStringLiteral("住院药房"),
                        QStringLiteral("科室药房")};
    kind.doubleClick = RowDoubleClick::Modify;
    return kind;
}

DictionaryKind suppliers()
{
    DictionaryKind kind;
    kind.table = QStringLiteral("jb_jhs");
    kind.nameColumn = QStringLiteral("jhs");
    kind.listWindow = QStringLiteral("TfrmGHdw");
    kind.listCaption = QStringLiteral("设置----供货单位");
    kind.editorWindow = QStringLiteral("TfrmGhdwS");
    kind.editorCaption = EditorCaption;
    kind.columns = {{"jhs", Title, 120}};
    kind.columns += codeColumns();
    kind.columns += {{"dz", QStringLiteral("地址"), 200}, {"dh", QStringLiteral("电话"), 120}};
    kind.fields = {{"jhs", ShortLabel}, {"py", PyLabel}, {"wb", WbLabel},
                   {"dz", QStringLiteral("地        址：")}, {"dh", QStringLiteral("电        话：")}};
    kind.doubleClick = RowDoubleClick::Pick;
    // The hook reads FormMode from the session when the save happens, not when the kind is built.
    // It also passes the saving editor's objectName.
    kind.afterSave = [](AppContext& ctx, const QString& editorWindow) {
        refreshSupplierCallers(editorWindow, ctx.session.FormMode);
    };
    return kind;
}

// Categories and types share one layout, with the name held in jldw. The editor window name is the
// list name plus 'S', e.g. TfrmYPLB gives TfrmYPLBS.
static DictionaryKind classification(const QString& table, const QString& list, const QString& caption,
                                     RowDoubleClick doubleClick)
{
    DictionaryKind kind;
    kind.table = table;
    kind.nameColumn = QStringLiteral("jldw");
    kind.listWindow = list;
    kind.listCaption = caption;
    kind.editorWindow = list + 'S';
    kind.editorCaption = EditorCaption;
    kind.columns = {{"jldw", Title, 160}};
    kind.columns += codeColumns();
    kind.fields = {{"jldw", LongLabel}, {"py", PyLabel}, {"wb", WbLabel}};
    kind.doubleClick = doubleClick;
    return kind;
}

DictionaryKind categories()
{
    return classification(QStringLiteral("jb_lb"), QStringLiteral("TfrmYPLB"), QStringLiteral("设置----药品类别"),
                          RowDoubleClick::Modify);
}

DictionaryKind types()
{
    return classification(QStringLiteral("jb_lx"), QStringLiteral("TfrmYPLX"),
                          QStringLiteral("设置----药品类型----双击表格内容进行选择"), RowDoubleClick::Pick);
}

} // namespace Dictionaries

// Rows are listed by ascending id.
Statement DictionaryTable::list() const
{
    return {QStringLiteral("Select * from %1 order by id asc").arg(quoted(m_kind.table)), {}};
}

// The same pattern is bound to both placeholders, one per code column. The doubled backslash in
// the C++ literal reaches SQL as a single backslash, named as the LIKE escape character.
Statement DictionaryTable::search(const QString& text) const
{
    const QString pattern = containsPattern(text);
    return {QStringLiteral("Select * from %1 where py like ? escape '\\' or wb like ? escape '\\'").arg(quoted(m_kind.table)),
            {pattern, pattern}};
}

// Only the field columns are selected, in field order, so value(i) of the first row is field i. A
// failed query or a missing row both give nullopt; only a failure also leaves a message in error.
std::optional<QStringList> DictionaryTable::load(qint64 id, QString* error) const
{
    const QStringList columns = m_kind.fieldColumns();
    bool ok = false;
    const QList<QSqlRecord> rows = m_db.records(
        {QStringLiteral("Select %1 from %2 where id = ?").arg(quotedList(columns).join(", "), quoted(m_kind.table)), {id}},
        error, &ok);
    if (!ok || rows.isEmpty())
        return std::nullopt;
    QStringList values;
    for (int i = 0; i < columns.size(); ++i)
        values << rows.first().value(i).toString();
    return values;
}

// values.value(i) gives an empty string past the end of the list, and extra values are ignored;
// each value is trimmed. The placeholder list has one "?" per column: three fields give "?, ?, ?".
bool DictionaryTable::insert(const QStringList& values, QString* error) const
{
    const QStringList columns = m_kind.fieldColumns();
    QVariantList bound;
    for (int i = 0; i < columns.size(); ++i)
        bound << values.value(i).trimmed();
    return m_db.exec({QStringLiteral("Insert into %1 (%2) values (%3)")
                          .arg(quoted(m_kind.table), quotedList(columns).join(", "),
                               QStringList(columns.size(), QStringLiteral("?")).join(", ")),
                      bound},
                     error);
}

// The id is bound last because its placeholder follows the set list in the statement text.
bool DictionaryTable::update(qint64 id, const QStringList& values, QString* error) const
{
    const QStringList columns = m_kind.fieldColumns();
    QStringList sets;
    QVariantList bound;
    for (int i = 0; i < columns.size(); ++i) {
        sets << quoted(columns[i]) + QStringLiteral(" = ?");
        bound << values.value(i).trimmed();
    }
    bound << id;
    return m_db.exec(
        {QStringLiteral("Update %1 set %2 where id = ?").arg(quoted(m_kind.table), sets.join(", ")), bound}, error);
}

// Deletes the single row with this id; the kind's table is quoted like every other name.
bool DictionaryTable::remove(qint64 id, QString* error) const
{
    return m_db.exec({QStringLiteral("Delete from %1 where id = ?").arg(quoted(m_kind.table)), {id}}, error);
}
