#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Sys.ini read and written as a person edits it in a text editor: `[Section]` lines, `Key=value` lines, and lines
// beginning with `;` or `#` as comments. A value is the text after the first `=` of its line, with the blanks at
// its two ends left out; nothing in it is special (a password holding `, ; \ " = #` reads as written). Sections
// and keys are found whatever their letters' case. Writing changes only the lines of the keys written: comments,
// other sections and their order stay as they were.
class SysIni
{
public:
    // Reads the file; a missing or unreadable file reads as empty.
    explicit SysIni(const QString& path);

    bool contains(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& fallback = {}) const;
    // A number, or `fallback` when the key is missing or not a whole number.
    int number(const QString& section, const QString& key, int fallback) const;
    // 1/0, true/false, yes/no, on/off; `fallback` otherwise.
    bool flag(const QString& section, const QString& key, bool fallback) const;

    // Writes the keys given (a key with a null value is removed) into the file at `path`, keeping every other line
    // of it. The file is replaced whole once written; while its [Database] section holds a password only its owner
    // may read it. A value is written on one line: line breaks in it become blanks.
    struct Entry
    {
        QString section;
        QString key;
        QString value; // null: remove the key
    };
    static bool write(const QString& path, const QList<Entry>& entries, QString* error = nullptr);
    static bool write(const QString& path, const QString& section, const QString& key, const QString& value,
                      QString* error = nullptr)
    {
        return write(path, {{section, key, value}}, error);
    }

    // Whether the file holds a password in its [Database] section and others than its owner may read it.
    static bool exposesPassword(const QString& path);

private:
    struct Value
    {
        QString section;
        QString key;
        QString value;
    };
    QList<Value> m_values;
};
