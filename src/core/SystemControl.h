#pragma once

#include <QString>

// What the program asks of the desktop and the computer: ending the program, shutting the computer down and
// opening a document with its default program. Tests put a recording stand-in in its place.
class SystemControl
{
public:
    virtual ~SystemControl() = default;
    virtual void quitApplication();
    virtual void shutDownComputer();
    virtual void openDocument(const QString& path);
};
