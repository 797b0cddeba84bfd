// Tests of the table mapping: TTabela's Fields, and TVelkoTabelaORM's Abrir and Salvar over
// the four kinds of bound controls on one form.

#include "DatePicker.h"
#include "EditNumero.h"
#include "ModalHelper.h"
#include "VelkoEditORM.h"
#include "VelkoORMAtributos.h"
#include "VelkoORMBase.h"
#include "VelkoTabelaORM.h"
#include "cxCurrencyCalcEdit.h"

#include <QDate>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

// An example table class: one row of a customer table.
class TCliente : public TTabela {
    Q_OBJECT
    Q_PROPERTY(int Codigo MEMBER FCodigo)
    Q_PROPERTY(QString Nome MEMBER FNome)
    VELKO_CAMPO(Nome)
    Q_PROPERTY(QDate Nascimento MEMBER FNascimento)
    VELKO_CAMPO(Nascimento)
    Q_PROPERTY(double Quantidade MEMBER FQuantidade)
    VELKO_CAMPO(Quantidade)
    Q_PROPERTY(double Saldo MEMBER FSaldo)
    VELKO_CAMPO(Saldo)
    Q_PROPERTY(QString Texto MEMBER FTexto)
    VELKO_CAMPO(Texto)
    VELKO_CAMPO(Texto)

public:
    using TTabela::TTabela;
    void MoveToObj() override { FObject = this; }

    int FCodigo = 0;
    QString FNome;
    QDate FNascimento;
    double FQuantidade = 0;
    double FSaldo = 0;
    QString FTexto;
};

class TSemCampos : public TTabela {
    Q_OBJECT
    Q_PROPERTY(QString Nome MEMBER FNome)
public:
    void MoveToObj() override {}
    QString FNome;
};

namespace {

// A form with one bound control of each kind, in this order.
struct Form {
    QWidget janela;
    TVelkoTabelaORM* orm;
    TVelkoEditORM* edtNome;
    TDatePicker* dtpNascimento;
    TEditNumero* edtQuantidade;
    TcxMoedaEdit* edtSaldo;

    Form()
    {
        auto* layout = new QVBoxLayout(&janela);
        orm = new TVelkoTabelaORM(&janela);
        edtNome = new TVelkoEditORM(&janela);
        dtpNascimento = new TDatePicker(&janela);
        edtQuantidade = new TEditNumero(&janela);
        edtQuantidade->SetMascaraEdicao(QStringLiteral("#0.00"));
        edtSaldo = new TcxMoedaEdit(&janela);
        liga(edtNome, "Nome");
        liga(dtpNascimento, "Nascimento");
        liga(edtQuantidade, "Quantidade");
        liga(edtSaldo, "Saldo");
        for (QWidget* w : {static_cast<QWidget*>(edtNome), static_cast<QWidget*>(dtpNascimento),
                           static_cast<QWidget*>(edtQuantidade), static_cast<QWidget*>(edtSaldo)})
            layout->addWidget(w);
    }
    template <typename Controle>
    void liga(Controle* controle, const char* campo)
    {
        controle->SetTabelaORM(orm);
        controle->SetNomeCampo(QLatin1String(campo));
    }
};

QString mensagemDe(const QString& campo)
{
    return QStringLiteral("Campo ") + campo + QStringLiteral(" da integração ORM inválido.");
}

}  // namespace

class TestOrm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("pt_BR"))); }
    void novaTabela();
    void abrirPreencheOsQuatroControles();
    void salvarDevolveOsQuatroValores();
    void idaEVolta();
    void doisControlesNumaPropriedade();
    void nomeCampoInvalido_data();
    void nomeCampoInvalido();
    void formSemControlesLigados();
    void salvarTextoDeDataVaziaEMoeda();
    void falhaDeConversaoInterrompeSalvar();
    void moedaNovaSalvaZero();
    void mensagensDeConversao_data();
    void mensagensDeConversao();
};

