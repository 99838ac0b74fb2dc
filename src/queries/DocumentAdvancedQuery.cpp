/*
 * Shows a fixed-size dialog for an advanced document query: a period selector above four criteria
 * (party, store, handler, operator), each a check box chk1 to chk4 beside a value edt1 to edt4.
 * Party and handler are read-only line edits filled by a party pick list opened from their
 * buttons, while store and operator are pick-only drop-downs filled from the database. F2 or the
 * run button collects each criterion's ticked state and trimmed value, builds the query with the
 * chosen period and passes it to the caller's apply function. The dialog closes only when that
 * function returns true.
 */
#include "queries/DocumentAdvancedQuery.h"

#include "core/AppContext.h"
#include "documents/PartyPickList.h"
#include "ui/ChoiceList.h"
#include "ui/PeriodSelector.h"
#include "ui/WindowKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The pick-list modes behind the party and handler buttons of each dialog.
int partyPickMode(DocumentKind kind)
{
    // The base mode depends on direction and side; the handler button uses the base mode plus one.
    if (kind.isIn())
        return kind.side.isWarehouse() ? 50 : 54;
    return kind.side.isWarehouse() ? 58 : 60;
}

QPushButton* pickButton(const QString& name)
{
    auto* button = new QPushButton(QStringLiteral("..."));
    button->setObjectName(name);
    button->setFixedWidth(28);
    button->setAutoDefault(false);
    return button;
}

} // namespace

DocumentAdvancedQuery::DocumentAdvancedQuery(AppContext& ctx, DocumentKind kind,
                                             std::function<bool(const DocumentList&)> apply, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_ctx(ctx)
    , m_kind(kind)
    , m_apply(std::move(apply))
    , m_period(new PeriodSelector(QStringLiteral("入库时间：")))
    , m_party(new QLineEdit)
    , m_store(new QComboBox)
    , m_handler(new QLineEdit)
    , m_operator(new QComboBox)
{
    setObjectName(DocumentQuery::advancedWindowName(kind));
    setWindowTitle(DocumentQuery::advancedCaption(kind));
    // Caption order fixes the criterion order: index i goes with chk(i+1), edt(i+1) and values[i]
    // in run.
    const QStringList captions{kind.isIn() ? QStringLiteral("按供货单位统计") : QStringLiteral("按领货单位统计"),
                               kind.side.pick("按药库统计", "按药房统计"), QStringLiteral("按经办人统计"),
                               QStringLiteral("按操作员统计")};
    for (int i = 0; i < captions.size(); ++i) {
        auto* check = new QCheckBox(captions[i]);
        check->setObjectName(QStringLiteral("chk%1").arg(i + 1));
        m_checks << check;
    }
    m_party->setObjectName(QStringLiteral("edt1"));
    m_store->setObjectName(QStringLiteral("edt2"));
    m_handler->setObjectName(QStringLiteral("edt3"));
    m_operator->setObjectName(QStringLiteral("edt4"));
    // the names come only from the pickers and the lists
    m_party->setReadOnly(true);
    m_handler->setReadOnly(true);
    for (QComboBox* list : {m_store, m_operator}) {
        list->setEditable(false);
        list->setMinimumWidth(180);
    }
    auto* pickParty = pickButton(QStringLiteral("btnGHDW"));
    auto* pickHandler = pickButton(QStringLiteral("btnJbr"));
    auto* runButton = new QPushButton(QStringLiteral("开始查询 F2"));
    runButton->setObjectName(QStringLiteral("btnGDYP"));
    auto* back = new QPushButton(QStringLiteral("返回 Esc"));
    back->setObjectName(QStringLiteral("btnBack"));
    for (QPushButton* b : {runButton, back})
        b->setAutoDefault(false);

    auto* criteria = new QGridLayout;
    auto* heading = new QLabel(QStringLiteral("可选项目："));
    heading->setObjectName(QStringLiteral("lblOptions"));
    criteria->addWidget(heading, 0, 0, 1, 3);
    const QList<QWidget*> fields{m_party, m_store, m_handler, m_operator};
    // Null entries leave column 2 empty beside the two drop-downs.
    const QList<QPushButton*> pickers{pickParty, nullptr, pickHandler, nullptr};
    for (int i = 0; i < 4; ++i) {
        criteria->addWidget(m_checks[i], i + 1, 0);
        criteria->addWidget(fields[i], i + 1, 1);
        if (pickers[i])
            criteria->addWidget(pickers[i], i + 1, 2);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(runButton);
    buttons->addWidget(back);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_period);
    layout->addLayout(criteria);
    layout->addLayout(buttons);
    // Fixed to the size the finished layout asks for, so the dialog cannot be resized.
    setFixedSize(sizeHint());

    fillChoiceList(m_store, ctx.db, DocumentQuery::storeNames(kind), true, this);
    fillChoiceList(m_operator, ctx.db, DocumentQuery::operatorNames(), true, this);

    // Both pickers go through pick and differ only in the mode they set.
    connect(pickParty, &QPushButton::clicked, this, [this] { pick(partyPickMode(m_kind)); });
    connect(pickHandler, &QPushButton::clicked, this, [this] { pick(partyPickMode(m_kind) + 1); });
    connect(runButton, &QPushButton::clicked, this, &DocumentAdvancedQuery::run);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    auto* keys = new WindowKeys(this);
    keys->bindButton(Qt::Key_F2, runButton, true);
    keys->bindButton(Qt::Key_Escape, back, true);
}

void DocumentAdvancedQuery::pick(int formMode)
{
    // the warehouse stock-in pick list serves every query mode; it writes the picked name into edt1 or edt3
    m_ctx.session.FormMode = formMode;
    // The mode is stored in the shared session before the pick list is built. exec runs the list
    // modally, so pick returns only once it is closed.
    PartyPickList picker(m_ctx, StoreSide::warehouse(), this);
    picker.exec();
}

void DocumentAdvancedQuery::run()
{
    // Order must match m_checks and the captions: party, store, handler, operator.
    const QStringList values{m_party->text(), m_store->currentText(), m_handler->text(), m_operator->currentText()};
    QList<DocumentCriterion> criteria;
    for (int i = 0; i < 4; ++i)
        criteria << DocumentCriterion{m_checks[i]->isChecked(), values[i].trimmed()};
    // When apply returns false the dialog stays open with the criteria as entered.
    if (m_apply(DocumentQuery::advanced(m_kind, m_period->period(), criteria)))
        accept();
}
