#include "ConsultaEntry.h"

#include "Error.h"
#include "PesquisaLog.h"
#include "udmSentinela.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace Sentinela {

namespace {

// A widget application for hosts that have none, alive for one call.
class AplicacaoDaChamada {
public:
    AplicacaoDaChamada()
    {
        if (QCoreApplication::instance()) {
            if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
                throw Error(QStringLiteral("A aplicação do host não permite janelas (QCoreApplication sem QApplication)"));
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

// Qt's own texts in Brazilian Portuguese (the file dialog of "Documento PDF", the preview's
// toolbar, the standard buttons) while the window is open; the host's translators stay as
// they were, ahead of this one.
class TraducaoDoQt {
public:
    TraducaoDoQt()
    {
        if (FTradutor.load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            FInstalado = QCoreApplication::installTranslator(&FTradutor);
    }
    ~TraducaoDoQt()
    {
        if (FInstalado)
            QCoreApplication::removeTranslator(&FTradutor);
    }
    TraducaoDoQt(const TraducaoDoQt&) = delete;
    TraducaoDoQt& operator=(const TraducaoDoQt&) = delete;

private:
    QTranslator FTradutor;
    bool FInstalado = false;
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
    const TraducaoDoQt traducao;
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
