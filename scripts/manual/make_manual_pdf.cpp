// Writes the operating manual as PDF from the same Markdown source as the .doc, laid out by Qt's own text engine.
// Usage: make_manual_pdf assets/manual.md <output.pdf>   (run with QT_QPA_PLATFORM=offscreen)
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 3) {
        err << "usage: make_manual_pdf <manual.md> <output.pdf>\n";
        return 2;
    }
    QFile source(args[1]);
    if (!source.open(QIODevice::ReadOnly)) {
        err << "cannot read " << args[1] << '\n';
        return 1;
    }
    const QString markdown = QString::fromUtf8(source.readAll());

    QTextDocument document;
    QFont font(QStringLiteral("Noto Sans CJK SC"), 11);
    font.setStyleHint(QFont::SansSerif);
    document.setDefaultFont(font);
    document.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    const QString title = document.firstBlock().text();
    document.setMetaInformation(QTextDocument::DocumentTitle, title);

    QPdfWriter pdf(args[2]);
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("ykyf"));
    pdf.setResolution(300);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    // print() lays the text out on the page with its own margins and numbers the pages at the foot
    document.print(&pdf);
    if (!QFile::exists(args[2]) || QFileInfo(args[2]).size() == 0) {
        err << "cannot write " << args[2] << '\n';
        return 1;
    }
    return 0;
}
