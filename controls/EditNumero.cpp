#include "EditNumero.h"

#include "ErrorBox.h"
#include "VelkoTabelaORM.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QLocale& LocalBrasileiro()
{
    static const QLocale local(QLocale::Portuguese, QLocale::Brazil);
    return local;
}

bool EhDigito(QChar c) { return c >= u'0' && c <= u'9'; }

// False for an empty (or all-blank) text; otherwise, leaving out every ',' and '.', every
// character must be '-' or a digit. A minus between digits passes.
bool ChecaCaracteres(const QString& texto)
{
    if (texto.trimmed().isEmpty())
        return false;
    for (const QChar c : texto) {
        if (c == u',' || c == u'.')
            continue;
        if (c != u'-' && !EhDigito(c))
            return false;
    }
    return true;
}

// Number of integer and decimal digit places of a mask.
void CapacidadesDaMascara(const QString& mascara, int& inteiros, int& decimais)
{
    QString parteInteira = mascara;
    QString parteDecimal;
    qsizetype p = mascara.indexOf(u'.');
    if (p < 1)
        p = mascara.indexOf(u':');
    if (p >= 1) {
        parteInteira = mascara.left(p);
        parteDecimal = mascara.mid(p + 1, 10);
    }
    const auto conta = [](const QString& s) {
        return int(s.count(u'#') + s.count(u'0'));
    };
    inteiros = conta(parteInteira);
    decimais = conta(parteDecimal);
}

// abs(valor) with casas decimals, rounded half away from zero on its shortest decimal
// representation (so 0.125 gives 0.13, as people round).
QString DigitosArredondados(double valor, int casas)
{
    QString texto = QLocale::c().toString(std::fabs(valor), 'f', QLocale::FloatingPointShortest);
    texto.remove(u',');
    QString inteiros = texto.section(u'.', 0, 0);
    QString fracao = texto.section(u'.', 1, 1);
    bool sobe = false;
    if (fracao.size() > casas) {
        sobe = fracao.at(casas) >= u'5';
        fracao.truncate(casas);
    }
    while (fracao.size() < casas)
        fracao += u'0';
    QString digitos = inteiros + fracao;
    if (sobe) {
        qsizetype i = digitos.size() - 1;
        for (; i >= 0; --i) {
            if (digitos.at(i) == u'9') {
                digitos[i] = u'0';
            } else {
                digitos[i] = QChar(digitos.at(i).unicode() + 1);
                break;
            }
        }
        if (i < 0)
            digitos.prepend(u'1');
    }
    if (casas == 0)
        return digitos;
    return digitos.left(digitos.size() - casas) + u'.' + digitos.right(casas);
}

