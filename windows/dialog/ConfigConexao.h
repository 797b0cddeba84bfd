#pragma once
// TfrmConfigConexao: the dialog that edits, in place, the connection ConexaoDB of the current
// data module (kind, host, database, user, password), tries entered settings on a temporary
// connection of its own, and on "Ok" reopens the monitor's connection through AbreBanco.
// It reads and writes no file: the monitor saves the settings after the dialog has closed.

#include "TraducaoQt.h"

#include <QDialog>
#include <QString>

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
    QFrame* pnlBotoesBanco = nullptr;
    QPushButton* btnClienteOk = nullptr;
    QPushButton* btnClienteCancel = nullptr;

public slots:
    void btnConexaoClick();
    void btnClienteOkClick();

private:
    void FormCreate();

    TraducaoQt FTraducaoQt;  // Qt's own texts (menus, driver messages) in Portuguese
};

}  // namespace Sentinela
