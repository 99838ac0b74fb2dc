#pragma once

#include <QElapsedTimer>
#include <QString>
#include <functional>

class QProgressDialog;
class QWidget;

// The progress of a long piece of work on the user-interface thread. The window appears only when the work
// takes a while, keeps the program drawing meanwhile and lets the operator stop it.
class ProgressWindow
{
public:
    ProgressWindow(QWidget* parent, const QString& label);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // Takes `done` out of `total`; false once the operator has asked to stop.
    bool report(qint64 done, qint64 total);
    std::function<bool(qint64, qint64)> reporter()
    {
        return [this](qint64 done, qint64 total) { return report(done, total); };
    }

private:
    QProgressDialog* m_dialog;
    QElapsedTimer m_clock;
};
