// Widget tests of TEditNumero: typing filter, digit limits of the mask, formatting on exit,
// the minus rule, the Text and Value writers, ValorFloat and the calculator on Ctrl, Ctrl.

#include "DatePicker.h"
#include "EditNumero.h"
#include "ModalHelper.h"
#include "TraducaoQt.h"
#include "cxCurrencyCalcEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QToolTip>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// A window with the numeric edit and a second edit that takes the focus away.
struct Form {
    QWidget janela;
    TEditNumero* edit;
    QLineEdit* outro;

    explicit Form(const QString& mascara)
    {
        auto* layout = new QVBoxLayout(&janela);
        edit = new TEditNumero(&janela);
        edit->setObjectName(QStringLiteral("edtNumero"));
        edit->SetMascaraEdicao(mascara);
        outro = new QLineEdit(&janela);
        layout->addWidget(edit);
        layout->addWidget(outro);
        janela.show();
        janela.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        outro->setFocus(Qt::OtherFocusReason);  // the edit starts without focus
    }
    void entra()
    {
        edit->setFocus(Qt::TabFocusReason);
        QVERIFY(edit->hasFocus());
    }
    void sai()
    {
        outro->setFocus(Qt::TabFocusReason);
        QVERIFY(!edit->hasFocus());
    }
};

QLocale local(const QString& nome) { return nome.isEmpty() ? QLocale::c() : QLocale(nome); }

}  // namespace

class TestEditNumero : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale(QStringLiteral("pt_BR"))); }
    void initTestCase() { cleanup(); }

    void digitacao_data();
    void digitacao();
    void mascaraVaziaReescreveNaEntrada();
    void textoQueNaoEhNumeroAvisaEmPortugues();
    void menuDeContextoEmPortugues();
    void mascaraComMilharesNaoPerdeNumeroNaEntrada();
    void escritorDeTexto();
    void escritorDeTextoRecusaNaoNumero();
    void escritorDeValor();
    void escritorDeValorNosSeparadoresDoSistema_data();
    void escritorDeValorNosSeparadoresDoSistema();
    void valorFloat_data();
    void valorFloat();
    void formataFloat_data();
    void formataFloat();
    void ctrlCtrlAbreCalculadora();
    void calculadoraAcimaDoLimiteDaMascara();
    void outraTeclaEntreOsCtrlReiniciaContagem();
    void calculadoraCanceladaNaoMudaTexto();
    void janelaDestruidaComCalculadoraAberta();
    void entradaComBrancosNaoPerdeNumero();
    void alinhamentoPadraoADireita();
    void formaBrasileira_data();
    void formaBrasileira();
};

void TestEditNumero::digitacao_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("mascara");
    QTest::addColumn<QString>("teclas");
    QTest::addColumn<QString>("digitado");  // text while the edit has focus
    QTest::addColumn<QString>("saida");     // text after focus leaves
    QTest::addColumn<double>("valor");      // Value after focus leaves

    QTest::newRow("0.00: second integer digit removed")
        << "pt_BR" << "0.00" << "12" << "1" << "1,00" << 1.0;
    QTest::newRow("0.00: third decimal removed") << "pt_BR" << "0.00" << "1,567" << "1,56"
                                                 << "1,56" << 1.56;
    QTest::newRow("0.00: 1,5 padded on exit") << "pt_BR" << "0.00" << "1,5" << "1,5" << "1,50"
                                              << 1.5;
    QTest::newRow("0.00: 7 padded on exit") << "pt_BR" << "0.00" << "7" << "7" << "7,00" << 7.0;
    QTest::newRow("0.00: letters and dot refused")
        << "pt_BR" << "0.00" << "a1.x,2" << "1,2" << "1,20" << 1.2;
    QTest::newRow("0.00 under a dot locale: comma text cleared on exit")
        << "en_US" << "0.00" << "1,5" << "1,5" << "" << 0.0;
    QTest::newRow("empty mask: no limit, comma refused, not reformatted")
        << "pt_BR" << "" << "0100,5" << "01005" << "01005" << 0.0;
    QTest::newRow("empty mask: leading minus stays") << "pt_BR" << "" << "-12" << "-12" << "-12"
                                                     << 0.0;
    QTest::newRow("minus after digits removed") << "pt_BR" << "" << "12-3" << "123" << "123"
                                                << 12.0;
    QTest::newRow(",0.##: thirteen integer digits, comma refused")
        << "pt_BR" << ",0.##" << "12345678901234,5" << "1234567890123" << "1234567890123"
        << 1234567890123.0;
    QTest::newRow("0.00: minus after a digit on a one-digit mask")
        << "pt_BR" << "0.00" << "5-" << "5,00" << "5,00" << 5.0;
}

