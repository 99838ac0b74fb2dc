/*
 * Inserts rows and reads printed output back through outside programs run as child processes:
 * pdftotext and pdfinfo for PDFs, and a Python interpreter with xlrd or openpyxl for spreadsheets.
 * A program that fails or times out gives an empty result or -1 instead of stopping the test,
 * while insertRow ends the run on a database error. previewedText renders a print toolbar's
 * template with its data into a PDF and reads it back through pdfText.
 */
#include "support/PrintFixtures.h"

#include "db/Database.h"
#include "printing/PrintToolsWindow.h"
#include "printing/ReportRenderer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// Each column name is quoted and each value bound to a ? mark, both taken in the map's own key
// order, so columns and values stay paired; the table name goes in unquoted.
void insertRow(Database& db, const QString& table, const QVariantMap& values)
{
    QStringList columns;
    QStringList marks;
    QVariantList bound;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        columns << QStringLiteral("\"%1\"").arg(it.key());
        marks << QStringLiteral("?");
        bound << it.value();
    }
    QString error;
    const bool ok = db.exec({QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                                 .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                             bound},
                            &error);
    // qFatal aborts the whole test program, not only the current test function.
    if (!ok)
        qFatal("cannot insert into %s: %s", qPrintable(table), qPrintable(error));
}

QString pdfText(const QString& path)
{
    QProcess process;
    // -layout keeps the columns' horizontal placement, and "-" sends the text to standard output.
    // A process that cannot start, runs over a minute or exits non-zero gives an empty string.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    QString text = QString::fromUtf8(process.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    // simplified-form radicals that NFKC leaves alone
    static const QList<QPair<char16_t, char16_t>> radicals{
        {0x2EC5, u'见'}, {0x2EC6, u'角'}, {0x2EC8, u'讠'}, {0x2EC9, u'贝'}, {0x2ECB, u'车'}, {0x2ED0, u'钅'}, {0x2ED3, u'长'},
        {0x2ED4, u'门'}, {0x2ED9, u'韦'}, {0x2EDA, u'页'}, {0x2EDB, u'风'}, {0x2EDC, u'飞'}, {0x2EE0, u'饣'},
        {0x2EE2, u'马'}, {0x2EE5, u'鱼'}, {0x2EE6, u'鸟'}, {0x2EE7, u'卤'}, {0x2EE8, u'麦'}, {0x2EE9, u'黄'},
        {0x2EEC, u'齐'}, {0x2EEE, u'齿'}, {0x2EF0, u'龙'}, {0x2EF3, u'龟'}};
    // Each radical code point is replaced by the ordinary character, so the text compares equal to
    // what was printed.
    for (const auto& [radical, character] : radicals)
        text.replace(QChar(radical), QChar(character));
    return text;
}

int pdfPageCount(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return -1;
    const QString info = QString::fromUtf8(process.readAllStandardOutput());
    // pdfinfo prints a line such as "Pages:   3", from which the digits are taken; without such a
    // line the result is -1, as for a failed run.
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

namespace {

// Runs a script under Debian's own interpreter (the one that sees Debian's reader modules) and parses its JSON.
QJsonArray runReader(const char* script, const QString& path, QString* error)
{
    QProcess process;
    // The script is passed with -c and the file path becomes sys.argv[1]. On a non-zero exit or
    // after two minutes, the error is the interpreter's standard error.
    process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(process.readAllStandardOutput(), &parseError);
    // A parse failure sets the error but still returns document.array(), which is empty when the
    // output is not a JSON array.
    if (error && parseError.error != QJsonParseError::NoError)
        *error = parseError.errorString();
    return document.array();
}

} // namespace

QJsonArray readSpreadsheet(const QString& path, QString* error)
{
    static const char* script = R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
kinds = {xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number", xlrd.XL_CELL_EMPTY: "empty",
         xlrd.XL_CELL_BLANK: "empty"}
out = []
for sheet in book.sheets():
    out.append([[{"type": kinds.get(c.ctype, str(c.ctype)), "value": c.value} for c in sheet.row(r)]
                for r in range(sheet.nrows)])
sys.stdout.write(json.dumps(out, ensure_ascii=False))
)";
    return runReader(script, path, error);
}

QJsonArray readWorkbook(const QString& path, QString* error)
{
    static const char* script = R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
out = []
for sheet in book.worksheets:
    rows = []
    for row in sheet.iter_rows():
        cells = []
        for c in row:
            kind = "empty" if c.value is None else ("number" if c.data_type == "n" else "text")
            cells.append({"type": kind, "value": c.value, "bold": bool(c.font and c.font.b),
                          "format": c.number_format})
        rows.append(cells)
    widths = {letter: d.width for letter, d in sheet.column_dimensions.items()}
    out.append({"name": sheet.title, "freeze": sheet.freeze_panes, "widths": widths, "rows": rows})
sys.stdout.write(json.dumps(out, ensure_ascii=False))
)";
    return runReader(script, path, error);
}

QString previewedText(QWidget* toolbar, const QString& pdf)
{
    auto* tools = qobject_cast<PrintToolsWindow*>(toolbar);
    bool found = false;
    // found stays false when there is no toolbar, so the condition stops before tools is used.
    const QString source = tools ? tools->templateSource(&found) : QString();
    if (!found || !ReportRenderer(source, tools->data(), tools->texts(true)).printToPdf(pdf))
        return {};
    return pdfText(pdf);
}
