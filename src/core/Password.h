#pragma once

#include <QString>

// MD5 of the password's GBK bytes as 32 lowercase hexadecimal digits, the text kept in Public_User.pwd.
// The password is hashed exactly as typed, blanks included; one GBK cannot write is hashed over its UTF-8 bytes.
QString passwordDigest(const QString& password);

// Number of the commands an operator's permission string gates (44 in the main window, 2 in the print toolbar).
constexpr int PermissionCount = 46;
// The positions of the strings stored before 追溯码查询 (position 46) was added; such a string lacks it, which allows.
constexpr int FirstPermissionCount = 45;

// Character `position` (1-based) of the permission string: '0' denies, anything else and a missing position allow.
bool permissionAllows(const QString& rights, int position);
