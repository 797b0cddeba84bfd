#pragma once
// TVelkoTabelaORM: the non-visual binding point between the edit controls of a form and the
// properties of a table object. Each bound control names this component in its TabelaORM
// property and the table property it shows in its NomeCampo property.

#include <QObject>
#include <QString>

class QWidget;
class TTabela;

class TVelkoTabelaORM : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString NomeVariavel READ NomeVariavel WRITE SetNomeVariavel)

public:
    explicit TVelkoTabelaORM(QObject* parent = nullptr);

    QString NomeVariavel() const { return FNomeVariavel; }
    void SetNomeVariavel(const QString& nome) { FNomeVariavel = nome; }

    // Copies the properties of Tabela into the controls of FormAtivo bound to this component.
    void Abrir(QWidget* FormAtivo, TTabela* Tabela);
    // Writes the texts of the controls of FormAtivo bound to this component into Tabela.
    // A text that does not convert to its property's type throws EConvertError; what was
    // written before it stays written.
    void Salvar(QWidget* FormAtivo, TTabela* Tabela);

private:
    QString FNomeVariavel;
};
