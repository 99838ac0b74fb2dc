#pragma once

#include <QString>

// MD5 of the password's GBK bytes as 32 lowercase hexadecimal digits, the text kept in Public_User.pwd.
// The password is hashed exactly as typed, blanks included; one GBK cannot write is hashed over its UTF-8 bytes.
QString passwordDigest(const QString& password);

// Number of the commands an operator's permission string gates (43 in the main window, 2 in the print toolbar).
constexpr int PermissionCount = 45;

// Character `position` (1-based) of the permission string: '0' denies, anything else and a missing position allow.
bool permissionAllows(const QString& rights, int position);
