/*
 * Implements the drug record dialog: line edits keyed by column, combos for type and category, and
 * a traceability checkbox. prepare resets the fields, fetches the next drug number when adding,
 * refills the combos, and loads the drug when changing. save requires a name and a unit, then
 * writes the record in catalogue column order together with the checkbox through
 * DrugCatalogue::save. After a save, add mode clears the form for the next drug, while change mode
 * closes. Pick buttons open dictionary lists after setting the session's FormMode and
 * UnitPickTarget, which the lists read.
 */
#include "masterdata/DrugEditor.h"

#include "core/AppContext.h"
#include "masterdata/DictionaryListWindow.h"
#include "masterdata/DrugNumbering.h"
#include "masterdata/InputCodeFill.h"
#include "trace/TraceBook.h"
#include "ui/FieldOrder.h"
#include "ui/Messages.h"
#include "ui/EditorButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// objectNames of the fields, by column
const QHash<QString, QString>& fieldNames()
{
    // There are seventeen entries: every catalogue column except 类型 and 药品类别, which use combos.
    // record() relies on every other column having an edit here.
    static const QHash<QString, QString> names{
        {"名称", "edtName"},           {"拼音码", "edtPy"},          {"五笔码", "edtWb"},
        {"自编码", "edtZbm"},          {"单位", "edtUnit"},          {"换算系数", "edtFactor"},
        {"整量单位", "edtBulkUnit"},   {"规格", "edtSpec"},          {"批发价", "edtWholesale"},
        {"整量批价", "edtBulkPrice"},  {"零售价", "edtRetail"},      {"库存上限", "edtUpperLimit"},
        {"库存下限", "edtLowerLimit"}, {"产地", "edtMaker"},         {"供货商", "edtSupplier"},
        {"药品编号", "edtNumber"},     {"条形码", "edtBarcode"},
    };
    return names;
}

// The buddy lets the label's mnemonic move focus to its field.
QLabel* label(const QString& text, QWidget* buddy = nullptr)
{
    auto* l = new QLabel(text);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

} // namespace

