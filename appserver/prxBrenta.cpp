/*
 * Turns plain C++ calls into remote calls by filling numbered parameters, executing a command and
 * reading the answers out of the same parameters. The static table gives the name, kind and
 * direction of every parameter; prepared() builds a command from its row on first use and hands
 * back the kept one afterwards. The small helpers convert objects, datasets and stream values and
 * apply the ownership flag, and the public methods combine them. The order within a call is fixed:
 * prepare, set the inputs, execute, then read outputs and result. Commands are reused, so a
 * parameter keeps its content between calls until it is set or answered again.
 */
#include "prxBrenta.h"

namespace Sentinela::DataSnap {

namespace {
// Short names for the kinds keep the rows of the table below readable. The kind chosen for a
// parameter has to agree with the setter and getter its method uses, for instance Txt with
// setWideString and getWideString.
constexpr ParamKind Txt = ParamKind::Text;
constexpr ParamKind I32 = ParamKind::Int32;
constexpr ParamKind Bol = ParamKind::Boolean;
constexpr ParamKind Dbl = ParamKind::Double;
constexpr ParamKind Var = ParamKind::Variant;
constexpr ParamKind Obj = ParamKind::Object;
constexpr ParamKind Dts = ParamKind::DataSet;
// Stm and SVl are different things here: Stm comes back as a QIODevice through getStream, while
// SVl is a TDBXStreamValue that is copied in before the call and copied out after it.
constexpr ParamKind Stm = ParamKind::Stream;
constexpr ParamKind SVl = ParamKind::StreamValue;
// In parameters are only set and Out and Res ones only read after execution; InOut ones are both,
// so the caller's variable supplies the input and then receives the answer.
constexpr ParamDirection In = ParamDirection::In;
constexpr ParamDirection InOut = ParamDirection::InOut;
constexpr ParamDirection Out = ParamDirection::Out;
constexpr ParamDirection Res = ParamDirection::Result;
// Forms the first half of each command text, before the dot.
constexpr const char* kServerModule = "TdmConexaoServer";
}  // namespace

// The row position is the Metodo value: mdspGravaRegistroGetTableName is 3 and its row is the
// fourth. The position inside a row is the ordinal the methods pass to parameter(), counted from 0
// with the result included, so ConectaBanco has its arguments at 0 to 4 and its result at 5.
// Reordering rows or parameters therefore means changing the enumeration or the ordinals with
// them.
const std::array<TdmConexaoServerClient::MethodDesc, TdmConexaoServerClient::MetodoCount>&
TdmConexaoServerClient::methods()
{
    // Built once, on the first call. A surplus row does not compile, but a missing one does: the
    // array would be filled up with an entry whose name is null, and the rows after the gap would
    // answer to the wrong Metodo.
    static const std::array<MethodDesc, MetodoCount> table{{
        {"DSServerModuleCreate", {{"Sender", Obj, In}}},
        {"sdsPadraoBeforeOpen", {{"DataSet", Dts, In}}},
        {"DSServerModuleDestroy", {{"Sender", Obj, In}}},
        {"dspGravaRegistroGetTableName", {{"Sender", Obj, In}, {"DataSet", Dts, In}, {"TableName", Txt, InOut}}},
        {"tmrSessoesTimer", {{"Sender", Obj, In}}},
        {"SQLConnection1BeforeDisconnect", {{"Sender", Obj, In}}},
        {"SQLConnectionAfterConnect", {{"Sender", Obj, In}}},
        {"sdsPadraoAfterOpen", {{"DataSet", Dts, In}}},
        {"sdsConsultaAfterOpen", {{"DataSet", Dts, In}}},
        {"sdsAgendaAfterOpen", {{"DataSet", Dts, In}}},
        {"dspExecutaDMLParamDSAfterExecute", {{"Sender", Obj, In}, {"OwnerData", Var, InOut}}},
        {"cdsPadraoAfterPost", {{"DataSet", Dts, In}}},
        {"cdsPadraoAfterCancel", {{"DataSet", Dts, In}}},
        {"cdsPadraoAfterDelete", {{"DataSet", Dts, In}}},
        {"tmrMemoriaTimer", {{"Sender", Obj, In}}},
        {"RemoveListaConexao", {{"iPfConexao", I32, In}}},
        {"SQLConnection", {{"ReturnParameter", Obj, Res}}},
        {"AtribuiConexao", {{"ReturnParameter", Txt, Res}}},
        {"ConectaBanco",
         {{"bPfConecta", Bol, In},
          {"pBancoDados", Txt, InOut},
          {"pDriverBanco", Txt, InOut},
          {"pDataBase", Txt, InOut},
          {"pEspelhado", Txt, InOut},
          {"ReturnParameter", Bol, Res}}},
        {"HabilitaMonitor", {{"pAtivar", Bol, In}}},
        {"MostraMonitor", {{"pID", Txt, In}, {"pFileStr", Stm, Out}, {"ReturnParameter", Bol, Res}}},
        {"SetaConexao", {{"apl", Obj, In}}},
        {"EmTransacao", {{"ReturnParameter", Bol, Res}}},
        {"SetMensagemErro", {{"sPfMensagemErro", Txt, In}}},
        {"IncluiSessaoUsuario", {{"Usuario", I32, In}, {"pExeName", Txt, In}}},
        {"RemoveSessaoAtiva", {}},
        {"RetornaIDSessaoUsuario", {{"ReturnParameter", Dbl, Res}}},
        {"ExecutaDML", {{"sPfComando", Txt, In}, {"pClonaConexao", Bol, In}, {"ReturnParameter", Bol, Res}}},
        {"ExecutaDMLParam", {{"sdsPfDataset", Obj, InOut}, {"ReturnParameter", Bol, Res}}},
        {"ExecutaSQLString", {{"sPfComando", Txt, In}, {"ReturnParameter", Txt, Res}}},
        {"ExecutaSQLInteger", {{"sPfComando", Txt, In}, {"ReturnParameter", I32, Res}}},
        {"ExecutaSQLFloat", {{"sPfComando", Txt, In}, {"ReturnParameter", Dbl, Res}}},
        {"IniciaTransacao", {{"ReturnParameter", Bol, Res}}},
        {"ComitaTransacao", {{"ReturnParameter", Bol, Res}}},
        {"RollbackTransacao", {{"ReturnParameter", Bol, Res}}},
        {"GetMensagemErro", {{"ReturnParameter", Txt, Res}}},
        {"VerificaAtividadeCliente", {}},
        {"CriadmServer", {}},
        {"FechaSds", {{"pNomeSds", Txt, In}}},
        {"ApplyUpdatesMem",
         {{"pDelta", Var, In},
          {"pTabela", Txt, In},
          {"pMaxErro", I32, In},
          {"pChave", Txt, In},
          {"ReturnParameter", Bol, Res}}},
        {"RetornaIDBD", {{"ReturnParameter", Txt, Res}}},
        {"SetChaveSdsConsulta", {{"pChave", Txt, In}}},
        {"RetornaIDGeralBD", {{"ReturnParameter", Dbl, Res}}},
        {"ExecutaDireto", {{"sPfComando", Txt, In}, {"ReturnParameter", Bol, Res}}},
        {"GravaBanco", {{"pJson", Txt, In}}},
        {"AS_ApplyUpdates",
         {{"ProviderName", Txt, In},
          {"DeltaStream", Var, In},
          {"MaxErrors", I32, In},
          {"ErrorCount", I32, Out},
          {"OwnerDataStream", SVl, InOut},
          {"ReturnParameter", Var, Res}}},
        {"AS_GetRecords",
         {{"ProviderName", Txt, In},
          {"Count", I32, In},
          {"RecsOut", I32, Out},
          {"Options", I32, In},
          {"CommandText", Txt, In},
          {"ParamReader", SVl, InOut},
          {"OwnerDataStream", SVl, InOut},
          {"ReturnParameter", Var, Res}}},
        {"AS_DataRequest", {{"ProviderName", Txt, In}, {"DataStream", Var, In}, {"ReturnParameter", Var, Res}}},
        {"AS_GetProviderNames", {{"ReturnParameter", Txt, Res}}},
        {"AS_GetParams", {{"ProviderName", Txt, In}, {"OwnerDataStream", SVl, InOut}, {"ReturnParameter", Var, Res}}},
        {"AS_RowRequest",
         {{"ProviderName", Txt, In},
          {"RowStream", Var, In},
          {"RequestType", I32, In},
          {"OwnerDataStream", SVl, InOut},
          {"ReturnParameter", Var, Res}}},
        {"AS_Execute",
         {{"ProviderName", Txt, In},
          {"CommandText", Txt, In},
          {"ParamReader", SVl, InOut},
          {"OwnerDataStream", SVl, InOut}}},
    }};
    return table;
}

TdmConexaoServerClient::TdmConexaoServerClient(TDBXConnection* ADBXConnection) : TDSAdminClient(ADBXConnection) {}

// AInstanceOwner decides for the proxy's whole set of calls who frees arguments and results; the
// helpers below consult it as FInstanceOwner.
TdmConexaoServerClient::TdmConexaoServerClient(TDBXConnection* ADBXConnection, bool AInstanceOwner)
    : TDSAdminClient(ADBXConnection, AInstanceOwner)
{
}

// The commands go first (those never created are empty), then the base.
TdmConexaoServerClient::~TdmConexaoServerClient() = default;

// Returns the method's command, creating and preparing it on the first call. The thread check runs
// on every call, also when the command already exists. The reference stays valid as long as the
// proxy, because a filled slot is never replaced.
TDBXCommand& TdmConexaoServerClient::prepared(Metodo metodo)
{
    // Before an argument is serialised (or freed with instance ownership).
    DBXConnection().requireOwnerThread();
    // A reference to the slot, not a copy, so that the assignment at the end stores the command in
    // the array.
    std::unique_ptr<TDBXCommand>& slot = m_commands[metodo];
    if (!slot) {
        const MethodDesc& method = methods()[metodo];
        std::unique_ptr<TDBXCommand> command = DBXConnection().createCommand();
        command->setCommandType(QString::fromLatin1(kDSServerMethod));
        // Gives a text such as "TdmConexaoServer.AS_Execute": module, dot, method name from the
        // table.
        command->setText(QString::fromLatin1(kServerModule) + QLatin1Char('.') + QString::fromLatin1(method.name));
        // Parameters are added in table order, which is what makes the literal ordinals in the
        // methods below point at the right ones.
        for (const ParamDesc& param : method.params)
            command->addParameter(param.kind, param.direction, QString::fromLatin1(param.name));
        command->prepare();
        slot = std::move(command);  // kept only once prepared: a failed preparation is tried again
    }
    return *slot;
}

// Puts the JSON form of an object into a parameter. The parameter holds the JSON and not the
// object, which is why the object can be freed before the command runs. With the ownership flag,
// pass only an object that nothing else will delete.
void TdmConexaoServerClient::setObject(TDBXParameter& parameter, QObject* object)
{
    // Null is set explicitly because the command is reused: simply returning would leave the
    // content of an earlier call in the parameter.
    if (!object) {
        parameter.setJSONValue(QJsonValue::Null);
        return;
    }
    // The marshaller maps object addresses to ids for its references. That map must not carry over
    // to another call, since an object freed below may have its address taken by a later one.
    TJSONMarshal marshal;  // lives for this call only
    parameter.setJSONValue(marshal.marshal(object));
    // Reached only when serialising succeeded, so an exception from the marshaller leaves the
    // object with the caller. Once past this point it is gone, even if the execution then fails.
    if (FInstanceOwner) {
        const std::unique_ptr<QObject> serialised(object);
    }
}

// Rebuilds an object from a parameter's JSON, so it has to be called after execute(). A JSON null
// gives a null pointer, and then there is nothing to own or free.
QObject* TdmConexaoServerClient::takeObject(TDBXCommand& command, int ordinal)
{
    TJSONUnMarshal unmarshal;  // lives for this call only
    std::unique_ptr<QObject> object = unmarshal.unmarshal(command.parameter(ordinal).getJSONValue());
    if (!object)
        return nullptr;
    // Taken before the move below, after which the smart pointer is empty.
    QObject* const result = object.get();
    // With the flag the command keeps the object, and the returned pointer is good only until the
    // same method is called again. Without it the caller has to delete the object.
    if (FInstanceOwner)
        command.freeOnExecute(std::move(object));
    else
        object.release();  // the caller's now
    return result;
}

// Wraps the dataset in a reader for the parameter, or clears the reader when there is none. Unlike
// an object argument, a dataset is not freed at once: with the flag it lives on inside the reader,
// so the caller must neither delete it nor hand it over a second time.
void TdmConexaoServerClient::setDataSet(TDBXParameter& parameter, Db::ClientDataSet* dataSet)
{
    parameter.setDBXReader(dataSet ? std::make_unique<TDataSetReader>(dataSet, FInstanceOwner) : nullptr);
}

// Copies the caller's value into the parameter. For a null pointer an empty value replaces
// whatever the previous call left there.
void TdmConexaoServerClient::setStreamValue(TDBXParameter& parameter, const TDBXStreamValue* value)
{
    parameter.setStream(value ? *value : TDBXStreamValue());
}

// The counterpart of setStreamValue after execution: it overwrites the caller's value, or drops
// the answer when the caller passed null.
void TdmConexaoServerClient::readStreamValue(TDBXParameter& parameter, TDBXStreamValue* value)
{
    if (value)
        *value = parameter.getStreamValue();
}

void TdmConexaoServerClient::callWithObject(Metodo metodo, QObject* object)
{
    // Comes before setObject on purpose: if the thread check or the preparation throws, the object
    // has not been freed and still belongs to the caller. The methods that take objects directly
    // keep the same order.
    TDBXCommand& command = prepared(metodo);
    setObject(command.parameter(0), object);
    command.execute();
}

void TdmConexaoServerClient::callWithDataSet(Metodo metodo, Db::ClientDataSet* dataSet)
{
    // As with objects, a failure here happens before the reader takes the dataset.
    TDBXCommand& command = prepared(metodo);
    setDataSet(command.parameter(0), dataSet);
    command.execute();
}

// Hands the command back so that the result can be read in the same expression. Without arguments
// the result, if there is one, is at ordinal 0.
TDBXCommand& TdmConexaoServerClient::run(Metodo metodo)
{
    TDBXCommand& command = prepared(metodo);
    command.execute();
    return command;
}

// --- The server methods ---------------------------------------------------------------------

void TdmConexaoServerClient::DSServerModuleCreate(QObject* Sender) { callWithObject(mDSServerModuleCreate, Sender); }
void TdmConexaoServerClient::sdsPadraoBeforeOpen(Db::ClientDataSet* DataSet) { callWithDataSet(msdsPadraoBeforeOpen, DataSet); }
void TdmConexaoServerClient::DSServerModuleDestroy(QObject* Sender) { callWithObject(mDSServerModuleDestroy, Sender); }

// Mixes the three styles of argument: Sender is serialised, DataSet goes as a reader and TableName
// travels both ways. If the execution throws, TableName keeps the caller's text, but with the flag
// Sender is already freed and DataSet taken over.
void TdmConexaoServerClient::dspGravaRegistroGetTableName(QObject* Sender, Db::ClientDataSet* DataSet, QString& TableName)
{
    TDBXCommand& command = prepared(mdspGravaRegistroGetTableName);
    setObject(command.parameter(0), Sender);
    setDataSet(command.parameter(1), DataSet);
    command.parameter(2).setWideString(TableName);
    command.execute();
    TableName = command.parameter(2).getWideString();
}

void TdmConexaoServerClient::tmrSessoesTimer(QObject* Sender) { callWithObject(mtmrSessoesTimer, Sender); }
void TdmConexaoServerClient::SQLConnection1BeforeDisconnect(QObject* Sender) { callWithObject(mSQLConnection1BeforeDisconnect, Sender); }
void TdmConexaoServerClient::SQLConnectionAfterConnect(QObject* Sender) { callWithObject(mSQLConnectionAfterConnect, Sender); }
void TdmConexaoServerClient::sdsPadraoAfterOpen(Db::ClientDataSet* DataSet) { callWithDataSet(msdsPadraoAfterOpen, DataSet); }
void TdmConexaoServerClient::sdsConsultaAfterOpen(Db::ClientDataSet* DataSet) { callWithDataSet(msdsConsultaAfterOpen, DataSet); }
void TdmConexaoServerClient::sdsAgendaAfterOpen(Db::ClientDataSet* DataSet) { callWithDataSet(msdsAgendaAfterOpen, DataSet); }

// OwnerData is sent as it stands and replaced by the server's version only once the execution has
// succeeded.
void TdmConexaoServerClient::dspExecutaDMLParamDSAfterExecute(QObject* Sender, QVariant& OwnerData)
{
    TDBXCommand& command = prepared(mdspExecutaDMLParamDSAfterExecute);
    setObject(command.parameter(0), Sender);
    command.parameter(1).setVariant(OwnerData);
    command.execute();
    OwnerData = command.parameter(1).getVariant();
}

void TdmConexaoServerClient::cdsPadraoAfterPost(Db::ClientDataSet* DataSet) { callWithDataSet(mcdsPadraoAfterPost, DataSet); }
void TdmConexaoServerClient::cdsPadraoAfterCancel(Db::ClientDataSet* DataSet) { callWithDataSet(mcdsPadraoAfterCancel, DataSet); }
void TdmConexaoServerClient::cdsPadraoAfterDelete(Db::ClientDataSet* DataSet) { callWithDataSet(mcdsPadraoAfterDelete, DataSet); }
void TdmConexaoServerClient::tmrMemoriaTimer(QObject* Sender) { callWithObject(mtmrMemoriaTimer, Sender); }

void TdmConexaoServerClient::RemoveListaConexao(qint32 iPfConexao)
{
    TDBXCommand& command = prepared(mRemoveListaConexao);
    command.parameter(0).setInt32(iPfConexao);
    command.execute();
}

// With the ownership flag, a second call of this method frees the object the first one returned,
// so do not hold on to the pointer across calls. The result may be null.
QObject* TdmConexaoServerClient::SQLConnection()
{
    return takeObject(run(mSQLConnection), 0);
}

QString TdmConexaoServerClient::AtribuiConexao()
{
    return run(mAtribuiConexao).parameter(0).getWideString();
}

// The four texts go out with the caller's content and come back as the server left them, whether
// the result is true or false. When the execution throws, none of them has been touched.
bool TdmConexaoServerClient::ConectaBanco(bool bPfConecta, QString& pBancoDados, QString& pDriverBanco,
                                          QString& pDataBase, QString& pEspelhado)
{
    TDBXCommand& command = prepared(mConectaBanco);
    command.parameter(0).setBoolean(bPfConecta);
    command.parameter(1).setWideString(pBancoDados);
    command.parameter(2).setWideString(pDriverBanco);
    command.parameter(3).setWideString(pDataBase);
    command.parameter(4).setWideString(pEspelhado);
    command.execute();
    pBancoDados = command.parameter(1).getWideString();
    pDriverBanco = command.parameter(2).getWideString();
    pDataBase = command.parameter(3).getWideString();
    pEspelhado = command.parameter(4).getWideString();
    return command.parameter(5).getBoolean();
}

void TdmConexaoServerClient::HabilitaMonitor(bool pAtivar)
{
    TDBXCommand& command = prepared(mHabilitaMonitor);
    command.parameter(0).setBoolean(pAtivar);
    command.execute();
}

bool TdmConexaoServerClient::MostraMonitor(const QString& pID, QIODevice*& pFileStr)
{
    TDBXCommand& command = prepared(mMostraMonitor);
    command.parameter(0).setWideString(pID);
    command.execute();
    // Whatever pFileStr pointed to before is ignored and overwritten. The flag tells getStream who
    // keeps the stream: with it the command does, until its next execution; without it the caller
    // does. The stream is handed out even when the result is false.
    pFileStr = command.parameter(1).getStream(FInstanceOwner);
    return command.parameter(2).getBoolean();
}

void TdmConexaoServerClient::SetaConexao(QObject* apl) { callWithObject(mSetaConexao, apl); }

bool TdmConexaoServerClient::EmTransacao()
{
    return run(mEmTransacao).parameter(0).getBoolean();
}

void TdmConexaoServerClient::SetMensagemErro(const QString& sPfMensagemErro)
{
    TDBXCommand& command = prepared(mSetMensagemErro);
    command.parameter(0).setWideString(sPfMensagemErro);
    command.execute();
}

void TdmConexaoServerClient::IncluiSessaoUsuario(qint32 Usuario, const QString& pExeName)
{
    TDBXCommand& command = prepared(mIncluiSessaoUsuario);
    command.parameter(0).setInt32(Usuario);
    command.parameter(1).setWideString(pExeName);
    command.execute();
}

void TdmConexaoServerClient::RemoveSessaoAtiva() { run(mRemoveSessaoAtiva); }

// The number arrives as a double, which holds whole numbers exactly only up to 9007199254740992;
// the same goes for RetornaIDGeralBD.
double TdmConexaoServerClient::RetornaIDSessaoUsuario()
{
    return run(mRetornaIDSessaoUsuario).parameter(0).getDouble();
}

// False is an ordinary answer of the server method, while a failure the server reports for the
// call arrives as a ServerMethodError. Callers need to handle both.
bool TdmConexaoServerClient::ExecutaDML(const QString& sPfComando, bool pClonaConexao)
{
    TDBXCommand& command = prepared(mExecutaDML);
    command.parameter(0).setWideString(sPfComando);
    command.parameter(1).setBoolean(pClonaConexao);
    command.execute();
    return command.parameter(2).getBoolean();
}

// The one method whose object travels both ways: the argument is serialised, and a new object
// built from the answer takes its place in the caller's pointer. Without the flag the caller still
// owns the object it passed and needs another pointer to it, as this one is overwritten.
bool TdmConexaoServerClient::ExecutaDMLParam(QObject*& sdsPfDataset)
{
    TDBXCommand& command = prepared(mExecutaDMLParam);
    setObject(command.parameter(0), sdsPfDataset);
    // Done before the execution, so that if that throws the caller is left with null and not with
    // a pointer to a deleted object. Without the flag the pointer stays valid in that case.
    if (FInstanceOwner)
        sdsPfDataset = nullptr;  // freed once serialised
    command.execute();
    sdsPfDataset = takeObject(command, 0);
    return command.parameter(1).getBoolean();
}

// This method and the Integer and Float ones below send the command text at ordinal 0 and differ
// in the kind of result they read at ordinal 1.
QString TdmConexaoServerClient::ExecutaSQLString(const QString& sPfComando)
{
    TDBXCommand& command = prepared(mExecutaSQLString);
    command.parameter(0).setWideString(sPfComando);
    command.execute();
    return command.parameter(1).getWideString();
}

qint32 TdmConexaoServerClient::ExecutaSQLInteger(const QString& sPfComando)
{
    TDBXCommand& command = prepared(mExecutaSQLInteger);
    command.parameter(0).setWideString(sPfComando);
    command.execute();
    return command.parameter(1).getInt32();
}

double TdmConexaoServerClient::ExecutaSQLFloat(const QString& sPfComando)
{
    TDBXCommand& command = prepared(mExecutaSQLFloat);
    command.parameter(0).setWideString(sPfComando);
    command.execute();
    return command.parameter(1).getDouble();
}

// The three transaction calls are separate round trips, each with its own command. Their Boolean
// has to be looked at, since a false result raises no exception here.
bool TdmConexaoServerClient::IniciaTransacao() { return run(mIniciaTransacao).parameter(0).getBoolean(); }
bool TdmConexaoServerClient::ComitaTransacao() { return run(mComitaTransacao).parameter(0).getBoolean(); }
bool TdmConexaoServerClient::RollbackTransacao() { return run(mRollbackTransacao).parameter(0).getBoolean(); }
QString TdmConexaoServerClient::GetMensagemErro() { return run(mGetMensagemErro).parameter(0).getWideString(); }
void TdmConexaoServerClient::VerificaAtividadeCliente() { run(mVerificaAtividadeCliente); }
void TdmConexaoServerClient::CriadmServer() { run(mCriadmServer); }

void TdmConexaoServerClient::FechaSds(const QString& pNomeSds)
{
    TDBXCommand& command = prepared(mFechaSds);
    command.parameter(0).setWideString(pNomeSds);
    command.execute();
}

// The result sits at ordinal 4, after the four inputs. Nothing but that Boolean comes back: pDelta
// is an input only, so the caller's variant is unchanged.
bool TdmConexaoServerClient::ApplyUpdatesMem(const QVariant& pDelta, const QString& pTabela, qint32 pMaxErro,
                                             const QString& pChave)
{
    TDBXCommand& command = prepared(mApplyUpdatesMem);
    command.parameter(0).setVariant(pDelta);
    command.parameter(1).setWideString(pTabela);
    command.parameter(2).setInt32(pMaxErro);
    command.parameter(3).setWideString(pChave);
    command.execute();
    return command.parameter(4).getBoolean();
}

QString TdmConexaoServerClient::RetornaIDBD() { return run(mRetornaIDBD).parameter(0).getWideString(); }

void TdmConexaoServerClient::SetChaveSdsConsulta(const QString& pChave)
{
    TDBXCommand& command = prepared(mSetChaveSdsConsulta);
    command.parameter(0).setWideString(pChave);
    command.execute();
}

double TdmConexaoServerClient::RetornaIDGeralBD() { return run(mRetornaIDGeralBD).parameter(0).getDouble(); }

bool TdmConexaoServerClient::ExecutaDireto(const QString& sPfComando)
{
    TDBXCommand& command = prepared(mExecutaDireto);
    command.parameter(0).setWideString(sPfComando);
    command.execute();
    return command.parameter(1).getBoolean();
}

void TdmConexaoServerClient::GravaBanco(const QString& pJson)
{
    TDBXCommand& command = prepared(mGravaBanco);
    command.parameter(0).setWideString(pJson);
    command.execute();
}

// Ordinal 3, ErrorCount, is skipped when setting because it is output only, so the value the
// caller had in it is never sent. ErrorCount and OwnerDataStream change only after a successful
// execution.
QVariant TdmConexaoServerClient::AS_ApplyUpdates(const QString& ProviderName, const QVariant& DeltaStream,
                                                 qint32 MaxErrors, qint32& ErrorCount, TDBXStreamValue* OwnerDataStream)
{
    TDBXCommand& command = prepared(mAS_ApplyUpdates);
    command.parameter(0).setWideString(ProviderName);
    command.parameter(1).setVariant(DeltaStream);
    command.parameter(2).setInt32(MaxErrors);
    setStreamValue(command.parameter(4), OwnerDataStream);
    command.execute();
    ErrorCount = command.parameter(3).getInt32();
    readStreamValue(command.parameter(4), OwnerDataStream);
    return command.parameter(5).getVariant();
}

// RecsOut at ordinal 2 lies between the inputs, hence the jump from 1 to 3 when they are set. The
// records themselves are the result at ordinal 7; the two stream values may each be null.
QVariant TdmConexaoServerClient::AS_GetRecords(const QString& ProviderName, qint32 Count, qint32& RecsOut,
                                               qint32 Options, const QString& CommandText,
                                               TDBXStreamValue* ParamReader, TDBXStreamValue* OwnerDataStream)
{
    TDBXCommand& command = prepared(mAS_GetRecords);
    command.parameter(0).setWideString(ProviderName);
    command.parameter(1).setInt32(Count);
    command.parameter(3).setInt32(Options);
    command.parameter(4).setWideString(CommandText);
    setStreamValue(command.parameter(5), ParamReader);
    setStreamValue(command.parameter(6), OwnerDataStream);
    command.execute();
    RecsOut = command.parameter(2).getInt32();
    // If both pointers name the same value, it ends up holding the owner data, because that is
    // read last.
    readStreamValue(command.parameter(5), ParamReader);
    readStreamValue(command.parameter(6), OwnerDataStream);
    return command.parameter(7).getVariant();
}

QVariant TdmConexaoServerClient::AS_DataRequest(const QString& ProviderName, const QVariant& DataStream)
{
    TDBXCommand& command = prepared(mAS_DataRequest);
    command.parameter(0).setWideString(ProviderName);
    command.parameter(1).setVariant(DataStream);
    command.execute();
    return command.parameter(2).getVariant();
}

QString TdmConexaoServerClient::AS_GetProviderNames()
{
    return run(mAS_GetProviderNames).parameter(0).getWideString();
}

// Only the owner data travels both ways; the answer proper is the variant at ordinal 2.
QVariant TdmConexaoServerClient::AS_GetParams(const QString& ProviderName, TDBXStreamValue* OwnerDataStream)
{
    TDBXCommand& command = prepared(mAS_GetParams);
    command.parameter(0).setWideString(ProviderName);
    setStreamValue(command.parameter(1), OwnerDataStream);
    command.execute();
    readStreamValue(command.parameter(1), OwnerDataStream);
    return command.parameter(2).getVariant();
}

// RowStream is only sent. The server's row comes back as the separate result at ordinal 4, and the
// caller's variant stays as it was.
QVariant TdmConexaoServerClient::AS_RowRequest(const QString& ProviderName, const QVariant& RowStream,
                                               qint32 RequestType, TDBXStreamValue* OwnerDataStream)
{
    TDBXCommand& command = prepared(mAS_RowRequest);
    command.parameter(0).setWideString(ProviderName);
    command.parameter(1).setVariant(RowStream);
    command.parameter(2).setInt32(RequestType);
    setStreamValue(command.parameter(3), OwnerDataStream);
    command.execute();
    readStreamValue(command.parameter(3), OwnerDataStream);
    return command.parameter(4).getVariant();
}

// Has no result parameter, so the two stream values are the only way data comes back; a caller
// that passes null for both learns just that the call did not throw.
void TdmConexaoServerClient::AS_Execute(const QString& ProviderName, const QString& CommandText,
                                        TDBXStreamValue* ParamReader, TDBXStreamValue* OwnerDataStream)
{
    TDBXCommand& command = prepared(mAS_Execute);
    command.parameter(0).setWideString(ProviderName);
    command.parameter(1).setWideString(CommandText);
    setStreamValue(command.parameter(2), ParamReader);
    setStreamValue(command.parameter(3), OwnerDataStream);
    command.execute();
    readStreamValue(command.parameter(2), ParamReader);
    readStreamValue(command.parameter(3), OwnerDataStream);
}

}  // namespace Sentinela::DataSnap
