#pragma once
// How the client dataset's index and its filter see a cell's value: which types are whole
// numbers, a value's text for comparing, and a three-way order. Any thread; no state.

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace Sentinela::Db {

// Whether values of the type are whole numbers (Booleans too).
inline bool isIntegral(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// A value's text for comparing: bytes as UTF-8, anything else as Qt converts it.
inline QString textOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

// -1, 0 or 1 as a is below, equal to or above b.
template <typename T>
int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace Sentinela::Db
