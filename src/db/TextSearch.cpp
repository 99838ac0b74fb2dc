#include "db/TextSearch.h"

#include "db/Database.h"
#include "db/StoreSide.h"

namespace TextSearch {
namespace {

QList<Index> buildIndexes()
{
    const QStringList batchColumns{"拼音码", "五笔码", "自编码", "条形码", "供货商", "名称", "药品编号", "药品类别"};
    QList<Index> list{
        {"jb_yp", "jb_yp_fts", {"拼音码", "五笔码", "自编码", "条形码", "供货商", "产地", "药品编号"}, "id", true, false,
         true},
        // the batch tables' indexes hold each stock name's distinct texts (textsTable()), not each batch row
        {"yk_kcsub", "yk_kcsub_texts_fts", batchColumns, "id", true, true},
        {"yf_kcsub", "yf_kcsub_texts_fts", batchColumns, "id", true, true},
    };
    // the document headers (without an id column: by their rowid, which their unique number's index keeps through
    // a VACUUM) and the price records, over the columns their query windows' quick searches look into
    for (const StoreSide side : {StoreSide::warehouse(), StoreSide::pharmacy()}) {
        const QString p = side.prefix();
        const QString store = side.storeColumn();
        list.append({p + "rk", p + "rk_fts", {"单据号", "供货单位", store, "经办人", "操作员", "供货单号"}, "rowid", true});
        list.append({p + "ck", p + "ck_fts", {"单据号", "领货单位", store, "经办人", "操作员"}, "rowid", true});
        list.append({p + "tj", p + "tj_fts", {store, "名称", "结存", "单位", "操作员"}, "id", true});
    }
    return list;
}

QString quotedList(const QStringList& names, const QString& prefix = {})
{
    QStringList quoted;
    for (const QString& n : names)
        quoted << prefix + '"' + n + '"';
    return quoted.join(", ");
}

// An FTS5 query for `text` as one phrase, restricted to `columns`.
QString matchExpression(const QStringList& columns, const QString& text)
{
    QString phrase = text;
    phrase.replace('"', QStringLiteral("\"\""));
    return '{' + columns.join(' ') + QStringLiteral("} : \"") + phrase + '"';
}

// The lengths of the substrings a grams table keeps.
const QList<int> GramLengths{1, 2};

// Positions 0…999: a substring's position in a text is 1 + a + 1000·b + 1000000·c over three of them, which reaches
// past the longest text the database can hold (a trigger cannot count with a WITH clause).
const QString Positions = QStringLiteral("search_positions");

// The distinct substrings of one or two characters of the texts `texts` selects (columns `k`, the row's key, and
// `t`, a searched column as text), ASCII letters in lower case as `like` compares them, each with its row's key.
// A number column is searched as its text, as `like` reads it; a text ends at a NUL for `like` as for length().
QString gramsOf(const QString& texts)
{
    QStringList selects;
    for (const int n : GramLengths) {
        selects << QStringLiteral("select lower(substr(v.t, 1 + a.n + 1000 * b.n + 1000000 * c.n, %1)) as gram, v.k"
                                  " from (%2) as v"
                                  " join %3 c on c.n <= (length(v.t) - %1) / 1000000"
                                  " join %3 b on b.n <= (length(v.t) - %1 - 1000000 * c.n) / 1000"
                                  " join %3 a on a.n <= length(v.t) - %1 - 1000000 * c.n - 1000 * b.n")
                       .arg(QString::number(n), texts, Positions);
    }
    return selects.join(QStringLiteral(" union all "));
}

// The searched columns of one row of a trigger (`row` "new." or "old."), with the row's key (or `key`).
QString rowTexts(const Index& ix, const QString& row, const QString& key = {})
{
    QStringList parts;
    for (const QString& c : ix.columns)
        parts << QStringLiteral("select %1%2 as k, cast(%1\"%3\" as text) as t").arg(row, key.isEmpty() ? ix.key : key, c);
    return parts.join(QStringLiteral(" union all "));
}

// A substring of ASCII characters alone (its UTF-8 bytes as many as its characters).
const QString AsciiGram = QStringLiteral("length(cast(gram as blob)) = length(gram)");

bool isAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() == 0 || c.unicode() > 0x7f)
            return false;
    }
    return true;
}

