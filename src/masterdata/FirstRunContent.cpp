/*
 * Builds the first-run content from the digest of the empty password and a function that returns a
 * name's pinyin code and wubi code, in that order.
 */
#include "masterdata/FirstRunContent.h"

#include "core/Password.h"
#include "masterdata/InputCode.h"

Schema::FirstRun firstRunContent()
{
    return {passwordDigest(QString()), [](const QString& name) {
                const InputCodes codes = inputCodesOf(name);
                return QPair<QString, QString>(codes.pinyin, codes.wubi);
            }};
}
