/*
 * Builds the header dialog a stock document opens with, its labels and party list set by direction
 * and by whether the session's PrintKind equals the kind's special one (stocktake or loss
 * write-off). The constructor lays out the widgets and calls fillLists(), which loads the party,
 * store and handler lists from the database. The pick buttons set the session's FormMode before
 * running a PartyPickList, and Save checks the choice before accepting. The getters hand the
 * caller the trimmed current texts after the dialog closes.
 */
#include "documents/DocumentHeaderDialog.h"

#include "core/AppContext.h"
#include "documents/PartyPickList.h"
#include "ui/Messages.h"
#include "ui/WindowKeys.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Enter acts as Tab inside the dialog.
class EnterAsTab : public QObject
{
public:
    using QObject::QObject;

protected:
    // Returning true swallows the key, so Enter never reaches a default button; any other key or
    // widget passes through untouched.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                if (auto* w = qobject_cast<QWidget*>(watched)) {
                    if (auto* list = qobject_cast<QComboBox*>(w); list && list->view()->isVisible())
                        return false; // an open drop-down takes its own Enter
                    QWidget* next = w->nextInFocusChain();
                    // The walk stops at the first enabled, visible widget that takes Tab focus; if
                    // none qualifies it comes back to the widget itself, which then keeps focus,
                    // so the loop always ends.
                    while (next != w && (!next->isEnabled() || !next->isVisible() || !(next->focusPolicy() & Qt::TabFocus)))
                        next = next->nextInFocusChain();
                    next->setFocus(Qt::TabFocusReason);
                    return true;
                }
            }
        }
        return false;
    }
};

} // namespace

DocumentHeaderDialog::DocumentHeaderDialog(AppContext& ctx, DocumentKind kind, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_kind(kind)
    , m_special(ctx.session.PrintKind == kind.specialPrintKind())
    , m_partyLabel(new QLabel)
    , m_storeLabel(new QLabel)
    , m_handlerLabel(new QLabel)
    , m_party(new QComboBox)
    , m_pickParty(new QPushButton(QStringLiteral("...")))
    , m_store(new QComboBox)
    , m_handler(new QComboBox)
    , m_pickHandler(new QPushButton(QStringLiteral("...")))
    , m_deliveryNote(new QLineEdit)
    , m_save(new QPushButton(QStringLiteral("保存 F2")))
    , m_back(new QPushButton(QStringLiteral("返回 Esc")))
{
    setObjectName(kind.headerName());
    setWindowTitle(kind.headerCaption());
    const StoreSide side = kind.side;
    if (kind.isIn() && m_special) {
        m_partyLabel->setText(QStringLiteral("[盘存专用]"));
        m_storeLabel->setText(side.pick("[盘存药库]", "[盘存药房]"));
        m_handlerLabel->setText(QStringLiteral("[盘存人员]"));
    } else if (kind.isIn()) {
        m_partyLabel->setText(QStringLiteral("供货单位："));
        m_storeLabel->setText(side.pick("药         库：", "药        房："));
        m_handlerLabel->setText(QStringLiteral("采购人员："));
    } else if (m_special) {
        m_partyLabel->setText(QStringLiteral("[报损专用]"));
        m_storeLabel->setText(side.pick("[药    库]", "[药    房]"));
        m_handlerLabel->setText(QStringLiteral("[报损人员]"));
    } else {
        m_partyLabel->setText(QStringLiteral("领货单位："));
        m_storeLabel->setText(side.pick("药        库：", "药        房："));
        m_handlerLabel->setText(QStringLiteral("领货人员："));
    }
    // The object names are the same for every kind, whatever label text each one shows.
    m_partyLabel->setObjectName("lblGHDW");
    m_storeLabel->setObjectName("lblYK");
    m_handlerLabel->setObjectName("lblRY");
    m_party->setObjectName("cbbGHDW");
    m_pickParty->setObjectName("btnGHDW");
    m_store->setObjectName("cbbYK");
    m_handler->setObjectName("cbbRY");
    m_pickHandler->setObjectName("btnCGRY");
    m_deliveryNote->setObjectName("edtDJH");
    m_save->setObjectName("btnSave");
    m_back->setObjectName("btnBack");
    // In special mode the party list holds a single fixed entry, so only its pick button is
    // disabled; the handler's stays usable.
    m_pickParty->setEnabled(!m_special);
    // With auto-default off, a focused button never turns into the default, so Enter does not
    // click it.
    for (QPushButton* b : {m_pickParty, m_pickHandler, m_save, m_back})
        b->setAutoDefault(false);
    for (QPushButton* b : {m_pickParty, m_pickHandler}) {
        b->setFixedWidth(28);
        // Without focus the pick buttons are skipped by Tab and by the Enter walk, which checks
        // for Tab focus.
        b->setFocusPolicy(Qt::NoFocus);
    }
    for (QComboBox* c : {m_party, m_store, m_handler})
        c->setMinimumWidth(220);

    auto* grid = new QGridLayout;
    grid->addWidget(m_partyLabel, 0, 0);
    grid->addWidget(m_party, 0, 1);
    grid->addWidget(m_pickParty, 0, 2);
    grid->addWidget(m_storeLabel, 1, 0);
    grid->addWidget(m_store, 1, 1);
    grid->addWidget(m_handlerLabel, 2, 0);
    grid->addWidget(m_handler, 2, 1);
    grid->addWidget(m_pickHandler, 2, 2);
    auto* noteLabel = new QLabel(QStringLiteral("单  据  号："));
    noteLabel->setObjectName("lblDJH");
    grid->addWidget(noteLabel, 3, 0);
    grid->addWidget(m_deliveryNote, 3, 1);
    // The note row shows only for stock-in; for stock-out the hidden field is also skipped by the
    // Enter walk and stays empty.
    noteLabel->setVisible(kind.isIn());
    m_deliveryNote->setVisible(kind.isIn());
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_back);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    auto* enter = new EnterAsTab(this);
    // Only these four fields go through the filter; the buttons keep Qt's own key handling.
    for (QWidget* w : std::initializer_list<QWidget*>{m_party, m_store, m_handler, m_deliveryNote})
        w->installEventFilter(enter);

    // Mode 1 picks the party and mode 2 the handler; the mode travels through the session's
    // FormMode, which openPicker() sets before building the picker.
    connect(m_pickParty, &QPushButton::clicked, this, [this] { openPicker(1); });
    connect(m_pickHandler, &QPushButton::clicked, this, [this] { openPicker(2); });
    connect(m_save, &QPushButton::clicked, this, &DocumentHeaderDialog::confirm);
    connect(m_back, &QPushButton::clicked, this, &QDialog::reject);
    auto* keys = new WindowKeys(this);
    keys->bindButton(Qt::Key_F2, m_save, true);
    keys->bindButton(Qt::Key_Escape, m_back, true);

    fillLists();
}

