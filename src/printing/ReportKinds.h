#pragma once

#include <QString>

// How the print toolbar fetches the data of one report and which template file lays it out.
struct ReportKind
{
    enum class Source { None, Document, List };

    Source source = Source::None;
    QString templateFile;  // file name inside RepMod/, empty when the kind has no report
    QString headerTable;   // document reports: the header table (yk_rk …)
    QString linesTable;    // document reports: their lines; document lists: the lines their totals come from
    bool signedByOperator = false; // the report carries "制表人：" (Memo47)

    bool isDocument() const { return source == Source::Document; }
    bool isList() const { return source == Source::List; }
    bool exists() const { return source != Source::None; }
};

// The report of a `PrintKind` value; an unknown value gives a kind with no source and no template.
ReportKind reportKind(int printKind);

// Every template file name the program knows, each once.
QStringList reportTemplateFiles();
