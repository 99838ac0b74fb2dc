#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Database;
struct TableFile;

// Brings a drug list from a spreadsheet into the catalogue (药品资料导入): the file's columns mapped to the
// catalogue's fields, every row checked, then every sound row added in one transaction with its input codes and
// a drug number from the numbering rule.
class DrugImport
{
public:
    explicit DrugImport(Database& db) : m_db(db) {}

    // The fields a file can fill, in the order the operator maps them.
    static const QStringList& fields();
    // 名称 and 单位: a drug cannot be stored without them.
    static bool isRequired(const QString& field);
    static bool isNumber(const QString& field);
    // For each field the file column whose heading names it (its own name or a name suppliers use for it),
    // or -1; each column serves one field at most.
    static QList<int> autoMap(const QStringList& header);

    struct Row
    {
        int line = 0;          // the row in the file (1 = the heading)
        QStringList values;    // one per field, as mapped
        QStringList problems;  // empty: the row can be imported
        bool importable() const { return problems.isEmpty(); }
    };
    // The rows of `file` under `mapping` (one file column per field, -1 for none), each with its problems:
    // a required field missing, a number that is not one or is negative, a drug the catalogue has already
    // (same 名称 and 规格), a repeat of an earlier row of the file.
    bool check(const TableFile& file, const QList<int>& mapping, QList<Row>* rows, QString* error) const;

    struct Result
    {
        int added = 0;
        int skipped = 0;
    };
    // Adds every importable row in one transaction, or none when anything fails. The rows are checked again
    // against the catalogue as it is now, so a drug stored since the preview is not added twice.
    bool import(const TableFile& file, const QList<int>& mapping, Result* result, QString* error) const;

private:
    Database& m_db;
};