// On a failed query the list is left empty and the error shown; otherwise the first column of each
// row becomes an entry, and the first is selected, or none when no rows came back.
void DocumentHeaderDialog::fill(QComboBox* list, const QString& sql)
{
    list->clear();
    QString error;
    bool ok = false;
    const QList<QSqlRecord> rows = m_ctx.db.records({sql, {}}, &error, &ok);
    if (!ok) {
        showDatabaseError(this, error);
        return;
    }
    for (const QSqlRecord& r : rows)
        list->addItem(r.value(0).toString());
    list->setCurrentIndex(list->count() > 0 ? 0 : -1);
}

void DocumentHeaderDialog::fillLists()
{
    // Special mode offers no choice: a single entry names stocktake or loss write-off, and no
    // database read is made for it.
    if (m_special) {
        m_party->clear();
        m_party->addItem(m_kind.isIn() ? QStringLiteral("盘存专用") : QStringLiteral("报损专用"));
        m_party->setCurrentIndex(0);
    } else if (m_kind.isIn()) {
        fill(m_party, QStringLiteral("select jhs from jb_jhs order by id"));
    } else {
        // For stock-out the parties are the stores whose lb column holds 药房, read in id order.
        fill(m_party, QStringLiteral("select mc from jb_ykf where lb like '%药房%' order by id"));
    }
    // The side's filter is pasted into the SQL as it stands, so it must be a complete condition.
    fill(m_store, QStringLiteral("select mc from jb_ykf where %1 order by id").arg(m_kind.side.storeFilter()));
    fill(m_handler, QStringLiteral("select mc from jb_cgry order by id"));
}

void DocumentHeaderDialog::openPicker(int formMode)
{
    m_ctx.session.FormMode = formMode;
    PartyPickList picker(m_ctx, m_kind, this);
    // The picker runs modally, and nothing of its outcome is read here; the lists change only when
    // fillLists() runs again.
    picker.exec();
}

void DocumentHeaderDialog::confirm()
{
    // a pharmacy cannot issue to itself
    if (!m_kind.isIn() && !m_kind.side.isWarehouse() && party() == store()) {
        showMessage(this, QStringLiteral("领货单位不能与药房相同！"));
        m_party->setFocus();
        return;
    }
    accept();
}

QString DocumentHeaderDialog::party() const
{
    // Empty when the list has no selection, as after a failed or empty fill.
    return m_party->currentText().trimmed();
}

QString DocumentHeaderDialog::store() const
{
    return m_store->currentText().trimmed();
}

QString DocumentHeaderDialog::handler() const
{
    return m_handler->currentText().trimmed();
}

QString DocumentHeaderDialog::deliveryNote() const
{
    return m_deliveryNote->text().trimmed();
}
