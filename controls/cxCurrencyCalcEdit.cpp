#include "cxCurrencyCalcEdit.h"

#include "EditNumero.h"
#include "VelkoTabelaORM.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------
// TcxCustomCalcEditProperties

TcxCustomCalcEditProperties::TcxCustomCalcEditProperties(QObject* owner) : QObject(owner) {}

void TcxCustomCalcEditProperties::Assign(const TcxCustomCalcEditProperties& outro)
{
    const QMetaObject* meta = &TcxCustomCalcEditProperties::staticMetaObject;
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty propriedade = meta->property(i);
        propriedade.write(this, propriedade.read(&outro));
    }
    emit Changed();
}

QString TcxCustomCalcEditProperties::FormatoGeral(double valor, const QLocale& local) const
{
    const int digitos = FPrecision > 0 ? FPrecision : 15;
    QLocale formato = local;
    if (FScientificFormat) {
        formato.setNumberOptions(QLocale::OmitGroupSeparator);
        QString texto = formato.toString(valor, 'e', digitos - 1);
        // Trailing zeros of the mantissa go, and the decimal separator with nothing after it.
        const qsizetype expoente = texto.indexOf(QRegularExpression(QStringLiteral("[eE]")));
        QString mantissa = texto.left(expoente);
        const QString resto = texto.mid(expoente);
        if (mantissa.contains(local.decimalPoint())) {
            while (mantissa.endsWith(u'0'))
                mantissa.chop(1);
            if (mantissa.endsWith(local.decimalPoint()))
                mantissa.chop(local.decimalPoint().size());
        }
        return mantissa + resto;
    }
    formato.setNumberOptions(FUseThousandSeparator ? QLocale::DefaultNumberOptions
                                                   : QLocale::OmitGroupSeparator);
    return formato.toString(valor, 'g', digitos);
}

QString TcxCustomCalcEditProperties::PrepareDisplayValue(const QVariant& editValue, bool focado,
                                                         const QLocale& local) const
{
    if (editValue.isNull() || !editValue.isValid())
        return QString();
    const double valor = editValue.toDouble();
    if (!FDisplayFormat.isEmpty() && (!focado || FUseDisplayFormatWhenEditing))
        return TEditNumero::FormataFloat(FDisplayFormat, valor, local);
    return FormatoGeral(valor, local);
}

void TcxCustomCalcEditProperties::ValidateDisplayValue(QString& displayValue, QString&, bool& error,
                                                       const QLocale& local) const
{
    QString texto = displayValue.trimmed();
    texto.remove(local.groupSeparator());
    bool ok = texto.isEmpty();
    if (!ok)
        TEditNumero::ConverteFloat(texto, local, &ok);
    error = !ok;
}

// ---------------------------------------------------------------------------------------------
// TcxCustomCalcEdit

TcxCustomCalcEdit::TcxCustomCalcEdit(QWidget* parent)
    : TcxCustomCalcEdit(std::make_unique<TcxCustomCalcEditProperties>(), QLocale(), parent)
{
}

TcxCustomCalcEdit::TcxCustomCalcEdit(std::unique_ptr<TcxCustomCalcEditProperties> propriedades,
                                     const QLocale& local, QWidget* parent)
    : QLineEdit(parent), FProperties(std::move(propriedades)), FLocal(local)
{
    connect(FProperties.get(), &TcxCustomCalcEditProperties::Changed, this,
            &TcxCustomCalcEdit::AplicaPropriedades);
    // The drop-down button: a small calculator drawn at run time.
    QPixmap glifo(16, 16);
    glifo.fill(Qt::transparent);
    {
        QPainter pintor(&glifo);
        pintor.setPen(QPen(Qt::black, 1));
        pintor.drawRect(3, 1, 10, 13);
        pintor.fillRect(5, 3, 7, 3, Qt::black);
        for (int linha = 0; linha < 3; ++linha)
            for (int coluna = 0; coluna < 3; ++coluna)
                pintor.fillRect(5 + coluna * 3, 8 + linha * 2, 1, 1, Qt::black);
    }
    auto* botao = addAction(QIcon(glifo), QLineEdit::TrailingPosition);
    botao->setObjectName(QStringLiteral("btnCalculadora"));
    connect(botao, &QAction::triggered, this, &TcxCustomCalcEdit::DropDown);
    AplicaPropriedades();
}

