#include "TrabalhoDeFundo.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QThread>

namespace Sentinela {

namespace {

QMutex& trava()
{
    static QMutex mutex;
    return mutex;
}

QList<QThread*>& emAndamento()
{
    static QList<QThread*> threads;
    return threads;
}

// Runs from the application object's destructor: the works still running are waited for.
void esperaTodos()
{
    for (;;) {
        QThread* thread = nullptr;
        {
            QMutexLocker locker(&trava());
            if (emAndamento().isEmpty())
                return;
            thread = emAndamento().takeFirst();
        }
        thread->wait();
    }
}

}  // namespace

QThread* iniciaTrabalhoDeFundo(std::function<void()> trabalho, QObject* receptor, std::function<void()> terminou)
{
    static const bool registrado = [] {
        qAddPostRoutine(esperaTodos);
        return true;
    }();
    Q_UNUSED(registrado);
    QThread* thread = QThread::create(std::move(trabalho));
    {
        QMutexLocker locker(&trava());
        emAndamento().append(thread);
    }
    QObject::connect(thread, &QThread::finished, thread, [thread] {
        {
            QMutexLocker locker(&trava());
            emAndamento().removeOne(thread);
        }
        thread->deleteLater();
    });
    QObject::connect(thread, &QThread::finished, receptor, std::move(terminou));
    thread->start();
    return thread;
}

}  // namespace Sentinela
