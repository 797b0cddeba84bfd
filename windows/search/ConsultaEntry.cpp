#include "ConsultaEntry.h"

#include "ConfiguracaoMonitor.h"
#include "Error.h"
#include "Idioma.h"
#include "PesquisaLog.h"
#include "TraducaoQt.h"
#include "udmSentinela.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::ConsultaEntry)
};

}  // namespace

namespace Sentinela {

namespace {

// A widget application for hosts that have none, alive for one call.
class AplicacaoDaChamada {
public:
    AplicacaoDaChamada()
    {
        if (QCoreApplication::instance()) {
            if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
                throw Error(Texto::tr("A aplicação do host não permite janelas (QCoreApplication sem QApplication)"));
            return;
        }
        FApp = std::make_unique<QApplication>(FArgc, FArgv);
    }

private:
    int FArgc = 1;
    char FNome[10] = "Sentinela";
    char* FArgv[2] = {FNome, nullptr};
    std::unique_ptr<QApplication> FApp;
};

// The search's data module as the current one while it lives.
class ModuloCorrente {
public:
    ModuloCorrente() : FAnterior(dmSentinela()), FModulo(std::make_unique<TdmSentinela>()) { setDmSentinela(FModulo.get()); }
    ~ModuloCorrente()
    {
        FModulo.reset();
        setDmSentinela(FAnterior);
    }
    ModuloCorrente(const ModuloCorrente&) = delete;
    ModuloCorrente& operator=(const ModuloCorrente&) = delete;

private:
    TdmSentinela* FAnterior;
    std::unique_ptr<TdmSentinela> FModulo;
};

}  // namespace

void abreConsulta(QSqlDatabase* conexao, const QString& modulo, const QString& processos, const QString& tecnologia,
                  Db::RemoteServer* remoteServer, void* conexaoSC)
{
    AplicacaoDaChamada aplicacao;
    // The window's texts in the language the site chose (the settings document), else in the
    // host's or the system's; Qt's own texts (the file dialog of "Documento PDF", the preview's
    // toolbar, the standard buttons) in Portuguese when the window's are.
    const Traducao traducao(idiomaDasJanelas());
    const TraducaoQt traducaoQt;
    ModuloCorrente dm;
    auto janela = std::make_unique<TfrmPesquisaLog>(nullptr);
    janela->sPbModulo = modulo;
    janela->sPbProcessos = processos;
    janela->sPbTecnologia = tecnologia;
    janela->rPbRemoteServer = remoteServer;
    janela->cPbVarConexaoSC = conexaoSC;
    janela->AtribuiConexao(conexao);
    janela->exec();
    janela.reset();  // the window before the data module
}

}  // namespace Sentinela
