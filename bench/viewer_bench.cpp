// The viewer of one occurrence's text on a long XML payload (one line, as hosts send them) in an
// SQLite log: from show() until the text is read by the worker, indented, handed over and painted.
//
//   viewer/xml/<MB>   the whole opening; counters: the resident memory at its peak during the
//                     opening and once the text is shown, and after the window is gone, each
//                     above the memory before show() (MB), and that peak over the payload's size
//
// The peak is the kernel's (VmHWM, reset before each opening through /proc/self/clear_refs).

#include "ViewText.h"
#include "WindowsFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <map>
#include <memory>

namespace {

using namespace WindowsTest;

qint64 residente()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> campos = statm.readAll().split(' ');
    return campos.size() > 1 ? campos.at(1).toLongLong() * 4096 : 0;
}

qint64 pico()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& linha : status.readAll().split('\n'))
        if (linha.startsWith("VmHWM:"))
            return linha.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

void zeraPico()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

QString payload(qsizetype bytes)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Lote>");
    xml.reserve(bytes + 200);
    for (int i = 1; xml.size() < bytes; ++i)
        xml += QStringLiteral("<Item cod=\"%1\"><Nome>Açougue São João</Nome><Obs>entrega &amp; troca</Obs>"
                              "<Vazio/></Item>").arg(i);
    return xml + QStringLiteral("</Lote>");
}

struct Log {
    LogDb log;
    int processo = 0;
    qsizetype caracteres = 0;
    explicit Log(int mb) : log(QStringLiteral("viewer%1").arg(mb))
    {
        const QString xml = payload(qsizetype(mb) * 1'000'000);
        caracteres = xml.size();
        processo = log.run(QStringLiteral("Mod"), QStringLiteral("P"), QStringLiteral("C"), {{"X", xml}});
    }
};

void xml(benchmark::State& state)
{
    static std::map<int, std::unique_ptr<Log>> logs;
    const int mb = int(state.range(0));
    auto& log = logs[mb];
    if (!log)
        log = std::make_unique<Log>(mb);
    DataModule module(log->log.path);
    double mostrado = 0, depois = 0, picoMb = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const qint64 antes = residente();
        zeraPico();
        const auto inicio = std::chrono::steady_clock::now();
        {
            Sentinela::TfrmViewText viewer;
            viewer.sPbTipo = QStringLiteral("XML");
            viewer.iPbProcesso = log->processo;
            viewer.iPbSequencia = 1;
            viewer.show();
            while (!viewer.leituraTerminada())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            viewer.repaint();
            QCoreApplication::processEvents();
            const auto fim = std::chrono::steady_clock::now();
            state.SetIterationTime(std::chrono::duration<double>(fim - inicio).count());
            mostrado = double(residente() - antes) / 1e6;
            picoMb = double(pico() - antes) / 1e6;
            if (viewer.textoMostrado().size() < log->caracteres)
                state.SkipWithError("the text shown is shorter than the payload");
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        malloc_trim(0);
        depois = double(residente() - antes) / 1e6;
    }
    state.counters["peak_MB"] = picoMb;
    state.counters["shown_MB"] = mostrado;
    state.counters["after_close_MB"] = depois;
    state.counters["peak_per_payload"] = picoMb / (double(log->caracteres) / 1e6);
}

}  // namespace

BENCHMARK(xml)->Name("viewer/xml")->Arg(5)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
