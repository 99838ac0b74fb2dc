/*
 * Runs the report designer dialog: the template source sits in an editor beside a
 * QPrintPreviewWidget that draws it with ReportRenderer against the ReportData passed in. Edits
 * restart a 400 ms single-shot timer, so the preview is rebuilt once typing pauses instead of on
 * every keystroke; refreshPreview also runs directly at construction and after setSource. The
 * preview's paintRequested handler builds a new renderer from the current text on each paint,
 * while refreshPreview only sets orientation and reports template errors. Saving goes through
 * QSaveFile, and closing asks to save whenever the document's modified flag is set.
 */
#include "printing/ReportDesigner.h"

#include "ui/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

// m_data is held by reference, so the ReportData passed in must outlive the dialog; the preview
// widget paints on m_printer, which the dialog owns.
ReportDesigner::ReportDesigner(const QString& templatePath, const QString& source, const ReportData& data,
                               ReportTexts texts, QWidget* parent)
    : QDialog(parent)
    , m_path(templatePath)
    , m_data(data)
    , m_texts(std::move(texts))
    , m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
    , m_source(new QPlainTextEdit)
    , m_fields(new QListWidget)
    , m_preview(new QPrintPreviewWidget(m_printer.get()))
    , m_status(new QLabel)
    , m_refresh(new QTimer(this))
{
    setObjectName(QStringLiteral("frmReportDesigner"));
    setWindowTitle(QStringLiteral("修改报表 - %1").arg(QFileInfo(templatePath).fileName()));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1280, 800);

    m_source->setObjectName(QStringLiteral("edtSource"));
    m_source->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    // Monospace for the source, with the Chinese report face as a fallback so the template's
    // Chinese text and field names still show.
    mono.setFamilies({QStringLiteral("DejaVu Sans Mono"), ReportRenderer::fontFamily()});
    m_source->setFont(mono);
    m_fields->setObjectName(QStringLiteral("lstFields"));
    m_fields->setToolTip(QStringLiteral("双击插入字段"));
    m_preview->setObjectName(QStringLiteral("previewReport"));
    m_status->setObjectName(QStringLiteral("lblStatus"));

    // Each list entry shows a label but inserts the Mustache tag kept under Qt::UserRole; a
    // double-click puts that tag at the cursor.
    auto addField = [this](const QString& tag, const QString& text) {
        auto* item = new QListWidgetItem(text, m_fields);
        item->setData(Qt::UserRole, tag);
    };
    addField(QStringLiteral("{{Memo1}}"), QStringLiteral("Memo1（单位名称）"));
    // Inserts the value and an inverted section together, so the template still prints a bare 制表人：
    // label when ReportTexts leaves memo47 unset and the context has no Memo47 key.
    addField(QStringLiteral("{{Memo47}}{{^Memo47}}制表人：{{/Memo47}}"), QStringLiteral("Memo47（制表人）"));
    addField(QStringLiteral("{{打印时间}}"), QStringLiteral("打印时间"));
    // Header fields are reached through the frxdbdtst1 object; line fields are inserted as bare
    // names because they are only meant inside the frxdbdtst2 section, where each row object is
    // the context.
    for (const QString& field : std::as_const(data.header.fields))
        addField(QStringLiteral("{{frxdbdtst1.%1}}").arg(field), QStringLiteral("frxdbdtst1.%1").arg(field));
    addField(QStringLiteral("{{#frxdbdtst2}}\n{{/frxdbdtst2}}"), QStringLiteral("frxdbdtst2（每行重复）"));
    addField(QStringLiteral("{{序号}}"), QStringLiteral("序号"));
    for (const QString& field : std::as_const(data.lines.fields))
        addField(QStringLiteral("{{%1}}").arg(field), field);
    addField(QStringLiteral("{{合计.记录数}}"), QStringLiteral("合计.记录数"));
    addField(QStringLiteral("{{合计.单据数}}"), QStringLiteral("合计.单据数"));
    connect(m_fields, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        m_source->insertPlainText(item->data(Qt::UserRole).toString());
        m_source->setFocus();
    });

    auto* save = new QPushButton(QStringLiteral("保存 Ctrl+S"));
    save->setObjectName(QStringLiteral("btnSave"));
    auto* generate = new QPushButton(QStringLiteral("生成默认报表"));
    generate->setObjectName(QStringLiteral("btnGenerate"));
    auto* close = new QPushButton(QStringLiteral("关闭返回 Esc"));
    close->setObjectName(QStringLiteral("btnBack"));
    connect(save, &QPushButton::clicked, this, &ReportDesigner::save);
    connect(generate, &QPushButton::clicked, this, &ReportDesigner::generate);
    connect(close, &QPushButton::clicked, this, &ReportDesigner::reject);
    auto* shortcut = new QShortcut(QKeySequence::Save, this);
    connect(shortcut, &QShortcut::activated, this, &ReportDesigner::save);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(generate);
    buttons->addWidget(m_status, 1);
    buttons->addWidget(close);

    auto* left = new QSplitter(Qt::Vertical);
    left->addWidget(m_source);
    left->addWidget(m_fields);
    left->setStretchFactor(0, 4);
    left->setStretchFactor(1, 1);
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(left);
    splitter->addWidget(m_preview);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter, 1);

    // Single-shot: every textChanged restarts the interval, so only a 400 ms pause in typing
    // triggers refreshPreview.
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(400);
    connect(m_refresh, &QTimer::timeout, this, &ReportDesigner::refreshPreview);
    // Each repaint renders the editor's text at that moment, so the pages always match the current
    // source, not the one refreshPreview last checked.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        ReportRenderer(this->source(), m_data, m_texts).print(printer);
    });

    // textChanged is connected only after the initial text is in place, so loading does not start
    // the timer; the first preview comes from the direct call below, and clearing the flag makes
    // only later edits count for reject()'s prompt.
    m_source->setPlainText(source);
    m_source->document()->setModified(false);
    connect(m_source, &QPlainTextEdit::textChanged, m_refresh, qOverload<>(&QTimer::start));
    // A path with no file yet is shown as a new report until the first save or refresh replaces
    // the text.
    m_status->setText(QFileInfo::exists(m_path) ? QDir::toNativeSeparators(m_path)
                                                : QStringLiteral("新报表：%1").arg(QDir::toNativeSeparators(m_path)));
    refreshPreview();
}

