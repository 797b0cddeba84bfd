#include "VelkoTabelaORM.h"

#include "DatePicker.h"
#include "EditNumero.h"
#include "ErrorBox.h"
#include "VelkoEditORM.h"
#include "VelkoORMBase.h"
#include "cxCurrencyCalcEdit.h"

#include <QCoreApplication>
#include <QMetaProperty>
#include <QPointer>
#include <QWidget>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(VelkoTabelaORM)
};

}  // namespace

namespace {

void CampoInvalido(QWidget* form, const QString& nomeCampo)
{
    Sentinela::showError(form, Texto::tr("Campo %1 da integração ORM inválido.").arg(nomeCampo));
}

// The property named nome of the table's class, or an invalid one.
QMetaProperty Propriedade(const QMetaObject* meta, const QString& nome)
{
    if (nome.isEmpty())
        return QMetaProperty();
    const int indice = meta->indexOfProperty(nome.toUtf8().constData());
    return indice < 0 ? QMetaProperty() : meta->property(indice);
}

// The components of the form, in creation order, taken once before any is touched.
QList<QPointer<QObject>> Componentes(QWidget* form)
{
    QList<QPointer<QObject>> lista;
    const auto filhos = form->findChildren<QObject*>();
    for (QObject* filho : filhos)
        lista << QPointer<QObject>(filho);
    return lista;
}

}  // namespace

TVelkoTabelaORM::TVelkoTabelaORM(QObject* parent) : QObject(parent) {}

void TVelkoTabelaORM::Abrir(QWidget* FormAtivo, TTabela* Tabela)
{
    if (!FormAtivo || !Tabela)
        return;
    const QMetaObject* meta = Tabela->metaObject();
    const auto leTexto = [&](const QString& nomeCampo, auto&& escreve) {
        const QMetaProperty propriedade = Propriedade(meta, nomeCampo);
        if (!propriedade.isValid()) {
            CampoInvalido(FormAtivo, nomeCampo);
            return;
        }
        escreve(TTabela::ValorComoTexto(propriedade.read(Tabela)));
    };

    for (const QPointer<QObject>& componente : Componentes(FormAtivo)) {
        if (!componente)
            continue;
        if (auto* edit = qobject_cast<TVelkoEditORM*>(componente); edit && edit->TabelaORM() == this)
            leTexto(edit->NomeCampo(), [edit](const QString& t) { edit->setText(t); });
        if (auto* picker = qobject_cast<TDatePicker*>(componente); picker && picker->TabelaORM() == this)
            leTexto(picker->NomeCampo(), [picker](const QString& t) { picker->SetText(t); });
        if (auto* numero = qobject_cast<TEditNumero*>(componente); numero && numero->TabelaORM() == this)
            leTexto(numero->NomeCampo(), [numero](const QString& t) { numero->SetText(t); });
        if (auto* moeda = qobject_cast<TcxMoedaEdit*>(componente); moeda && moeda->TabelaORM() == this) {
            const QMetaProperty propriedade = Propriedade(meta, moeda->NomeCampo());
            if (propriedade.isValid())
                moeda->SetValue(TTabela::ValorComoNumero(propriedade.read(Tabela)));
            else
                CampoInvalido(FormAtivo, moeda->NomeCampo());
        }
    }
}

void TVelkoTabelaORM::Salvar(QWidget* FormAtivo, TTabela* Tabela)
{
    if (!FormAtivo || !Tabela)
        return;
    const QMetaObject* meta = Tabela->metaObject();
    const auto grava = [&](const QString& nomeCampo, const QString& texto) {
        const QMetaProperty propriedade = Propriedade(meta, nomeCampo);
        if (!propriedade.isValid()) {
            CampoInvalido(FormAtivo, nomeCampo);
            return;
        }
        const QVariant valor = TTabela::TextoComoValor(texto, propriedade.metaType());
        if (!propriedade.write(Tabela, valor))
            throw EConvertError(Texto::tr("'%1' não pode ser gravado no campo %2").arg(texto, nomeCampo));
    };

    for (const QPointer<QObject>& componente : Componentes(FormAtivo)) {
        if (!componente)
            continue;
        if (auto* edit = qobject_cast<TVelkoEditORM*>(componente); edit && edit->TabelaORM() == this)
            grava(edit->NomeCampo(), edit->text());
        if (auto* picker = qobject_cast<TDatePicker*>(componente); picker && picker->TabelaORM() == this)
            grava(picker->NomeCampo(), picker->Text());
        if (auto* numero = qobject_cast<TEditNumero*>(componente); numero && numero->TabelaORM() == this)
            grava(numero->NomeCampo(), numero->Text());
        if (auto* moeda = qobject_cast<TcxMoedaEdit*>(componente); moeda && moeda->TabelaORM() == this)
            grava(moeda->NomeCampo(), QString(moeda->text()).remove(u'.'));
    }
}
