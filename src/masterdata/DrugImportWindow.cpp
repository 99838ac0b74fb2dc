/*
 * A dialog lets the operator map a read spreadsheet's columns to the catalogue fields, preview the
 * checked rows and import the sound ones. Each field has a combo box, preset from
 * DrugImport::autoMap. Every change of a combo reruns DrugImport::check and refills
 * ImportPreviewModel, which can also hide the sound rows. Import hands the current mapping to
 * DrugImport::import, keeps the counts and closes the dialog. importDrugs chains the file choice,
 * the read and this dialog.
 */
#include "masterdata/DrugImportWindow.h"

#include "core/AppContext.h"
#include "ui/Messages.h"
#include "ui/WindowKeys.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// The checked rows as the preview shows them: the file's line, the mapped fields, the row's problems.
class ImportPreviewModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // m_shown holds indexes into m_rows for the rows on display: all rows, or only those with
    // problems. The view's row numbers go through it.
    void setRows(QList<DrugImport::Row> rows, bool problemsOnly)
    {
        beginResetModel();
        m_rows = std::move(rows);
        m_shown.clear();
        for (int i = 0; i < m_rows.size(); ++i)
            if (!problemsOnly || !m_rows[i].importable())
                m_shown << i;
        endResetModel();
    }
    const QList<DrugImport::Row>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_shown.size()); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        // Column 0 is the file line, 1 to n the fields, n + 1 the problems. With the 14 fields
        // that is 16 columns.
        return parent.isValid() ? 0 : int(DrugImport::fields().size()) + 2;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        if (section == 0)
            return QStringLiteral("行号");
        if (section > DrugImport::fields().size())
            return QStringLiteral("问题");
        return DrugImport::fields().value(section - 1);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_shown.size())
            return {};
        const DrugImport::Row& row = m_rows[m_shown[index.row()]];
        if (role == Qt::BackgroundRole)
            return row.importable() ? QVariant() : QVariant(QColor(255, 228, 225));
        // Tooltips carry the same text, so a long problem list can be read on hover.
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        if (index.column() == 0)
            return row.line;
        if (index.column() > DrugImport::fields().size())
            return row.problems.join(QStringLiteral("；"));
        return row.values.value(index.column() - 1);
    }

private:
    QList<DrugImport::Row> m_rows;
    QList<int> m_shown;
};

namespace {

// The letter a spreadsheet program gives column `index` (0 → A, 26 → AA).
QString columnLetter(int index)
{
    // The letters are written in base 26 with no zero digit. Index 26: n = 27 gives 'A', then n =
    // 1 gives 'A', so "AA". Index 27 gives "AB".
    QString letters;
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

} // namespace

DrugImportWindow::DrugImportWindow(AppContext& ctx, const TableFile& file, const QString& fileName, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_import(ctx.db), m_file(file), m_model(new ImportPreviewModel(this)),
      m_preview(new QTableView), m_problemsOnly(new QCheckBox(QStringLiteral("只显示有问题的行"))),
      m_summary(new QLabel)
{
    setObjectName(QStringLiteral("frmDrugImport"));
    setWindowTitle(QStringLiteral("药品资料导入"));
    resize(1100, 680);

    // The encoding is named only when the read reported one.
    auto* fileLabel = new QLabel(
        m_file.encoding.isEmpty()
            ? QStringLiteral("文件：%1").arg(QDir::toNativeSeparators(fileName))
            : QStringLiteral("文件：%1（编码 %2）").arg(QDir::toNativeSeparators(fileName), m_file.encoding));
    fileLabel->setObjectName(QStringLiteral("lblFile"));

    // one choice of file column per field, proposed from the headings
    auto* mapBox = new QGroupBox(QStringLiteral("对应的列（带 * 的必须有）"));
    mapBox->setObjectName(QStringLiteral("grpMapping"));
    auto* mapLayout = new QGridLayout(mapBox);
    const QList<int> proposed = DrugImport::autoMap(m_file.header);
    const int perLine = 7;
    // Combo f answers field f, so mapping() can read the combos back in fields() order.
    for (int f = 0; f < DrugImport::fields().size(); ++f) {
        const QString& field = DrugImport::fields()[f];
        auto* combo = new QComboBox;
        combo->setObjectName(QStringLiteral("cboMap") + field);
        // Item 0 carries -1 ("do not import"), and item c + 1 carries column c. That is why the
        // proposal is shifted by one below.
        combo->addItem(QStringLiteral("（不导入）"), -1);
        for (int c = 0; c < m_file.header.size(); ++c)
            combo->addItem(QStringLiteral("%1：%2").arg(columnLetter(c), m_file.header[c]), c);
        combo->setCurrentIndex(proposed.value(f, -1) + 1);
        auto* label = new QLabel(DrugImport::isRequired(field) ? field + QStringLiteral(" *") : field);
        label->setBuddy(combo);
        // Seven fields per line, each label on the grid row above its combo. Field 9 has its label
        // on row 2 and its combo on row 3, in column 2.
        mapLayout->addWidget(label, (f / perLine) * 2, f % perLine);
        mapLayout->addWidget(combo, (f / perLine) * 2 + 1, f % perLine);
        m_columns << combo;
        // The signal is connected after the preset choice, so building the combos runs no check.
        // refresh() runs once, at the end.
        connect(combo, &QComboBox::currentIndexChanged, this, &DrugImportWindow::refresh);
    }

    m_preview->setObjectName(QStringLiteral("grdPreview"));
    m_preview->setModel(m_model);
    m_preview->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->verticalHeader()->hide();
    m_preview->horizontalHeader()->setStretchLastSection(true);
    m_problemsOnly->setObjectName(QStringLiteral("chkProblemsOnly"));
    m_summary->setObjectName(QStringLiteral("lblSummary"));
    connect(m_problemsOnly, &QCheckBox::toggled, this, [this] {
        // rows() returns the model's own list, which setRows receives as a copy. The filter
        // changes without rerunning the check.
        m_model->setRows(m_model->rows(), m_problemsOnly->isChecked());
    });

    auto* importButton = new QPushButton(QStringLiteral("导入"));
    importButton->setObjectName(QStringLiteral("btnStartImport"));
    // Without auto-default, pressing Enter in the dialog does not start the import.
    importButton->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("取消 ESC"));
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setAutoDefault(false);
    connect(importButton, &QPushButton::clicked, this, &DrugImportWindow::startImport);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* keys = new WindowKeys(this);
    keys->bindButton(Qt::Key_Escape, cancel, false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_summary, 1);
    bottom->addWidget(m_problemsOnly);
    bottom->addWidget(importButton);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fileLabel);
    layout->addWidget(mapBox);
    layout->addWidget(m_preview, 1);
    layout->addLayout(bottom);

