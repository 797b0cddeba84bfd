#pragma once
// TdmConexaoServerClient: the client proxy of the application server's server-method module
// TdmConexaoServer. One method per server method; each calls it synchronously through a
// command of its own, created on the method's first call, prepared once and kept until the
// proxy goes.
//
// Ownership follows the instance-owner flag (on unless the constructor is told otherwise):
// - an object argument is freed by the proxy right after it has been serialised;
// - a dataset argument is wrapped in a reader that frees the dataset with itself (when the
//   parameter is next set or the proxy goes);
// - an object from a result is freed by the command at its next execution;
// - a stream from a result stays the command's until its next execution.
// Without the flag the caller keeps its arguments and owns what the results hand back.
//
// A stream value argument (TDBXStreamValue*) may be null, which sends null; a given one is
// overwritten with what the server sent back.
//
// The proxy adds no error handling: ServerMethodError carries the server's message,
// TransportError anything wrong on the way, InvalidOperationError a missing connection.
//
// Threads: the proxy is used on the thread of the connection it was given, like the connection.

#include "ClientDataSet.h"
#include "TransporteDataSnap.h"

#include <QIODevice>
#include <QObject>
#include <QString>
#include <QVariant>

#include <array>
#include <vector>
#include <memory>

namespace Sentinela::DataSnap {

class TdmConexaoServerClient : public TDSAdminClient {
public:
    // The server methods, in the order of their commands.
    enum Metodo : int {
        mDSServerModuleCreate, msdsPadraoBeforeOpen, mDSServerModuleDestroy, mdspGravaRegistroGetTableName,
        mtmrSessoesTimer, mSQLConnection1BeforeDisconnect, mSQLConnectionAfterConnect, msdsPadraoAfterOpen,
        msdsConsultaAfterOpen, msdsAgendaAfterOpen, mdspExecutaDMLParamDSAfterExecute, mcdsPadraoAfterPost,
        mcdsPadraoAfterCancel, mcdsPadraoAfterDelete, mtmrMemoriaTimer, mRemoveListaConexao, mSQLConnection,
        mAtribuiConexao, mConectaBanco, mHabilitaMonitor, mMostraMonitor, mSetaConexao, mEmTransacao,
        mSetMensagemErro, mIncluiSessaoUsuario, mRemoveSessaoAtiva, mRetornaIDSessaoUsuario, mExecutaDML,
        mExecutaDMLParam, mExecutaSQLString, mExecutaSQLInteger, mExecutaSQLFloat, mIniciaTransacao,
        mComitaTransacao, mRollbackTransacao, mGetMensagemErro, mVerificaAtividadeCliente, mCriadmServer,
        mFechaSds, mApplyUpdatesMem, mRetornaIDBD, mSetChaveSdsConsulta, mRetornaIDGeralBD, mExecutaDireto,
        mGravaBanco, mAS_ApplyUpdates, mAS_GetRecords, mAS_DataRequest, mAS_GetProviderNames, mAS_GetParams,
        mAS_RowRequest, mAS_Execute,
        MetodoCount
    };

    // Throws InvalidOperationError when the connection is missing.
    explicit TdmConexaoServerClient(TDBXConnection* ADBXConnection);
    TdmConexaoServerClient(TDBXConnection* ADBXConnection, bool AInstanceOwner);
    ~TdmConexaoServerClient() override;

