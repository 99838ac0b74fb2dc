#pragma once

#include <QList>
#include <QString>

class Database;
struct Session;

// Operators, organisation name and the password check behind the login window.
class Login
{
public:
    struct Operator
    {
        QString number; // bh
        QString name;   // mz
    };
    enum class Result { LoggedIn, UnknownNumber, WrongPassword, Failed };

    explicit Login(Database& db) : m_db(db) {}

    // Every operator, by number.
    QList<Operator> operators(QString* error) const;
    // The number of the first operator with this name; empty when there is none.
    QString numberOfName(const QString& name, QString* error) const;
    // The name of the operator with this number; empty when there is none.
    QString nameOfNumber(const QString& number, bool* found, QString* error) const;
    // The organisation's name, trimmed; `found` false when none is recorded.
    QString organisationName(bool* found, QString* error) const;

    // True when `password`, hashed as typed, is the password of the operator with this number.
    bool passwordMatches(const QString& number, const QString& password, bool* ok, QString* error) const;

    // Checks number and password. The number must belong to exactly one operator; its number and name go into
    // the session before the password is checked, its rights after.
    Result logIn(const QString& number, const QString& password, Session& session, QString* error) const;

private:
    Database& m_db;
};
