/*
 * Builds the quick-search strip, a caption label with the search field as its buddy, and turns
 * every text change into searchChanged carrying the trimmed text. text() reads the field trimmed
 * the same way.
 */
#include "ui/QuickSearchBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

QuickSearchBar::QuickSearchBar(QWidget* parent)
    : QWidget(parent), m_label(new QLabel(QStringLiteral("请输入快捷码查找："))), m_edit(new QLineEdit)
{
    setObjectName(QStringLiteral("searchBar"));
    m_label->setObjectName(QStringLiteral("lblSearch"));
    m_edit->setObjectName(QStringLiteral("edtSearch"));
    m_label->setBuddy(m_edit);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    layout->addWidget(m_edit, 1);
    // Only the announced copy is trimmed. Typing a trailing space after "ab" announces "ab" a
    // second time.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) { emit searchChanged(text.trimmed()); });
}

QString QuickSearchBar::text() const
{
    return m_edit->text().trimmed();
}

void QuickSearchBar::clear()
{
    // Clearing a field that held text emits searchChanged with an empty string.
    m_edit->clear();
}
