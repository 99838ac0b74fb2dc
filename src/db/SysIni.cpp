/*
 * Reads an INI-style file into a flat list of section, key and value triples and answers lookups
 * on them without regard to letter case. The constructor and exposesPassword read parsed values,
 * while write re-reads the raw lines and edits them one entry at a time, in the given order. Write
 * then replaces the file through QSaveFile, keeping the file's own line ending. While the
 * [Database] section holds a non-empty Password, the file is restricted to its owner.
 */
#include "db/SysIni.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Drops a UTF-8 byte order mark. It reports through crlf whether any CRLF occurs, so a rewrite
// keeps that ending. An unopenable file gives an empty list.
QStringList readLines(const QString& path, bool* crlf = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (crlf)
        *crlf = bytes.contains("\r\n");
    QStringList lines = QString::fromUtf8(bytes).split('\n');
    for (QString& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // Splitting "a\n" yields "a" and an empty string. Dropping the empty one stops each rewrite,
    // which appends an ending, from adding a blank line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool isComment(const QString& line)
{
    const QString t = line.trimmed();
    return t.startsWith(';') || t.startsWith('#');
}

// The section a `[name]` line opens; null for any other line.
QString sectionOf(const QString& line)
{
    const QString t = line.trimmed();
    // Callers test isNull, not isEmpty, to tell a header from any other line.
    if (t.size() < 2 || !t.startsWith('[') || !t.endsWith(']'))
        return {};
    return t.mid(1, t.size() - 2).trimmed();
}

// The key of a `Key=value` line; null for a comment or a line without `=`.
QString keyOf(const QString& line)
{
    if (isComment(line))
        return {};
    const qsizetype equals = line.indexOf('=');
    // A line beginning with "=" (equals 0) has no key and is skipped, as is a line with no "="
    // (-1).
    if (equals <= 0)
        return {};
    return line.left(equals).trimmed();
}

QString valueOf(const QString& line)
{
    // Splits at the first "=" only, so " Password = a=b " gives "a=b".
    return line.mid(line.indexOf('=') + 1).trimmed();
}

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

SysIni::SysIni(const QString& path)
{
    QString section;
    // Keys before any header belong to the empty section.
    for (const QString& line : readLines(path)) {
        const QString opened = sectionOf(line);
        if (!opened.isNull()) {
            section = opened;
            continue;
        }
        const QString key = keyOf(line);
        if (key.isEmpty())
            continue;
        // the first of a key written twice counts, as its line is the one a later write changes
        if (!contains(section, key))
            m_values.append({section, key, valueOf(line)});
    }
}

bool SysIni::contains(const QString& section, const QString& key) const
{
    return std::any_of(m_values.cbegin(), m_values.cend(),
                       [&](const Value& v) { return same(v.section, section) && same(v.key, key); });
}

QString SysIni::value(const QString& section, const QString& key, const QString& fallback) const
{
    for (const Value& v : m_values) {
        if (same(v.section, section) && same(v.key, key))
            return v.value;
    }
    return fallback;
}

int SysIni::number(const QString& section, const QString& key, int fallback) const
{
    bool ok = false;
    // A missing key or text such as "12.5" fails toInt and gives the fallback.
    const int n = value(section, key).toInt(&ok);
    return ok ? n : fallback;
}

bool SysIni::flag(const QString& section, const QString& key, bool fallback) const
{
    // A missing key reads as empty, which matches neither list.
    const QString v = value(section, key).toLower();
    if (v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("on"))
        return true;
    if (v == QLatin1String("0") || v == QLatin1String("false") || v == QLatin1String("no") || v == QLatin1String("off"))
        return false;
    return fallback;
}

bool SysIni::write(const QString& path, const QList<Entry>& entries, QString* error)
{
    bool crlf = false;
    QStringList lines = readLines(path, &crlf);
    for (const Entry& entry : entries) {
        QString value = entry.value;
        // "a\r\nb" is written as "a b", so a value never opens a new line.
        value.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace('\n', ' ').replace('\r', ' ');
        // the section's lines: from its header to the next one
        qsizetype header = -1;
        for (qsizetype i = 0; i < lines.size() && header < 0; ++i) {
            if (same(sectionOf(lines.at(i)), entry.section))
                header = i;
        }
        if (header < 0) {
            // This tests the entry's own value, not the flattened copy. Removing a key from a
            // section that isn't there changes nothing.
            if (entry.value.isNull())
                continue;
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines << QString();
            lines << QStringLiteral("[%1]").arg(entry.section) << entry.key + '=' + value;
            continue;
        }
        qsizetype end = header + 1;
        // The section runs up to the next header or the end of the file.
        while (end < lines.size() && sectionOf(lines.at(end)).isNull())
            ++end;
        qsizetype found = -1;
        for (qsizetype i = header + 1; i < end && found < 0; ++i) {
            if (same(keyOf(lines.at(i)), entry.key))
                found = i;
        }
        if (entry.value.isNull()) {
            if (found >= 0)
                lines.removeAt(found);
        } else if (found >= 0) {
            // The key keeps its spelling in the file. "password=x" stays "password=…" even when
            // written as "Password".
            lines[found] = keyOf(lines.at(found)) + '=' + value;
        } else {
            qsizetype after = end;
            // The new key goes before the section's trailing blank lines, keeping the gap above
            // the next header.
            while (after > header + 1 && lines.at(after - 1).trimmed().isEmpty())
                --after;
            lines.insert(after, entry.key + '=' + value);
        }
    }

    QSaveFile file(path);
    // Decided from the final lines, so removing the password in this call lifts the restriction.
    const bool secret = [&] {
        QString section;
        for (const QString& line : std::as_const(lines)) {
            const QString opened = sectionOf(line);
            if (!opened.isNull())
                section = opened;
            else if (same(section, QStringLiteral("Database")) && same(keyOf(line), QStringLiteral("Password"))
                     && !valueOf(line).isEmpty())
                return true;
        }
        return false;
    }();
    const QString ending = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    bool ok = file.open(QIODevice::WriteOnly);
    // the password is never readable by others, not even in the file that is being written
    if (ok && secret)
        ok = file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (ok)
        ok = file.write((lines.join(ending) + ending).toUtf8()) >= 0 && file.commit();
    if (ok && secret)
        ok = QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!ok && error)
        *error = QStringLiteral("无法写入 %1：%2").arg(path, file.errorString());
    return ok;
}

bool SysIni::exposesPassword(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || SysIni(path).value(QStringLiteral("Database"), QStringLiteral("Password")).isEmpty())
        return false;
    // A file without a password is never reported, whatever its permissions.
    return info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther);
}