TcxCustomCalcEdit::~TcxCustomCalcEdit()
{
    if (FCalculadora)
        FCalculadora->disconnect(this);
}

void TcxCustomCalcEdit::SetProperties(const TcxCustomCalcEditProperties& propriedades)
{
    FProperties->Assign(propriedades);
}

void TcxCustomCalcEdit::AplicaPropriedades()
{
    setAlignment(FProperties->FAlignment | Qt::AlignVCenter);
    setReadOnly(FProperties->FReadOnly);
    AtualizaTexto();
}

void TcxCustomCalcEdit::AtualizaTexto()
{
    setText(FProperties->PrepareDisplayValue(FEditValue, hasFocus(), FLocal));
}

void TcxCustomCalcEdit::SetEditValue(const QVariant& valor)
{
    FEditValue = valor;
    AtualizaTexto();
    EditValueChanged();
}

double TcxCustomCalcEdit::Value() const
{
    return FEditValue.isNull() || !FEditValue.isValid() ? 0.0 : FEditValue.toDouble();
}

void TcxCustomCalcEdit::SetValue(double valor) { SetEditValue(valor); }

void TcxCustomCalcEdit::EditValueChanged() { emit OnEditValueChanged(); }

void TcxCustomCalcEdit::DropDown()
{
    if (!FCalculadora) {
        FCalculadora = new TCalculadora(this, FLocal);
        FCalculadora->setObjectName(QStringLiteral("Calculadora"));
        FCalculadora->setWindowFlags(Qt::Popup);
        connect(FCalculadora, &QDialog::finished, this,
                [this](int resultado) { CalculadoraFechou(resultado == QDialog::Accepted); });
    }
    FCalculadora->SetValor(Value());
    FCalculadora->move(mapToGlobal(QPoint(0, height())));
    FDroppedDown = true;
    FCalculadora->show();
    FCalculadora->setFocus(Qt::PopupFocusReason);
    emit OnPopup();
}

void TcxCustomCalcEdit::CalculadoraFechou(bool aceita)
{
    if (!FDroppedDown)
        return;
    FDroppedDown = false;
    if (aceita && FCalculadora) {
        const QString visor = FCalculadora->TextoVisor();
        bool ok = false;
        const double valor = TEditNumero::ConverteFloat(visor, FLocal, &ok);
        if (ok) {
            SetEditValue(valor);
        } else {
            // The calculator's error text stands in the edit, with no value behind it.
            FEditValue = QVariant();
            setText(visor);
            EditValueChanged();
        }
    }
    DoCloseUp();
}

void TcxCustomCalcEdit::DoCloseUp()
{
    setFocus(Qt::PopupFocusReason);
    emit OnCloseUp();
}

void TcxCustomCalcEdit::KeyDown(QKeyEvent* evento)
{
    emit OnKeyDown(evento->key(), evento->modifiers());
    const bool abre = evento->key() == Qt::Key_F4
                      || (evento->key() == Qt::Key_Down && (evento->modifiers() & Qt::AltModifier));
    if (abre)
        DropDown();
}

void TcxCustomCalcEdit::keyPressEvent(QKeyEvent* evento)
{
    KeyDown(evento);
    if (FProperties->FValidateOnEnter
        && (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter))
        ValidaTexto();
    QLineEdit::keyPressEvent(evento);
}

void TcxCustomCalcEdit::focusInEvent(QFocusEvent* evento)
{
    QLineEdit::focusInEvent(evento);
    if (evento->reason() != Qt::PopupFocusReason && evento->reason() != Qt::ActiveWindowFocusReason)
        AtualizaTexto();
}

void TcxCustomCalcEdit::focusOutEvent(QFocusEvent* evento)
{
    QLineEdit::focusOutEvent(evento);
    if (evento->reason() == Qt::PopupFocusReason || evento->reason() == Qt::ActiveWindowFocusReason)
        return;
    ValidaTexto();
    AtualizaTexto();
}

