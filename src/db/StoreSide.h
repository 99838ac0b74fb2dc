#pragma once

#include <QString>

// Warehouse (药库) or pharmacy (药房): what differs between the twin windows and tables of the two stores.
class StoreSide
{
public:
    enum Kind { Warehouse, Pharmacy };

    constexpr StoreSide(Kind kind = Warehouse) : m_kind(kind) {}
    static StoreSide warehouse() { return StoreSide(Warehouse); }
    static StoreSide pharmacy() { return StoreSide(Pharmacy); }
    // the side a store's table belongs to, by its prefix: "yk_kcsub" → the warehouse
    static StoreSide ofTable(const QString& table)
    {
        return table.startsWith(QLatin1String("yk_")) ? warehouse() : pharmacy();
    }

    Kind kind() const { return m_kind; }
    bool isWarehouse() const { return m_kind == Warehouse; }
    bool operator==(const StoreSide&) const = default;

    // "yk_" or "yf_"
    QString prefix() const { return isWarehouse() ? QStringLiteral("yk_") : QStringLiteral("yf_"); }
    // a table of this store: table("rk") → "yk_rk"
    QString table(const QString& name) const { return prefix() + name; }
    // the store column: 药库 or 药房
    QString storeColumn() const { return isWarehouse() ? QStringLiteral("药库") : QStringLiteral("药房"); }
    // the batch reference of a stock-out line: 库存ID or 药房库存ID
    QString batchColumn() const { return isWarehouse() ? QStringLiteral("库存ID") : QStringLiteral("药房库存ID"); }
    // the condition on jb_ykf that selects this side's stores (no values to bind)
    QString storeFilter() const
    {
        return isWarehouse() ? QStringLiteral("lb='药库'") : QStringLiteral("lb like '%药房%'");
    }
    // picks the name of the twin: windowName("TfrmYkRk", "TfrmYfRk")
    QString pick(const QString& warehouse, const QString& pharmacy) const
    {
        return isWarehouse() ? warehouse : pharmacy;
    }

private:
    Kind m_kind;
};
