// Widget tests of TcxMoedaEdit: cash-register typing, the currency symbol, negatives, the
// length limits, the keys that zero the amount and the drop-down calculator.

#include "EditNumero.h"
#include "cxCurrencyCalcEdit.h"
#include "PaletaEscura.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

struct Form {
    QWidget janela;
    TcxMoedaEdit* edit;

    Form()
    {
        auto* layout = new QVBoxLayout(&janela);
        edit = new TcxMoedaEdit(&janela);
        edit->setObjectName(QStringLiteral("edtValor"));
        layout->addWidget(edit);
        janela.show();
        janela.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        edit->setFocus();
    }
};

// Keys of a row: digits and '.', 'B' for Backspace, 'A' for select-all.
void tecla(QWidget* w, QChar c)
{
    if (c == u'B')
        QTest::keyClick(w, Qt::Key_Backspace);
    else if (c == u'A')
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    else
        QTest::keyClick(w, c.toLatin1());
}

QColor corDoTexto(const TcxMoedaEdit* edit) { return edit->palette().color(QPalette::Text); }

}  // namespace

class TestMoedaEdit : public QObject {
    Q_OBJECT

private slots:
    void novoEdit();
    void novoEditMantemZeroAoPassarPeloFoco();
    void digitacao_data();
    void digitacao();
    void escreverValue_data();
    void escreverValue();
    void limiteDeCaracteres_data();
    void limiteDeCaracteres();
    void negativoVermelho();
    void paletaEscura();
    void zeraComEscapeEDelete_data();
    void zeraComEscapeEDelete();
    void somenteLeituraIgnoraDigitos();
    void backspaceSemDigitoDaZero();
    void operadorAbreCalculadora_data();
    void operadorAbreCalculadora();
    void erroDaCalculadoraViraZero();
    void calculadoraCanceladaMantemValor();
    void valorArmazenadoAcompanhaDigitacao();
};

void TestMoedaEdit::novoEdit()
{
    TcxMoedaEdit edit;
    QCOMPARE(edit.text(), QStringLiteral("0,00"));
    QCOMPARE(edit.Value(), 0.0);
    QVERIFY(edit.alignment() & Qt::AlignRight);
    QVERIFY(edit.NegativoVermelho());
    QVERIFY(!edit.AceitaNegativo());
    QVERIFY(!edit.MostrarSimboloMoeda());
    QCOMPARE(edit.ActiveProperties()->FDisplayFormat, QStringLiteral(",0.00;-,0.00"));
    QCOMPARE(edit.ActiveProperties()->FEditFormat, QStringLiteral(",0.00;-,0.00"));
    QVERIFY(qobject_cast<TcxCurrencyCalcProperties*>(edit.ActiveProperties()));
    QCOMPARE(TcxMoedaEdit::GetPropertiesClass(), &TcxCurrencyCalcProperties::staticMetaObject);
    edit.SetSimboloMoeda(true);
    QCOMPARE(edit.ActiveProperties()->FDisplayFormat, QStringLiteral("R$ ,0.00;R$ -,0.00"));
}

// A new edit holds the amount it shows: 0,00 stays 0,00 when the focus comes and goes.
void TestMoedaEdit::novoEditMantemZeroAoPassarPeloFoco()
{
    QWidget janela;
    auto* layout = new QVBoxLayout(&janela);
    auto* outro = new QLineEdit(&janela);
    auto* edit = new TcxMoedaEdit(&janela);
    layout->addWidget(outro);
    layout->addWidget(edit);
    janela.show();
    janela.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&janela));
    QCOMPARE(edit->EditValue(), QVariant(0.0));
    for (int vez = 0; vez < 2; ++vez) {
        edit->setFocus(Qt::TabFocusReason);
        QCOMPARE(edit->text(), QStringLiteral("0,00"));
        outro->setFocus(Qt::TabFocusReason);
        QCOMPARE(edit->text(), QStringLiteral("0,00"));
        QCOMPARE(edit->Value(), 0.0);
    }
}

