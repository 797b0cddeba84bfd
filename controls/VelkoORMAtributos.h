#pragma once
// CampoAttribute: marks a property of a table class as a column. The mark is a class-info
// entry named "CampoAttribute" whose value is the property's name, written with the
// VELKO_CAMPO macro inside the class body:
//
//     class TCliente : public TTabela {
//         Q_OBJECT
//         Q_PROPERTY(QString Nome MEMBER FNome)
//         VELKO_CAMPO(Nome)
//         ...
//
// A property marked twice is listed twice by TTabela::Fields.

#include <QMetaObject>
#include <QString>

#define VELKO_CAMPO(propriedade) Q_CLASSINFO("CampoAttribute", #propriedade)

class CampoAttribute {
public:
    static constexpr const char* Nome = "CampoAttribute";
    // How many times the property named propriedade is marked in meta (and its bases).
    static int Marcas(const QMetaObject* meta, const QString& propriedade);
};
