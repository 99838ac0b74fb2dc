#pragma once

#include <QString>

// The stock name of a catalogue row in SQL: 名称\规格\产地, the name its batches carry in their 名称.
namespace StockName {

// `alias.名称 || '\' || alias.规格 || '\' || alias.产地` (without an alias, the bare columns). Every statement that
// finds a catalogue row by stock name, and the catalogue's index on it, spell it through here: SQLite answers a
// statement from an index on an expression only when the statement spells the expression as the index does (the
// alias aside). A spelling that merely means the same (brackets, a cast, another order) reads the whole catalogue.
inline QString expression(const QString& alias = {})
{
    const QString column = alias.isEmpty() ? QString() : alias + '.';
    return QStringLiteral("%1名称 || '\\' || %1规格 || '\\' || %1产地").arg(column);
}

} // namespace StockName
