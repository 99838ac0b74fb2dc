/*
 * Maps each PrintKind value to a ReportKind: whether the print toolbar loads a document from a
 * header and a lines table or a list from a statement, and which template file lays it out.
 * Several values share one document kind, and reportTemplateFiles lists one value per template to
 * collect every file name.
 */
#include "printing/ReportKinds.h"

#include <QStringList>

namespace {

// The lines table is the header table's name plus yp: yk_ and rk give yk_rk and yk_rkyp.
ReportKind document(const char* prefix, const char* direction, const char* file)
{
    ReportKind kind;
    kind.source = ReportKind::Source::Document;
    kind.templateFile = QString::fromUtf8(file);
    kind.headerTable = QString::fromLatin1(prefix) + QString::fromLatin1(direction);
    kind.linesTable = kind.headerTable + QStringLiteral("yp");
    return kind;
}

// Plain lists leave linesTable empty; only the document-list kinds name one, used for the sums of
// each listed document's lines.
ReportKind list(const char* file, bool signedByOperator = false, const QString& linesTable = QString())
{
    ReportKind kind;
    kind.source = ReportKind::Source::List;
    kind.templateFile = QString::fromUtf8(file);
    kind.signedByOperator = signedByOperator;
    kind.linesTable = linesTable;
    return kind;
}

} // namespace

ReportKind reportKind(int printKind)
{
    switch (printKind) {
    // Three PrintKind values share one document report and template.
    case 1: case 2: case 9:
        return document("yk_", "rk", "ykrk.fr3");
    case 7: case 8: case 12:
        return document("yk_", "ck", "ykck.fr3");
    case 14: case 15: case 22:
        return document("yf_", "rk", "yfrk.fr3");
    case 20: case 21: case 25:
        return document("yf_", "ck", "yfck.fr3");
    case 3: return list("ykkc.fr3");
    case 16: return list("yfkc.fr3");
    case 4: return list("ykjy.fr3");
    case 17: return list("yfjy.fr3");
    case 5: return list("ykqh.fr3");
    case 18: return list("yfqh.fr3");
    case 6: return list("ykyxq.fr3");
    case 19: return list("yfyxq.fr3");
    case 27: return list("ypzl.fr3");
    case 28: return list("yktz.fr3");
    case 29: return list("yftz.fr3");
    case 10: return list("ykrktj.fr3", true);
    case 23: return list("yfrktj.fr3", true);
    case 13: return list("ykcktj.fr3", true);
    case 26: return list("yfcktj.fr3", true);
    case 11: return list("ykrk-tj.fr3", true);
    case 24: return list("yfrk-tj.fr3", true);
    // document lists: each listed document gets the sums of its lines
    case 90: return list("ykrkhz.fr3", true, QStringLiteral("yk_rkyp"));
    case 220: return list("yfrkhz.fr3", true, QStringLiteral("yf_rkyp"));
    case 120: return list("ykckhz.fr3", true, QStringLiteral("yk_ckyp"));
    case 250: return list("yfckhz.fr3", true, QStringLiteral("yf_ckyp"));
    // An unknown value gives source None, so exists() is false and templateFile is empty.
    default:
        return {};
    }
}

QStringList reportTemplateFiles()
{
    QStringList files;
    // One value from each case, so each template name appears exactly once; a case with a new file
    // needs its value added here as well.
    for (int kind : {1, 7, 14, 20, 3, 16, 4, 17, 5, 18, 6, 19, 27, 28, 29, 10, 23, 13, 26, 11, 24, 90, 220, 120, 250})
        files << reportKind(kind).templateFile;
    return files;
}
