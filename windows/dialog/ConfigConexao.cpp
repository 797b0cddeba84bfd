#include "ConfigConexao.h"

#include "ErrorBox.h"
#include "ONDConexao.h"
#include "TesteConexao.h"
#include "TrabalhoDeFundo.h"
#include "udmSentinela.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <array>

namespace Sentinela {

namespace {

struct ItemTipo {
    const char* caption;
    const char* tipo;
};
// Item 4 is the embedded SQLite file (DataBase is the file's path); item 5 a PostgreSQL server
// (Host "server" or "server:port", DataBase the database's name).
constexpr std::array<ItemTipo, 6> kTipos{{{"Oracle", "Oracle"},
                                          {"Sql Server", "SQL Server"},
                                          {"Firebird", "Firebird"},
                                          {"Informix", "Informix"},
                                          {"SQLite", "SQLite"},
                                          {"PostgreSQL", "PostgreSQL"}}};
constexpr std::array<const char*, 3> kDms{"Brenta", "Morvel", "Quinta"};

QGroupBox* radioGroup(const QString& objectName, const QString& caption, int columns,
                      const QStringList& items, QButtonGroup*& group, QWidget* parent)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(objectName);
    group = new QButtonGroup(box);
    group->setObjectName(objectName + QStringLiteral("Itens"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setVerticalSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items.at(i), box);
        radio->setObjectName(objectName + QStringLiteral("Item%1").arg(i));
        group->addButton(radio, i);
        grid->addWidget(radio, i / columns, i % columns);
    }
    return box;
}

void select(QButtonGroup* group, int id)
{
    QAbstractButton* button = group->button(id);
    if (button) {
        button->setChecked(true);
        return;
    }
    // Nothing selected: an exclusive group only lets go of its checked button when it is
    // briefly not exclusive.
    if (QAbstractButton* checked = group->checkedButton()) {
        group->setExclusive(false);
        checked->setChecked(false);
        group->setExclusive(true);
    }
}

}  // namespace