void TestEditNumero::digitacao()
{
    QFETCH(QString, locale);
    QFETCH(QString, mascara);
    QFETCH(QString, teclas);
    QFETCH(QString, digitado);
    QFETCH(QString, saida);
    QFETCH(double, valor);
    QLocale::setDefault(local(locale));

    Form f(mascara);
    f.entra();
    QTest::keyClicks(f.edit, teclas);
    QCOMPARE(f.edit->Text(), digitado);
    f.sai();
    QCOMPARE(f.edit->Text(), saida);
    QCOMPARE(f.edit->Value(), valor);
}

void TestEditNumero::mascaraVaziaReescreveNaEntrada()
{
    Form f{QString()};
    f.entra();
    QTest::keyClicks(f.edit, "0100");
    f.sai();
    QCOMPARE(f.edit->Text(), QStringLiteral("0100"));
    f.entra();
    QCOMPARE(f.edit->Text(), QStringLiteral("100"));
    QCOMPARE(f.edit->Value(), 100.0);
    QCOMPARE(f.edit->selectedText(), QStringLiteral("100"));
}

// Typing lets "--5" through; coming back into the edit it is no number, and the user reads
// why in Portuguese.
void TestEditNumero::textoQueNaoEhNumeroAvisaEmPortugues()
{
    Form f{QString()};
    f.entra();
    QTest::keyClicks(f.edit, "--5");
    f.sai();
    MessageCollector mensagens;
    f.edit->setFocus(Qt::TabFocusReason);  // the error box takes the focus from it
    QTRY_COMPARE(mensagens.texts, QStringList{QStringLiteral("'--5' não é um número válido")});
    QCOMPARE(mensagens.icons.value(0), QMessageBox::Critical);
    try {
        f.edit->SetText(QStringLiteral("1-2"));
        QFAIL("no conversion error");
    } catch (const EConvertError& erro) {
        QCOMPARE(erro.Mensagem(), QStringLiteral("'1-2' não é um número válido"));
    }
}

// The controls' context menus speak Portuguese while a control lives; the host's texts are
// Qt's own again once the last one is gone.
void TestEditNumero::menuDeContextoEmPortugues()
{
    const auto textos = [](QLineEdit& edit) {
        QStringList lista;
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        for (const QAction* acao : menu->actions())
            if (!acao->isSeparator())
                lista << acao->text().section(u'\t', 0, 0);
        return lista;
    };
    QLineEdit doHospedeiro;
    {
        TEditNumero numero;
        TcxMoedaEdit moeda;
        TDatePicker data;
        const QStringList esperados = textos(numero);
        QCOMPARE(esperados.value(0), QStringLiteral("&Desfazer"));
        QCOMPARE(esperados.value(3), QStringLiteral("&Copiar"));
        QCOMPARE(esperados.value(6), QStringLiteral("Selecionar tudo"));
        QCOMPARE(textos(moeda), esperados);
        QCOMPARE(textos(*data.Edit()), esperados);
        QVERIFY(Sentinela::TraducaoQt::instalada());
    }
    QVERIFY(!Sentinela::TraducaoQt::instalada());
    QCOMPARE(textos(doHospedeiro).value(3), QStringLiteral("&Copy"));
}

