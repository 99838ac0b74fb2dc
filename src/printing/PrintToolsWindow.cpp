/*
 * Provides the modal print toolbar. openPrintTools builds it, runs it and deletes it, so the
 * window lasts for a single opening. The constructor fixes the report kind from the session's
 * PrintKind and wires five buttons to their keys. On the first show, the toolbar sets the export
 * and design buttons from the operator's rights and loads the report data once into m_data.
 * Preview, direct print and design all read the kind's template through templateReady or
 * templateSource. Export writes only the lines dataset, to a file picked in a save dialog whose
 * proposed name follows the chosen file type.
 */
#include "printing/PrintToolsWindow.h"

#include "core/AppContext.h"
#include "core/Password.h"
#include "printing/DataExport.h"
#include "printing/PrintTools.h"
#include "printing/ReportDesigner.h"
#include "ui/Messages.h"
#include "ui/WindowKeys.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace {
// These right numbers are passed to permissionAllows to enable the export and design buttons.
constexpr int ExportRight = 44;
constexpr int DesignRight = 45;
}

void openPrintTools(AppContext& ctx, QWidget* parent)
{
    auto* window = new PrintToolsWindow(ctx, parent);
    // exec blocks until the toolbar is closed, so the delete never runs while the window is still
    // in use.
    window->exec();
    delete window;
}

// The kind is read from the session once, so later changes to PrintKind are not seen by this
// window.
PrintToolsWindow::PrintToolsWindow(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_ctx(ctx)
    , m_kind(reportKind(ctx.session.PrintKind))
    , m_keys(new WindowKeys(this))
{
    setObjectName(QStringLiteral("TfrmPrintTools"));
    setWindowTitle(QStringLiteral("打印工具条"));
    setFixedSize(600, 90);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    m_preview = addButton(QStringLiteral("btnPreview"), QStringLiteral("打印预览 F2"), QStyle::SP_FileDialogContentsView);
    m_print = addButton(QStringLiteral("btnPrint"), QStringLiteral("直接打印 F3"), QStyle::SP_DialogSaveButton);
    m_export = addButton(QStringLiteral("btnExport"), QStringLiteral("导出数据 F5"), QStyle::SP_FileIcon);
    m_design = addButton(QStringLiteral("btnModReport"), QStringLiteral("修改报表 F7"), QStyle::SP_FileDialogDetailedView);
    m_back = addButton(QStringLiteral("btnBack"), QStringLiteral("关闭返回 Esc"), QStyle::SP_DialogCloseButton);
    // The order of this list sets the left-to-right order of the buttons.
    for (QToolButton* button : {m_preview, m_print, m_export, m_design, m_back})
        layout->addWidget(button);

    connect(m_preview, &QToolButton::clicked, this, &PrintToolsWindow::preview);
    connect(m_print, &QToolButton::clicked, this, &PrintToolsWindow::printDirect);
    connect(m_export, &QToolButton::clicked, this, &PrintToolsWindow::exportData);
    connect(m_design, &QToolButton::clicked, this, &PrintToolsWindow::designReport);
    connect(m_back, &QToolButton::clicked, this, &QDialog::reject);

    m_keys->bindButton(Qt::Key_F2, m_preview, true);
    m_keys->bindButton(Qt::Key_F3, m_print, true);
    m_keys->bindButton(Qt::Key_F5, m_export, true);
    m_keys->bindButton(Qt::Key_F7, m_design, true);
    m_keys->bindButton(Qt::Key_Escape, m_back, true);
}

QToolButton* PrintToolsWindow::addButton(const QString& name, const QString& caption, QStyle::StandardPixmap icon)
{
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(style()->standardIcon(icon));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    button->setAutoRaise(true);
    return button;
}

void PrintToolsWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once, and this guard keeps the rights check and the database
    // load to the first show.
    if (m_loaded)
        return;
    m_loaded = true;
    // the rights are read at every opening: the window lives for one opening only
    m_export->setEnabled(permissionAllows(m_ctx.session.OperatorRights, ExportRight));
    m_design->setEnabled(permissionAllows(m_ctx.session.OperatorRights, DesignRight));
    loadData();
}

