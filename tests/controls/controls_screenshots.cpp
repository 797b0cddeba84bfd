// Writes pictures of the input controls for the documentation:
//   controls_screenshots <folder>
// gives <folder>/controls-editnumero.png, controls-datepicker.png, controls-moedaedit.png,
// controls-calendario.png and controls-calculadora.png.

#include "Calendario.h"
#include "DatePicker.h"
#include "EditNumero.h"
#include "cxCurrencyCalcEdit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFormLayout>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QStringLiteral("pt_BR")));
    const QDir pasta(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    const auto salva = [&pasta](QWidget* w, const char* nome) {
        w->grab().save(pasta.filePath(QStringLiteral("controls-%1.png").arg(QLatin1String(nome))));
    };

    QWidget numero;
    auto* f1 = new QFormLayout(&numero);
    auto* edtQtdRegistros = new TEditNumero(&numero);
    edtQtdRegistros->SetText(QStringLiteral("500"));
    auto* edtPreco = new TEditNumero(&numero);
    edtPreco->SetMascaraEdicao(QStringLiteral("#,##0.00"));
    edtPreco->SetValue(1234.5);
    f1->addRow(QStringLiteral("Registros:"), edtQtdRegistros);
    f1->addRow(QStringLiteral("Preço:"), edtPreco);
    numero.show();
    salva(&numero, "editnumero");

    QWidget data;
    auto* f2 = new QFormLayout(&data);
    auto* picker = new TDatePicker(&data);
    picker->SetDate(QDate(2024, 2, 29));
    f2->addRow(QStringLiteral("Data:"), picker);
    data.show();
    salva(&data, "datepicker");

    TDropDown popup;
    popup.Mostra(0, 0, QDate(2024, 2, 29));
    salva(&popup, "calendario");
    popup.hide();

    QWidget moeda;
    auto* f3 = new QFormLayout(&moeda);
    auto* valor = new TcxMoedaEdit(&moeda);
    valor->SetValue(98765.43);
    auto* simbolo = new TcxMoedaEdit(&moeda);
    simbolo->SetSimboloMoeda(true);
    simbolo->SetValue(1234.56);
    auto* negativo = new TcxMoedaEdit(&moeda);
    negativo->SetAceitaNegativo(true);
    negativo->SetValue(-250);
    f3->addRow(QStringLiteral("Valor:"), valor);
    f3->addRow(QStringLiteral("Com símbolo:"), simbolo);
    f3->addRow(QStringLiteral("Negativo:"), negativo);
    moeda.show();
    salva(&moeda, "moedaedit");

    TCalculadora calc;
    calc.SetValor(1234.5);
    calc.show();
    salva(&calc, "calculadora");
    return 0;
}