void TestMoedaEdit::digitacao_data()
{
    QTest::addColumn<bool>("simbolo");
    QTest::addColumn<bool>("negativo");
    QTest::addColumn<QString>("teclas");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<double>("valor");

    QTest::newRow("5, 3, 7 from the right") << false << false << "537" << "5,37" << 5.37;
    QTest::newRow("five digits") << false << false << "12345" << "123,45" << 123.45;
    QTest::newRow("backspace") << false << false << "12345B" << "12,34" << 12.34;
    QTest::newRow("backspace on 0,05") << false << false << "5B" << "0,00" << 0.0;
    QTest::newRow("thousands") << false << false << "123456" << "1.234,56" << 1234.56;
    QTest::newRow("with symbol") << true << false << "12345" << "R$ 123,45" << 123.45;
    QTest::newRow("with symbol, backspace") << true << false << "123456B" << "R$ 123,45"
                                            << 123.45;
    QTest::newRow("select all then 7") << false << false << "12345A7" << "0,07" << 0.07;
    QTest::newRow("letters and others do nothing") << false << false << "1a2=x#3" << "1,23" << 1.23;
    QTest::newRow("dot without negatives") << false << false << "123." << "1,23" << 1.23;
    QTest::newRow("dot toggles the sign") << false << true << "123." << "-1,23" << -1.23;
    QTest::newRow("dot twice") << false << true << "123.." << "1,23" << 1.23;
    QTest::newRow("digits after the sign") << false << true << "1.2" << "-0,12" << -0.12;
    QTest::newRow("negative with symbol") << true << true << "1234." << "R$ -12,34" << -12.34;
}

void TestMoedaEdit::digitacao()
{
    QFETCH(bool, simbolo);
    QFETCH(bool, negativo);
    QFETCH(QString, teclas);
    QFETCH(QString, texto);
    QFETCH(double, valor);
    Form f;
    f.edit->SetSimboloMoeda(simbolo);
    f.edit->SetAceitaNegativo(negativo);
    for (const QChar c : teclas)
        tecla(f.edit, c);
    QCOMPARE(f.edit->text(), texto);
    QCOMPARE(f.edit->Value(), valor);
    QCOMPARE(f.edit->cursorPosition(), int(texto.size()));
}

void TestMoedaEdit::escreverValue_data()
{
    QTest::addColumn<bool>("simbolo");
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("texto");
    QTest::newRow("plain") << false << 1234.5 << "1.234,50";
    QTest::newRow("negative") << false << -1234.5 << "-1.234,50";
    QTest::newRow("symbol") << true << 1234.5 << "R$ 1.234,50";
    QTest::newRow("symbol, negative") << true << -0.5 << "R$ -0,50";
}

void TestMoedaEdit::escreverValue()
{
    QFETCH(bool, simbolo);
    QFETCH(double, valor);
    QFETCH(QString, texto);
    TcxMoedaEdit edit;
    edit.SetValue(valor);
    edit.SetSimboloMoeda(simbolo);  // the formats change at once
    QCOMPARE(edit.text(), texto);
    QCOMPARE(edit.Value(), valor);
}

void TestMoedaEdit::limiteDeCaracteres_data()
{
    QTest::addColumn<bool>("simbolo");
    QTest::addColumn<QString>("cheio");
    QTest::addColumn<QString>("depoisDoBackspace");
    QTest::newRow("without symbol: 20 characters")
        << false << "1.234.567.890.123,45" << "123.456.789.012,34";
    QTest::newRow("with symbol: 23 characters")
        << true << "R$ 1.234.567.890.123,45" << "R$ 123.456.789.012,34";
}

void TestMoedaEdit::limiteDeCaracteres()
{
    QFETCH(bool, simbolo);
    QFETCH(QString, cheio);
    QFETCH(QString, depoisDoBackspace);
    Form f;
    f.edit->SetSimboloMoeda(simbolo);
    QTest::keyClicks(f.edit, "12345678901234");
    QCOMPARE(f.edit->text().size(), cheio.size() - 2);  // 18 or 21: still below the limit
    QTest::keyClicks(f.edit, "5");
    QCOMPARE(f.edit->text(), cheio);
    QTest::keyClicks(f.edit, "67");
    QCOMPARE(f.edit->text(), cheio);  // further digits are ignored
    QTest::keyClick(f.edit, Qt::Key_Backspace);
    QCOMPARE(f.edit->text(), depoisDoBackspace);
    QCOMPARE(f.edit->Value(), 123456789012.34);
}

