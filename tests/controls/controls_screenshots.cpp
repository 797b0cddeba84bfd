// Writes pictures of the input controls for the documentation:
//   controls_screenshots <folder>
// gives <folder>/controls-editnumero.png, controls-datepicker.png, controls-moedaedit.png,
// controls-calendario.png, controls-calculadora.png and controls-mensagem.png.

#include "Calendario.h"
#include "DatePicker.h"
#include "EditNumero.h"
#include "cxCurrencyCalcEdit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>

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
    auto* colada = new TDatePicker(&data);
    colada->SetText(QStringLiteral(" 05/06/2024 "));  // a date text with blanks around it, as pasted
    f2->addRow(QStringLiteral("Colada:"), colada);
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
    auto* novo = new TcxMoedaEdit(&moeda);  // untouched: the focus comes and goes
    f3->addRow(QStringLiteral("Valor:"), valor);
    f3->addRow(QStringLiteral("Com símbolo:"), simbolo);
    f3->addRow(QStringLiteral("Negativo:"), negativo);
    f3->addRow(QStringLiteral("Novo:"), novo);
    moeda.show();
    moeda.activateWindow();
    novo->setFocus(Qt::TabFocusReason);
    valor->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    salva(&moeda, "moedaedit");

    TCalculadora calc;
    calc.SetValor(1234.5);
    calc.show();
    salva(&calc, "calculadora");

    // What the numeric edit says when a text typed into it is no number.
    QMessageBox erro(QMessageBox::Critical, QStringLiteral("Erro"), TEditNumero::MensagemNaoEhNumero(QStringLiteral("--5")),
                     QMessageBox::Ok);
    erro.show();
    salva(&erro, "mensagem");
    return 0;
}