void TcxCustomCalcEdit::ValidaTexto()
{
    if (!isModified())
        return;
    setModified(false);
    QString texto = text();
    QString erroTexto;
    bool erro = false;
    FProperties->ValidateDisplayValue(texto, erroTexto, erro, FLocal);
    if (erro) {
        AtualizaTexto();  // back to the value held
        return;
    }
    texto = texto.trimmed();
    texto.remove(FLocal.groupSeparator());
    bool ok = false;
    const double valor = TEditNumero::ConverteFloat(texto, FLocal, &ok);
    SetEditValue(ok ? QVariant(valor) : QVariant());
}

// ---------------------------------------------------------------------------------------------
// TcxCurrencyCalcProperties

TcxCurrencyCalcProperties::TcxCurrencyCalcProperties(QObject* owner) : TcxCustomCalcEditProperties(owner)
{
    FAssignedDisplayFormat = true;
    FDisplayFormat = TcxCurrencyCalcProperties::GetDefaultDisplayFormat();
}

QString TcxCurrencyCalcProperties::GetDefaultDisplayFormat() const
{
    return QLocale().currencySymbol() + QStringLiteral(" ,0.00");
}

QString TcxCurrencyCalcProperties::PrepareDisplayValue(const QVariant& editValue, bool,
                                                       const QLocale& local) const
{
    if (editValue.isNull() || !editValue.isValid())
        return QString();
    if (!FDisplayFormat.isEmpty())
        return TEditNumero::FormataFloat(FDisplayFormat, editValue.toDouble(), local);
    return FormatoGeral(editValue.toDouble(), local);
}

void TcxCurrencyCalcProperties::ValidateDisplayValue(QString& displayValue, QString& errorText,
                                                     bool& error, const QLocale& local) const
{
    error = false;
    TcxCustomCalcEditProperties::ValidateDisplayValue(displayValue, errorText, error, local);
}

// ---------------------------------------------------------------------------------------------
// TcxMoedaEdit

TcxMoedaEdit::TcxMoedaEdit(QWidget* parent)
    // The control builds its numbers the Brazilian way (comma before the last two digits),
    // so it converts and formats with the Brazilian separators.
    : TcxCustomCalcEdit(std::make_unique<TcxCurrencyCalcProperties>(),
                        QLocale(QLocale::Portuguese, QLocale::Brazil), parent)
{
    Properties()->FUseDisplayFormatWhenEditing = true;
    Properties()->FAlignment = Qt::AlignRight;
    Properties()->FImmediatePost = true;
    emit Properties()->Changed();
    fNegativoVermelho = true;
    FormataParametros();
    // A new edit holds the amount it shows, so that 0,00 stays when the focus comes and goes
    // and is what a data binding saves.
    if (text().isEmpty())
        SetEditValue(0.0);
}

TVelkoTabelaORM* TcxMoedaEdit::TabelaORM() const { return FTabelaORM.data(); }
void TcxMoedaEdit::SetTabelaORM(TVelkoTabelaORM* tabela) { FTabelaORM = tabela; }

void TcxMoedaEdit::FormataParametros()
{
    const QString formato = fMostrarSimboloMoeda ? FormatoComSimbolo() : FormatoSemSimbolo();
    Properties()->FDisplayFormat = formato;
    Properties()->FEditFormat = formato;
    if (!EditValue().isNull())
        AtualizaTexto();
}

void TcxMoedaEdit::SetSimboloMoeda(bool mostra)
{
    fMostrarSimboloMoeda = mostra;
    FormataParametros();
}

void TcxMoedaEdit::ArmazenaValor(double valor)
{
    // Whoever stores the value may fail; the shown value stays as set.
    try {
        emit OnValorArmazenado(valor);
    } catch (...) {
    }
}

void TcxMoedaEdit::Zera()
{
    SetValue(0);
    ArmazenaValor(0);
    CursorNoFim();
}