ReportDesigner::~ReportDesigner() = default;

QString ReportDesigner::source() const
{
    return m_source->toPlainText();
}

// Marks the text modified so a generated template counts as unsaved; the textChanged from
// setPlainText starts the timer, and refreshPreview stops it, so the preview is built once.
void ReportDesigner::setSource(const QString& source)
{
    m_source->setPlainText(source);
    m_source->document()->setModified(true);
    refreshPreview();
}

bool ReportDesigner::isModified() const
{
    return m_source->document()->isModified();
}

// html() is called here only to collect a template error for the status line; the pages themselves
// are painted in the paintRequested handler that updatePreview triggers.
void ReportDesigner::refreshPreview()
{
    // Stops a pending timer so a direct call and a queued one do not rebuild twice.
    m_refresh->stop();
    const ReportRenderer renderer(source(), m_data, m_texts);
    QString error;
    renderer.html(&error);
    // Orientation comes from the template's meta tag and is applied both to the printer layout and
    // to the preview widget before it repaints.
    renderer.setUpPrinter(m_printer.get());
    if (renderer.orientation() == QPageLayout::Landscape)
        m_preview->setLandscapeOrientation();
    else
        m_preview->setPortraitOrientation();
    m_preview->updatePreview();
    if (!error.isEmpty())
        m_status->setText(QStringLiteral("模板有误：%1").arg(error));
    else
        m_status->setText(QDir::toNativeSeparators(m_path));
}

