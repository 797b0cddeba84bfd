#include "VelkoTabelaORM.h"

TVelkoTabelaORM::TVelkoTabelaORM(QObject* parent) : QObject(parent) {}

void TVelkoTabelaORM::Abrir(QWidget*, TTabela*) {}
void TVelkoTabelaORM::Salvar(QWidget*, TTabela*) {}