void TestEditNumero::mascaraComMilharesNaoPerdeNumeroNaEntrada()
{
    Form f(QStringLiteral("#,##0.00"));
    f.edit->SetValue(1234.5);
    QCOMPARE(f.edit->Text(), QStringLiteral("1.234,50"));
    f.entra();
    QCOMPARE(f.edit->Text(), QStringLiteral("1234,50"));
    QCOMPARE(f.edit->Value(), 1234.5);
    f.sai();
    QCOMPARE(f.edit->Text(), QStringLiteral("1.234,50"));
    QCOMPARE(f.edit->Value(), 1234.5);
}

void TestEditNumero::escritorDeTexto()
{
    TEditNumero edit;
    edit.SetMascaraEdicao(QStringLiteral("0.00"));
    QSignalSpy mudou(&edit, &TEditNumero::OnChange);

    edit.SetText(QStringLiteral("1.234,5"));  // dots are taken as thousands separators
    QCOMPARE(edit.Text(), QStringLiteral("1234,50"));
    QCOMPARE(edit.Value(), 1234.5);
    QCOMPARE(mudou.count(), 1);

    edit.SetText(QStringLiteral("   "));
    QCOMPARE(edit.Text(), QString());
    QCOMPARE(edit.Value(), 0.0);
    QCOMPARE(mudou.count(), 1);  // clearing fires no change event

    edit.SetText(QStringLiteral("7"));
    edit.SetText(QStringLiteral("12abc"));
    QCOMPARE(edit.Text(), QString());
    QCOMPARE(edit.Value(), 0.0);

    // Text written by the program while the edit has no focus is not filtered.
    edit.SetMascaraEdicao(QString());
    edit.SetText(QStringLiteral("0100"));
    QCOMPARE(edit.Text(), QStringLiteral("100"));
}

void TestEditNumero::escritorDeTextoRecusaNaoNumero()
{
    TEditNumero edit;
    edit.SetText(QStringLiteral("5"));
    QVERIFY_THROWS_EXCEPTION(EConvertError, edit.SetText(QStringLiteral("1-2")));
    QCOMPARE(edit.Text(), QStringLiteral("5"));
    QCOMPARE(edit.Value(), 5.0);
}

void TestEditNumero::escritorDeValor()
{
    TEditNumero edit;
    edit.SetMascaraEdicao(QStringLiteral(",0.##"));
    edit.SetValue(1234.75);
    QCOMPARE(edit.MascaraEdicao(), QStringLiteral("############0"));
    QCOMPARE(edit.Text(), QStringLiteral("1235"));
    QCOMPARE(edit.Value(), 1235.0);

    edit.SetMascaraEdicao(QStringLiteral("#,##0.00"));
    edit.SetValue(-9876543.25);
    QCOMPARE(edit.Text(), QStringLiteral("-9.876.543,25"));
}

void TestEditNumero::escritorDeValorNosSeparadoresDoSistema_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("mascara");
    QTest::addColumn<QString>("texto");
    QTest::newRow("comma system, empty mask") << "pt_BR" << "" << "1,5";
    QTest::newRow("comma system, 0.00") << "pt_BR" << "0.00" << "1,50";
    QTest::newRow("dot system, empty mask") << "en_US" << "" << "1.5";
    QTest::newRow("dot system, 0.00") << "en_US" << "0.00" << "1.50";
}

void TestEditNumero::escritorDeValorNosSeparadoresDoSistema()
{
    // The number written through Value is the number shown and kept, whatever the system's
    // decimal separator (a dot must not be taken for a thousands separator and dropped).
    QFETCH(QString, locale);
    QFETCH(QString, mascara);
    QFETCH(QString, texto);
    QLocale::setDefault(QLocale(locale));
    TEditNumero edit;
    edit.SetMascaraEdicao(mascara);
    edit.SetValue(1.5);
    QCOMPARE(edit.Text(), texto);
    QCOMPARE(edit.Value(), 1.5);
}

