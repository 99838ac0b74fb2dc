#pragma once

#include <QPair>
#include <QString>
#include <functional>

// What a database is given when it opens, before the schema's work: kept apart from Schema.h, so the connection
// can take them without knowing the schema.
namespace Schema {

// Hears the one-time work of opening an existing file that lacks indexes, search indexes, document sums or limit
// counts, or whose stock was never rounded: `done` of `total` (ProgressTotal) thousandths of it, each step weighed
// by the rows it reads. Told 0 before the work, again after each piece of it and at least every tenth of a second
// while a statement runs (the same share then), rising to `total` when it is done. Not called for a new file or one
// that lacks nothing.
using Progress = std::function<void(int done, int total)>;
constexpr int ProgressTotal = 1000;

// What a database holding no operator yet gets that this layer cannot make itself: the administrator's password
// digest and the input codes of the names it starts with (types, units, stores). The program hands it to each
// Database it makes (its constructor).
struct FirstRun
{
    QString administratorDigest;                                        // Public_User.pwd of operator 1000
    std::function<QPair<QString, QString>(const QString& name)> inputCodes; // 拼音码, 五笔码 of a name

    bool isComplete() const { return !administratorDigest.isEmpty() && bool(inputCodes); }
};

} // namespace Schema