bool execAll(Database& db, const QStringList& statements, QString* error)
{
    for (const QString& sql : statements) {
        if (!db.exec({sql, {}}, error))
            return false;
    }
    return true;
}

bool ensurePositions(Database& db, QString* error)
{
    return db.exec({QStringLiteral("create table if not exists %1(n integer primary key)").arg(Positions), {}}, error)
           && db.exec({QStringLiteral("insert or ignore into %1(n) with recursive p(n) as (select 0 union all"
                                      " select n + 1 from p where n < 999) select n from p")
                           .arg(Positions),
                       {}},
                      error);
}

// Fills the short substrings of `ix` from `table` (its own or its texts table), range by range of `key` (the row's
// key, or the stock name the substrings are kept by, which the grams table names as its column): the texts of the
// rows of a range, each column a text, their substrings that `only` keeps.
bool fillGrams(Database& db, const Index& ix, const QString& table, const QString& key, const QString& only,
               const Pieces::Told& told, QString* error)
{
    QStringList pieceTexts;
    for (const QString& c : ix.columns)
        pieceTexts << QStringLiteral("select k, cast(\"%1\" as text) as t from piece").arg(c);
    const QString texts = gramsOf(pieceTexts.join(QStringLiteral(" union all ")));
    const QString column = key == ix.key ? QStringLiteral("id") : key;
    return Pieces::run(db, table, key, [&](const QString& range) {
        return QStringLiteral("with piece as (select %1 as k, %2 from %3 where %4)"
                              " insert or ignore into %5(gram, %6) select gram, k from (%7)%8")
            .arg(key, quotedList(ix.columns), table, range, gramsTable(ix), column, texts, only);
    }, told, error);
}

// Whether the texts table of a batch table holds the texts of the batch row `new.` (its stock name among them).
// (An empty text and none are one for a search, which finds neither: an older version left none where this one
// writes an empty text, and the batch written then adds nothing.)
QString textsHeld(const Index& ix)
{
    QStringList same;
    for (const QString& c : ix.columns)
        same << QStringLiteral("t.\"%1\" = coalesce(new.\"%1\", '')").arg(c);
    return QStringLiteral("exists (select 1 from %1 t where t.名称 = new.名称 and %2)")
        .arg(textsTable(ix), same.join(QStringLiteral(" and ")));
}

// A batch row written with texts no other row of its stock name had adds them to the texts table, whose own
// triggers index them; a batch of a name with the texts of its other batches (the catalogue's, as a rule) costs
// one look. Nothing is taken away when a batch goes or changes: a name found through a text its batches no
// longer hold costs one look, the search's own conditions deciding.
QList<Trigger> textsTriggers(const Index& ix)
{
    const QString texts = textsTable(ix);
    const QString columns = quotedList(ix.columns);
    QStringList values;
    for (const QString& c : ix.columns)
        values << QStringLiteral("coalesce(new.\"%1\", '')").arg(c);
    const QString insertNew = QStringLiteral("when not %1 begin insert into %2(%3) values(%4); end")
                                  .arg(textsHeld(ix), texts, columns, values.join(", "));
    return {
        {texts + QStringLiteral("_ai"),
         QStringLiteral("create trigger %1_ai after insert on %2 %3").arg(texts, ix.table, insertNew)},
        {texts + QStringLiteral("_au"),
         QStringLiteral("create trigger %1_au after update of %3 on %2 %4").arg(texts, ix.table, columns, insertNew)},
    };
}

// The short substrings of a batch table by stock name, ASCII ones only (the batch searches take codes alone), from
// its texts table: a text of a name enters once, with the first batch that holds it.
QList<Trigger> nameGramTriggers(const Index& ix)
{
    const QString grams = gramsTable(ix);
    return {
        {grams + QStringLiteral("_ai"),
         QStringLiteral("create trigger %1_ai after insert on %2 begin insert or ignore into %1(gram, 名称)"
                        " select gram, k from (%3) where %4; end")
             .arg(grams, textsTable(ix), gramsOf(rowTexts(ix, QStringLiteral("new."), QStringLiteral("名称"))),
                  AsciiGram)},
    };
}

