#include "db/TextSearch.h"

#include "db/Database.h"

namespace TextSearch {
namespace {

QList<Index> buildIndexes()
{
    const QStringList batchColumns{"拼音码", "五笔码", "自编码", "条形码", "供货商", "名称", "药品编号", "药品类别"};
    QList<Index> list{
        {"jb_yp", "jb_yp_fts", {"拼音码", "五笔码", "自编码", "条形码", "供货商", "产地", "药品编号"}},
        {"yk_kcsub", "yk_kcsub_fts", batchColumns},
        {"yf_kcsub", "yf_kcsub_fts", batchColumns},
    };
    // the document headers (without an id column: by their rowid, which their unique number's index keeps through
    // a VACUUM) and the price records, over the columns their query windows' quick searches look into
    for (const char* side : {"yk_", "yf_"}) {
        const QString p = QString::fromLatin1(side);
        const QString store = p == QLatin1String("yk_") ? QStringLiteral("药库") : QStringLiteral("药房");
        list.append({p + "rk", p + "rk_fts", {"单据号", "供货单位", store, "经办人", "操作员", "供货单号"}, "rowid"});
        list.append({p + "ck", p + "ck_fts", {"单据号", "领货单位", store, "经办人", "操作员"}, "rowid"});
        list.append({p + "tj", p + "tj_fts", {store, "名称", "结存", "单位", "操作员"}});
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

bool build(Database& db, const Index& ix, QString* error)
{
    const QString columns = quotedList(ix.columns);
    const QString newValues = quotedList(ix.columns, QStringLiteral("new."));
    const QString oldValues = quotedList(ix.columns, QStringLiteral("old."));
    const QStringList statements{
        QStringLiteral("create virtual table %1 using fts5(%2, content='%3', content_rowid='%4', tokenize='trigram')")
            .arg(ix.index, columns, ix.table, ix.key),
        QStringLiteral("create trigger %1_ai after insert on %2 begin"
                       " insert into %1(rowid, %3) values(new.%5, %4); end")
            .arg(ix.index, ix.table, columns, newValues, ix.key),
        QStringLiteral("create trigger %1_ad after delete on %2 begin"
                       " insert into %1(%1, rowid, %3) values('delete', old.%5, %4); end")
            .arg(ix.index, ix.table, columns, oldValues, ix.key),
        // only a change of a searched column touches the index; stock changes do not
        QStringLiteral("create trigger %1_au after update of %3 on %2 begin"
                       " insert into %1(%1, rowid, %3) values('delete', old.%6, %4);"
                       " insert into %1(rowid, %3) values(new.%6, %5); end")
            .arg(ix.index, ix.table, columns, oldValues, newValues, ix.key),
        QStringLiteral("insert into %1(%1) values('rebuild')").arg(ix.index),
        // a rebuild leaves the index in many segments, and every later write would pay for merging them:
        // merged into one now, saves cost the same from the first one on
        QStringLiteral("insert into %1(%1) values('optimize')").arg(ix.index),
    };
    for (const QString& sql : statements) {
        if (!db.exec({sql, {}}, error))
            return false;
    }
    return true;
}

Statement narrowed(const Statement& condition, const QString& table, const QStringList& columns, const QString& text,
                   const QString& key)
{
    const QString t = text.trimmed();
    const Index* ix = indexOf(table);
    // the trigram index answers only texts of three characters or more; a character outside the Basic
    // Multilingual Plane (an emoji, 𠀀) is one character in two UTF-16 units. The index's query language
    // stops a query at a NUL, so a text holding one is left to `condition`
    if (!ix || t.toUcs4().size() < 3 || columns.isEmpty() || t.contains(QChar(0)))
        return condition;
    Statement s{QStringLiteral("(%1) and %3 in (select rowid from %2 where %2 match ?)")
                    .arg(condition.sql, ix->index, key.isEmpty() ? ix->key : key),
                condition.values};
    s.values << matchExpression(columns, t);
    return s;
}

} // namespace TextSearch
