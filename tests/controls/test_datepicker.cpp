// Widget tests of TDatePicker and its calendar pop-up TDropDown.

#include "Calendario.h"
#include "DatePicker.h"
#include "EditNumero.h"
#include "ModalHelper.h"
#include "PaletaEscura.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// A window with a picker and an ordinary edit to move the focus to.
struct Form {
    QWidget janela;
    TDatePicker* picker;
    QLineEdit* outro;

    Form()
    {
        auto* layout = new QVBoxLayout(&janela);
        outro = new QLineEdit(&janela);
        picker = new TDatePicker(&janela);
        layout->addWidget(outro);
        layout->addWidget(picker);
        janela.show();
        janela.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        outro->setFocus();
    }
    void digita(const QString& digitos)
    {
        picker->SetFocus();
        QVERIFY(picker->Edit()->hasFocus());
        picker->Edit()->selectAll();
        QTest::keyClick(picker->Edit(), Qt::Key_Delete);
        QTest::keyClick(picker->Edit(), Qt::Key_Home);
        QTest::keyClicks(picker->Edit(), digitos);
    }
};

const QDate Natal(2023, 12, 25);

}  // namespace

class TestDatePicker : public QObject {
    Q_OBJECT

private slots:
    void valoresIniciais();
    void escreverDateCortaHora();
    void escreverText_data();
    void escreverText();
    void enterConverte_data();
    void enterConverte();
    void shiftEnterNaoConverte();
    void saidaComMascaraEmBranco();
    void saidaConverteEEntradaFocaEdit();
    void onExitDoUsuarioSubstituiConversao();
    void erroDeConversaoComHandler();
    void erroDeConversaoLevantado();
    void enterComErroLevantadoTerminaATecla();
    void duploCliqueNoEditPoeHoje();
    void popupSemDataMostraHojeEFechaNoDuploClique();
    void duploCliqueNoCabecalhoMantemPopup();
    void popupFechaAoPerderAtivacao();
    void enabledESetFocus();
    void calendarioEmPortugues();
    void cabecalhoDoCalendario_data();
    void cabecalhoDoCalendario();
    void dataInvalidaDita_data();
    void dataInvalidaDita();
};

void TestDatePicker::valoresIniciais()
{
    TDatePicker picker;
    QCOMPARE(picker.Date(), QDate::currentDate());
    QCOMPARE(picker.size(), QSize(120, 21));
    QVERIFY(picker.Enabled());
    QVERIFY(!picker.IsDroppedDown());
    QCOMPARE(picker.Button()->width(), 18);
    QVERIFY(!picker.Button()->icon().isNull());
    QCOMPARE(picker.Calendario()->windowTitle(), QStringLiteral("Selecione uma data"));
    QCOMPARE(picker.property("TodayCaption").toString(), QStringLiteral(R"("Hoje: "d " de " mmmm, yyy)"));
    QVERIFY(picker.findChild<QCalendarWidget*>(QStringLiteral("Calendario")));
}

void TestDatePicker::escreverDateCortaHora()
{
    TDatePicker picker;
    QSignalSpy mudou(&picker, &TDatePicker::OnChange);
    picker.SetDate(QDateTime(Natal, QTime(17, 45)));
    QCOMPARE(picker.Date(), Natal);
    QCOMPARE(picker.Text(), QStringLiteral("25/12/2023"));
    QCOMPARE(picker.EditText(), QStringLiteral("25/12/2023"));
    QVERIFY(mudou.count() >= 1);

    picker.SetDate(QDate());
    QCOMPARE(picker.Text(), QString());
    QCOMPARE(picker.EditText(), TDatePicker::MascaraEmBranco());
    QCOMPARE(TDatePicker::MascaraEmBranco(), QStringLiteral("  /  /    "));
}