bool buildNameGrams(Database& db, const Index& ix, QString* error, const Pieces::Told& told)
{
    QStringList statements{
        QStringLiteral("create table %1(gram text not null, 名称 text not null, primary key(gram, 名称)) without rowid")
            .arg(gramsTable(ix))};
    for (const Trigger& t : nameGramTriggers(ix))
        statements << t.sql;
    if (!execAll(db, statements, error))
        return false;
    // from the names' distinct texts, the names range by range
    return fillGrams(db, ix, textsTable(ix), QStringLiteral("名称"), QStringLiteral(" where ") + AsciiGram, told, error);
}

// The table an index reads its rows from: a batch table's texts table, any other table itself.
QString contentTable(const Index& ix)
{
    return ix.byStockName ? textsTable(ix) : ix.table;
}

// The triggers that keep the index of `ix` in step with its table.
QList<Trigger> indexTriggers(const Index& ix)
{
    const QString table = contentTable(ix);
    const QString columns = quotedList(ix.columns);
    const QString newValues = quotedList(ix.columns, QStringLiteral("new."));
    const QString oldValues = quotedList(ix.columns, QStringLiteral("old."));
    return {
        {ix.index + QStringLiteral("_ai"), QStringLiteral("create trigger %1_ai after insert on %2 begin"
                                                          " insert into %1(rowid, %3) values(new.%5, %4); end")
                                               .arg(ix.index, table, columns, newValues, ix.key)},
        {ix.index + QStringLiteral("_ad"),
         QStringLiteral("create trigger %1_ad after delete on %2 begin"
                        " insert into %1(%1, rowid, %3) values('delete', old.%5, %4); end")
             .arg(ix.index, table, columns, oldValues, ix.key)},
        // only a change of a searched column touches the index; stock changes do not
        {ix.index + QStringLiteral("_au"), QStringLiteral("create trigger %1_au after update of %3 on %2 begin"
                                                          " insert into %1(%1, rowid, %3) values('delete', old.%6, %4);"
                                                          " insert into %1(rowid, %3) values(new.%6, %5); end")
                                               .arg(ix.index, table, columns, oldValues, newValues, ix.key)},
    };
}

// The triggers that keep the short substrings of `ix` row by row.
QList<Trigger> rowGramTriggers(const Index& ix)
{
    const QString grams = gramsTable(ix);
    const QString deleteOld =
        QStringLiteral("delete from %1 where id = old.%2 and gram in (select gram from (%3));")
            .arg(grams, ix.key, gramsOf(rowTexts(ix, QStringLiteral("old."))));
    const QString only = ix.asciiGrams ? QStringLiteral(" where ") + AsciiGram : QString();
    const QString insertNew = QStringLiteral("insert or ignore into %1(gram, id) select gram, k from (%2)%3;")
                                  .arg(grams, gramsOf(rowTexts(ix, QStringLiteral("new."))), only);
    return {
        {grams + QStringLiteral("_ai"),
         QStringLiteral("create trigger %1_ai after insert on %2 begin %3 end").arg(grams, ix.table, insertNew)},
        {grams + QStringLiteral("_ad"),
         QStringLiteral("create trigger %1_ad after delete on %2 begin %3 end").arg(grams, ix.table, deleteOld)},
        // only a change of a searched column touches the grams
        {grams + QStringLiteral("_au"), QStringLiteral("create trigger %1_au after update of %3 on %2 begin %4 %5 end")
                                            .arg(grams, ix.table, quotedList(ix.columns), deleteOld, insertNew)},
    };
}

QList<Trigger> gramTriggers(const Index& ix)
{
    return ix.byStockName ? nameGramTriggers(ix) : rowGramTriggers(ix);
}

} // namespace

const QList<Index>& indexes()
{
    static const QList<Index> list = buildIndexes();
    return list;
}

const Index* indexOf(const QString& table)
{
    for (const Index& index : indexes()) {
        if (index.table == table)
            return &index;
    }
    return nullptr;
}

QList<Trigger> fileTriggers()
{
    QList<Trigger> list;
    for (const Index& ix : indexes()) {
        if (ix.byStockName)
            list += textsTriggers(ix);
        list += indexTriggers(ix);
        if (ix.grams)
            list += gramTriggers(ix);
    }
    return list;
}

