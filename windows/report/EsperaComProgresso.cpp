/*
 * Blocks the caller in a local event loop until another part of the program reports the end of the
 * work, while timers and painting go on. Espera installs an application-wide event filter and two
 * timers: one creates the dialog after the delay, the other refreshes its text or repeats the
 * cancel request. Termina only sets a flag and quits the loop; the cleanup happens in Espera once
 * the loop returns.
 */
#include "EsperaComProgresso.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace Sentinela {

namespace {

int gAtrasoMs = 1000;
EsperaComProgresso* gAtual = nullptr;

bool ehEntradaDoUsuario(const QEvent* evento)
{
    switch (evento->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

}  // namespace

EsperaComProgresso::EsperaComProgresso(QWidget* janela, std::function<QString()> texto, std::function<void()> cancela)
    : FJanela(janela), FTexto(std::move(texto)), FCancela(std::move(cancela))
{
}

EsperaComProgresso::~EsperaComProgresso()
{
    delete FDialogo;
}

void EsperaComProgresso::SetAtrasoMs(int ms)
{
    gAtrasoMs = ms;
}

EsperaComProgresso* EsperaComProgresso::Atual() noexcept
{
    return gAtual;
}

void EsperaComProgresso::Espera()
{
    if (FTerminou)
        return;
    QEventLoop laco;
    FLaco = &laco;
    // Waits may nest: each remembers the one it interrupts, and Espera puts that one back on
    // leaving, so they must end innermost first.
    FAnterior = gAtual;
    gAtual = this;
    qApp->installEventFilter(this);
    QTimer mostra;
    mostra.setSingleShot(true);
    connect(&mostra, &QTimer::timeout, this, [this] { MostraDialogo(); });
    mostra.start(gAtrasoMs);
    QTimer atualiza;
    connect(&atualiza, &QTimer::timeout, this, [this] {
        // Once cancelling has begun the label is left alone, or the next tick would overwrite
        // "Cancelando...".
        if (FDialogo && !FCancelamentoPedido && FTexto)
            FDialogo->setLabelText(FTexto());
        if (FCancelamentoPedido && FCancela)
            FCancela();  // again: the first request may have come before the work could take it
    });
    atualiza.start(200);
    laco.exec();
    qApp->removeEventFilter(this);
    gAtual = FAnterior;
    // The loop lives on this stack frame, so a later Termina must not find its address.
    FLaco = nullptr;
    if (FDialogo)
        FDialogo->hide();
}

void EsperaComProgresso::Termina()
{
    // Set even with no loop running: a later Espera then returns at once.
    FTerminou = true;
    if (FLaco)
        FLaco->quit();
}

void EsperaComProgresso::MostraDialogo()
{
    if (FTerminou || FDialogo)
        return;
    FDialogo = new QProgressDialog(FJanela);
    FDialogo->setWindowTitle(tr("Aguarde"));
    FDialogo->setWindowModality(Qt::WindowModal);
    FDialogo->setRange(0, 0);  // no end known: the bar moves to and fro
    FDialogo->setMinimumDuration(0);
    FDialogo->setAutoClose(false);
    FDialogo->setAutoReset(false);
    FDialogo->setCancelButtonText(tr("Cancelar"));
    FDialogo->setLabelText(FTexto ? FTexto() : QString());
    FDialogo->setMinimumWidth(320);
    connect(FDialogo, &QProgressDialog::canceled, this, [this] { PedeCancelamento(); });
    FDialogo->show();
}

void EsperaComProgresso::PedeCancelamento()
{
    // Later clicks or closes stop here; the repeats come from the 200 ms timer.
    if (FCancelamentoPedido)
        return;
    FCancelamentoPedido = true;
    if (FDialogo) {
        FDialogo->setLabelText(tr("Cancelando..."));
        // The dialog stays until the work has stopped.
        FDialogo->show();
        if (auto* botao = FDialogo->findChild<QPushButton*>())
            botao->setEnabled(false);
    }
    if (FCancela)
        FCancela();
}

bool EsperaComProgresso::eventFilter(QObject* objeto, QEvent* evento)
{
    // Input for the waiting window goes nowhere; the dialog's own passes.
    if (FJanela && objeto->isWidgetType()) {
        QWidget* alvo = static_cast<QWidget*>(objeto);
        // The dialog is a child of FJanela but a window of its own, so window() returns the dialog
        // for its button and its input passes.
        const bool daJanela = alvo->window() == FJanela.data();
        // Close is dropped too, so the window cannot close while Espera is still running.
        if (daJanela && (ehEntradaDoUsuario(evento) || evento->type() == QEvent::Close))
            return true;
    }
    return QObject::eventFilter(objeto, evento);
}

}  // namespace Sentinela
