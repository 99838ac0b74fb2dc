/*
 * Relays each local TCP connection to the server port on a worker thread, watching the bytes the
 * program sends for a COMMIT message while armed. CuttingProxy builds the worker, moves it to its
 * thread and has listen() run there before it returns. cutAtNextCommit() and hasCut() reach the
 * worker only through its two atomics. Arming lasts for one COMMIT: the first one found disarms
 * it, and later traffic passes unchanged.
 */
#include "support/CuttingProxy.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace {
// A simple-protocol query "COMMIT" as the client library sends it: 'Q', the length (4 + 7), the text and its NUL.
const QByteArray CommitMessage("Q\0\0\0\x0b" "COMMIT\0", 12);
}

class ProxyWorker : public QObject
{
public:
    explicit ProxyWorker(quint16 serverPort) : m_serverPort(serverPort) {}

    quint16 listen()
    {
        // Port 0 lets the system choose a free port, which listen() hands back for the test to
        // connect through.
        m_listener = new QTcpServer(this);
        if (!m_listener->listen(QHostAddress::LocalHost, 0))
            qFatal("the proxy cannot listen: %s", qPrintable(m_listener->errorString()));
        QObject::connect(m_listener, &QTcpServer::newConnection, this, [this] { relayNew(); });
        return m_listener->serverPort();
    }

    QAtomicInt armed{0}; // 0, or 1 + the Cut
    // Set to 1 by the relay once it has cut a connection; cutAtNextCommit() clears it.
    QAtomicInt cut{0};

private:
    void relayNew()
    {
        while (QTcpSocket* client = m_listener->nextPendingConnection()) {
            // The server-side socket is a child of the client socket, so it goes when the client
            // socket is deleted, unless it has been given to the worker.
            auto* server = new QTcpSocket(client);
            server->connectToHost(QHostAddress::LocalHost, m_serverPort);
            // The guards let every lambda notice that a socket has been deleted and do nothing
            // then.
            QPointer<QTcpSocket> c(client), s(server);
            QObject::connect(client, &QTcpSocket::readyRead, this, [this, c, s] {
                if (!c || !s)
                    return;
                QByteArray bytes = c->readAll();
                const int how = armed.loadRelaxed();
                const qsizetype at = how ? bytes.indexOf(CommitMessage) : -1;
                if (at < 0) {
                    s->write(bytes);
                    return;
                }
                // Disarmed before acting, so only this one COMMIT is cut.
                armed.storeRelaxed(0);
                if (how - 1 == int(CuttingProxy::Cut::AfterCommit)) {
                    // Bytes up to and including the COMMIT go on; anything after it in the same
                    // chunk is dropped.
                    s->write(bytes.left(at + CommitMessage.size()));
                    s->waitForBytesWritten(5000);
                    // the server has the COMMIT and reads it to its end; its answer finds no one. Its end of the
                    // relay stays open until the proxy goes, so that nothing it has not read yet is thrown away
                    s->setParent(this);
                } else {
                    // The server connection is dropped without this chunk, so the server never
                    // receives the COMMIT.
                    s->abort();
                }
                // In both cases the program sees its connection break before any answer reaches
                // it.
                c->abort();
                c->deleteLater();
                cut.storeRelaxed(1);
            });
            QObject::connect(server, &QTcpSocket::readyRead, this, [c, s] {
                if (c && s)
                    c->write(s->readAll());
            });
            QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            QObject::connect(server, &QTcpSocket::disconnected, this, [c] {
                if (c)
                    c->disconnectFromHost();
            });
        }
    }

    quint16 m_serverPort;
    QTcpServer* m_listener = nullptr;
};

CuttingProxy::CuttingProxy(quint16 serverPort)
{
    m_worker = new ProxyWorker(serverPort);
    m_worker->moveToThread(&m_thread);
    m_thread.start();
    // The blocking call runs listen() on the worker's thread and waits, so m_port is set before
    // the constructor returns.
    QMetaObject::invokeMethod(m_worker, [this] { m_port = m_worker->listen(); }, Qt::BlockingQueuedConnection);
}

CuttingProxy::~CuttingProxy()
{
    // The worker is deleted on its own thread, taking its listener and the sockets under it,
    // before the thread is told to stop.
    QMetaObject::invokeMethod(m_worker, [this] { delete m_worker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void CuttingProxy::cutAtNextCommit(Cut how)
{
    // cut is cleared before armed is set, so hasCut() reports only a cut made after this call.
    m_worker->cut.storeRelaxed(0);
    m_worker->armed.storeRelaxed(1 + int(how));
}

bool CuttingProxy::hasCut() const
{
    return m_worker->cut.loadRelaxed() == 1;
}
