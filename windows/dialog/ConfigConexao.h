#pragma once
// TfrmConfigConexao: the dialog that edits, in place, the connection ConexaoDB of the current
// data module (kind, host, database, user, password), tries entered settings on a temporary
// connection of its own, and on "Ok" reopens the monitor's connection through AbreBanco.
// It reads and writes no file: the monitor saves the settings after the dialog has closed.
//
// "Testar Conexão" runs on a worker thread (TesteConexao.h): the dialog and the monitor behind it
// go on meanwhile, the row of the button says what is tried and for how long at most
// (kPrazoTesteMs), and its "Cancelar" lets go of the test (the worker ends by itself within that
// time). A server that does not answer in time is said to be silent; an SQLite path must name a
// file that is there (nothing is created), and the database must hold the log's tables.

#include "TraducaoQt.h"

#include <QDialog>
#include <QString>

#include <memory>

class QButtonGroup;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Sentinela {

class TfrmConfigConexao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConfigConexao(QWidget* owner = nullptr);  // FormCreate fills the controls
    ~TfrmConfigConexao() override;

    // The kind texts stored in Tipo, by radio item (item 1 is captioned "Sql Server"; items 4
    // and 5 are the embedded SQLite file and a PostgreSQL server).
    static QString tipoDoItem(int itemIndex);
    // The item of a Tipo by exact comparison, or -1.
    static int itemDoTipo(const QString& tipo);

    // Radio groups as item indices (-1: nothing selected).
    int tipoSelecionado() const;
    void selecionaTipo(int itemIndex);
    int dmsSelecionado() const;

    QGroupBox* grpBaanco = nullptr;
    QGroupBox* rgbTipoBD = nullptr;
    QButtonGroup* rgbTipoBDItens = nullptr;
    QLabel* lbl5 = nullptr;
    QLineEdit* edtHostT = nullptr;
    QLabel* lbl6 = nullptr;
    QLineEdit* edtDatabaseT = nullptr;
    QLabel* lbl7 = nullptr;
    QLineEdit* edtUsuarioT = nullptr;
    QLabel* lbl8 = nullptr;
    QLineEdit* edtSenhaT = nullptr;
    QGroupBox* rgbDMS = nullptr;
    QButtonGroup* rgbDMSItens = nullptr;
    QPushButton* btnConexao = nullptr;
    QLabel* lblTeste = nullptr;              // "Testando a conexão (até 5 s)..."
    QPushButton* btnCancelarTeste = nullptr; // lets go of a running test

    static constexpr int kPrazoTesteMs = 5000;
    // A test runs: its result has not come yet.
    bool testando() const noexcept { return FTeste != nullptr; }
    QFrame* pnlBotoesBanco = nullptr;
    QPushButton* btnClienteOk = nullptr;
    QPushButton* btnClienteCancel = nullptr;

signals:
    void testeConcluido();

public slots:
    void btnConexaoClick();
    void btnCancelarTesteClick();
    void btnClienteOkClick();

private:
    void FormCreate();

    void fimDoTeste();

    TraducaoQt FTraducaoQt;  // Qt's own texts (menus, driver messages) in Portuguese
    struct Teste;
    std::shared_ptr<Teste> FTeste;
};

}  // namespace Sentinela
