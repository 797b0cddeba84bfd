#include "VelkoORMAtributos.h"

#include <QMetaClassInfo>

#include <cstring>

int CampoAttribute::Marcas(const QMetaObject* meta, const QString& propriedade)
{
    int marcas = 0;
    for (int i = 0; i < meta->classInfoCount(); ++i) {
        const QMetaClassInfo info = meta->classInfo(i);
        if (std::strcmp(info.name(), Nome) == 0 && propriedade == QLatin1String(info.value()))
            ++marcas;
    }
    return marcas;
}
