#pragma once

#include <QList>
#include <QString>

#include <utility>

class Database;

// The stamp of a server database's structure, as the file has its user_version: the table ykyf_structure holds the
// structure version the last workstation that made or upgraded the database wrote, with its stamp and program
// version. A workstation whose structure is the server's opens without any change of the structure, so the
// workstations' daily role needs only to read and write the tables; an older workstation is refused; a newer one
// upgrades the structure only with a role allowed to change it.
namespace ServerStructure {

// The structure versions and the stamp (Schema::stamp()) of each: a change of the structure is one more version.
const QList<std::pair<int, int>>& versions();
// This program's structure version.
int version();

struct Found
{
    enum State { Current, Older, Unstamped, Newer } state = Unstamped;
    int version = 0;
    QString program;
};
// What the server's stamp says of this program's structure, whose stamp is `stamp` (Schema::stamp()).
Found read(Database& db, int stamp, QString* error, bool* ok);
// Whether the connection's role may make and change the tables (create in the schema, own the tables).
bool mayChangeStructure(Database& db, QString* error, bool* ok);
// Writes this program's stamp; inside the transaction that made or upgraded the structure.
bool write(Database& db, int stamp, QString* error);

// In the operator's words: a server whose structure is newer than this program's.
QString newerText(const Found& found);
// A structure to make or upgrade, and a role that may not.
QString deniedText(const Found& found, const QString& role);

} // namespace ServerStructure