void TestDatePicker::escreverText_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QDate>("data");
    QTest::addColumn<QString>("mostrado");
    QTest::newRow("a date") << "01/02/2024" << QDate(2024, 2, 1) << "01/02/2024";
    QTest::newRow("no date keeps the date, shows the text") << "32/13/2024" << Natal << "32/13/2024";
    QTest::newRow("29 February of a leap year") << "29/02/2024" << QDate(2024, 2, 29) << "29/02/2024";
    QTest::newRow("empty clears") << "" << QDate() << "  /  /    ";
    QTest::newRow("blanks around a date") << " 05/06/2024 " << QDate(2024, 6, 5) << "05/06/2024";
    QTest::newRow("one-digit day and month") << "5/6/2024" << QDate(2024, 6, 5) << "05/06/2024";
    QTest::newRow("two-digit year") << "05/06/24" << QDate(2024, 6, 5) << "05/06/2024";
}

void TestDatePicker::escreverText()
{
    QFETCH(QString, texto);
    QFETCH(QDate, data);
    QFETCH(QString, mostrado);
    TDatePicker picker;
    picker.SetDate(Natal);
    picker.SetText(texto);
    QCOMPARE(picker.Date(), data);
    QCOMPARE(picker.EditText(), mostrado);
}

void TestDatePicker::enterConverte_data()
{
    QTest::addColumn<QString>("digitos");
    QTest::addColumn<QDate>("data");
    QTest::addColumn<QString>("mostrado");
    QTest::newRow("valid date") << "15032024" << QDate(2024, 3, 15) << "15/03/2024";
    QTest::newRow("31/02/2024 restores the previous date") << "31022024" << Natal << "25/12/2023";
    QTest::newRow("half typed restores the previous date") << "1503" << Natal << "25/12/2023";
}

void TestDatePicker::enterConverte()
{
    QFETCH(QString, digitos);
    QFETCH(QDate, data);
    QFETCH(QString, mostrado);
    Form f;
    f.picker->SetDate(Natal);
    f.digita(digitos);
    QSignalSpy mudou(f.picker, &TDatePicker::OnChange);
    QTest::keyClick(f.picker->Edit(), Qt::Key_Return);
    QCOMPARE(f.picker->Date(), data);
    QCOMPARE(f.picker->EditText(), mostrado);
    QVERIFY(mudou.count() >= 1);
}

