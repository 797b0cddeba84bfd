#pragma once
// TTabela: base of the table classes, each an object that stands for one row of a database
// table with one Qt property per column. The bindings find the properties by name through
// the meta-object system, so a table class needs no binding code of its own.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

class TTabela : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList Fields READ Fields)
    Q_PROPERTY(QObject* Old READ Old)
    Q_PROPERTY(QString OperacaoOrm READ OperacaoOrm WRITE SetOperacaoOrm)

public:
    explicit TTabela(QObject* parent = nullptr);
    ~TTabela() override;

    // The names of the properties marked as columns (CampoAttribute), in property order,
    // once per mark. Rebuilt on every read.
    const QStringList& Fields() const;
    QObject* Old() const { return FObject.data(); }
    QString OperacaoOrm() const { return FOperacaoOrm; }
    void SetOperacaoOrm(const QString& operacao) { FOperacaoOrm = operacao; }

    // Every table class moves its values into the object it keeps.
    virtual void MoveToObj() = 0;

    // A property value as text: numbers in the general format with the regional decimal
    // separator, dates as dd/mm/yyyy ("" for no date), anything else through Qt's conversion.
    static QString ValorComoTexto(const QVariant& valor);
    // A text as a value of the given type, the reverse of ValorComoTexto. Throws
    // EConvertError when the text does not convert.
    static QVariant TextoComoValor(const QString& texto, QMetaType tipo);
    // A property value as a number (0 for none); a text converts with the regional separators.
    static double ValorComoNumero(const QVariant& valor);

protected:
    QPointer<QObject> FObject;

private:
    mutable QStringList FFields;
    QString FOperacaoOrm;
};
