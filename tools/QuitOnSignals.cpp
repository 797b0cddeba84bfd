#include "QuitOnSignals.h"

#include "DbAccess.h"

#include <QCoreApplication>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Cli)
};

int g_quitSocket[2] = {-1, -1};

extern "C" void quitOnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_quitSocket[0], &byte, 1);
}

}  // namespace

namespace Sentinela::Cli {

QuitOnSignals::QuitOnSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_quitSocket) != 0)
        throw Db::DbError(Texto::tr("não foi possível preparar o Ctrl-C"));
    m_notifier = std::make_unique<QSocketNotifier>(g_quitSocket[1], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(g_quitSocket[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = quitOnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, &m_previousInt);
    sigaction(SIGTERM, &action, &m_previousTerm);
}

QuitOnSignals::~QuitOnSignals()
{
    sigaction(SIGINT, &m_previousInt, nullptr);
    sigaction(SIGTERM, &m_previousTerm, nullptr);
    m_notifier.reset();
    ::close(g_quitSocket[0]);
    ::close(g_quitSocket[1]);
    g_quitSocket[0] = g_quitSocket[1] = -1;
}

}  // namespace Sentinela::Cli
