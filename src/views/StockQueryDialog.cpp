/*
 * Builds the advanced stock query dialog: five tick boxes, each beside its input, in the order
 * StockStatus::advanced expects its criteria. The store, type and category lists are filled from
 * the database when the dialog is built. "开始查询 F2" reads every input, turns them into criteria,
 * keeps the resulting query for query() and accepts; Esc rejects and leaves the kept query
 * untouched.
 */
#include "views/StockQueryDialog.h"

#include "core/AppContext.h"
#include "documents/PartyPickList.h"
#include "ui/ChoiceList.h"
#include "ui/WindowKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

StockQueryDialog::StockQueryDialog(AppContext& ctx, StoreSide side, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_side(side)
    , m_supplier(new QLineEdit)
    , m_store(new QComboBox)
    , m_type(new QComboBox)
    , m_category(new QComboBox)
    , m_name(new QLineEdit)
{
    setObjectName(side.pick("TfrmYkKcGjCx", "TfrmYfKcGjCx"));
    setWindowTitle(side.pick("药库-库存状况-高级查询", "药房-库存状况-高级查询"));
    // The captions' order fixes each box's index, chk1 to chk5, which run() pairs with the value
    // at the same index and StockStatus::advanced with its condition; reordering one list without
    // the others mismatches criteria and inputs.
    const QStringList captions{"按供货单位查询", side.pick("按药库查询", "按药房查询"), "按类型查询", "按药品类别查询",
                               "按药品查询"};
    for (int i = 0; i < captions.size(); ++i) {
        auto* check = new QCheckBox(captions[i]);
        check->setObjectName(QStringLiteral("chk%1").arg(i + 1));
        m_checks << check;
    }
    m_supplier->setObjectName("edt1");
    m_store->setObjectName("cbb1");
    m_type->setObjectName("cbb2");
    m_category->setObjectName("cbb3");
    m_name->setObjectName("edt2");
    auto* pickSupplier = new QPushButton(QStringLiteral("..."));
    pickSupplier->setObjectName("btnGHDW");
    pickSupplier->setFixedWidth(28);
    auto* runButton = new QPushButton(QStringLiteral("开始查询 F2"));
    runButton->setObjectName("btnQuery");
    auto* back = new QPushButton(QStringLiteral("返回 Esc"));
    back->setObjectName("btnBack");
    // Without auto-default no button becomes the dialog's default, so Enter in an input presses
    // none of them; F2 and Esc reach the buttons through WindowKeys instead.
    for (QPushButton* b : {pickSupplier, runButton, back})
        b->setAutoDefault(false);

    auto* grid = new QGridLayout;
    auto* heading = new QLabel(QStringLiteral("可选项目："));
    heading->setObjectName("lblHeading");
    grid->addWidget(heading, 0, 0, 1, 3);
    auto* supplierRow = new QHBoxLayout;
    supplierRow->addWidget(m_supplier, 1);
    supplierRow->addWidget(pickSupplier);
    // Index 0 is null because the supplier row is a layout holding the edit and its picker button,
    // added separately in the loop.
    const QList<QWidget*> inputs{nullptr, m_store, m_type, m_category, m_name};
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(m_checks[i], i + 1, 0);
        if (i == 0)
            grid->addLayout(supplierRow, 1, 1);
        else
            grid->addWidget(inputs[i], i + 1, 1);
    }
    for (QComboBox* c : {m_store, m_type, m_category})
        c->setMinimumWidth(200);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(runButton);
    buttons->addWidget(back);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Stores come from jb_ykf narrowed by the side's store filter; types are the distinct 类型
    // values of the side's own stock table, so only types present in its rows are offered.
    fillChoiceList(m_store, m_ctx.db,
                   {QStringLiteral("select mc from jb_ykf where %1 order by id").arg(side.storeFilter()), {}}, false, this);
    fillChoiceList(m_type, m_ctx.db,
                   {QStringLiteral("select distinct 类型 from %1 order by 类型").arg(side.table("kcsub")), {}}, false,
                   this);
    fillChoiceList(m_category, m_ctx.db, {QStringLiteral("select jldw from jb_lb order by id"), {}}, false, this);

    connect(pickSupplier, &QPushButton::clicked, this, [this] {
        // FormMode is set to 66 for the warehouse or 67 for the pharmacy before the picker is
        // built and run modally.
        m_ctx.session.FormMode = m_side.isWarehouse() ? 66 : 67;
        PartyPickList picker(m_ctx, m_side, this);
        picker.exec();
    });
    connect(runButton, &QPushButton::clicked, this, &StockQueryDialog::run);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    auto* keys = new WindowKeys(this);
    keys->bindButton(Qt::Key_F2, runButton, true);
    keys->bindButton(Qt::Key_Escape, back, true);
}

void StockQueryDialog::run()
{
    // Values line up with m_checks by index; every input is read, but advanced uses only the
    // ticked run, so with box 1 clear and boxes 2 and 3 ticked only store and type become
    // conditions.
    const QStringList values{m_supplier->text(), m_store->currentText(), m_type->currentText(),
                             m_category->currentText(), m_name->text()};
    QList<StockCriterion> criteria;
    for (int i = 0; i < 5; ++i)
        criteria << StockCriterion{m_checks[i]->isChecked(), values[i].trimmed()};
    m_query = StockStatus::advanced(m_side, criteria);
    // Accepted is what StockStatusWindow tests before it applies query().
    accept();
}