void PrintToolsWindow::loadData()
{
    QString error;
    // A failed load leaves m_data empty or partly filled. The buttons stay usable, so each action
    // has to check the data itself.
    if (!m_data.load(m_ctx.db, m_ctx.session, &error)) {
        // reported once the toolbar is on screen; the toolbar stays open
        QTimer::singleShot(0, this, [this, error] { showDatabaseError(this, error); });
    }
}

QString PrintToolsWindow::templatePath() const
{
    // A kind without a template file gives an empty path, and templateSource then reports the
    // template as not found.
    if (m_kind.templateFile.isEmpty())
        return QString();
    return m_ctx.folders.reportTemplate(m_kind.templateFile);
}

ReportTexts PrintToolsWindow::texts(bool forPreview) const
{
    ReportTexts texts;
    texts.memo1 = m_ctx.session.OrgName.trimmed();
    // Only the preview and design texts carry the preparer line, and only on kinds marked as
    // signed by the operator.
    if (forPreview && m_kind.signedByOperator)
        texts.memo47 = QStringLiteral("制表人：") + m_ctx.session.OperatorName.trimmed();
    return texts;
}

// `found` is false only when there is no path or the file cannot be opened. A readable empty file
// gives found = true with empty source. The contents are decoded as UTF-8.
QString PrintToolsWindow::templateSource(bool* found) const
{
    *found = false;
    const QString path = templatePath();
    if (path.isEmpty())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    *found = true;
    return QString::fromUtf8(file.readAll());
}

bool PrintToolsWindow::templateReady(QString* source)
{
    // The kind is checked before the file, so a kind without any report gets its own message
    // rather than a missing-file message.
    if (!m_kind.exists()) {
        showMessage(this, QStringLiteral("没有与此打印类型对应的报表。"));
        return false;
    }
    bool found = false;
    *source = templateSource(&found);
    if (!found) {
        showMessage(this, QStringLiteral("找不到报表文件：%1\n请用“修改报表”建立它。")
                              .arg(QDir::toNativeSeparators(templatePath())));
        return false;
    }
    return true;
}

void PrintToolsWindow::preview()
{
    QString source;
    if (!templateReady(&source))
        return;
    // The lambda below captures the renderer by reference. This is valid only because the renderer
    // outlives dialog.exec in this scope. paintRequested fires again whenever the preview needs
    // repainting.
    const ReportRenderer renderer(source, m_data, texts(true));
    QPrinter printer(QPrinter::HighResolution);
    renderer.setUpPrinter(&printer);
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("frmPreview"));
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    dialog.resize(1000, 760);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&renderer](QPrinter* target) {
        renderer.print(target);
    });
    dialog.exec();
}

void PrintToolsWindow::printDirect()
{
    QString source;
    if (!templateReady(&source))
        return;
    const ReportRenderer renderer(source, m_data, texts(false));
    QString error;
    bool printed;
    // When a PDF path has been set, direct printing does not need a printer at all.
    if (!m_printFile.isEmpty()) {
        printed = renderer.printToPdf(m_printFile, &error);
    } else {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        // Having no default printer is reported as a plain message and returns before the failure
        // dialog.
        if (info.isNull()) {
            showMessage(this, QStringLiteral("没有默认打印机，不能直接打印。"));
            return;
        }
        QPrinter printer(info, QPrinter::HighResolution);
        renderer.setUpPrinter(&printer);
        printed = renderer.print(&printer, &error);
    }
    if (!printed)
        showStandardError(this, QStringLiteral("打印失败：%1").arg(error));
}