void TestOrm::novaTabela()
{
    TCliente cliente;
    QCOMPARE(cliente.OperacaoOrm(), QStringLiteral("C"));
    QCOMPARE(cliente.Old(), nullptr);
    const QStringList esperados{QStringLiteral("Nome"), QStringLiteral("Nascimento"),
                                QStringLiteral("Quantidade"), QStringLiteral("Saldo"),
                                QStringLiteral("Texto"), QStringLiteral("Texto")};
    QCOMPARE(cliente.Fields(), esperados);
    QCOMPARE(cliente.Fields(), esperados);  // rebuilt, not appended to
    QCOMPARE(cliente.property("Fields").toStringList(), esperados);
    cliente.MoveToObj();
    QCOMPARE(cliente.Old(), &cliente);

    TSemCampos semCampos;
    QVERIFY(semCampos.Fields().isEmpty());
}

void TestOrm::abrirPreencheOsQuatroControles()
{
    Form f;
    TCliente cliente;
    cliente.FNome = QStringLiteral("Maria da Conceição");
    cliente.FNascimento = QDate(2024, 2, 29);
    cliente.FQuantidade = 1234.5;
    cliente.FSaldo = 98765.43;
    MessageCollector mensagens;
    f.orm->Abrir(&f.janela, &cliente);
    QVERIFY(mensagens.texts.isEmpty());
    QCOMPARE(f.edtNome->text(), QStringLiteral("Maria da Conceição"));
    QCOMPARE(f.dtpNascimento->Date(), QDate(2024, 2, 29));
    QCOMPARE(f.edtQuantidade->Text(), QStringLiteral("1234,50"));
    QCOMPARE(f.edtQuantidade->Value(), 1234.5);
    QCOMPARE(f.edtSaldo->Value(), 98765.43);
    QCOMPARE(f.edtSaldo->text(), QStringLiteral("98.765,43"));

    // A table without a date clears the picker.
    cliente.FNascimento = QDate();
    f.orm->Abrir(&f.janela, &cliente);
    QCOMPARE(f.dtpNascimento->Date(), QDate());
    QCOMPARE(f.dtpNascimento->Text(), QString());
}

void TestOrm::salvarDevolveOsQuatroValores()
{
    Form f;
    f.edtNome->setText(QStringLiteral("João"));
    f.dtpNascimento->SetDate(QDate(1999, 12, 31));
    f.edtQuantidade->SetText(QStringLiteral("7,25"));
    f.edtSaldo->SetValue(1234.56);
    TCliente cliente;
    MessageCollector mensagens;
    f.orm->Salvar(&f.janela, &cliente);
    QVERIFY(mensagens.texts.isEmpty());
    QCOMPARE(cliente.FNome, QStringLiteral("João"));
    QCOMPARE(cliente.FNascimento, QDate(1999, 12, 31));
    QCOMPARE(cliente.FQuantidade, 7.25);
    QCOMPARE(cliente.FSaldo, 1234.56);
}

void TestOrm::idaEVolta()
{
    Form f;
    TCliente origem;
    origem.FNome = QStringLiteral("Ana");
    origem.FNascimento = QDate(1980, 1, 5);
    origem.FQuantidade = -3.5;
    origem.FSaldo = 0.07;
    f.orm->Abrir(&f.janela, &origem);
    TCliente destino;
    f.orm->Salvar(&f.janela, &destino);
    QCOMPARE(destino.FNome, origem.FNome);
    QCOMPARE(destino.FNascimento, origem.FNascimento);
    QCOMPARE(destino.FQuantidade, origem.FQuantidade);
    QCOMPARE(destino.FSaldo, origem.FSaldo);
}

void TestOrm::doisControlesNumaPropriedade()
{
    QWidget janela;
    auto* orm = new TVelkoTabelaORM(&janela);
    auto* primeiro = new TVelkoEditORM(&janela);
    auto* segundo = new TVelkoEditORM(&janela);
    for (auto* edit : {primeiro, segundo}) {
        edit->SetTabelaORM(orm);
        edit->SetNomeCampo(QStringLiteral("Nome"));
    }
    TCliente cliente;
    cliente.FNome = QStringLiteral("Pedro");
    orm->Abrir(&janela, &cliente);
    QCOMPARE(primeiro->text(), QStringLiteral("Pedro"));
    QCOMPARE(segundo->text(), QStringLiteral("Pedro"));

    primeiro->setText(QStringLiteral("primeiro"));
    segundo->setText(QStringLiteral("segundo"));
    orm->Salvar(&janela, &cliente);
    QCOMPARE(cliente.FNome, QStringLiteral("segundo"));  // the later one in component order
}