QString ErroFloat(const QString& texto)
{
    return TEditNumero::MensagemNaoEhNumero(texto);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Number formatting and conversion

QString TEditNumero::MensagemNaoEhNumero(const QString& texto)
{
    return tr("'%1' não é um número válido").arg(texto);
}

QString TEditNumero::FloatParaTexto(double valor, const QLocale& local)
{
    QLocale semGrupos = local;
    semGrupos.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return semGrupos.toString(valor, 'g', 15);
}

double TEditNumero::ConverteFloat(const QString& texto, const QLocale& local, bool* ok)
{
    QLocale semGrupos = local;
    semGrupos.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    bool convertido = false;
    const double valor = semGrupos.toDouble(texto.trimmed(), &convertido);
    if (ok)
        *ok = convertido && std::isfinite(valor);
    return convertido ? valor : 0.0;
}

QString TEditNumero::FormataFloat(const QString& mascara, double valor, const QLocale& local,
                                  bool agrupar)
{
    if (mascara.isEmpty())
        return FloatParaTexto(valor, local);

    // Sections: positive;negative;zero. A section of its own carries its own sign.
    QStringList secoes;
    {
        QString atual;
        QChar aspas;
        for (const QChar c : mascara) {
            if (!aspas.isNull()) {
                if (c == aspas)
                    aspas = QChar();
                atual += c;
            } else if (c == u'"' || c == u'\'') {
                aspas = c;
                atual += c;
            } else if (c == u';') {
                secoes << atual;
                atual.clear();
            } else {
                atual += c;
            }
        }
        secoes << atual;
    }

    struct Secao {
        QString prefixo, sufixo;
        int minInteiros = 0, minDecimais = 0, maxDecimais = 0;
        bool milhares = false;
    };
    const auto analisa = [](const QString& texto) {
        Secao s;
        bool viuDigito = false, viuPonto = false;
        int decimaisVistos = 0;
        QString literalPendente;
        QChar aspas;
        for (const QChar c : texto) {
            if (!aspas.isNull()) {
                if (c == aspas)
                    aspas = QChar();
                else
                    literalPendente += c;
                continue;
            }
            if (c == u'"' || c == u'\'') {
                aspas = c;
                continue;
            }
            const bool formato = c == u'#' || c == u'0' || c == u',' || c == u'.';
            if (!formato) {
                literalPendente += c;
                continue;
            }
            if (!viuDigito && !viuPonto)
                s.prefixo += literalPendente;
            literalPendente.clear();
            if (c == u'.') {
                if (!viuPonto)
                    viuPonto = true;
            } else if (c == u',') {
                if (!viuPonto)
                    s.milhares = true;
            } else {
                viuDigito = true;
                if (viuPonto) {
                    ++decimaisVistos;
                    s.maxDecimais = decimaisVistos;
                    if (c == u'0')
                        s.minDecimais = decimaisVistos;
                } else if (c == u'0') {
                    ++s.minInteiros;
                }
            }
        }
        s.sufixo = literalPendente;
        return s;
    };

    QString texto = secoes.value(0);
    bool sinalNaSecao = false;
    if (valor < 0 && secoes.size() >= 2 && !secoes.at(1).isEmpty()) {
        texto = secoes.at(1);
        sinalNaSecao = true;
    }
    Secao secao = analisa(texto);
    QString digitos = DigitosArredondados(valor, secao.maxDecimais);
    bool zero = digitos.count(u'0') + digitos.count(u'.') == digitos.size();
    if (zero && secoes.size() >= 3 && !secoes.at(2).isEmpty()) {
        secao = analisa(secoes.at(2));
        sinalNaSecao = true;
        digitos = DigitosArredondados(valor, secao.maxDecimais);
    }

    QString inteiros = digitos.section(u'.', 0, 0);
    QString decimais = digitos.section(u'.', 1, 1);
    while (decimais.size() > secao.minDecimais && decimais.endsWith(u'0'))
        decimais.chop(1);
    if (inteiros == QLatin1String("0") && secao.minInteiros == 0)
        inteiros.clear();
    while (inteiros.size() < secao.minInteiros)
        inteiros.prepend(u'0');
    if (secao.milhares && agrupar) {
        const QString separador = local.groupSeparator();
        for (qsizetype i = inteiros.size() - 3; i > 0; i -= 3)
            inteiros.insert(i, separador);
    }

    QString resultado;
    if (valor < 0 && !sinalNaSecao && !zero)
        resultado += local.negativeSign();
    resultado += secao.prefixo + inteiros;
    if (!decimais.isEmpty())
        resultado += local.decimalPoint() + decimais;
    resultado += secao.sufixo;
    return resultado;
}

// ---------------------------------------------------------------------------------------------
// TEditNumero

TEditNumero::TEditNumero(QWidget* parent) : QLineEdit(parent)
{
    SetAlignment(Qt::AlignRight);
    connect(this, &QLineEdit::textChanged, this, [this] { Change(); });
}

TEditNumero::~TEditNumero() = default;

void TEditNumero::SetAlignment(Qt::Alignment alinhamento)
{
    FAlignment = alinhamento;
    setAlignment(alinhamento | Qt::AlignVCenter);
}

TVelkoTabelaORM* TEditNumero::TabelaORM() const { return FTabelaORM.data(); }
void TEditNumero::SetTabelaORM(TVelkoTabelaORM* tabela) { FTabelaORM = tabela; }

QString TEditNumero::Text() const { return text().trimmed(); }

void TEditNumero::SetText(const QString& valor) { EscreveTexto(valor, QLocale()); }

void TEditNumero::EscreveTexto(const QString& valor, const QLocale& local, bool semMilhares)
{
    NormalizaMascara();
    if (valor.trimmed().isEmpty() || !ChecaCaracteres(valor)) {
        FValue = 0;
        naopassou = true;
        clear();
        naopassou = false;
        FTextoAceito.clear();
        return;
    }
    QString semPontos = valor;
    if (semMilhares)
        semPontos.remove(u'.');
    bool ok = false;
    const double numero = ConverteFloat(semPontos, local, &ok);
    if (!ok)
        throw EConvertError(ErroFloat(semPontos));
    // While the edit has focus the thousands separators stay out.
    FEscrevendo = true;
    setText(FormataFloat(StMascara, numero, local, !editando));
    FEscrevendo = false;
    FValue = numero;
}

void TEditNumero::SetValue(double valor)
{
    NormalizaMascara();
    FValue = valor;
    // Formatted without thousands separators and written with its dots kept: under regional
    // settings whose decimal separator is the dot, removing them would multiply the number.
    EscreveTexto(FormataFloat(StMascara, valor, QLocale(), false), QLocale(), false);
}

void TEditNumero::NormalizaMascara()
{
    if (StMascara == QLatin1String(",0.##") || StMascara == QLatin1String("0"))
        StMascara = QStringLiteral("############0");
}

double TEditNumero::ValorFloat() const
{
    QString texto = Text();
    texto.remove(u'.');
    const qsizetype virgula = texto.indexOf(u',');
    if (virgula >= 0)
        texto[virgula] = u'.';
    if (texto.isEmpty())
        return 0;
    bool ok = false;
    const double valor = ConverteFloat(texto, QLocale::c(), &ok);
    return ok ? valor : 0.0;
}

void TEditNumero::EnviaBackspace()
{
    // A key press of its own, so that the edit removes the character before the caret and the
    // change handling checks the shortened text again.
    QKeyEvent aperta(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    QCoreApplication::sendEvent(this, &aperta);
    QKeyEvent solta(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    QCoreApplication::sendEvent(this, &solta);
}

void TEditNumero::Change()
{
    if (naopassou)
        return;
    emit OnChange();
    if (saindo || !editando) {
        FTextoAceito = text();
        return;
    }

    const QString t = Text();
    if (t.contains(u'-') && !t.startsWith(u'-')) {
        try {
            SetText(t.left(t.size() - 1));
        } catch (const EConvertError& erro) {
            Sentinela::showError(this, erro.Mensagem());
        }
        return;
    }
    if (FEscrevendo) {
        FTextoAceito = text();
        return;
    }
    // One key typed may leave a group of thousands still short; a paste may not.
    const bool umaTecla = text().size() == FTextoAceito.size() + 1;
    const QString motivo = MotivoDaRecusa(t, umaTecla);
    if (!motivo.isEmpty()) {
        Recusa(motivo);
        return;
    }
    FTextoAceito = text();
    FMensagemRecusa.clear();
}

QString TEditNumero::MotivoDaRecusa(const QString& t, bool digitando) const
{
    if (t.isEmpty())
        return {};
    const bool aceitaVirgula = StMascara.contains(u'.');
    // The sign is no digit, and its place is the minus rule's (Change).
    QString corpo = t;
    corpo.remove(u'-');
    for (const QChar c : corpo)
        if (!EhDigito(c) && c != u',' && c != u'.')
            return tr("'%1' não é um número válido").arg(t);
    if (corpo.count(u',') > 1)
        return tr("'%1' não é um número válido").arg(t);
    const qsizetype virgula = corpo.indexOf(u',');
    if (virgula >= 0 && !aceitaVirgula)
        return tr("Este número não tem casas decimais: '%1' não cabe nele.").arg(t);
    const QString inteira = virgula >= 0 ? corpo.left(virgula) : corpo;
    const QString decimal = virgula >= 0 ? corpo.mid(virgula + 1) : QString();
    if (decimal.contains(u'.'))
        return tr("'%1' não é um número válido").arg(t);

    int capInteiros = 0, capDecimais = 0;
    CapacidadesDaMascara(StMascara, capInteiros, capDecimais);
    const bool semLimite = StMascara.isEmpty();
    if (inteira.contains(u'.')) {
        // Thousands parted by dots, three digits a group after the first: while typing, the last
        // group may still be short, not once the comma follows it.
        static const QRegularExpression completo(QStringLiteral("^\\d{1,3}(\\.\\d{3})+$"));
        static const QRegularExpression curto(QStringLiteral("^\\d{1,3}(\\.\\d{3})*\\.\\d{0,2}$"));
        const bool agrupado = completo.match(inteira).hasMatch() ||
                              (digitando && virgula < 0 && curto.match(inteira).hasMatch());
        if (!agrupado || (!semLimite && capInteiros < 4))
            return tr("'%1' não é um número válido: o ponto separa os milhares, de três em três dígitos.").arg(t);
    }
    if (semLimite)
        return {};
    const int inteiros = int(inteira.size() - inteira.count(u'.'));
    if (inteiros > capInteiros)
        return tr("O número admite no máximo %1 dígito(s) antes da vírgula: '%2' não cabe.").arg(capInteiros).arg(t);
    if (decimal.size() > capDecimais)
        return tr("O número admite no máximo %1 casa(s) decimal(is): '%2' não cabe.").arg(capDecimais).arg(t);
    return {};
}

void TEditNumero::Recusa(const QString& motivo)
{
    // The change goes as a whole: the text is the one before it, the caret where it was.
    const int depois = cursorPosition();
    const int posicao = std::max(0, depois - int(text().size() - FTextoAceito.size()));
    naopassou = true;
    setText(FTextoAceito);
    naopassou = false;
    setCursorPosition(std::min(posicao, int(FTextoAceito.size())));
    FMensagemRecusa = motivo;
    QToolTip::showText(mapToGlobal(QPoint(0, height())), motivo, this);
}

void TEditNumero::focusInEvent(QFocusEvent* evento)
{
    QLineEdit::focusInEvent(evento);
    // Coming back from another window (a dialog, the calculator) is no new entry.
    if (!editando)
        DoEnter();
}

void TEditNumero::focusOutEvent(QFocusEvent* evento)
{
    QLineEdit::focusOutEvent(evento);
    const bool outraJanela = evento->reason() == Qt::ActiveWindowFocusReason
                             || evento->reason() == Qt::PopupFocusReason;
    if (editando && !outraJanela)
        DoExit();
}

void TEditNumero::DoEnter()
{
    saindo = false;
    editando = true;
    NormalizaMascara();
    QString semPontos = Text();
    semPontos.remove(u'.');
    try {
        SetText(semPontos);
    } catch (const EConvertError& erro) {
        Sentinela::showError(this, erro.Mensagem());
    }
    selectAll();
}

void TEditNumero::DoExit()
{
    saindo = true;
    editando = false;
    const QString texto = Text();
    // A group of thousands left short ("1.23") is no number: said, not read as another one.
    if (!texto.isEmpty() && texto.contains(u'.')) {
        const QString motivo = MotivoDaRecusa(texto, false);
        if (!motivo.isEmpty()) {
            FMensagemRecusa = motivo;
            QToolTip::showText(mapToGlobal(QPoint(0, height())), motivo, this);
            EscreveTexto(QString(), QLocale());
            return;
        }
    }
    if (StMascara.isEmpty() || texto.isEmpty() || StMascara.contains(u':'))
        return;
    try {
        QString semPontos = texto;
        semPontos.remove(u'.');
        bool ok = false;
        const double numero = ConverteFloat(semPontos, QLocale(), &ok);
        if (!ok)
            throw EConvertError(ErroFloat(semPontos));
        const QLocale& brasil = LocalBrasileiro();
        EscreveTexto(FormataFloat(StMascara, numero, brasil), brasil);
    } catch (const std::exception&) {
        EscreveTexto(QString(), QLocale());
    }
}

void TEditNumero::keyPressEvent(QKeyEvent* evento)
{
    if (evento->key() == Qt::Key_Control)
        ++iPvQtdVezesTeclaCtrl;
    else
        iPvQtdVezesTeclaCtrl = 0;
    if (iPvQtdVezesTeclaCtrl == 2) {
        // The calculator runs an event loop of its own, in which the edit's window may be
        // destroyed; nothing of the edit may be touched after that.
        const QPointer<TEditNumero> vivo(this);
        AbreCalculadora();
        if (!vivo)
            return;
        iPvQtdVezesTeclaCtrl = 0;
    }
    QLineEdit::keyPressEvent(evento);
}

void TEditNumero::AbreCalculadora()
{
    FCalculadora = std::make_unique<TCalculadora>(this);
    FCalculadora->setObjectName(QStringLiteral("Calculadora"));
    const QPointer<TEditNumero> vivo(this);
    const bool aceito = FCalculadora->exec() == QDialog::Accepted;
    if (!vivo)
        return;  // destroyed with its window while the calculator was shown
    const double valor = FCalculadora->Valor();
    FCalculadora.reset();
    if (!aceito)
        return;
    try {
        NormalizaMascara();
        QString maior = StMascara;
        maior.remove(u',');
        maior.replace(u'.', u',');
        maior.replace(u'#', u'9');
        maior.replace(u'0', u'9');
        if (!ChecaCaracteres(maior))
            return;
        bool ok = false;
        const double limite = ConverteFloat(maior, QLocale(), &ok);
        if (!ok)
            throw EConvertError(ErroFloat(maior));
        if (limite >= valor) {
            EscreveTexto(FloatParaTexto(valor, QLocale()), QLocale(), false);
        } else {
            Sentinela::showError(this, tr("Número inválido!"));
            clear();
        }
    } catch (const std::exception&) {
        clear();
    }
}

// ---------------------------------------------------------------------------------------------
// TCalculadora

TCalculadora::TCalculadora(QWidget* parent, const QLocale& local) : QDialog(parent), FLocal(local)
{
    FLocal.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    setWindowTitle(tr("Calculadora"));

    auto* layout = new QVBoxLayout(this);
    edtVisor = new QLineEdit(this);
    edtVisor->setObjectName(QStringLiteral("edtVisor"));
    edtVisor->setReadOnly(true);
    edtVisor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtVisor->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(edtVisor);

    auto* teclas = new QGridLayout;
    layout->addLayout(teclas);
    const auto botao = [this, teclas](const QString& nome, const QString& rotulo, QChar tecla,
                                      int linha, int coluna) {
        auto* b = new QPushButton(rotulo, this);
        b->setObjectName(nome);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setMinimumWidth(34);
        teclas->addWidget(b, linha, coluna);
        connect(b, &QPushButton::clicked, this, [this, tecla] { ProcessaTecla(tecla); });
    };
    botao(QStringLiteral("btnLimpa"), QStringLiteral("C"), u'C', 0, 0);
    botao(QStringLiteral("btnDivisao"), QStringLiteral("/"), u'/', 0, 1);
    botao(QStringLiteral("btnMultiplicacao"), QStringLiteral("*"), u'*', 0, 2);
    botao(QStringLiteral("btnSubtracao"), QStringLiteral("-"), u'-', 0, 3);
    for (int d = 1; d <= 9; ++d)
        botao(QStringLiteral("btn%1").arg(d), QString::number(d), QChar(u'0' + d), 3 - (d - 1) / 3,
              (d - 1) % 3);
    botao(QStringLiteral("btnSoma"), QStringLiteral("+"), u'+', 1, 3);
    botao(QStringLiteral("btn0"), QStringLiteral("0"), u'0', 4, 0);
    botao(QStringLiteral("btnVirgula"), FLocal.decimalPoint(), u',', 4, 1);
    botao(QStringLiteral("btnIgual"), QStringLiteral("="), u'=', 4, 2);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setFocusPolicy(Qt::NoFocus);
    auto* cancela = new QPushButton(tr("Cancelar"), this);
    cancela->setObjectName(QStringLiteral("btnCancela"));
    cancela->setFocusPolicy(Qt::NoFocus);
    teclas->addWidget(ok, 2, 3, 2, 1);
    teclas->addWidget(cancela, 4, 3);
    connect(ok, &QPushButton::clicked, this, [this] {
        Calcula();
        accept();
    });
    connect(cancela, &QPushButton::clicked, this, &QDialog::reject);

    SetValor(0);
}

QString TCalculadora::TextoVisor() const { return edtVisor->text(); }

double TCalculadora::NumeroDoVisor(bool* ok) const
{
    if (FErro) {
        *ok = false;
        return 0;
    }
    return TEditNumero::ConverteFloat(edtVisor->text(), FLocal, ok);
}

double TCalculadora::Valor() const
{
    bool ok = false;
    const double v = NumeroDoVisor(&ok);
    return ok ? v : 0.0;
}

void TCalculadora::MostraNumero(double valor)
{
    edtVisor->setText(TEditNumero::FloatParaTexto(valor, FLocal));
}

void TCalculadora::SetValor(double valor)
{
    FErro = false;
    FOperacao = QChar();
    FAcumulador = 0;
    FNovoNumero = true;
    MostraNumero(valor);
}

void TCalculadora::Calcula()
{
    if (FOperacao.isNull() || FErro)
        return;
    const double operando = Valor();
    double resultado = 0;
    switch (FOperacao.unicode()) {
    case u'+': resultado = FAcumulador + operando; break;
    case u'-': resultado = FAcumulador - operando; break;
    case u'*': resultado = FAcumulador * operando; break;
    case u'/':
        if (operando == 0) {
            FErro = true;
            FOperacao = QChar();
            FNovoNumero = true;
            edtVisor->setText(TextoErro());
            return;
        }
        resultado = FAcumulador / operando;
        break;
    default: break;
    }
    FOperacao = QChar();
    FNovoNumero = true;
    MostraNumero(resultado);
}

void TCalculadora::ProcessaTecla(QChar tecla)
{
    if (EhDigito(tecla) || tecla == u',' || tecla == u'.') {
        const bool virgula = !EhDigito(tecla);
        if (FErro || FNovoNumero) {
            FErro = false;
            FNovoNumero = false;
            edtVisor->setText(virgula ? QStringLiteral("0") + FLocal.decimalPoint() : QString(tecla));
            return;
        }
        QString visor = edtVisor->text();
        if (virgula) {
            if (!visor.contains(FLocal.decimalPoint()))
                visor += FLocal.decimalPoint();
        } else if (visor == QLatin1String("0")) {
            visor = tecla;
        } else {
            visor += tecla;
        }
        edtVisor->setText(visor);
    } else if (tecla == u'+' || tecla == u'-' || tecla == u'*' || tecla == u'/') {
        if (FErro)
            return;
        if (!FOperacao.isNull() && !FNovoNumero)
            Calcula();
        if (FErro)
            return;
        FAcumulador = Valor();
        FOperacao = tecla;
        FNovoNumero = true;
    } else if (tecla == u'=') {
        Calcula();
    } else if (tecla == u'C') {
        SetValor(0);
    } else if (tecla == u'\b') {
        if (FErro || FNovoNumero)
            return;
        QString visor = edtVisor->text();
        visor.chop(1);
        if (visor.isEmpty() || visor == FLocal.negativeSign())
            visor = QStringLiteral("0");
        edtVisor->setText(visor);
    }
}

void TCalculadora::keyPressEvent(QKeyEvent* evento)
{
    switch (evento->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Calcula();
        accept();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_Backspace:
        ProcessaTecla(u'\b');
        return;
    case Qt::Key_Delete:
        ProcessaTecla(u'C');
        return;
    default:
        break;
    }
    const QString texto = evento->text();
    if (texto.size() == 1) {
        const QChar c = texto.at(0);
        if (EhDigito(c) || QStringLiteral(",.+-*/=").contains(c)) {
            ProcessaTecla(c);
            return;
        }
        if (c == u'c' || c == u'C') {
            ProcessaTecla(u'C');
            return;
        }
    }
    QDialog::keyPressEvent(evento);
}
