/*
 * Turns closures into answers on background threads. A submitted job waits in the deque under the
 * mutex until a thread in run() takes it, runs it on that thread's link, turns exceptions into
 * error replies and posts the result to the context's event loop. The queue, the running count and
 * the stop flag share one mutex, while each link is a local of run() and needs no lock.
 */
#include "LogWorkers.h"

#include "DbAccess.h"
#include "RequestParams.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <new>

namespace Sentinela::Web {

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Web::LogWorkers)
};

}  // namespace

Reply Reply::json(const QByteArray& body, int status)
{
    Reply reply;
    reply.status = status;
    reply.contentType = QByteArrayLiteral("application/json; charset=utf-8");
    reply.body = body;
    return reply;
}

Reply Reply::error(int status, const QString& reason)
{
    QJsonObject o;
    o.insert(QStringLiteral("error"), reason);
    return json(QJsonDocument(o).toJson(QJsonDocument::Compact), status);
}

LogWorkers::LogWorkers(OpenLogLink open, int threads, int queueBound) : m_open(std::move(open)), m_queueBound(queueBound)
{
    // Zero or a negative count still gives one thread, otherwise accepted jobs would wait forever.
    for (int i = 0; i < std::max(1, threads); ++i)
        m_threads.emplace_back([this] { run(); });
}

LogWorkers::~LogWorkers()
{
    {
        const std::lock_guard lock(m_mutex);
        // Set under the mutex, so a thread that has just tested the wait condition cannot miss the
        // wake-up.
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

bool LogWorkers::submit(Work work, QObject* context, Deliver deliver)
{
    {
        const std::lock_guard lock(m_mutex);
        // The bound covers waiting jobs only; those already running are not counted.
        if (m_stopping || int(m_jobs.size()) >= m_queueBound)
            return false;
        m_jobs.push_back({std::move(work), QPointer<QObject>(context), std::move(deliver)});
    }
    m_wake.notify_one();
    return true;
}

int LogWorkers::busy() const
{
    const std::lock_guard lock(m_mutex);
    return int(m_jobs.size()) + m_running;
}

void LogWorkers::run()
{
    std::unique_ptr<LogLink> link;
    bool broken = false;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping)
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // Counted in the same locked step as the removal, so busy() sees the job either
            // waiting or running.
            ++m_running;
        }
        Reply reply;
        try {
            // When opening throws, link stays null and the next job tries to open it again; when
            // reopen() throws, broken stays true and the next job retries that.
            if (!link)
                link = m_open();
            else if (broken)
                link->reopen();
            broken = false;
            reply = job.work(link->database());
        } catch (const BadRequest& error) {
            reply = Reply::error(400, error.message());
        } catch (const Db::DbError& error) {
            broken = true;
            const QString reason = Texto::tr("falha ao ler o log: %1").arg(error.message().simplified());
            std::fputs(Texto::tr("sentinela serve: %1\n").arg(reason).toUtf8().constData(), stderr);
            reply = Reply::error(503, reason);
        } catch (const std::bad_alloc&) {
            reply = Reply::error(500, Texto::tr("memória insuficiente para a resposta"));
        } catch (const std::exception& error) {
            reply = Reply::error(500, errorMessage(error));
        }
        if (job.context) {
            // Queued even if the threads matched, so deliver runs from the context's event loop.
            QMetaObject::invokeMethod(
                job.context.data(),
                [deliver = std::move(job.deliver), reply = std::move(reply)]() mutable { deliver(std::move(reply)); },
                Qt::QueuedConnection);
        }
        const std::lock_guard lock(m_mutex);
        --m_running;
    }
    // The link's connection goes on the thread that used it.
    link.reset();
}

}  // namespace Sentinela::Web