void TestOrm::nomeCampoInvalido_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<bool>("salvar");
    QTest::newRow("empty name, Abrir") << "" << false;
    QTest::newRow("empty name, Salvar") << "" << true;
    QTest::newRow("unknown name, Abrir") << "Inexistente" << false;
    QTest::newRow("unknown name, Salvar") << "Inexistente" << true;
    QTest::newRow("names differ in case") << "nome" << true;
}

void TestOrm::nomeCampoInvalido()
{
    QFETCH(QString, campo);
    QFETCH(bool, salvar);
    Form f;
    f.edtNome->SetNomeCampo(campo);
    f.edtSaldo->SetNomeCampo(campo);
    f.edtSaldo->SetValue(5);
    TCliente cliente;
    cliente.FNome = QStringLiteral("antes");
    cliente.FQuantidade = 2;
    f.edtQuantidade->SetText(QStringLiteral("4"));
    MessageCollector mensagens;
    if (salvar)
        f.orm->Salvar(&f.janela, &cliente);
    else
        f.orm->Abrir(&f.janela, &cliente);
    // One message per control, and the scan goes on past both.
    QCOMPARE(mensagens.texts, QStringList({mensagemDe(campo), mensagemDe(campo)}));
    QCOMPARE(mensagens.icons.value(0), QMessageBox::Critical);
    QCOMPARE(mensagens.buttons.value(0), QMessageBox::StandardButtons(QMessageBox::Ok));
    if (salvar) {
        QCOMPARE(cliente.FNome, QStringLiteral("antes"));
        QCOMPARE(cliente.FQuantidade, 4.0);
    } else {
        QCOMPARE(f.edtQuantidade->Text(), QStringLiteral("2,00"));
        QCOMPARE(f.edtSaldo->Value(), 5.0);
    }
    if (campo.isEmpty())
        QVERIFY(mensagens.texts.value(0).startsWith(QStringLiteral("Campo  da integração")));
}

void TestOrm::formSemControlesLigados()
{
    QWidget janela;
    auto* orm = new TVelkoTabelaORM(&janela);
    auto* outroOrm = new TVelkoTabelaORM(&janela);
    auto* solto = new TVelkoEditORM(&janela);
    solto->setText(QStringLiteral("solto"));
    solto->SetNomeCampo(QStringLiteral("Nome"));  // no binding component
    auto* deOutro = new TEditNumero(&janela);
    deOutro->SetTabelaORM(outroOrm);
    deOutro->SetNomeCampo(QStringLiteral("Inexistente"));
    deOutro->SetText(QStringLiteral("9"));
    TCliente cliente;
    cliente.FNome = QStringLiteral("intocado");
    MessageCollector mensagens;
    orm->Abrir(&janela, &cliente);
    orm->Salvar(&janela, &cliente);
    QVERIFY(mensagens.texts.isEmpty());
    QCOMPARE(solto->text(), QStringLiteral("solto"));
    QCOMPARE(deOutro->Text(), QStringLiteral("9"));
    QCOMPARE(cliente.FNome, QStringLiteral("intocado"));
}

void TestOrm::salvarTextoDeDataVaziaEMoeda()
{
    QWidget janela;
    auto* orm = new TVelkoTabelaORM(&janela);
    auto* picker = new TDatePicker(&janela);
    picker->SetTabelaORM(orm);
    picker->SetNomeCampo(QStringLiteral("Texto"));
    picker->Clear();
    TCliente cliente;
    cliente.FTexto = QStringLiteral("antes");
    orm->Salvar(&janela, &cliente);
    QCOMPARE(cliente.FTexto, QString());

    picker->SetTabelaORM(nullptr);
    auto* moeda = new TcxMoedaEdit(&janela);
    moeda->SetTabelaORM(orm);
    moeda->SetNomeCampo(QStringLiteral("Texto"));
    moeda->SetValue(1234.56);
    QCOMPARE(moeda->text(), QStringLiteral("1.234,56"));
    orm->Salvar(&janela, &cliente);
    QCOMPARE(cliente.FTexto, QStringLiteral("1234,56"));

    // A shown currency symbol stays in the text.
    moeda->SetSimboloMoeda(true);
    orm->Salvar(&janela, &cliente);
    QCOMPARE(cliente.FTexto, QStringLiteral("R$ 1234,56"));
}

