#include "ui/UpgradeProgress.h"

#include "ui/Messages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QWindow>

UpgradeProgress::UpgradeProgress(QWidget* parent)
    : m_parent(parent)
{
}

UpgradeProgress::~UpgradeProgress()
{
    delete m_window;
}

QString UpgradeProgress::text()
{
    return QStringLiteral("正在升级数据库，请稍候…\n（只在第一次打开旧版本的数据库时进行，请不要关闭程序）");
}

Schema::Progress UpgradeProgress::reporter()
{
    return [this](int done, int total) { report(done, total); };
}

void UpgradeProgress::report(int done, int total)
{
    if (!m_window) {
        m_window = new QProgressDialog(text(), QString(), 0, total, m_parent);
        m_window->setObjectName(QStringLiteral("frmUpgrade"));
        m_window->setWindowTitle(applicationTitle());
        m_window->setWindowModality(Qt::ApplicationModal);
        m_window->setMinimumDuration(0);
        m_window->setAutoClose(false);
        m_window->setAutoReset(false);
        m_window->show();
        m_shown = true;
        // the window is on the screen and painted before the work goes on
        QElapsedTimer waited;
        waited.start();
        while (!(m_window->windowHandle() && m_window->windowHandle()->isExposed()) && waited.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        m_window->repaint();
    }
    // the bar shows the share done, as a percentage
    m_window->setMaximum(total);
    m_window->setValue(done);
    // the work runs on this thread and reports a few times a second, between its pieces and from inside a statement
    // that runs long: the window paints and answers the desktop at each report
    QCoreApplication::processEvents();
}
