#pragma once

#include <QRegularExpression>
#include <QString>

// A trigger the program keeps on the file: its name and the statement that creates it. An opening finds the one
// an earlier version left by its name and replaces it when its text differs (Schema::ensure()).
struct Trigger
{
    QString name;
    QString sql; // "create trigger <name> …"

    // The text SQLite keeps of the statement: the keywords in capitals, without `if not exists`.
    QString storedText() const
    {
        static const QRegularExpression start(QStringLiteral("^\\s*create\\s+trigger\\s+(if\\s+not\\s+exists\\s+)?"),
                                              QRegularExpression::CaseInsensitiveOption);
        QString text = sql;
        return text.replace(start, QStringLiteral("CREATE TRIGGER "));
    }
};