bool build(Database& db, const Index& ix, QString* error, const Pieces::Told& told)
{
    const QString columns = quotedList(ix.columns);
    const QString table = contentTable(ix);
    QStringList statements{
        QStringLiteral("create virtual table %1 using fts5(%2, content='%3', content_rowid='%4', tokenize='trigram')")
            .arg(ix.index, columns, table, ix.key)};
    for (const Trigger& t : indexTriggers(ix))
        statements << t.sql;
    if (!execAll(db, statements, error))
        return false;
    // Filled from the table range by range, as a rebuild would fill it in one statement. Each piece leaves its rows
    // in a segment of their own, which the index would merge with the others again and again as they come: it
    // merges them once at the end instead (a level that gathers 64 of them is merged on the way, keeping them few).
    const auto setting = [&](const QString& name, int value) {
        return db.exec({QStringLiteral("insert into %1(%1, rank) values('%2', %3)").arg(ix.index, name).arg(value), {}},
                       error);
    };
    if (!setting(QStringLiteral("automerge"), 0) || !setting(QStringLiteral("crisismerge"), 64))
        return false;
    if (!Pieces::run(db, table, ix.key, [&](const QString& range) {
            return QStringLiteral("insert into %1(rowid, %2) select %3, %2 from %4 where %5")
                .arg(ix.index, columns, ix.key, table, range);
        }, told, error))
        return false;
    // merged into one segment, saves cost the same from the first one on; the merging goes back to its defaults
    // (the settings' own rows go too: the index's settings are those of an index built in one statement)
    return db.exec({QStringLiteral("insert into %1(%1) values('optimize')").arg(ix.index), {}}, error)
           && setting(QStringLiteral("automerge"), 4) && setting(QStringLiteral("crisismerge"), 16)
           && db.exec({QStringLiteral("delete from %1_config where k in ('automerge', 'crisismerge')").arg(ix.index), {}},
                      error);
}

QString gramsTable(const Index& index)
{
    return index.table + QStringLiteral("_grams");
}

QString textsTable(const Index& index)
{
    return index.table + QStringLiteral("_texts");
}

bool buildTexts(Database& db, const Index& ix, QString* error, const Pieces::Told& told)
{
    const QString texts = textsTable(ix);
    const QString columns = quotedList(ix.columns);
    QStringList statements{QStringLiteral("create table %1(id integer primary key, %2)").arg(texts, columns),
                           QStringLiteral("create index %1_name on %1(名称)").arg(texts)};
    for (const Trigger& t : textsTriggers(ix))
        statements << t.sql;
    if (!execAll(db, statements, error))
        return false;
    QStringList values;
    for (const QString& c : ix.columns)
        values << QStringLiteral("coalesce(\"%1\", '') as \"%1\"").arg(c);
    const QString emptyForNone = values.join(", ");
    // each name's distinct texts, the names range by range (all the rows of a name in one piece)
    return Pieces::run(db, ix.table, QStringLiteral("名称"), [&](const QString& range) {
        return QStringLiteral("insert into %1(%2) select distinct %3 from %4 where %5 order by 名称")
            .arg(texts, columns, emptyForNone, ix.table, range);
    }, told, error);
}

QList<Statement> retiredIndexes(const QSet<QString>& present)
{
    QList<Statement> statements;
    for (const Index& ix : indexes()) {
        // an earlier version indexed every batch row
        const QString rowIndex = ix.table + QStringLiteral("_fts");
        if (!ix.byStockName || !present.contains(rowIndex))
            continue;
        for (const QString& trigger : {rowIndex + "_ai", rowIndex + "_ad", rowIndex + "_au", gramsTable(ix) + "_au"})
            statements << Statement{QStringLiteral("drop trigger if exists %1").arg(trigger), {}};
        statements << Statement{QStringLiteral("drop table %1").arg(rowIndex), {}};
    }
    return statements;
}

bool buildGrams(Database& db, const Index& ix, QString* error, const Pieces::Told& told)
{
    if (!ensurePositions(db, error))
        return false;
    if (ix.byStockName)
        return buildNameGrams(db, ix, error, told);
    const QString grams = gramsTable(ix);
    const QString only = ix.asciiGrams ? QStringLiteral(" where ") + AsciiGram : QString();
    QStringList statements{
        QStringLiteral("create table %1(gram text not null, id integer not null, primary key(gram, id)) without rowid")
            .arg(grams)};
    for (const Trigger& t : rowGramTriggers(ix))
        statements << t.sql;
    if (!execAll(db, statements, error))
        return false;
    // filled from the table range by range
    return fillGrams(db, ix, ix.table, ix.key, only, told, error);
}