DrugEditor::DrugEditor(AppContext& ctx, qint64 id, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_catalogue(ctx.db), m_id(id), m_adding(ctx.session.AddMode),
      m_unitCopy(new QLineEdit), m_types(new QComboBox), m_categories(new QComboBox),
      m_traceRequired(new QCheckBox(QStringLiteral("必须逐盒扫描追溯码")))
{
    setObjectName(QStringLiteral("TfrmYpEdit"));
    setWindowTitle(QStringLiteral("记录编辑"));
    // Hash order does not matter here; the layout below places each edit explicitly.
    for (auto it = fieldNames().begin(); it != fieldNames().end(); ++it) {
        auto* edit = new QLineEdit;
        edit->setObjectName(it.value());
        m_edits.insert(it.key(), edit);
    }
    // The drug number is filled by DrugNumbering when adding or by loadDrug when changing, and
    // update never writes it.
    m_edits.value("药品编号")->setReadOnly(true);
    m_unitCopy->setObjectName(QStringLiteral("edtUnitCopy"));
    m_unitCopy->setReadOnly(true);
    // The unit copy mirrors 单位 beside the factor. With no focus policy, tabbing skips it.
    m_unitCopy->setFocusPolicy(Qt::NoFocus);
    m_unitCopy->setMaximumWidth(60);
    m_types->setObjectName(QStringLiteral("cbbType"));
    m_categories->setObjectName(QStringLiteral("cbbCategory"));
    m_traceRequired->setObjectName(QStringLiteral("chkTraceRequired"));
    // Click focus keeps the checkbox out of keyboard tabbing; it is also left out of the
    // FieldOrder list.
    m_traceRequired->setFocusPolicy(Qt::ClickFocus);

    // Pick buttons take no focus, so tabbing stays on the fields.
    const auto pickButton = [this](const char* name) {
        auto* button = new QToolButton;
        button->setObjectName(QString::fromUtf8(name));
        button->setText(QStringLiteral("..."));
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    QToolButton* pickUnit = pickButton("btnPickUnit");
    QToolButton* pickBulkUnit = pickButton("btnPickBulkUnit");
    QToolButton* pickSpec = pickButton("btnPickSpec");
    QToolButton* pickMaker = pickButton("btnPickMaker");
    QToolButton* pickType = pickButton("btnPickType");
    QToolButton* pickSupplier = pickButton("btnPickSupplier");
    // A column with no edit gives nullptr, since QHash::value returns a default value.
    const auto e = [this](const char* column) { return m_edits.value(QString::fromUtf8(column)); };
    const auto withButton = [](QWidget* field, QToolButton* button) {
        auto* box = new QHBoxLayout;
        box->setSpacing(2);
        box->addWidget(field, 1);
        box->addWidget(button);
        return box;
    };

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(label(QStringLiteral("条形码："), e("条形码")), row, 0);
    grid->addWidget(e("条形码"), row, 1);
    grid->addWidget(label(QStringLiteral("药品编号："), e("药品编号")), row, 2);
    grid->addWidget(e("药品编号"), row, 3);
    ++row;
    grid->addWidget(label(QStringLiteral("药品名称："), e("名称")), row, 0);
    grid->addWidget(e("名称"), row, 1, 1, 3);
    ++row;
    grid->addWidget(label(QStringLiteral("拼  音  码："), e("拼音码")), row, 0);
    grid->addWidget(e("拼音码"), row, 1);
    grid->addWidget(label(QStringLiteral("五  笔  码："), e("五笔码")), row, 2);
    grid->addWidget(e("五笔码"), row, 3);
    ++row;
    grid->addWidget(label(QStringLiteral("自  编  码："), e("自编码")), row, 0);
    grid->addWidget(e("自编码"), row, 1);
    auto* bulkHint = new QLabel(QStringLiteral("注意：整量的设定是为了方便快捷的入库。"));
    bulkHint->setObjectName(QStringLiteral("lblBulkHint"));
    grid->addWidget(bulkHint, row, 2, 1, 2);
    ++row;
    grid->addWidget(label(QStringLiteral("单         位："), e("单位")), row, 0);
    grid->addLayout(withButton(e("单位"), pickUnit), row, 1);
    ++row;
    grid->addWidget(label(QStringLiteral("换算系数："), e("换算系数")), row, 0);
    // The factor line reads as "factor unit / bulk unit", with the unit shown through the
    // read-only copy.
    auto* factorLine = new QHBoxLayout;
    factorLine->addWidget(e("换算系数"), 1);
    factorLine->addWidget(m_unitCopy);
    factorLine->addWidget(new QLabel(QStringLiteral("/")));
    factorLine->addLayout(withButton(e("整量单位"), pickBulkUnit), 1);
    factorLine->addWidget(new QLabel(QStringLiteral("（整量单位）")));
    grid->addLayout(factorLine, row, 1, 1, 3);
    ++row;
    grid->addWidget(label(QStringLiteral("规         格："), e("规格")), row, 0);
    grid->addLayout(withButton(e("规格"), pickSpec), row, 1);
    ++row;
    grid->addWidget(label(QStringLiteral("批  发  价："), e("批发价")), row, 0);
    grid->addWidget(e("批发价"), row, 1);
    auto* priceHint = new QLabel(QStringLiteral("批  发  价-该产品的数量批发价"));
    priceHint->setObjectName(QStringLiteral("lblPriceHint"));
    grid->addWidget(priceHint, row, 2, 1, 2);
    ++row;
    grid->addWidget(label(QStringLiteral("整量批价："), e("整量批价")), row, 0);
    grid->addWidget(e("整量批价"), row, 1);
    grid->addWidget(label(QStringLiteral("零  售  价："), e("零售价")), row, 2);
    grid->addWidget(e("零售价"), row, 3);
    ++row;
    grid->addWidget(label(QStringLiteral("库存上限："), e("库存上限")), row, 0);
    grid->addWidget(e("库存上限"), row, 1);
    grid->addWidget(label(QStringLiteral("库存下限："), e("库存下限")), row, 2);
    grid->addWidget(e("库存下限"), row, 3);
    ++row;
    grid->addWidget(label(QStringLiteral("生产厂商："), e("产地")), row, 0);
    grid->addLayout(withButton(e("产地"), pickMaker), row, 1, 1, 3);
    ++row;
    grid->addWidget(label(QStringLiteral("类         型："), m_types), row, 0);
    grid->addLayout(withButton(m_types, pickType), row, 1);
    grid->addWidget(label(QStringLiteral("药品类别："), m_categories), row, 2);
    grid->addWidget(m_categories, row, 3);
    ++row;
    grid->addWidget(label(QStringLiteral("供  货  商："), e("供货商")), row, 0);
    grid->addLayout(withButton(e("供货商"), pickSupplier), row, 1, 1, 3);
    ++row;
    grid->addWidget(m_traceRequired, row, 1, 1, 3);

    const EditorButtons buttons(this, QStringLiteral("取消 Esc"));
    // With autoDefault off, the save button does not become the dialog's default button when it
    // takes focus.
    buttons.save->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons.row);

    // Fills 拼音码 and 五笔码 from the name field.
    new InputCodeFill(e("名称"), e("拼音码"), e("五笔码"));
    QList<QWidget*> order;
    // The order starts at 条形码, where prepare puts focus, and ends at 供货商. Unlike the dictionary
    // editor, leaving the last field here calls save directly.
    for (const char* c : {"条形码", "名称", "拼音码", "五笔码", "自编码", "单位", "换算系数", "整量单位", "规格",
                          "批发价", "整量批价", "零售价", "库存上限", "库存下限", "产地"})
        order << e(c);
    order << m_types << m_categories << e("供货商");
    new FieldOrder(order, [this] { save(); }, this);

    connect(buttons.save, &QPushButton::clicked, this, &DrugEditor::save);
    // Target 1 routes a picked unit to 单位 and target 2 to 整量单位. Spec and maker pass 0, which is
    // not stored for modes other than 4.
    connect(pickUnit, &QToolButton::clicked, this, [this] { pickFromDictionary(4, 1); });
    connect(pickBulkUnit, &QToolButton::clicked, this, [this] { pickFromDictionary(4, 2); });
    connect(pickSpec, &QToolButton::clicked, this, [this] { pickFromDictionary(3, 0); });
    connect(pickMaker, &QToolButton::clicked, this, [this] { pickFromDictionary(2, 0); });
    connect(pickType, &QToolButton::clicked, this, &DrugEditor::pickType);
    connect(pickSupplier, &QToolButton::clicked, this, &DrugEditor::pickSupplier);

    // Construction ends with the same reset that runs after each added drug.
    prepare();
}

void DrugEditor::prepare()
{
    // Clears every edit, then sets the number fields' defaults: two decimals for factor and
    // limits, four for prices.
    for (QLineEdit* edit : std::as_const(m_edits))
        edit->clear();
    m_unitCopy->clear();
    m_traceRequired->setChecked(false);
    for (const char* c : {"换算系数", "库存上限", "库存下限"})
        m_edits.value(QString::fromUtf8(c))->setText(QStringLiteral("0.00"));
    for (const char* c : {"批发价", "整量批价", "零售价"})
        m_edits.value(QString::fromUtf8(c))->setText(QStringLiteral("0.0000"));

    QString error;
    if (m_adding) {
        // On error the message is shown and the number field stays empty via value_or.
        const std::optional<QString> number = DrugNumbering(m_ctx.db).next(&error);
        if (!error.isEmpty())
            showDatabaseError(this, error);
        m_edits.value("药品编号")->setText(number.value_or(QString()));
    }
    reloadTypes();
    m_categories->clear();
    m_categories->addItems(m_catalogue.categoryNames(&error));
    m_categories->setCurrentIndex(-1);
    if (!error.isEmpty())
        showDatabaseError(this, error);
    // The drug is loaded after both combos are filled, so findText can find its stored type and
    // category.
    if (!m_adding)
        loadDrug();
    m_edits.value("条形码")->setFocus();
}

void DrugEditor::loadDrug()
{
    QString error;
    const std::optional<QStringList> drug = m_catalogue.load(m_id, &error);
    if (!error.isEmpty()) {
        showDatabaseError(this, error);
        return;
    }
    // With no such row, a message is shown and the fields keep their defaults.
    if (!drug) {
        showMessage(this, QStringLiteral("参数传递错误，请重新操作！"));
        return;
    }
    const QStringList& columns = DrugCatalogue::columns();
    for (int i = 0; i < columns.size(); ++i) {
        // 类型 and 药品类别 have no edit, so they are skipped here and set through the combos below.
        if (QLineEdit* edit = m_edits.value(columns[i]))
            edit->setText(drug->value(i));
    }
    m_unitCopy->setText(m_edits.value("单位")->text());
    // findText gives -1 when the stored name is not in the list. That leaves no selection, and
    // record() then writes an empty string.
    m_types->setCurrentIndex(m_types->findText(drug->value(DrugCatalogue::column("类型")).trimmed()));
    m_categories->setCurrentIndex(m_categories->findText(drug->value(DrugCatalogue::column("药品类别")).trimmed()));
    bool ok = false;
    // The checkbox takes the returned state; ok false shows the error.
    m_traceRequired->setChecked(TraceBook::requiresCodes(m_ctx.db, m_id, &ok, &error));
    if (!ok)
        showDatabaseError(this, error);
}

// Builds the values in DrugCatalogue::columns() order, which is the order insert and update bind
// by. A combo with no selection gives an empty string.
QStringList DrugEditor::record() const
{
    QStringList values;
    for (const QString& column : DrugCatalogue::columns()) {
        if (column == QStringLiteral("类型"))
            values << (m_types->currentIndex() >= 0 ? m_types->currentText().trimmed() : QString());
        else if (column == QStringLiteral("药品类别"))
            values << (m_categories->currentIndex() >= 0 ? m_categories->currentText().trimmed() : QString());
        else
            values << m_edits.value(column)->text().trimmed();
    }
    return values;
}

void DrugEditor::save()
{
    // 名称 and 单位 are required. The first empty one gets focus and nothing is saved.
    for (const char* required : {"名称", "单位"}) {
        QLineEdit* edit = m_edits.value(QString::fromUtf8(required));
        if (edit->text().trimmed().isEmpty()) {
            showMessage(this, QStringLiteral("该项不能为空"));
            edit->setFocus();
            return;
        }
    }
    QString error;
    // Adding passes id 0, so the catalogue inserts and reads the new id itself.
    const bool ok = m_catalogue.save(m_adding ? 0 : m_id, record(), m_traceRequired->isChecked(), &error);
    if (!ok) {
        showDatabaseError(this, error);
        return;
    }
    showMessage(this, QStringLiteral("保存成功！"));
    emit saved();
    // Change mode closes after a save. Add mode resets through prepare, which also fetches a fresh
    // number, and then puts focus on the name instead of the barcode.
    if (!m_adding) {
        accept();
        return;
    }
    prepare();
    m_edits.value("名称")->setFocus();
}

void DrugEditor::pickFromDictionary(int formMode, int unitPickTarget)
{
    // Both session values must be set before createDictList, which reads FormMode at creation; the
    // list's double click reads UnitPickTarget. For other modes UnitPickTarget keeps its previous
    // value.
    m_ctx.session.FormMode = formMode;
    if (formMode == 4)
        m_ctx.session.UnitPickTarget = unitPickTarget;
    DictionaryListWindow* list = createDictList(m_ctx, this);
    // formMode is captured, so the picked name's destination does not depend on later session
    // changes. Example: the unit button sets mode 4 and target 1, so the name goes to 单位 and its
    // copy.
    connect(list, &DictionaryListWindow::picked, this, [this, formMode](const QString& name) {
        if (formMode == 4)
            putUnit(name);
        else if (formMode == 3)
            m_edits.value("规格")->setText(name);
        else if (formMode == 2)
            m_edits.value("产地")->setText(name);
    });
    // The list is modal and is deleted after exec, which drops these connections.
    list->exec();
    delete list;
}

void DrugEditor::putUnit(const QString& name)
{
    // UnitPickTarget is read when the pick arrives; a value other than 1 or 2 leaves both unit
    // fields unchanged.
    if (m_ctx.session.UnitPickTarget == 1) {
        m_edits.value("单位")->setText(name);
        m_unitCopy->setText(name);
    } else if (m_ctx.session.UnitPickTarget == 2) {
        m_edits.value("整量单位")->setText(name);
    }
}

void DrugEditor::pickType()
{
    DictionaryListWindow* list = createTypeList(m_ctx, this);
    // changed refills the type combo so added or edited types appear. A later pick then selects
    // the name in the fresh list.
    connect(list, &DictionaryListWindow::changed, this, &DrugEditor::reloadTypes);
    connect(list, &DictionaryListWindow::picked, this, &DrugEditor::chooseType);
    list->exec();
    delete list;
}

void DrugEditor::chooseType(const QString& name)
{
    // A name not in the combo gives index -1, which clears the selection.
    m_types->setCurrentIndex(m_types->findText(name));
}

void DrugEditor::reloadTypes()
{
    QString error;
    const QStringList names = m_catalogue.typeNames(&error);
    // On error the old items and selection stay. Otherwise the selection is reset to none, so an
    // earlier choice is lost unless a type is picked again.
    if (!error.isEmpty()) {
        showDatabaseError(this, error);
        return;
    }
    m_types->clear();
    m_types->addItems(names);
    m_types->setCurrentIndex(-1);
}

void DrugEditor::pickSupplier()
{
    DictionaryListWindow* list = createSupplierList(m_ctx, this);
    // The picked supplier name goes straight into the 供货商 field.
    connect(list, &DictionaryListWindow::picked, m_edits.value("供货商"), &QLineEdit::setText);
    list->exec();
    delete list;
}