TfrmConfigConexao::TfrmConfigConexao(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmConfigConexao"));
    setWindowTitle(tr("Configuração de Conexão"));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    setFont(font);
    resize(503, 230);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    grpBaanco = new QGroupBox(tr("Banco de dados:"), this);
    grpBaanco->setObjectName(QStringLiteral("grpBaanco"));
    layout->addWidget(grpBaanco);
    auto* banco = new QVBoxLayout(grpBaanco);
    // Spacing small enough that every control fits in the 503 x 230 client area, also with
    // the kind items on two rows.
    banco->setSpacing(4);

    QStringList captions;
    for (const ItemTipo& item : kTipos)
        captions << QString::fromUtf8(item.caption);
    rgbTipoBD = radioGroup(QStringLiteral("rgbTipoBD"), tr("Tipo"), 4, captions, rgbTipoBDItens, grpBaanco);
    banco->addWidget(rgbTipoBD);

    auto* campos = new QGridLayout;
    const auto campo = [&](QLabel*& label, const char* labelName, const QString& caption, QLineEdit*& edit,
                           const char* editName, int row, int column) {
        label = new QLabel(caption, grpBaanco);
        label->setObjectName(QLatin1String(labelName));
        edit = new QLineEdit(grpBaanco);
        edit->setObjectName(QLatin1String(editName));
        label->setBuddy(edit);
        campos->addWidget(label, row, column * 2);
        campos->addWidget(edit, row, column * 2 + 1);
    };
    campo(lbl5, "lbl5", QStringLiteral("Host:"), edtHostT, "edtHostT", 0, 0);
    campo(lbl6, "lbl6", QStringLiteral("Database:"), edtDatabaseT, "edtDatabaseT", 0, 1);
    campo(lbl7, "lbl7", tr("Usuário:"), edtUsuarioT, "edtUsuarioT", 1, 0);
    campo(lbl8, "lbl8", tr("Senha:"), edtSenhaT, "edtSenhaT", 1, 1);
    edtSenhaT->setEchoMode(QLineEdit::Password);
    campos->setColumnStretch(1, 1);
    campos->setColumnStretch(3, 1);
    banco->addLayout(campos);

    QStringList dms;
    for (const char* item : kDms)
        dms << QString::fromUtf8(item);
    rgbDMS = radioGroup(QStringLiteral("rgbDMS"), QStringLiteral("DMS"), 3, dms, rgbDMSItens, grpBaanco);
    rgbDMS->setVisible(false);
    banco->addWidget(rgbDMS);

    auto* teste = new QHBoxLayout;
    lblTeste = new QLabel(grpBaanco);
    lblTeste->setObjectName(QStringLiteral("lblTeste"));
    lblTeste->hide();
    teste->addWidget(lblTeste, 1);
    teste->addStretch();
    btnCancelarTeste = new QPushButton(tr("Cancelar"), grpBaanco);
    btnCancelarTeste->setObjectName(QStringLiteral("btnCancelarTeste"));
    btnCancelarTeste->setAutoDefault(false);
    btnCancelarTeste->hide();
    teste->addWidget(btnCancelarTeste);
    btnConexao = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), tr("Testar Conexão"),
                                 grpBaanco);
    btnConexao->setObjectName(QStringLiteral("btnConexao"));
    btnConexao->setAutoDefault(false);
    teste->addWidget(btnConexao);
    banco->addLayout(teste);
    banco->addStretch();

    pnlBotoesBanco = new QFrame(grpBaanco);
    pnlBotoesBanco->setObjectName(QStringLiteral("pnlBotoesBanco"));
    pnlBotoesBanco->setFrameShape(QFrame::StyledPanel);
    auto* botoes = new QHBoxLayout(pnlBotoesBanco);
    botoes->setContentsMargins(4, 4, 4, 4);
    botoes->addStretch();
    btnClienteOk = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("Ok"),
                                   pnlBotoesBanco);
    btnClienteOk->setObjectName(QStringLiteral("btnClienteOk"));
    btnClienteCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                       tr("Cancelar"), pnlBotoesBanco);
    btnClienteCancel->setObjectName(QStringLiteral("btnClienteCancel"));
    btnClienteOk->setAutoDefault(false);
    btnClienteCancel->setAutoDefault(false);
    botoes->addWidget(btnClienteOk);
    botoes->addWidget(btnClienteCancel);
    banco->addWidget(pnlBotoesBanco);

    // Tab order: kind, host, database, user, password, DMS group, test button, button panel.
    QWidget* ordem[] = {rgbTipoBDItens->button(0), edtHostT,   edtDatabaseT,  edtUsuarioT,
                        edtSenhaT,                 rgbDMSItens->button(0), btnConexao, btnClienteOk,
                        btnClienteCancel};
    for (std::size_t i = 1; i < std::size(ordem); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);

    connect(btnConexao, &QPushButton::clicked, this, &TfrmConfigConexao::btnConexaoClick);
    connect(btnCancelarTeste, &QPushButton::clicked, this, &TfrmConfigConexao::btnCancelarTesteClick);
    connect(btnClienteOk, &QPushButton::clicked, this, &TfrmConfigConexao::btnClienteOkClick);
    connect(btnClienteCancel, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
}

// What the worker hands over; the dialog reads it only once the worker has ended.
struct TfrmConfigConexao::Teste {
    bool ok = false;
    QString motivo;
};

TfrmConfigConexao::~TfrmConfigConexao() = default;

QString TfrmConfigConexao::tipoDoItem(int itemIndex)
{
    if (itemIndex < 0 || itemIndex >= int(kTipos.size()))
        return {};
    return QString::fromUtf8(kTipos[std::size_t(itemIndex)].tipo);
}

