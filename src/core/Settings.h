#pragma once

#include <QString>

// Sys.ini in the data folder: the background picture and the skin. A missing file or key gives the default;
// writing a key creates the file.
class Settings
{
public:
    explicit Settings(QString iniPath) : m_path(std::move(iniPath)) {}

    QString backgroundImage() const;
    void setBackgroundImage(const QString& path);
    int skinId() const;
    void setSkinId(int id);

private:
    QString m_path;
};