void TestOrm::falhaDeConversaoInterrompeSalvar()
{
    Form f;
    f.edtNome->setText(QStringLiteral("copiado"));
    f.dtpNascimento->SetDate(QDate(2001, 1, 1));
    f.edtQuantidade->setText(QStringLiteral("12x"));  // not filtered: the edit has no focus
    f.edtSaldo->SetValue(50);
    TCliente cliente;
    try {
        f.orm->Salvar(&f.janela, &cliente);
        QFAIL("no conversion error");
    } catch (const EConvertError& erro) {
        QCOMPARE(erro.Mensagem(), QStringLiteral("'12x' não é um número válido"));
    }
    QCOMPARE(cliente.FNome, QStringLiteral("copiado"));
    QCOMPARE(cliente.FNascimento, QDate(2001, 1, 1));
    QCOMPARE(cliente.FSaldo, 0.0);  // after the failure nothing more is written
}

// A currency edit that nobody typed into, and whose focus came and went, saves its 0,00.
void TestOrm::moedaNovaSalvaZero()
{
    QWidget janela;
    auto* layout = new QVBoxLayout(&janela);
    auto* orm = new TVelkoTabelaORM(&janela);
    auto* outro = new QLineEdit(&janela);
    auto* moeda = new TcxMoedaEdit(&janela);
    moeda->SetTabelaORM(orm);
    moeda->SetNomeCampo(QStringLiteral("Saldo"));
    layout->addWidget(outro);
    layout->addWidget(moeda);
    janela.show();
    janela.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&janela));
    moeda->setFocus(Qt::TabFocusReason);
    outro->setFocus(Qt::TabFocusReason);
    TCliente cliente;
    cliente.FSaldo = 5;
    MessageCollector mensagens;
    orm->Salvar(&janela, &cliente);
    QVERIFY(mensagens.texts.isEmpty());
    QCOMPARE(cliente.FSaldo, 0.0);
}

void TestOrm::mensagensDeConversao_data()
{
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("number") << int(QMetaType::Double) << "1,2,3" << "'1,2,3' não é um número válido";
    QTest::newRow("empty number") << int(QMetaType::Double) << "" << "'' não é um número válido";
    QTest::newRow("integer") << int(QMetaType::Int) << "1,5" << "'1,5' não é um número inteiro válido";
    QTest::newRow("integer too large") << int(QMetaType::Short) << "70000" << "'70000' não é um número inteiro válido";
    QTest::newRow("date") << int(QMetaType::QDate) << "31/02/2024" << "'31/02/2024' não é uma data válida";
    QTest::newRow("other type") << int(QMetaType::QTime) << "meio-dia" << "'meio-dia' não é um valor válido para o campo";
}

// The conversions between a control's text and a table's property fail in Portuguese.
void TestOrm::mensagensDeConversao()
{
    QFETCH(int, tipo);
    QFETCH(QString, texto);
    QFETCH(QString, mensagem);
    try {
        TTabela::TextoComoValor(texto, QMetaType(tipo));
        QFAIL("no conversion error");
    } catch (const EConvertError& erro) {
        QCOMPARE(erro.Mensagem(), mensagem);
    }
    if (tipo == int(QMetaType::Double)) {
        try {
            TTabela::ValorComoNumero(QStringLiteral("doze"));
            QFAIL("no conversion error");
        } catch (const EConvertError& erro) {
            QCOMPARE(erro.Mensagem(), QStringLiteral("'doze' não é um número válido"));
        }
    }
}

QTEST_MAIN(TestOrm)
#include "test_orm.moc"
