#pragma once

#include <QString>

// Where the program reads what it ships and keeps what it writes. A program folder the operator can write to (the
// build folder, a portable copy) holds both; an installed, read-only program keeps its data in the operator's own
// data folder, with copies of the shipped report templates the operator may edit there.
struct ProgramFolders
{
    QString program; // shipped: report templates RepMod/, the manual, the background picture
    QString data;    // written: d.mdb, Sys.ini, dbbak/, the operator's report templates RepMod/

    // The folders of an executable in `executableDir`. Its shipped files lie beside it (a build or portable copy)
    // or in <prefix>/share/ykyf when it is installed as <prefix>/bin/ykyf. The data stays beside the executable
    // when the shipped files are there and the folder is writable, and goes to `userDataDir` otherwise.
    static ProgramFolders locate(const QString& executableDir, const QString& userDataDir);
    // The folders of the running program: the operator's data folder is the platform's application data folder.
    static ProgramFolders ofRunningProgram();

    bool separate() const;
    QString programPath(const QString& name) const;
    QString dataPath(const QString& name) const;

    // Readies a separate data folder: creates it with dbbak/ and RepMod/, copies each shipped template the
    // operator has no copy of, and refreshes the copies the operator has not changed when the shipped one changed
    // (a newer version of the program). A shared folder needs nothing.
    bool prepare(QString* error) const;

    // The report template `file` the reports use: the operator's changed copy in the data folder, otherwise the
    // shipped one; a template that exists nowhere is looked for where the operator would save it.
    QString reportTemplate(const QString& file) const;
    // Where the report designer saves template `file`: always in the data folder.
    QString editableReportTemplate(const QString& file) const;
    // Whether the data folder's copy of `file` differs from the shipped template it was copied from.
    bool templateChanged(const QString& file) const;
};