void TestMoedaEdit::negativoVermelho()
{
    Form f;
    f.edit->SetAceitaNegativo(true);
    QTest::keyClicks(f.edit, "5.");
    QCOMPARE(f.edit->Value(), -0.05);
    QCOMPARE(corDoTexto(f.edit), QColor(Qt::red));
    QTest::keyClicks(f.edit, ".");
    QCOMPARE(corDoTexto(f.edit), QColor(Qt::black));

    // With NegativoVermelho off the colour is left as it is.
    f.edit->SetNegativoVermelho(false);
    QTest::keyClicks(f.edit, ".");
    QCOMPARE(f.edit->Value(), -0.05);
    QCOMPARE(corDoTexto(f.edit), QColor(Qt::black));
}

void TestMoedaEdit::zeraComEscapeEDelete_data()
{
    QTest::addColumn<bool>("somenteLeitura");
    QTest::addColumn<int>("tecla");
    QTest::newRow("Escape") << false << int(Qt::Key_Escape);
    QTest::newRow("Delete") << false << int(Qt::Key_Delete);
    QTest::newRow("Escape, read-only") << true << int(Qt::Key_Escape);
    QTest::newRow("Delete, read-only") << true << int(Qt::Key_Delete);
}

void TestMoedaEdit::zeraComEscapeEDelete()
{
    QFETCH(bool, somenteLeitura);
    QFETCH(int, tecla);
    Form f;
    f.edit->SetValue(1234.56);
    f.edit->Properties()->FReadOnly = somenteLeitura;
    emit f.edit->Properties()->Changed();
    f.edit->setCursorPosition(0);
    QTest::keyClick(f.edit, Qt::Key(tecla));
    QCOMPARE(f.edit->Value(), 0.0);
    QCOMPARE(f.edit->text(), QStringLiteral("0,00"));
    QCOMPARE(f.edit->cursorPosition(), 4);
}

void TestMoedaEdit::somenteLeituraIgnoraDigitos()
{
    Form f;
    f.edit->SetValue(12.5);
    f.edit->Properties()->FReadOnly = true;
    emit f.edit->Properties()->Changed();
    QTest::keyClicks(f.edit, "34");
    QTest::keyClick(f.edit, Qt::Key_Backspace);
    QCOMPARE(f.edit->text(), QStringLiteral("12,50"));
}

void TestMoedaEdit::backspaceSemDigitoDaZero()
{
    Form f;
    f.edit->SetEditValue(QVariant());  // no value: the edit is empty
    QCOMPARE(f.edit->text(), QString());
    QTest::keyClick(f.edit, Qt::Key_Backspace);
    QCOMPARE(f.edit->text(), QStringLiteral("0,00"));
    QCOMPARE(f.edit->Value(), 0.0);
}

void TestMoedaEdit::operadorAbreCalculadora_data()
{
    QTest::addColumn<bool>("negativo");
    QTest::addColumn<bool>("somenteLeitura");
    QTest::addColumn<char>("operador");
    QTest::addColumn<QString>("operando");
    QTest::addColumn<double>("resultado");
    QTest::newRow("+ begins an addition") << false << false << '+' << "5" << 15.0;
    QTest::newRow("* on a read-only edit") << false << true << '*' << "3" << 30.0;
    QTest::newRow("/") << false << false << '/' << "4" << 2.5;
    QTest::newRow("negative result made positive") << false << false << '-' << "25,5" << 15.5;
    QTest::newRow("negative result kept") << true << false << '-' << "25,5" << -15.5;
}

void TestMoedaEdit::operadorAbreCalculadora()
{
    QFETCH(bool, negativo);
    QFETCH(bool, somenteLeitura);
    QFETCH(char, operador);
    QFETCH(QString, operando);
    QFETCH(double, resultado);
    Form f;
    f.edit->SetAceitaNegativo(negativo);
    f.edit->SetValue(10);
    f.edit->Properties()->FReadOnly = somenteLeitura;
    emit f.edit->Properties()->Changed();
    QSignalSpy fechou(f.edit, &TcxCustomCalcEdit::OnCloseUp);

    QTest::keyClick(f.edit, operador);
    TCalculadora* calc = f.edit->Calculadora();
    QVERIFY(calc);
    QVERIFY(calc->isVisible());
    QVERIFY(f.edit->IsDroppedDown());
    QCOMPARE(f.edit->text(), QStringLiteral("10,00"));  // the operator itself typed nothing
    QTest::keyClicks(calc, operando);
    QTest::keyClick(calc, Qt::Key_Return);
    QVERIFY(!calc->isVisible());
    QVERIFY(!f.edit->IsDroppedDown());
    QCOMPARE(fechou.count(), 1);
    QCOMPARE(f.edit->Value(), resultado);
    QCOMPARE(f.edit->text(), TEditNumero::FormataFloat(QStringLiteral(",0.00;-,0.00"), resultado,
                                                       QLocale(QStringLiteral("pt_BR"))));
    QCOMPARE(f.edit->selectedText(), f.edit->text());  // AutoSelect
}