void TestEditNumero::valorFloat_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<double>("esperado");
    QTest::newRow("Brazilian text, comma locale") << "pt_BR" << "1.234,56" << 1234.56;
    QTest::newRow("Brazilian text, dot locale") << "en_US" << "1.234,56" << 1234.56;
    QTest::newRow("negative") << "en_US" << "-0,5" << -0.5;
    QTest::newRow("empty") << "pt_BR" << "" << 0.0;
}

void TestEditNumero::valorFloat()
{
    QFETCH(QString, locale);
    QFETCH(QString, texto);
    QFETCH(double, esperado);
    QLocale::setDefault(local(locale));
    TEditNumero edit;
    edit.setText(texto);  // straight into the line edit, as typed
    QCOMPARE(edit.ValorFloat(), esperado);

    edit.setText(QStringLiteral("1-2"));
    QCOMPARE(edit.ValorFloat(), 0.0);
}

void TestEditNumero::formataFloat_data()
{
    QTest::addColumn<QString>("mascara");
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("two fixed decimals") << "0.00" << 1.5 << "1,50";
    QTest::newRow("half rounds away from zero") << "0.00" << 0.125 << "0,13";
    QTest::newRow("negative half") << "0.00" << -0.125 << "-0,13";
    QTest::newRow("carry into the integer part") << "0.0" << 9.96 << "10,0";
    QTest::newRow("optional decimals") << "0.##" << 1.5 << "1,5";
    QTest::newRow("optional decimals, whole") << "0.##" << 3.0 << "3";
    QTest::newRow("thousands") << ",0.00" << 1234567.891 << "1.234.567,89";
    QTest::newRow("negative, one section") << "#,##0.00" << -1234.5 << "-1.234,50";
    QTest::newRow("negative section") << ",0.00;-,0.00" << -5.0 << "-5,00";
    QTest::newRow("currency symbol") << "R$ ,0.00;R$ -,0.00" << -1234.5 << "R$ -1.234,50";
    QTest::newRow("currency symbol, positive") << "R$ ,0.00;R$ -,0.00" << 0.07 << "R$ 0,07";
    QTest::newRow("rounded to zero has no sign") << "0.00" << -0.001 << "0,00";
    QTest::newRow("general format") << "" << 1234.5 << "1234,5";
    QTest::newRow("thirteen digits") << "############0" << 1234567890123.0 << "1234567890123";
}

void TestEditNumero::formataFloat()
{
    QFETCH(QString, mascara);
    QFETCH(double, valor);
    QFETCH(QString, esperado);
    QCOMPARE(TEditNumero::FormataFloat(mascara, valor, QLocale(QStringLiteral("pt_BR"))), esperado);
}

namespace {
void clica(QWidget* dialogo, const char* nome)
{
    auto* botao = dialogo->findChild<QPushButton*>(QLatin1String(nome));
    QVERIFY2(botao, nome);
    botao->click();
}
}  // namespace

void TestEditNumero::ctrlCtrlAbreCalculadora()
{
    Form f(QStringLiteral("00.00"));
    f.entra();
    QString visor;
    ModalHelper calc([&](QWidget* w) {
        QCOMPARE(w->objectName(), QStringLiteral("Calculadora"));
        clica(w, "btn5");
        clica(w, "btnMultiplicacao");
        clica(w, "btn3");
        clica(w, "btnIgual");
        visor = qobject_cast<TCalculadora*>(w)->TextoVisor();
        clica(w, "btnOK");
    });
    QTest::keyClick(f.edit, Qt::Key_Control);
    QCOMPARE(calc.count(), 0);
    QTest::keyClick(f.edit, Qt::Key_Control);
    QCOMPARE(calc.count(), 1);
    QCOMPARE(visor, QStringLiteral("15"));
    QCOMPARE(f.edit->Text(), QStringLiteral("15,00"));
    QCOMPARE(f.edit->Value(), 15.0);
    QVERIFY(!f.edit->Calculadora());  // freed after use
    f.sai();
    QCOMPARE(f.edit->Text(), QStringLiteral("15,00"));
}

