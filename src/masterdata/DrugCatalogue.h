#pragma once

#include "db/Statement.h"

#include <QStringList>
#include <optional>

class Database;

// The orders of the drug list.
enum class DrugOrder { Name, WholesalePrice, BulkPrice, RetailPrice, ManufacturerDescending, Type };

// The statements of the drug catalogue `jb_yp`. A drug record is its nineteen columns after `id`, in table
// order, as text.
class DrugCatalogue
{
public:
    explicit DrugCatalogue(Database& db) : m_db(db) {}

    // The nineteen columns after `id`, in table order.
    static const QStringList& columns();
    static int column(const QString& name) { return int(columns().indexOf(name)); }
    // The columns holding numbers, and those among them holding prices (written and shown with four decimals).
    static bool isNumber(const QString& column);
    static bool isPrice(const QString& column);

    static Statement list(DrugOrder order = DrugOrder::Name);
    // Drugs whose 拼音码, 五笔码, 自编码 or 条形码 contains `text` (letter case ignored); with a `type`, only
    // drugs of that 类型.
    static Statement search(const QString& text, const QString& type = QString());
    // Every drug in id order, as the catalogue report prints it.
    static Statement printAll();
    // The number of rows `statement` gives.
    int count(const Statement& statement, QString* error) const;

    // The record of drug `id`, or nothing when there is no such row.
    std::optional<QStringList> load(qint64 id, QString* error) const;
    // The names of the drug types and categories, in the database's order.
    QStringList typeNames(QString* error) const;
    QStringList categoryNames(QString* error) const;

    // Checks that every number column holds a number (an empty one counts as 0); the message names the field.
    static bool validate(const QStringList& record, QString* message);
    bool insert(const QStringList& record, QString* error) const;
    // A drug's record and whether each of its boxes must bring its traceability code, stored together: a new
    // drug (`id` 0) is added, an existing one updated.
    bool save(qint64 id, const QStringList& record, bool requiresCodes, QString* error) const;
    // Writes every column except 药品编号.
    bool update(qint64 id, const QStringList& record, QString* error) const;
    bool remove(qint64 id, QString* error) const;

private:
    QVariantList values(const QStringList& record, bool withNumber) const;

    Database& m_db;
};
