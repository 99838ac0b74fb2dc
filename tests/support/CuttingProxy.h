#pragma once

#include <QAtomicInt>
#include <QThread>

class ProxyWorker;

// A TCP relay between the program and the test cluster, on a thread of its own, that cuts the connection at the
// next COMMIT: either just after passing the COMMIT on (the server stores the transaction, its answer is lost) or
// instead of passing it on (the server never sees it). Connections made afterwards are relayed as usual.
class CuttingProxy
{
public:
    enum class Cut { AfterCommit, BeforeCommit };

    explicit CuttingProxy(quint16 serverPort);
    ~CuttingProxy();
    CuttingProxy(const CuttingProxy&) = delete;
    CuttingProxy& operator=(const CuttingProxy&) = delete;

    quint16 port() const { return m_port; }
    void cutAtNextCommit(Cut how);
    // Whether a connection was cut since cutAtNextCommit().
    bool hasCut() const;

private:
    QThread m_thread;
    ProxyWorker* m_worker = nullptr;
    quint16 m_port = 0;
};