void PrintToolsWindow::exportData()
{
    // `opened` is false when no query ran for the lines, for example a document kind with a blank
    // number or a list kind with no SQL.
    if (!m_data.lines.opened) {
        showMessage(this, QStringLiteral("没有可以导出的数据。"));
        return;
    }
    const QString path = chooseExportFile();
    if (path.isEmpty())
        return;
    QString error;
    // The format comes from the suffix of the name that was accepted, not from the selected
    // filter. Any other suffix is written as .xls.
    if (!exportDataset(m_data.lines, path, exportFormatOf(path, ExportFormat::Xls), &error)) {
        showStandardError(this, QStringLiteral("导出失败：%1").arg(error));
        return;
    }
    showInfo(this, QStringLiteral("导出成功！文件存放位置：%1").arg(QDir::toNativeSeparators(path)));
}

QString PrintToolsWindow::chooseExportFile()
{
    // .xls stays first and chosen, so accepting the proposal writes what the export always wrote
    const QStringList filters{QStringLiteral("电子表格 97-2003 (*.xls)"), QStringLiteral("电子表格 2007 及以上 (*.xlsx)")};
    // These two lists run in parallel with `filters` by index. `now` is taken once so every
    // proposed name shares the same time stamp.
    const QList<ExportFormat> formats{ExportFormat::Xls, ExportFormat::Xlsx};
    const QDateTime now = QDateTime::currentDateTime();
    QFileDialog dialog(this, QStringLiteral("导出数据"));
    dialog.setObjectName(QStringLiteral("dlgExportFile"));
    // The filter handler below finds the file name field among the dialog's own child widgets. If
    // that field is not found, the handler falls back to a fresh proposal.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(QDir::current());
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters[0]);
    // setDefaultSuffix takes the suffix without its dot, so mid(1) strips it.
    dialog.setDefaultSuffix(exportSuffix(formats[0]).mid(1));
    QString proposed = exportFileName(QDir::current(), now, formats[0]);
    dialog.selectFile(proposed);
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        // An unknown filter gives index -1, and value then falls back to Xls.
        const ExportFormat format = formats.value(filters.indexOf(filter), ExportFormat::Xls);
        dialog.setDefaultSuffix(exportSuffix(format).mid(1));
        // the proposed name follows the chosen type; a name the operator typed keeps its stem
        auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QString name = nameEdit ? nameEdit->text().trimmed() : QString();
        // An empty field or an untouched proposal is rebuilt in the folder being browsed, so the
        // counter checks that folder. `proposed` is updated so that a later switch still
        // recognises the name as untouched.
        if (name.isEmpty() || name == proposed) {
            name = proposed = exportFileName(dialog.directory(), now, format);
        } else {
            const QFileInfo typed(name);
            // For example, switching "stock.xls" to .xlsx: exportFormatOf gives Xls, not Xlsx, so
            // the name is cut to "stock" and becomes "stock.xlsx". A typed "stock" keeps its stem
            // and gets the suffix added, and "stock." loses its trailing dot first.
            if (exportFormatOf(name, format) != format || name.endsWith(QLatin1Char('.')))
                name = typed.completeBaseName();
            if (!name.endsWith(exportSuffix(format), Qt::CaseInsensitive))
                name += exportSuffix(format);
        }
        dialog.selectFile(name);
    });
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // If no file was selected, value(0) gives empty text, which the caller treats as cancelled.
    return dialog.selectedFiles().value(0);
}

void PrintToolsWindow::designReport()
{
    if (!m_kind.exists()) {
        showMessage(this, QStringLiteral("没有与此打印类型对应的报表。"));
        return;
    }
    bool found = false;
    // Unlike preview, a missing template does not stop here. The designer then starts from empty
    // source.
    const QString source = templateSource(&found);
    // the designer saves into the data folder, where the operator's templates live
    ReportDesigner designer(m_ctx.folders.editableReportTemplate(m_kind.templateFile), source, m_data,
                            texts(true), this);
    designer.exec();
}
