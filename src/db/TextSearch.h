#pragma once

#include "db/Pieces.h"
#include "db/Statement.h"
#include "db/Trigger.h"

#include <QSet>
#include <QStringList>

#include <optional>

class Database;

// Substring search over the code columns of the catalogue and the batch tables, and over the quick-searched
// columns of the document headers and the price records, kept fast at hospital scale by trigram indexes (SQLite FTS5) that triggers keep in step with their tables. The index only narrows the rows a
// search looks at; the search's own `like` conditions still decide, so results are exactly what they would be
// without it.
namespace TextSearch {

struct Index
{
    QString table;       // "jb_yp"
    QString index;       // "jb_yp_fts"
    QStringList columns; // the columns searches look into
    QString key = QStringLiteral("id"); // the table's row number ("rowid" for a table without an id column)
    // also keeps the one- and two-character substrings of each row's searched columns in gramsTable(), which finds
    // the rows a text too short for a trigram can be in (the document headers and the price records)
    bool grams = false;
    // keeps them by the stock name (名称) of the rows instead, ASCII ones only, never taking one away (the batch
    // tables, whose searches take codes): a search of one or two letters then reads the names holding them in the
    // order of the names, and a batch written with the texts of another of its name adds nothing
    bool byStockName = false;
    // keeps the ASCII ones only (the catalogue, whose searches take codes): a text holding any other character
    // reads the table itself
    bool asciiGrams = false;
};

// The indexed tables: jb_yp, the batch tables, the document headers and the price records of both sides.
const QList<Index>& indexes();
const Index* indexOf(const QString& table);

// The triggers that keep the indexes and the tables of short substrings in step with their tables, on the file.
QList<Trigger> fileTriggers();
// Creates one index with its triggers, fills it from its table and merges it into one compact segment. The fill
// goes in pieces of rows, each told to `told`.
bool build(Database& db, const Index& index, QString* error, const Pieces::Told& told = {});
// The table of an index's short substrings: (gram, id) for every distinct substring of one or two characters of a
// row's searched columns, ASCII letters in lower case as `like` compares them, the row by its key.
QString gramsTable(const Index& index);
// The texts table of a batch table's index: each distinct set of searched texts of a stock name's batch rows once
// (an id and the searched columns, 名称 among them), added by triggers as batch rows bring new ones and never taken
// away. The index and the short substrings are kept over it, so a batch of a name with the texts of its other
// batches costs the upkeep one look.
QString textsTable(const Index& index);
// Creates a batch table's texts table with its triggers and fills it from the table, in pieces of stock names.
bool buildTexts(Database& db, const Index& index, QString* error, const Pieces::Told& told = {});
// What takes away the indexes of an earlier version that `present` (the file's tables) still holds.
QList<Statement> retiredIndexes(const QSet<QString>& present);
// Creates an index's table of short substrings with its triggers and fills it from its table, in pieces of rows
// each told to `told`.
bool buildGrams(Database& db, const Index& index, QString* error, const Pieces::Told& told = {});
// On a server: a trigram GIN index per searched column, which the searches' `like` conditions use themselves.
bool ensureOnServer(Database& db, QString* error);

// Whether the trigram index answers `text` (three characters or more, as the operator typed it trimmed); a
// shorter text (or one holding a NUL, which the index's query language stops at) is left to the search's own
// conditions.
bool indexAnswers(const QString& text);

// Joins `condition` (with its values) by `and` to a narrowing through the index of `table` over `columns`, for the
// typed `text` (for a batch table, to the rows of the stock names whose texts hold it). Text shorter than three characters is not narrowed (a trigram needs three), nor is a table
// without an index. `key` names the table's row number where a join makes a bare one ambiguous ("a.id"); by
// default the index's own key.
Statement narrowed(const Statement& condition, const QString& table, const QStringList& columns, const QString& text,
                   const QString& key = {});

// Where a quick search of `table` for `text` reads its rows: `from` (with its values, which come before those of
// the statement's conditions) names the table, reached for a text the index can answer through the rows the index
// finds (the table's columns keep their bare names), and `order` reads them in the table's key order. In that
// order the index hands its rows over one by one, so a first screen is read without reading every row that holds
// a common text. Texts of three characters and more go through the trigram index over `columns`, texts of one or
// two through the short substrings of a table that keeps them; the search's own conditions still decide.
struct Source
{
    QString from;
    QVariantList values;
    QString order;
};
Source source(const QString& table, const QStringList& columns, const QString& text);
// For a table whose short substrings are kept by stock name: a text of one or two ASCII characters reads the table
// through the names holding it, `order` naming the stock name so the rows come by name without a sort; any other
// text reads the table itself (`order` is its 名称).
Source byStockName(const QString& table, const QString& text);
// byStockName() for `text` when it reads the table through few names (on the file): their rows are then fewer to
// read and put in the table's own order than the rows a walk of the table reads before its first screen fills.
std::optional<Source> fewStockNames(Database& db, const QString& table, const QString& text);

} // namespace TextSearch
