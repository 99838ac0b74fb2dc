#pragma once

#include <QString>
#include <QVariantList>

// SQL text with its positional (`?`) values. Windows hand statements to each other as this value,
// never as text with values pasted in.
struct Statement
{
    QString sql;
    QVariantList values;

    bool isEmpty() const { return sql.trimmed().isEmpty(); }
    bool operator==(const Statement&) const = default;
};

// The pattern for `like ? escape '\'` that matches `text` anywhere: % and _ typed by the operator
// match themselves.
QString containsPattern(const QString& text);