void TcxMoedaEdit::KeyPress(QChar tecla)
{
    const bool digito = tecla >= u'0' && tecla <= u'9';
    const bool backspace = tecla == u'\b';
    if ((backspace || digito || tecla == u'.') && !Properties()->FReadOnly) {
        if (digito && selectedText().size() == text().size()) {
            SetValue(0);
            ArmazenaValor(0);
            CursorNoFim();
        }
        const int limite = fMostrarSimboloMoeda ? 22 : 19;
        if (text().size() <= limite || backspace) {
            QString texto = text().trimmed();
            if (digito)
                texto += tecla;
            texto.remove(u'.');
            texto.remove(QStringLiteral("R$ "), Qt::CaseInsensitive);
            texto.replace(u'(', u'-');
            texto.remove(u',');
            texto.remove(u')');
            if (backspace)
                texto.chop(1);
            std::reverse(texto.begin(), texto.end());
            if (texto.size() == 1)
                texto += u'0';
            QString montado = texto.left(2) + u',' + texto.mid(2, 30);
            std::reverse(montado.begin(), montado.end());
            bool ok = false;
            double numero = TEditNumero::ConverteFloat(montado, Local(), &ok);
            // Nothing left to convert (a backspace on an empty edit) counts as zero.
            if (!ok)
                numero = 0;
            if (tecla == u'.' && fAceitaNegativo)
                numero = -numero;
            SetValue(numero);
            ArmazenaValor(numero);
            CursorNoFim();
        }
    } else if (tecla == u'*' || tecla == u'+' || tecla == u'-' || tecla == u'/') {
        DropDown();
        if (Calculadora())
            Calculadora()->ProcessaTecla(tecla);
    } else if (tecla == QChar(27)) {
        Zera();
    }
}

void TcxMoedaEdit::KeyDown(QKeyEvent* evento)
{
    TcxCustomCalcEdit::KeyDown(evento);
    if (evento->key() == Qt::Key_Delete)
        Zera();
}

void TcxMoedaEdit::keyPressEvent(QKeyEvent* evento)
{
    KeyDown(evento);
    QChar caractere;
    const bool atalho = evento->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (evento->key() == Qt::Key_Backspace)
        caractere = u'\b';
    else if (evento->key() == Qt::Key_Escape)
        caractere = QChar(27);
    else if (!atalho && evento->text().size() == 1 && evento->key() != Qt::Key_Delete
             && evento->key() != Qt::Key_Return && evento->key() != Qt::Key_Enter
             && evento->key() != Qt::Key_Tab && evento->key() != Qt::Key_Backtab)
        caractere = evento->text().at(0);
    if (!caractere.isNull()) {
        if (caractere.isPrint() || caractere == u'\b' || caractere.unicode() == 27)
            KeyPress(caractere);
        return;  // consumed: typing never reaches the line edit
    }
    // Shortcuts that would change the text behind the cash-register typing have no effect.
    if (evento->matches(QKeySequence::Paste) || evento->matches(QKeySequence::Cut)
        || evento->matches(QKeySequence::Undo) || evento->matches(QKeySequence::Redo)
        || evento->matches(QKeySequence::DeleteEndOfWord)
        || evento->matches(QKeySequence::DeleteStartOfWord))
        return;
    QLineEdit::keyPressEvent(evento);
}

void TcxMoedaEdit::DoCloseUp()
{
    if (text() == TCalculadora::TextoErro())
        SetInternalEditValue(0.0);
    if (!EditValue().isNull() && EditValue().isValid())
        SetValue(EditValue().toDouble());
    if (Value() < 0 && !fAceitaNegativo)
        SetValue(std::fabs(Value()));
    if (Properties()->FAutoSelect)
        selectAll();
    else
        CursorNoFim();
    TcxCustomCalcEdit::DoCloseUp();
}

void TcxMoedaEdit::EditValueChanged()
{
    TcxCustomCalcEdit::EditValueChanged();
    if (!fNegativoVermelho)
        return;
    // A positive value in the text colour the edit would have (a dark palette's light one), a
    // negative one in red.
    const QPalette herdada = parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Text, Value() < 0 ? QColor(Qt::red) : herdada.color(QPalette::Text));
    setPalette(paleta);
}