void TestDatePicker::shiftEnterNaoConverte()
{
    Form f;
    f.picker->SetDate(Natal);
    f.digita(QStringLiteral("15032024"));
    QSignalSpy teclas(f.picker, &TDatePicker::OnKeyDown);
    QTest::keyClick(f.picker->Edit(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(f.picker->Date(), Natal);
    QCOMPARE(f.picker->EditText(), QStringLiteral("15/03/2024"));
    bool viuEnter = false;
    for (const auto& argumentos : teclas)
        if (argumentos.at(0).toInt() == Qt::Key_Return
            && argumentos.at(1).value<Qt::KeyboardModifiers>() == Qt::ShiftModifier)
            viuEnter = true;
    QVERIFY(viuEnter);

    QTest::keyClick(f.picker->Edit(), Qt::Key_Enter, Qt::KeypadModifier);  // keypad Enter converts
    QCOMPARE(f.picker->Date(), QDate(2024, 3, 15));
}

void TestDatePicker::saidaComMascaraEmBranco()
{
    Form f;
    f.picker->SetDate(Natal);
    f.digita(QString());
    QCOMPARE(f.picker->EditText(), TDatePicker::MascaraEmBranco());
    QSignalSpy mudou(f.picker, &TDatePicker::OnChange);
    f.outro->setFocus(Qt::TabFocusReason);
    QCOMPARE(f.picker->Date(), QDate());
    QCOMPARE(f.picker->Text(), QString());
    QCOMPARE(mudou.count(), 1);
}

void TestDatePicker::saidaConverteEEntradaFocaEdit()
{
    Form f;
    f.picker->setFocus(Qt::TabFocusReason);  // focus lands on the picker itself ...
    QVERIFY(f.picker->Edit()->hasFocus());   // ... and moves on into its edit
    f.digita(QStringLiteral("01012025"));
    f.outro->setFocus(Qt::TabFocusReason);
    QCOMPARE(f.picker->Date(), QDate(2025, 1, 1));
}

void TestDatePicker::onExitDoUsuarioSubstituiConversao()
{
    Form f;
    f.picker->SetDate(Natal);
    int saidas = 0;
    f.picker->OnExit = [&](QObject* sender) {
        QCOMPARE(sender, f.picker);
        ++saidas;
    };
    f.digita(QStringLiteral("01012025"));
    f.outro->setFocus(Qt::TabFocusReason);
    QCOMPARE(saidas, 1);
    QCOMPARE(f.picker->Date(), Natal);  // no conversion ran
}

void TestDatePicker::erroDeConversaoComHandler()
{
    TDatePicker picker;
    picker.SetDate(Natal);
    QString recebido;
    QDate anterior;
    picker.OnDateConvertError = [&](QObject*, const QString& texto, QDate& data, bool&) {
        recebido = texto;
        anterior = data;
        data = QDate(2000, 1, 1);
    };
    picker.SetEditText(QStringLiteral("31/02/2024"));
    picker.ConverteTexto();
    QCOMPARE(recebido, QStringLiteral("31/02/2024"));
    QCOMPARE(anterior, Natal);
    QCOMPARE(picker.Date(), QDate(2000, 1, 1));
    QCOMPARE(picker.EditText(), QStringLiteral("01/01/2000"));
}

void TestDatePicker::erroDeConversaoLevantado()
{
    TDatePicker picker;
    picker.SetDate(Natal);
    picker.OnDateConvertError = [](QObject*, const QString&, QDate&, bool& levanta) { levanta = true; };
    QSignalSpy mudou(&picker, &TDatePicker::OnChange);
    picker.SetEditText(QStringLiteral("31/02/2024"));
    mudou.clear();
    QVERIFY_THROWS_EXCEPTION(EConvertError, picker.ConverteTexto());
    QCOMPARE(picker.Date(), QDate());
    QCOMPARE(mudou.count(), 0);  // the failure skips the change event
}

void TestDatePicker::enterComErroLevantadoTerminaATecla()
{
    // A raised conversion failure ends the handling of the Enter key: it is reported, and
    // OnKeyDown and OnKeyPress never see the key.
    Form f;
    f.picker->SetDate(Natal);
    f.picker->OnDateConvertError = [](QObject*, const QString&, QDate&, bool& levanta) { levanta = true; };
    f.digita(QStringLiteral("31022024"));
    QSignalSpy desce(f.picker, &TDatePicker::OnKeyDown);
    QSignalSpy tecla(f.picker, &TDatePicker::OnKeyPress);
    MessageCollector mensagens;
    QTest::keyClick(f.picker->Edit(), Qt::Key_Return);
    QCOMPARE(mensagens.texts, QStringList{QStringLiteral("'31/02/2024' não é uma data válida")});
    QCOMPARE(mensagens.icons.value(0), QMessageBox::Critical);
    QCOMPARE(f.picker->Date(), QDate());
    QCOMPARE(desce.count(), 0);
    QCOMPARE(tecla.count(), 0);

    // Without a failure the key goes on as usual.
    f.janela.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.janela));
    f.digita(QStringLiteral("15032024"));
    desce.clear();
    QTest::keyClick(f.picker->Edit(), Qt::Key_Return);
    QCOMPARE(f.picker->Date(), QDate(2024, 3, 15));
    QCOMPARE(desce.count(), 1);
}

void TestDatePicker::duploCliqueNoEditPoeHoje()
{
    Form f;
    f.picker->SetDate(Natal);
    QTest::mouseDClick(f.picker->Edit(), Qt::LeftButton);
    QCOMPARE(f.picker->Date(), QDate::currentDate());
}

namespace {
QWidget* vistaDoCalendario(TDropDown* popup)
{
    auto* vista = popup->Calendario->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    return vista ? vista->viewport() : nullptr;
}
}  // namespace

