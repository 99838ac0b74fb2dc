#pragma once

#include "db/Statement.h"

#include <QList>
#include <QSqlRecord>
#include <QStringList>
#include <functional>
#include <optional>

class Database;
struct AppContext;

// One field shown in a dictionary's list grid.
struct DictionaryColumn
{
    QString field;
    QString title;
    int width = 80;
    bool hidden = false;
};

// One field of a dictionary's record editor, in cursor order; the first is the name.
struct DictionaryField
{
    QString column;
    QString label;
};

// What a double click on a row of a dictionary list does.
enum class RowDoubleClick {
    Nothing,
    Pick,        // hand the row's name to the opener and close
    PickUnit,    // pick only while the drug editor has chosen a unit field (UnitPickTarget 1 or 2)
    Modify,      // as "修改 F3"
};

// Everything that tells one dictionary from another: its table, its windows' names and captions, its grid and
// editor fields. The list window and the record editor are one design driven by this.
struct DictionaryKind
{
    QString table;
    QString nameColumn;
    QString listWindow;    // objectName of the list window
    QString listCaption;
    QString editorWindow;  // objectName of the record editor
    QString editorCaption;
    QList<DictionaryColumn> columns;
    QList<DictionaryField> fields;
    QStringList kindChoices;  // a drop-down beside the last field that copies its choice into it (stores only)
    RowDoubleClick doubleClick = RowDoubleClick::Nothing;
    // Runs after the editor saved a row, with the editor's objectName (suppliers refresh their open callers).
    std::function<void(AppContext& ctx, const QString& editorWindow)> afterSave;

    bool isValid() const { return !table.isEmpty(); }
    QStringList fieldColumns() const;
};

// The dictionaries.
namespace Dictionaries {
// The generic list of FormMode 2 (manufacturers), 3 (specifications), 4 (units) and 5 (handlers); any other
// mode gives an invalid kind, whose window stays empty.
DictionaryKind simple(int formMode);
DictionaryKind stores();
// `editorWindow` is `TfrmGhdwS`; the warehouse picker's editor differs only in its name, `TfrmYKGhdwS`.
DictionaryKind suppliers();
DictionaryKind categories();
DictionaryKind types();
} // namespace Dictionaries

// The statements of one dictionary table. Every value is bound.
class DictionaryTable
{
public:
    DictionaryTable(Database& db, DictionaryKind kind) : m_db(db), m_kind(std::move(kind)) {}

    const DictionaryKind& kind() const { return m_kind; }
    // All rows in the order they were added.
    Statement list() const;
    // Rows whose 拼音码 or 五笔码 contains `text` (letter case ignored), in the database's order.
    Statement search(const QString& text) const;
    // The row's editor fields, or nothing when there is no such row.
    std::optional<QStringList> load(qint64 id, QString* error) const;
    bool insert(const QStringList& values, QString* error) const;
    bool update(qint64 id, const QStringList& values, QString* error) const;
    bool remove(qint64 id, QString* error) const;

private:
    Database& m_db;
    DictionaryKind m_kind;
};