    void DSServerModuleCreate(QObject* Sender);
    void sdsPadraoBeforeOpen(Db::ClientDataSet* DataSet);
    void DSServerModuleDestroy(QObject* Sender);
    void dspGravaRegistroGetTableName(QObject* Sender, Db::ClientDataSet* DataSet, QString& TableName);
    void tmrSessoesTimer(QObject* Sender);
    void SQLConnection1BeforeDisconnect(QObject* Sender);
    void SQLConnectionAfterConnect(QObject* Sender);
    void sdsPadraoAfterOpen(Db::ClientDataSet* DataSet);
    void sdsConsultaAfterOpen(Db::ClientDataSet* DataSet);
    void sdsAgendaAfterOpen(Db::ClientDataSet* DataSet);
    void dspExecutaDMLParamDSAfterExecute(QObject* Sender, QVariant& OwnerData);
    void cdsPadraoAfterPost(Db::ClientDataSet* DataSet);
    void cdsPadraoAfterCancel(Db::ClientDataSet* DataSet);
    void cdsPadraoAfterDelete(Db::ClientDataSet* DataSet);
    void tmrMemoriaTimer(QObject* Sender);
    void RemoveListaConexao(qint32 iPfConexao);
    QObject* SQLConnection();
    QString AtribuiConexao();
    bool ConectaBanco(bool bPfConecta, QString& pBancoDados, QString& pDriverBanco, QString& pDataBase,
                      QString& pEspelhado);
    void HabilitaMonitor(bool pAtivar);
    bool MostraMonitor(const QString& pID, QIODevice*& pFileStr);
    void SetaConexao(QObject* apl);
    bool EmTransacao();
    void SetMensagemErro(const QString& sPfMensagemErro);
    void IncluiSessaoUsuario(qint32 Usuario, const QString& pExeName);
    void RemoveSessaoAtiva();
    double RetornaIDSessaoUsuario();
    bool ExecutaDML(const QString& sPfComando, bool pClonaConexao);
    bool ExecutaDMLParam(QObject*& sdsPfDataset);
    QString ExecutaSQLString(const QString& sPfComando);
    qint32 ExecutaSQLInteger(const QString& sPfComando);
    double ExecutaSQLFloat(const QString& sPfComando);
    bool IniciaTransacao();
    bool ComitaTransacao();
    bool RollbackTransacao();
    QString GetMensagemErro();
    void VerificaAtividadeCliente();
    void CriadmServer();
    void FechaSds(const QString& pNomeSds);
    bool ApplyUpdatesMem(const QVariant& pDelta, const QString& pTabela, qint32 pMaxErro, const QString& pChave);
    QString RetornaIDBD();
    void SetChaveSdsConsulta(const QString& pChave);
    double RetornaIDGeralBD();
    bool ExecutaDireto(const QString& sPfComando);
    void GravaBanco(const QString& pJson);
    QVariant AS_ApplyUpdates(const QString& ProviderName, const QVariant& DeltaStream, qint32 MaxErrors,
                             qint32& ErrorCount, TDBXStreamValue* OwnerDataStream);
    QVariant AS_GetRecords(const QString& ProviderName, qint32 Count, qint32& RecsOut, qint32 Options,
                           const QString& CommandText, TDBXStreamValue* ParamReader, TDBXStreamValue* OwnerDataStream);
    QVariant AS_DataRequest(const QString& ProviderName, const QVariant& DataStream);
    QString AS_GetProviderNames();
    QVariant AS_GetParams(const QString& ProviderName, TDBXStreamValue* OwnerDataStream);
    QVariant AS_RowRequest(const QString& ProviderName, const QVariant& RowStream, qint32 RequestType,
                           TDBXStreamValue* OwnerDataStream);
    void AS_Execute(const QString& ProviderName, const QString& CommandText, TDBXStreamValue* ParamReader,
                    TDBXStreamValue* OwnerDataStream);

    // The command of a method, or null before its first call.
    const TDBXCommand* command(Metodo metodo) const noexcept { return m_commands[metodo].get(); }

    // A server method as the proxy declares it: its name and its parameters in order.
    struct ParamDesc {
        const char* name;
        ParamKind kind;
        ParamDirection direction;
    };
    struct MethodDesc {
        const char* name;
        std::vector<ParamDesc> params;  // the result, when there is one, last
    };
    static const std::array<MethodDesc, MetodoCount>& methods();

private:
    TDBXCommand& prepared(Metodo metodo);
    void setObject(TDBXParameter& parameter, QObject* object);
    QObject* takeObject(TDBXCommand& command, int ordinal);
    void setDataSet(TDBXParameter& parameter, Db::ClientDataSet* dataSet);
    static void setStreamValue(TDBXParameter& parameter, const TDBXStreamValue* value);
    static void readStreamValue(TDBXParameter& parameter, TDBXStreamValue* value);
    // The calls that only send one argument: an object, a dataset.
    void callWithObject(Metodo metodo, QObject* object);
    void callWithDataSet(Metodo metodo, Db::ClientDataSet* dataSet);
    TDBXCommand& run(Metodo metodo);  // execute without parameters to set

    // One command per server method (FDSServerModuleCreateCommand ... FAS_ExecuteCommand).
    std::array<std::unique_ptr<TDBXCommand>, MetodoCount> m_commands;
};

}  // namespace Sentinela::DataSnap
