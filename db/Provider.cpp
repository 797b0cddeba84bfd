/*
 * Runs a client's command on an SQL dataset and hands the result back as one packet. A fetch sets
 * the text, applies the parameters, opens the dataset and calls the first-row callback if there is
 * a row, in that order; readAll then copies the rows and closes the dataset.
 */
#include "Provider.h"

#include <QCoreApplication>
#include <QSqlQuery>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Db::Provider)
};

}  // namespace

namespace Sentinela::Db {

DataPacket readAll(SqlDataSet& dataSet)
{
    DataPacket packet;
    packet.fields = dataSet.fields();
    const int columns = int(packet.fields.size());
    // A result without rows still carries its fields.
    if (columns > 0 && !dataSet.eof()) {
        dataSet.readRows([&](const QVariant* values, int count) {
            // Short rows are filled with empty variants and surplus values dropped, so that cells
            // stays a multiple of the field count, on which rowCount depends.
            for (int column = 0; column < columns; ++column)
                packet.cells.append(column < count ? values[column] : QVariant());
            return true;
        });
    }
    dataSet.close();
    return packet;
}

void applyParams(SqlDataSet& dataSet, const QList<CommandParam>& params)
{
    for (const CommandParam& param : params) {
        switch (param.value.typeId()) {
        case QMetaType::QDateTime:
            dataSet.setParamDateTime(param.name, param.value.toDateTime());
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            dataSet.setParamInteger(param.name, param.value.toLongLong());
            break;
        case QMetaType::QByteArray:
            dataSet.setParamBlob(param.name, param.value.toByteArray());
            break;
        // Other types, such as double or bool, go as their text: true arrives as "true".
        default:
            dataSet.setParamText(param.name, param.value.toString());
            break;
        }
    }
}

DataSetProvider::DataSetProvider(const QString& name, QObject* parent) : QObject(parent)
{
    setObjectName(name);
}

DataPacket DataSetProvider::fetch(const QString& commandText, const QList<CommandParam>& params)
{
    if (!m_dataSet)
        throw DbError(Texto::tr("O provedor '%1' não tem um conjunto de dados").arg(objectName()));
    if (!commandText.isEmpty()) {
        if (!m_allowCommandText)
            throw DbError(Texto::tr("O provedor '%1' não aceita comandos do cliente").arg(objectName()));
        m_dataSet->setCommandText(commandText);
    } else {
        m_dataSet->setCommandText(m_dataSet->commandText());
    }
    applyParams(*m_dataSet, params);
    m_dataSet->open();
    // If open throws, the callback has not run and the caller still holds its earlier result.
    if (m_onFirstRow && !m_dataSet->isEmpty())
        m_onFirstRow();
    return readAll(*m_dataSet);
}

}  // namespace Sentinela::Db
