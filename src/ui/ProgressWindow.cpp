#include "ui/ProgressWindow.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>

namespace {
constexpr int Scale = 1000;
constexpr int ShowAfterMs = 400;
}

ProgressWindow::ProgressWindow(QWidget* parent, const QString& label)
    : m_dialog(new QProgressDialog(label, QStringLiteral("取消"), 0, Scale, parent))
{
    m_dialog->setObjectName(QStringLiteral("progressWindow"));
    m_dialog->setWindowTitle(QStringLiteral("请稍候"));
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setMinimumDuration(ShowAfterMs);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
    m_clock.start();
}

ProgressWindow::~ProgressWindow()
{
    delete m_dialog;
}

bool ProgressWindow::report(qint64 done, qint64 total)
{
    if (m_dialog->wasCanceled())
        return false;
    const int value = total > 0 ? int(std::clamp<qint64>(done * Scale / total, 1, Scale - 1)) : 1;
    if (value != m_dialog->value())
        m_dialog->setValue(value);
    // a phase that reports no advance (a check of the whole file) still shows the window and keeps it drawn;
    // while it is up, it is the only window that takes input
    if (!m_dialog->isVisible() && m_clock.elapsed() >= ShowAfterMs)
        m_dialog->show();
    if (m_dialog->isVisible())
        QCoreApplication::processEvents();
    return !m_dialog->wasCanceled();
}