void TestDatePicker::popupSemDataMostraHojeEFechaNoDuploClique()
{
    Form f;
    f.picker->Clear();
    QSignalSpy clique(f.picker, &TDatePicker::OnClick);
    QTest::mouseClick(f.picker->Button(), Qt::LeftButton);
    TDropDown* popup = f.picker->Calendario();
    QVERIFY(popup->isVisible());
    QVERIFY(f.picker->IsDroppedDown());
    QCOMPARE(clique.count(), 1);
    QCOMPARE(popup->Calendario->selectedDate(), QDate::currentDate());
    QCOMPARE(popup->pos(), f.picker->mapToGlobal(QPoint(0, f.picker->height())));
    QCOMPARE(popup->size(), popup->Calendario->size() + QSize(2, 2));

    // Double click on a day cell below the header closes it with the calendar's date.
    QWidget* vista = vistaDoCalendario(popup);
    QVERIFY(vista);
    const QPoint dia = vista->mapFrom(popup->Calendario, QPoint(popup->Calendario->width() / 2,
                                                                popup->TopoDosDias() + 5));
    popup->Calendario->setSelectedDate(QDate::currentDate());
    QTest::mouseDClick(vista, Qt::LeftButton, Qt::NoModifier, dia);
    QVERIFY(!popup->isVisible());
    QVERIFY(!f.picker->IsDroppedDown());
    QCOMPARE(f.picker->Date(), popup->Calendario->selectedDate());
    QVERIFY(f.picker->Date().isValid());
    QVERIFY(f.picker->Edit()->hasFocus());
}

void TestDatePicker::duploCliqueNoCabecalhoMantemPopup()
{
    Form f;
    f.picker->SetDate(Natal);
    QTest::mouseClick(f.picker->Button(), Qt::LeftButton);
    TDropDown* popup = f.picker->Calendario();
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->Calendario->selectedDate(), Natal);
    QVERIFY(popup->TopoDosDias() > 0);

    // The day-name row and the navigation bar above the days are header.
    QWidget* vista = vistaDoCalendario(popup);
    const QPoint nomes = vista->mapFrom(popup->Calendario, QPoint(popup->Calendario->width() / 2,
                                                                  popup->TopoDosDias() - 3));
    QTest::mouseDClick(vista, Qt::LeftButton, Qt::NoModifier, nomes);
    QVERIFY(popup->isVisible());
    popup->CalendarioDblClick(QPoint(5, 5));
    QVERIFY(popup->isVisible());
    QVERIFY(f.picker->IsDroppedDown());
    QCOMPARE(f.picker->Date(), Natal);
}

void TestDatePicker::popupFechaAoPerderAtivacao()
{
    Form f;
    f.picker->SetDate(Natal);
    QTest::mouseClick(f.picker->Button(), Qt::LeftButton);
    TDropDown* popup = f.picker->Calendario();
    popup->Calendario->setSelectedDate(QDate(2024, 6, 10));
    QTest::keyClick(popup->Calendario, Qt::Key_Escape);  // Qt closes a pop-up on Escape
    QVERIFY(!popup->isVisible());
    QVERIFY(!f.picker->IsDroppedDown());
    QCOMPARE(f.picker->Date(), QDate(2024, 6, 10));

    // It opens again: shown and hidden, never recreated.
    QTest::mouseClick(f.picker->Button(), Qt::LeftButton);
    QCOMPARE(f.picker->Calendario(), popup);
    QVERIFY(popup->isVisible());
    popup->FormDeactivate();
    QVERIFY(!popup->isVisible());
    QVERIFY(!f.picker->IsDroppedDown());
}

void TestDatePicker::enabledESetFocus()
{
    Form f;
    f.picker->SetEnabled(false);
    QVERIFY(!f.picker->Edit()->isEnabled());
    QVERIFY(!f.picker->Button()->isEnabled());
    QVERIFY(!f.picker->Enabled());
    f.picker->SetFocus();
    QCOMPARE(QApplication::focusWidget(), f.picker);

    f.outro->setFocus();
    f.picker->SetEnabled(true);
    QVERIFY(f.picker->Edit()->isEnabled());
    QVERIFY(f.picker->Button()->isEnabled());
    f.picker->SetFocus();
    QCOMPARE(QApplication::focusWidget(), f.picker->Edit());
}