// Refuses an empty path; otherwise creates any missing folders and writes the text as UTF-8.
bool ReportDesigner::save()
{
    if (m_path.isEmpty()) {
        showMessage(this, QStringLiteral("没有报表文件名，不能保存。"));
        return false;
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous template in place.
    QSaveFile file(m_path);
    // The chain stops at the first failing step, and errorString describes that step.
    if (!file.open(QIODevice::WriteOnly) || file.write(source().toUtf8()) < 0 || !file.commit()) {
        showStandardError(this, QStringLiteral("报表保存失败：%1").arg(file.errorString()));
        return false;
    }
    m_source->document()->setModified(false);
    m_status->setText(QStringLiteral("已保存：%1").arg(QDir::toNativeSeparators(m_path)));
    return true;
}

// Asks before replacing only when the editor holds non-blank text; the title is the file name
// without its last suffix, e.g. ykrk.fr3 gives ykrk.
void ReportDesigner::generate()
{
    if (!source().trimmed().isEmpty() && !askYesNo(this, QStringLiteral("用默认报表替换当前内容吗？")))
        return;
    setSource(starterTemplate(m_data, QFileInfo(m_path).completeBaseName()));
}

// Esc and the close button both come here. The dialog stays open only when the operator chose to
// save and saving failed; answering no discards the edits.
void ReportDesigner::reject()
{
    if (isModified() && askYesNo(this, QStringLiteral("报表已修改，保存吗？")) && !save())
        return;
    QDialog::reject();
}

// Builds the template from the datasets' field lists only, so it works before any rows exist; the
// title is HTML-escaped.
QString ReportDesigner::starterTemplate(const ReportData& data, const QString& title)
{
    QString html = QStringLiteral(
        "<html>\n<head>\n<meta charset=\"utf-8\">\n<style>\n"
        "body { font-family: 'Noto Sans CJK SC'; font-size: 10pt; }\n"
        ".org { font-size: 16pt; font-weight: bold; text-align: center; }\n"
        ".title { font-size: 13pt; font-weight: bold; text-align: center; }\n"
        "th { background-color: #e8e8e8; }\n"
        "</style>\n</head>\n<body>\n"
        "<p class=\"org\">{{Memo1}}</p>\n<p class=\"title\">%1</p>\n").arg(title.toHtmlEscaped());
    if (!data.header.fields.isEmpty()) {
        html += QStringLiteral("<table width=\"100%\" cellpadding=\"2\">\n");
        // Header fields go three to a table row as label：value; seven fields give rows of 3, 3 and
        // 1.
        for (int i = 0; i < data.header.fields.size(); i += 3) {
            html += QStringLiteral("<tr>");
            for (int j = i; j < qMin(i + 3, int(data.header.fields.size())); ++j)
                html += QStringLiteral("<td>%1：{{frxdbdtst1.%1}}</td>").arg(data.header.fields[j]);
            html += QStringLiteral("</tr>\n");
        }
        html += QStringLiteral("</table>\n");
    }
    html += QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
                           "style=\"border-collapse: collapse; border-color: #000000;\">\n<thead><tr><th>序号</th>");
    for (const QString& field : data.lines.fields)
        html += QStringLiteral("<th>%1</th>").arg(field);
    // The row markup sits inside the frxdbdtst2 section so it repeats once per line row, with 序号
    // as the first column.
    html += QStringLiteral("</tr></thead>\n<tbody>\n{{#frxdbdtst2}}<tr><td>{{序号}}</td>");
    for (const QString& field : data.lines.fields)
        html += QStringLiteral("<td>{{%1}}</td>").arg(field);
    html += QStringLiteral("</tr>\n{{/frxdbdtst2}}\n</tbody>\n</table>\n"
                           "<p>共 {{合计.记录数}} 条记录　　打印时间：{{打印时间}}</p>\n</body>\n</html>\n");
    return html;
}
