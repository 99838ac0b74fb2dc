#pragma once

#include "db/Statement.h"

#include <QList>
#include <QString>

class Database;

// The operators of Public_User: their numbers, names, permission strings and passwords.
class Operators
{
public:
    explicit Operators(Database& db) : m_db(db) {}

    // Every operator in the order they are stored.
    static Statement list();

    // The permission string of the operator with this number as the boxes show it, `found` false when there is
    // none: qx followed by tsqx (each trimmed) over the first 45 positions, then qx's later positions, one that a
    // full 45-position qx lacks given as '1' (it allows, as at login).
    QString rightsOf(const QString& number, bool* found, QString* error) const;
    bool exists(const QString& number, bool* ok, QString* error) const;

    // A new operator starts with the empty password and no special rights.
    bool add(const QString& number, const QString& name, const QString& rights, QString* error);
    // Number, name and permissions of the operator `oldNumber`; password and special rights stay.
    bool modify(const QString& oldNumber, const QString& number, const QString& name, const QString& rights,
                QString* error);
    bool remove(const QString& number, QString* error);

    // True when `password`, hashed as typed, is the password of the operator with this number and name.
    bool passwordMatches(const QString& number, const QString& name, const QString& password, bool* ok,
                         QString* error) const;
    bool changePassword(const QString& number, const QString& name, const QString& newPassword, QString* error);

private:
    Database& m_db;
};

// The operator nobody may delete, modify or restrict.
bool isAdministrator(const QString& number, const QString& name);

// The permission string of PermissionCount boxes: '1' for a ticked box, '0' for a cleared one.
QString rightsText(const QList<bool>& boxes);
// Sets the boxes from a permission string: character n ticks box n when '1', clears it when '0' and leaves it
// as it is otherwise or beyond the end of the text.
void applyRightsText(const QString& text, QList<bool>& boxes);