// The calendar names the months and the days of the week in Portuguese, whatever the
// machine's regional settings, and the week begins on Sunday.
void TestDatePicker::calendarioEmPortugues()
{
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TDatePicker picker;
    QLocale::setDefault(antes);
    QCalendarWidget* calendario = picker.findChild<QCalendarWidget*>(QStringLiteral("Calendario"));
    QVERIFY(calendario);
    calendario->setSelectedDate(QDate(2024, 3, 5));
    calendario->setCurrentPage(2024, 3);
    const auto* mes = calendario->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    QVERIFY(mes);
    QCOMPARE(mes->text(), QStringLiteral("março"));
    QCOMPARE(calendario->firstDayOfWeek(), Qt::Sunday);
    const auto* vista = calendario->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    QVERIFY(vista);
    QCOMPARE(vista->model()->index(0, 0).data().toString(), QStringLiteral("dom."));
}

// The names of the weekdays read on their row, under the light palette and under a dark one
// (before, white on white there).
void TestDatePicker::cabecalhoDoCalendario_data()
{
    QTest::addColumn<bool>("escura");
    QTest::newRow("light palette") << false;
    QTest::newRow("dark palette") << true;
}

void TestDatePicker::cabecalhoDoCalendario()
{
    QFETCH(bool, escura);
    const WindowsTest::PaletaDaAplicacao paleta(escura ? WindowsTest::paletaEscura() : QApplication::palette());
    TDropDown popup;
    popup.Mostra(0, 0, QDate(2024, 2, 29));
    const auto* vista = popup.Calendario->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    QVERIFY(vista && vista->model());
    for (int coluna = 0; coluna < 7; ++coluna) {
        const QModelIndex dia = vista->model()->index(0, coluna);
        const QColor texto = dia.data(Qt::ForegroundRole).value<QBrush>().color();
        const QColor fundo = dia.data(Qt::BackgroundRole).value<QBrush>().color();
        QVERIFY2(WindowsTest::contraste(texto, fundo) >= 3.0,
                 qPrintable(QStringLiteral("%1: %2 on %3").arg(dia.data().toString(), texto.name(), fundo.name())));
    }
    if (escura && !qEnvironmentVariableIsEmpty("SENTINELA_SCREENSHOTS"))
        QVERIFY(popup.grab().save(qEnvironmentVariable("SENTINELA_SCREENSHOTS") + QStringLiteral("/controls-calendario-escuro.png")));
    popup.hide();
}

// A text that is no date goes back to the date before, and the user is told so, under the
// picker, in Portuguese (before, it went back without a word); a valid date says nothing.
void TestDatePicker::dataInvalidaDita_data()
{
    QTest::addColumn<QDate>("antes");
    QTest::addColumn<QString>("digitos");
    QTest::addColumn<bool>("sai");  // by leaving the picker, else by Enter
    QTest::addColumn<QString>("aviso");
    QTest::newRow("31/02/2024 by Enter") << Natal << "31022024" << false
                                         << "'31/02/2024' não é uma data válida: a data continua 25/12/2023.";
    QTest::newRow("half typed, by leaving") << Natal << "1503" << true
                                            << "'15/03/    ' não é uma data válida: a data continua 25/12/2023.";
    QTest::newRow("no date before") << QDate() << "99992024" << true
                                    << "'99/99/2024' não é uma data válida: o campo ficou sem data.";
    QTest::newRow("a valid date says nothing") << Natal << "15032024" << false << "";
}

void TestDatePicker::dataInvalidaDita()
{
    QFETCH(QDate, antes);
    QFETCH(QString, digitos);
    QFETCH(bool, sai);
    QFETCH(QString, aviso);
    Form f;
    f.picker->SetDate(antes);
    f.digita(digitos);
    if (sai)
        f.outro->setFocus(Qt::TabFocusReason);
    else
        QTest::keyClick(f.picker->Edit(), Qt::Key_Return);
    QCOMPARE(f.picker->MensagemData(), aviso);
    if (!aviso.isEmpty()) {
        QCOMPARE(f.picker->Date(), antes);
        QCOMPARE(QToolTip::text(), aviso);
    }
}

QTEST_MAIN(TestDatePicker)
#include "test_datepicker.moc"