void TestMoedaEdit::erroDaCalculadoraViraZero()
{
    Form f;
    f.edit->SetValue(10);
    QTest::keyClick(f.edit, '/');
    TCalculadora* calc = f.edit->Calculadora();
    QVERIFY(calc);
    QTest::keyClicks(calc, "0=");
    QCOMPARE(calc->TextoVisor(), QStringLiteral("Erro"));
    QTest::keyClick(calc, Qt::Key_Return);
    QCOMPARE(f.edit->text(), QStringLiteral("0,00"));
    QCOMPARE(f.edit->Value(), 0.0);
    QVERIFY(!f.edit->EditValue().isNull());
}

void TestMoedaEdit::calculadoraCanceladaMantemValor()
{
    Form f;
    f.edit->SetValue(10);
    QTest::keyClick(f.edit, '+');
    TCalculadora* calc = f.edit->Calculadora();
    QVERIFY(calc);
    QTest::keyClicks(calc, "5");
    QTest::keyClick(calc, Qt::Key_Escape);
    QVERIFY(!calc->isVisible());
    QCOMPARE(f.edit->Value(), 10.0);
    QCOMPARE(f.edit->text(), QStringLiteral("10,00"));

    // The same calculator drops down again.
    QTest::keyClick(f.edit, Qt::Key_F4);
    QCOMPARE(f.edit->Calculadora(), calc);
    QVERIFY(calc->isVisible());
    QCOMPARE(calc->Valor(), 10.0);
    QTest::keyClick(calc, Qt::Key_Escape);
}

void TestMoedaEdit::valorArmazenadoAcompanhaDigitacao()
{
    Form f;
    QSignalSpy armazenado(f.edit, &TcxMoedaEdit::OnValorArmazenado);
    QTest::keyClicks(f.edit, "12");
    QTest::keyClick(f.edit, Qt::Key_Escape);
    QCOMPARE(armazenado.count(), 3);
    QCOMPARE(armazenado.at(0).at(0).toDouble(), 0.01);
    QCOMPARE(armazenado.at(1).at(0).toDouble(), 0.12);
    QCOMPARE(armazenado.at(2).at(0).toDouble(), 0.0);
}

// Under a dark palette a positive value reads in the palette's text colour (before, black on the
// dark field), a negative one in red that still reads there.
void TestMoedaEdit::paletaEscura()
{
    const WindowsTest::PaletaDaAplicacao escura(WindowsTest::paletaEscura());
    Form f;
    f.edit->SetAceitaNegativo(true);
    f.edit->SetValue(1234.5);
    QTest::keyClicks(f.edit, "5");
    QVERIFY(f.edit->Value() > 0);
    const QColor fundo = f.edit->palette().color(QPalette::Base);
    QVERIFY2(WindowsTest::contraste(corDoTexto(f.edit), fundo) >= 4.5, qPrintable(corDoTexto(f.edit).name()));
    QTest::keyClicks(f.edit, ".");
    QVERIFY(f.edit->Value() < 0);
    QVERIFY2(WindowsTest::contraste(corDoTexto(f.edit), fundo) >= 3.0, qPrintable(corDoTexto(f.edit).name()));
    QTest::keyClicks(f.edit, ".");
    QVERIFY2(WindowsTest::contraste(corDoTexto(f.edit), fundo) >= 4.5, qPrintable(corDoTexto(f.edit).name()));
    if (!qEnvironmentVariableIsEmpty("SENTINELA_SCREENSHOTS")) {
        auto* negativo = new TcxMoedaEdit(&f.janela);
        negativo->SetAceitaNegativo(true);
        negativo->SetValue(-42.1);
        f.janela.layout()->addWidget(negativo);
        f.janela.adjustSize();
        QTest::qWait(20);
        QVERIFY(f.janela.grab().save(qEnvironmentVariable("SENTINELA_SCREENSHOTS") +
                                     QStringLiteral("/controls-moedaedit-escuro.png")));
    }
}

QTEST_MAIN(TestMoedaEdit)
#include "test_moedaedit.moc"