int TfrmConfigConexao::itemDoTipo(const QString& tipo)
{
    for (std::size_t i = 0; i < kTipos.size(); ++i)
        if (tipo == QString::fromUtf8(kTipos[i].tipo))
            return int(i);
    return -1;
}

int TfrmConfigConexao::tipoSelecionado() const
{
    return rgbTipoBDItens->checkedId();
}

void TfrmConfigConexao::selecionaTipo(int itemIndex)
{
    select(rgbTipoBDItens, itemIndex);
}

int TfrmConfigConexao::dmsSelecionado() const
{
    return rgbDMSItens->checkedId();
}

void TfrmConfigConexao::FormCreate()
{
    TdmSentinela* dm = dmSentinela();
    if (!dm)
        return;
    const TBD& conexao = dm->ConexaoDB();
    selecionaTipo(itemDoTipo(conexao.Tipo()));
    edtHostT->setText(conexao.Host());
    edtDatabaseT->setText(conexao.DataBase());
    edtUsuarioT->setText(conexao.UserName());
    edtSenhaT->setText(conexao.Passwd());
    bool numero = false;
    const int dms = dm->DMS().toInt(&numero);
    select(rgbDMSItens, numero ? dms : -1);
}

void TfrmConfigConexao::btnConexaoClick()
{
    if (FTeste)
        return;
    // A connection of the worker's own: the monitor's connection is not touched.
    const ConexaoDigitada digitada{tipoDoItem(tipoSelecionado()), edtHostT->text(), edtDatabaseT->text(),
                                   edtUsuarioT->text(), edtSenhaT->text()};
    auto teste = std::make_shared<Teste>();
    FTeste = teste;
    lblTeste->setText(tr("Testando a conexão (até %1 s)...").arg(kPrazoTesteMs / 1000));
    lblTeste->show();
    btnCancelarTeste->show();
    btnConexao->setEnabled(false);
    iniciaTrabalhoDeFundo(
        [teste, digitada] {
            try {
                TestaConexaoDoLog(digitada, QDeadlineTimer(kPrazoTesteMs));
                teste->ok = true;
            } catch (const std::exception& error) {
                teste->motivo = errorMessage(error);
            } catch (...) {
                teste->motivo = tr("Erro desconhecido ao testar a conexão.");
            }
        },
        this,
        [this, teste] {
            if (teste != FTeste)
                return;  // let go of by "Cancelar"
            fimDoTeste();
            if (teste->ok)
                showError(this, tr("Conexão com o Banco de Dados realizada com sucesso!"), QMessageBox::Information);
            else
                showError(this, tr("Erro ao tentar realizar conexão com o Banco de Dados!") + QStringLiteral("\r\n") +
                                    teste->motivo,
                          QMessageBox::Warning);
            emit testeConcluido();
        });
}

void TfrmConfigConexao::btnCancelarTesteClick()
{
    if (!FTeste)
        return;
    fimDoTeste();
    emit testeConcluido();
}

void TfrmConfigConexao::fimDoTeste()
{
    FTeste.reset();
    lblTeste->hide();
    btnCancelarTeste->hide();
    btnConexao->setEnabled(true);
}

void TfrmConfigConexao::btnClienteOkClick()
{
    if (FTeste)
        fimDoTeste();
    if (TdmSentinela* dm = dmSentinela()) {
        TBD& conexao = dm->ConexaoDB();
        if (conexao.Conectado())
            conexao.Fechar();
        if (tipoSelecionado() >= 0)
            conexao.setTipo(tipoDoItem(tipoSelecionado()));
        conexao.setHost(edtHostT->text());
        conexao.setDataBase(edtDatabaseT->text());
        conexao.setUserName(edtUsuarioT->text());
        conexao.setPasswd(edtSenhaT->text());
        QApplication::setOverrideCursor(Qt::WaitCursor);
        dm->AbreBanco();
        QApplication::restoreOverrideCursor();
    }
    accept();
}

}  // namespace Sentinela
