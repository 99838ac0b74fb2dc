#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

// The strip "请输入快捷码查找：" above a list: a label and the search field `edtSearch`. Every change of the text
// is announced with the text trimmed.
class QuickSearchBar : public QWidget
{
    Q_OBJECT
public:
    explicit QuickSearchBar(QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    QString text() const; // trimmed
    void clear();

signals:
    void searchChanged(const QString& text);

private:
    QLabel* m_label;
    QLineEdit* m_edit;
};