void TestEditNumero::calculadoraAcimaDoLimiteDaMascara()
{
    Form f(QStringLiteral("0.00"));
    f.edit->SetText(QStringLiteral("3"));
    f.entra();
    MessageCollector mensagens;
    ModalHelper calc([&](QWidget* w) {
        clica(w, "btn1");
        clica(w, "btn2");
        clica(w, "btnOK");
    });
    QTest::keyClick(f.edit, Qt::Key_Control);
    QTest::keyClick(f.edit, Qt::Key_Control);
    QCOMPARE(calc.count(), 1);
    QCOMPARE(mensagens.texts, QStringList{QStringLiteral("Número inválido!")});
    QCOMPARE(mensagens.icons.value(0), QMessageBox::Critical);
    QCOMPARE(mensagens.buttons.value(0), QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(f.edit->Text(), QString());
}

void TestEditNumero::outraTeclaEntreOsCtrlReiniciaContagem()
{
    Form f(QStringLiteral("0.00"));
    f.entra();
    ModalHelper calc([&](QWidget* w) { clica(w, "btnCancela"); });
    QTest::keyClick(f.edit, Qt::Key_Control);
    QTest::keyClick(f.edit, Qt::Key_Shift);
    QTest::keyClick(f.edit, Qt::Key_Control);
    QCOMPARE(calc.count(), 0);
    QTest::keyClick(f.edit, Qt::Key_Control);
    QCOMPARE(calc.count(), 1);
    // The count starts again after the calculator.
    QTest::keyClick(f.edit, Qt::Key_Control);
    QCOMPARE(calc.count(), 1);
}

void TestEditNumero::calculadoraCanceladaNaoMudaTexto()
{
    Form f(QStringLiteral("0.00"));
    f.edit->SetText(QStringLiteral("4"));
    f.entra();
    ModalHelper calc([&](QWidget* w) {
        clica(w, "btn2");
        clica(w, "btnCancela");
    });
    QTest::keyClick(f.edit, Qt::Key_Control);
    QTest::keyClick(f.edit, Qt::Key_Control);
    QCOMPARE(calc.count(), 1);
    QCOMPARE(f.edit->Text(), QStringLiteral("4,00"));
    QCOMPARE(f.edit->Value(), 4.0);
}

void TestEditNumero::janelaDestruidaComCalculadoraAberta()
{
    // The window goes away (closed by a timer of the host, say) while the calculator is shown:
    // the key handling that opened it must not touch the destroyed edit afterwards.
    auto* janela = new QWidget;
    QPointer<TEditNumero> edit = new TEditNumero(janela);
    janela->show();
    ModalHelper calc([&](QWidget*) { delete janela; });
    QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(edit, &ctrl);
    QKeyEvent ctrlDeNovo(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(edit, &ctrlDeNovo);
    QCOMPARE(calc.count(), 1);
    QVERIFY(edit.isNull());
}

void TestEditNumero::entradaComBrancosNaoPerdeNumero()
{
    // Entry rewrites the text as the Text property reads it, without the surrounding blanks.
    Form f{QString()};
    f.edit->QLineEdit::setText(QStringLiteral(" 100 "));
    f.entra();
    QCOMPARE(f.edit->Text(), QStringLiteral("100"));
    QCOMPARE(f.edit->Value(), 100.0);
}

void TestEditNumero::alinhamentoPadraoADireita()
{
    TEditNumero edit;
    QCOMPARE(edit.Alignment(), Qt::Alignment(Qt::AlignRight));
    QVERIFY(edit.alignment() & Qt::AlignRight);
    edit.SetAlignment(Qt::AlignHCenter);
    QVERIFY(edit.alignment() & Qt::AlignHCenter);
}

// A number typed or pasted the way a Brazilian writes it is kept whole or refused, and a refusal
// is said in Portuguese, never a silent change: before, "-3,25" in 0.00 came out "-0,25" (the
// sign took the one integer place), a pasted "1.234,56" came out "1" or "1,00", and a digit
// past the mask's room just vanished.
void TestEditNumero::formaBrasileira_data()
{
    QTest::addColumn<QString>("mascara");
    QTest::addColumn<bool>("cola");       // pasted at once, else typed key by key
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<QString>("digitado");  // text while the edit has focus
    QTest::addColumn<QString>("saida");     // text after focus leaves
    QTest::addColumn<double>("valor");
    QTest::addColumn<bool>("recusa");     // the edit said why it refused something

    QTest::newRow("0.00: -3,25 typed") << "0.00" << false << "-3,25" << "-3,25" << "-3,25" << -3.25 << false;
    QTest::newRow("0.00: -3,25 pasted") << "0.00" << true << "-3,25" << "-3,25" << "-3,25" << -3.25 << false;
    QTest::newRow("#,##0.00: 1.234,56 pasted") << "#,##0.00" << true << "1.234,56" << "1.234,56" << "1.234,56"
                                             << 1234.56 << false;
    QTest::newRow("#,##0.00: 1.234,56 typed") << "#,##0.00" << false << "1.234,56" << "1.234,56" << "1.234,56"
                                            << 1234.56 << false;
    QTest::newRow("###,##0.00: 123.456,78 pasted") << "###,##0.00" << true << "123.456,78" << "123.456,78"
                                                 << "123.456,78" << 123456.78 << false;
    QTest::newRow("empty mask: 1.234,56 pasted, no decimals here") << "" << true << "1.234,56" << "" << "" << 0.0
                                                                 << true;
    QTest::newRow("0.00: 1.234,56 pasted, more than the mask holds") << "0.00" << true << "1.234,56" << "" << ""
                                                                   << 0.0 << true;
    QTest::newRow("#,##0.00: 1.234.567,89 pasted, more than the mask holds")
        << "#,##0.00" << true << "1.234.567,89" << "" << "" << 0.0 << true;
    QTest::newRow("#,##0.00: 12.34 pasted, no thousands group") << "#,##0.00" << true << "12.34" << "" << ""
                                                               << 0.0 << true;
    QTest::newRow("#,##0.00: 1.23 typed and left, a short group") << "#,##0.00" << false << "1.23" << "1.23" << ""
                                                                  << 0.0 << false;
    QTest::newRow("0.00: 12 typed, the 2 refused and said") << "0.00" << false << "12" << "1" << "1,00" << 1.0
                                                           << true;
    QTest::newRow("0.00: 1,567 typed, the 7 refused and said") << "0.00" << false << "1,567" << "1,56" << "1,56"
                                                              << 1.56 << true;
}

void TestEditNumero::formaBrasileira()
{
    QFETCH(QString, mascara);
    QFETCH(bool, cola);
    QFETCH(QString, entrada);
    QFETCH(QString, digitado);
    QFETCH(QString, saida);
    QFETCH(double, valor);
    QFETCH(bool, recusa);

    Form f(mascara);
    f.entra();
    if (cola) {
        QApplication::clipboard()->setText(entrada);
        QTest::keyClick(f.edit, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(f.edit, entrada);
    }
    QCOMPARE(f.edit->Text(), digitado);
    QCOMPARE(!f.edit->MensagemRecusa().isEmpty(), recusa);
    if (recusa) {
        QVERIFY2(f.edit->MensagemRecusa().contains(QStringLiteral("número")), qPrintable(f.edit->MensagemRecusa()));
        QCOMPARE(QToolTip::text(), f.edit->MensagemRecusa());
    }
    f.sai();
    QCOMPARE(f.edit->Text(), saida);
    QCOMPARE(f.edit->Value(), valor);
    if (!digitado.isEmpty() && saida.isEmpty())  // left as no number: said, not read as another
        QVERIFY(!f.edit->MensagemRecusa().isEmpty());
}

QTEST_MAIN(TestEditNumero)
#include "test_editnumero.moc"
