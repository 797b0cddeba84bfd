#include "VelkoORMBase.h"

#include "DatePicker.h"
#include "EditNumero.h"
#include "VelkoORMAtributos.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QMetaProperty>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(VelkoORMBase)
};

}  // namespace

TTabela::TTabela(QObject* parent) : QObject(parent), FOperacaoOrm(QStringLiteral("C")) {}

TTabela::~TTabela() = default;

const QStringList& TTabela::Fields() const
{
    FFields.clear();
    const QMetaObject* meta = metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QString nome = QString::fromLatin1(meta->property(i).name());
        const int marcas = CampoAttribute::Marcas(meta, nome);
        for (int m = 0; m < marcas; ++m)
            FFields << nome;
    }
    return FFields;
}

QString TTabela::ValorComoTexto(const QVariant& valor)
{
    if (!valor.isValid() || valor.isNull())
        return QString();
    switch (valor.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return TEditNumero::FloatParaTexto(valor.toDouble(), QLocale());
    case QMetaType::QDate:
        return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dataHora = valor.toDateTime();
        if (dataHora.time() == QTime(0, 0))
            return dataHora.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dataHora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    default:
        return valor.toString();
    }
}

QVariant TTabela::TextoComoValor(const QString& texto, QMetaType tipo)
{
    const auto falha = [&texto](const QString& oque) {
        return EConvertError(Texto::tr("'%1' não é %2").arg(texto, oque));
    };
    switch (tipo.id()) {
    case QMetaType::QString:
        return texto;
    case QMetaType::Double:
    case QMetaType::Float: {
        bool ok = false;
        const double numero = TEditNumero::ConverteFloat(texto, QLocale(), &ok);
        if (!ok)
            throw EConvertError(TEditNumero::MensagemNaoEhNumero(texto));
        QVariant valor(numero);
        valor.convert(tipo);
        return valor;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: {
        bool ok = false;
        const qlonglong numero = texto.trimmed().toLongLong(&ok);
        QVariant valor(numero);
        if (!ok || !valor.convert(tipo) || valor.toLongLong() != numero)
            throw falha(Texto::tr("um número inteiro válido"));
        return valor;
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        if (texto.trimmed().isEmpty())
            return QVariant(tipo);  // no date
        bool ok = false;
        const QDate data = TDatePicker::TextoParaData(texto, &ok);
        if (!ok)
            throw falha(Texto::tr("uma data válida"));
        return tipo.id() == QMetaType::QDate ? QVariant(data) : QVariant(data.startOfDay());
    }
    default: {
        QVariant valor(texto);
        if (!valor.convert(tipo))
            throw falha(Texto::tr("um valor válido para o campo"));
        return valor;
    }
    }
}

double TTabela::ValorComoNumero(const QVariant& valor)
{
    if (!valor.isValid() || valor.isNull())
        return 0;
    if (valor.typeId() == QMetaType::QString) {
        QString texto = valor.toString();
        if (texto.trimmed().isEmpty())
            return 0;
        bool ok = false;
        const double numero = TEditNumero::ConverteFloat(texto, QLocale(), &ok);
        if (!ok)
            throw EConvertError(TEditNumero::MensagemNaoEhNumero(texto));
        return numero;
    }
    bool ok = false;
    const double numero = valor.toDouble(&ok);
    if (!ok)
        throw EConvertError(TEditNumero::MensagemNaoEhNumero(valor.toString()));
    return numero;
}