    refresh();
}

QList<int> DrugImportWindow::mapping() const
{
    QList<int> columns;
    for (const QComboBox* combo : m_columns)
        columns << combo->currentData().toInt();
    return columns;
}

void DrugImportWindow::refresh()
{
    QList<DrugImport::Row> rows;
    QString error;
    // On a database error the previous preview and summary stay as they were.
    if (!m_import.check(m_file, mapping(), &rows, &error)) {
        showDatabaseError(this, error);
        return;
    }
    const qsizetype sound = std::count_if(rows.cbegin(), rows.cend(), [](const auto& r) { return r.importable(); });
    m_summary->setText(QStringLiteral("共 %1 行：可导入 %2 行，有问题 %3 行（导入时跳过）")
                           .arg(rows.size())
                           .arg(sound)
                           .arg(rows.size() - sound));
    m_model->setRows(std::move(rows), m_problemsOnly->isChecked());
    m_preview->resizeColumnsToContents();
}

void DrugImportWindow::startImport()
{
    const QList<DrugImport::Row>& rows = m_model->rows();
    // This pre-test uses the preview. import() checks again against the catalogue as it is now, so
    // its counts can differ from the summary.
    if (std::none_of(rows.cbegin(), rows.cend(), [](const auto& r) { return r.importable(); })) {
        showMessage(this, QStringLiteral("没有可以导入的药品：每一行都有问题。"));
        return;
    }
    QString error;
    DrugImport::Result result;
    if (!m_import.import(m_file, mapping(), &result, &error)) {
        showStandardError(this, QStringLiteral("导入失败，没有导入任何药品：%1").arg(error));
        // The preview is rebuilt so it shows the catalogue's current state after the failed
        // attempt.
        refresh();
        return;
    }
    // The counts are kept so importDrugs can read them after exec() returns.
    m_result = result;
    showInfo(this, QStringLiteral("导入完成：新增 %1 个药品，跳过 %2 行。").arg(result.added).arg(result.skipped));
    accept();
}

bool importDrugs(AppContext& ctx, QWidget* parent)
{
    QFileDialog dialog(parent, QStringLiteral("药品资料导入"));
    dialog.setObjectName(QStringLiteral("dlgImportFile"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("表格文件 (*.xlsx *.csv)"), QStringLiteral("所有文件 (*)")});
    // Canceling the file choice adds nothing, so false.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString path = dialog.selectedFiles().constFirst();
    TableFile file;
    QString error;
    if (!file.read(path, &error)) {
        showMessage(parent, error);
        return false;
    }
    // A file with only a heading is refused before the dialog opens.
    if (file.rows.isEmpty()) {
        showMessage(parent, QStringLiteral("文件中除标题行外没有数据。"));
        return false;
    }
    DrugImportWindow window(ctx, file, QFileInfo(path).fileName(), parent);
    // An accepted dialog means an import succeeded. The result is true only when that import added
    // at least one drug.
    return window.exec() == QDialog::Accepted && window.result().added > 0;
}
