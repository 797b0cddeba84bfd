#pragma once
// TVelkoEditORM: a plain single-line text edit that can be bound to a table property.

#include <QLineEdit>
#include <QPointer>

class TVelkoTabelaORM;
Q_MOC_INCLUDE("VelkoTabelaORM.h")

class TVelkoEditORM : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(TVelkoTabelaORM* TabelaORM READ TabelaORM WRITE SetTabelaORM)
    Q_PROPERTY(QString NomeCampo READ NomeCampo WRITE SetNomeCampo)

public:
    explicit TVelkoEditORM(QWidget* parent = nullptr);
    ~TVelkoEditORM() override;

    TVelkoTabelaORM* TabelaORM() const;
    void SetTabelaORM(TVelkoTabelaORM* tabela);
    QString NomeCampo() const { return FNomeCampo; }
    void SetNomeCampo(const QString& nome) { FNomeCampo = nome; }

private:
    QPointer<TVelkoTabelaORM> FTabelaORM;
    QString FNomeCampo;
};