bool indexAnswers(const QString& text)
{
    // a character outside the Basic Multilingual Plane (an emoji, 𠀀) is one character in two UTF-16 units
    const QString t = text.trimmed();
    return t.toUcs4().size() >= 3 && !t.contains(QChar(0));
}

Statement narrowed(const Statement& condition, const QString& table, const QStringList& columns, const QString& text,
                   const QString& key)
{
    const QString t = text.trimmed();
    const Index* ix = indexOf(table);
    if (!ix || !indexAnswers(t) || columns.isEmpty())
        return condition;
    const QString found = QStringLiteral("select rowid from %1 where %1 match ?").arg(ix->index);
    QString sql;
    if (ix->byStockName) {
        // the rows of the stock names whose texts hold it (`key`'s table alias kept)
        const QString alias = key.contains('.') ? key.section('.', 0, 0) + '.' : QString();
        sql = QStringLiteral("(%1) and %2名称 in (select 名称 from %3 where id in (%4))")
                  .arg(condition.sql, alias, textsTable(*ix), found);
    } else {
        sql = QStringLiteral("(%1) and %2 in (%3)").arg(condition.sql, key.isEmpty() ? ix->key : key, found);
    }
    Statement s{sql, condition.values};
    s.values << matchExpression(columns, t);
    return s;
}

Source source(const QString& table, const QStringList& columns, const QString& text)
{
    const QString t = text.trimmed();
    const Index* ix = indexOf(table);
    const QString key = table + '.' + (ix ? ix->key : QStringLiteral("rowid"));
    // as narrowed(): a text holding a NUL is left to the search's own conditions
    // a batch table's index finds stock names, not rows (see narrowed())
    if (!ix || ix->byStockName || columns.isEmpty() || t.contains(QChar(0)))
        return {table, {}, key};
    const qsizetype length = t.toUcs4().size();
    // the rows found, by their key in ascending order, joined to the table; the flattened subquery names no column
    // but `found`, so the table's columns keep their bare names
    const auto through = [&](const QString& found, const QVariant& value) {
        return Source{QStringLiteral("(%1) as search cross join %2 on %3 = search.found").arg(found, table, key),
                      {value}, QStringLiteral("search.found")};
    };
    if (length >= 3)
        return through(QStringLiteral("select rowid as found from %1 where %1 match ?").arg(ix->index),
                       matchExpression(columns, t));
    if (ix->grams && !ix->byStockName && GramLengths.contains(int(length)) && (!ix->asciiGrams || isAscii(t)))
        return through(QStringLiteral("select id as found from %1 where gram = lower(?)").arg(gramsTable(*ix)), t);
    return {table, {}, key};
}

Source byStockName(const QString& table, const QString& text)
{
    const QString t = text.trimmed();
    const Index* ix = indexOf(table);
    const Source itself{table, {}, QStringLiteral("名称")};
    if (!ix || !ix->byStockName || !GramLengths.contains(int(t.size())) || !isAscii(t))
        return itself;
    // as in source(): the flattened subquery names no column but `found`; the names come in their order, each
    // name's rows through the table's index that starts with it
    return {QStringLiteral("(select 名称 as found from %1 where gram = lower(?)) as search cross join %2"
                           " on %2.名称 = search.found")
                .arg(gramsTable(*ix), table),
            {t}, QStringLiteral("search.found")};
}

std::optional<Source> fewStockNames(Database& db, const QString& table, const QString& text)
{
    // a text a hundred names hold or more is common enough for a walk to fill a first screen soon
    constexpr int Few = 100;
    Source names = byStockName(table, text);
    if (names.from == table || db.dialect().isServer())
        return std::nullopt;
    bool ok = false;
    const int held = db.value({QStringLiteral("select count(*) from (select 1 from %1 where gram = lower(?) limit %2)")
                                   .arg(gramsTable(*indexOf(table)))
                                   .arg(Few),
                               names.values},
                              nullptr, &ok)
                         .toInt();
    if (!ok || held >= Few)
        return std::nullopt;
    return names;
}

} // namespace TextSearch
