#pragma once

#include <QString>

// Sys.ini in the data folder: the background picture, the skin, how traceability codes are collected and whether
// a server workstation backs up at exit. A
// missing file or key gives the default; writing a key creates the file.
class Settings
{
public:
    explicit Settings(QString iniPath) : m_path(std::move(iniPath)) {}

    QString backgroundImage() const;
    void setBackgroundImage(const QString& path);
    int skinId() const;
    void setSkinId(int id);

    // Whether the boxes' traceability codes are collected: not at all, with a reminder where a line's codes and
    // boxes differ (the default), or required for the drugs marked so.
    enum class TraceMode { Off, Remind, Required };
    TraceMode traceMode() const;
    void setTraceMode(TraceMode mode);
    // The leading digits of a 20-digit code that name the product (7 unless set).
    int traceProductPrefixLength() const;
    void setTraceProductPrefixLength(int digits);
    // What the scanners send in place of a GS1 code's group separator; empty when they send the separator itself.
    QString traceGsSubstitute() const;
    void setTraceGsSubstitute(const QString& text);

    // Whether the exit dialog offers its backup on a server ([Backup] OnExit=1; none by default): each such
    // backup is the whole shared database.
    bool backupOnExit() const;

private:
    QString m_path;
};
