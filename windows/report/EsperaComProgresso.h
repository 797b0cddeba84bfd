#pragma once
// EsperaComProgresso: a window waits for work that runs on another thread, without holding the
// user: the window keeps painting, and past a second a modal progress dialog shows what the
// work reports (rows read, pages written) with a "Cancelar" button. Mouse and keyboard input
// meant for the waiting window (Escape, a click on "Sair") is dropped for as long as the wait
// lasts, so that nothing of it runs when the work ends; input goes to the progress dialog.
//
// Threads: the thread of the windows. Espera runs a local event loop until Termina is called
// (on the windows' thread: connect the work's end to it, queued). Ownership: the object owns
// its dialog; the waiting window is the caller's.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QProgressDialog;
class QEventLoop;
class QWidget;

namespace Sentinela {

class EsperaComProgresso : public QObject {
    Q_OBJECT
public:
    // texto: what the dialog says, asked again a few times a second (the rows so far).
    // cancela: what "Cancelar" (or closing the dialog) does; called again while the work has
    // not ended, in case the first request came before the work could take it.
    EsperaComProgresso(QWidget* janela, std::function<QString()> texto, std::function<void()> cancela);
    ~EsperaComProgresso() override;

    // Waits until Termina; returns at once when Termina came first.
    void Espera();
    void Termina();

    bool CancelamentoPedido() const noexcept { return FCancelamentoPedido; }
    // The dialog, once it has been created (past the first second); for tests and pictures.
    QProgressDialog* Dialogo() const noexcept { return FDialogo; }
    // The delay before the dialog shows (1 s); tests may shorten it.
    static void SetAtrasoMs(int ms);

    // The wait in progress on this thread, if any.
    static EsperaComProgresso* Atual() noexcept;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MostraDialogo();
    void PedeCancelamento();

    QPointer<QWidget> FJanela;
    std::function<QString()> FTexto;
    std::function<void()> FCancela;
    QProgressDialog* FDialogo = nullptr;
    QEventLoop* FLaco = nullptr;
    bool FTerminou = false;
    bool FCancelamentoPedido = false;
    EsperaComProgresso* FAnterior = nullptr;
};

}  // namespace Sentinela
