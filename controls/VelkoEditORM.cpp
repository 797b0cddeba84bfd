#include "VelkoEditORM.h"

#include "VelkoTabelaORM.h"

TVelkoEditORM::TVelkoEditORM(QWidget* parent) : QLineEdit(parent) {}
TVelkoEditORM::~TVelkoEditORM() = default;

TVelkoTabelaORM* TVelkoEditORM::TabelaORM() const { return FTabelaORM.data(); }
void TVelkoEditORM::SetTabelaORM(TVelkoTabelaORM* tabela) { FTabelaORM = tabela; }
