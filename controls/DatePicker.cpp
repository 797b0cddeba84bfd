#include "DatePicker.h"

#include "Calendario.h"
#include "EditNumero.h"
#include "ErrorBox.h"
#include "VelkoTabelaORM.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QToolTip>
#include <QToolButton>

namespace {
const QString FormatoData = QStringLiteral("dd/MM/yyyy");
}

QDate TDatePicker::TextoParaData(const QString& texto, bool* ok)
{
    static const QRegularExpression padrao(
        QStringLiteral(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{1,4})\s*$)"));
    const QRegularExpressionMatch partes = padrao.match(texto);
    QDate data;
    if (partes.hasMatch()) {
        int ano = partes.captured(3).toInt();
        if (partes.captured(3).size() <= 2) {
            const int seculo = QDate::currentDate().year() / 100 * 100;
            ano += seculo;
            if (ano > QDate::currentDate().year() + 50)
                ano -= 100;
        }
        data = QDate(ano, partes.captured(2).toInt(), partes.captured(1).toInt());
    }
    if (ok)
        *ok = data.isValid();
    return data;
}

QPixmap TDatePicker::Glifo(int tamanho)
{
    QPixmap glifo(tamanho, tamanho);
    glifo.fill(Qt::transparent);
    QPainter pintor(&glifo);
    pintor.setRenderHint(QPainter::Antialiasing);
    QPen caneta(Qt::black, tamanho / 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pintor.setPen(caneta);
    const qreal t = tamanho;
    pintor.drawPolyline(QPolygonF{QPointF(t * 0.25, t * 0.40), QPointF(t * 0.50, t * 0.65),
                                  QPointF(t * 0.75, t * 0.40)});
    return glifo;
}

TDatePicker::TDatePicker(QWidget* owner) : QFrame(owner)
{
    setObjectName(QStringLiteral("DatePicker"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, Qt::white);
    setPalette(paleta);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    FEdit = new QLineEdit(this);
    FEdit->setObjectName(QStringLiteral("FEdit"));
    FEdit->setFrame(false);
    FEdit->setInputMask(QStringLiteral("00/00/0000; "));
    layout->addWidget(FEdit, 1);

    FButton = new QToolButton(this);
    FButton->setObjectName(QStringLiteral("FButton"));
    FButton->setFixedWidth(18);
    FButton->setAutoRaise(true);
    FButton->setFocusPolicy(Qt::NoFocus);
    FButton->setIconSize(QSize(16, 16));
    layout->addWidget(FButton);

    FCalendario = new TDropDown(this);
    FCalendario->OnFechaPopup = [this](QObject* sender, const QDate& data) { FechaPopup(sender, data); };

    FHeaderColor = QColor(0x00, 0x00, 0x80);    // navy
    FCalendarColor = Qt::white;
    FFooterColor = QColor(0xC0, 0xC0, 0xC0);    // silver
    FTodayColor = Qt::red;
    FDayNameFont = font();
    FDayNameFont.setBold(true);
    FGrayDateFont = font();
    FNormalDateFont = font();
    FSelectedDateFont = font();
    FSelectedDateFont.setBold(true);
    FTodayCaption = tr(R"("Hoje: "d " de " mmmm, yyy)");

    connect(FEdit, &QLineEdit::textChanged, this, [this] { Change(); });
    connect(FButton, &QToolButton::clicked, this, [this] { AbrePopup(); });
    connect(qApp, &QApplication::focusChanged, this, &TDatePicker::FocoMudou);
    FEdit->installEventFilter(this);
    FButton->installEventFilter(this);
    OnEnter = [this](QObject*) { EntraPadrao(); };
    OnExit = [this](QObject*) { SaiPadrao(); };

    SetDate(QDateTime::currentDateTime());
    resize(120, 21);
    FButton->setIcon(Glifo());
}

TDatePicker::~TDatePicker()
{
    // The pop-up and the edit go with the picker; no handler may run on a half-destroyed one.
    disconnect(qApp, &QApplication::focusChanged, this, &TDatePicker::FocoMudou);
    if (FCalendario)
        FCalendario->OnFechaPopup = nullptr;
}

TVelkoTabelaORM* TDatePicker::TabelaORM() const { return FTabelaORM.data(); }
void TDatePicker::SetTabelaORM(TVelkoTabelaORM* tabela) { FTabelaORM = tabela; }

void TDatePicker::SetDate(const QDate& data)
{
    FDate = data;
    FEdit->setText(FDate.isValid() ? FDate.toString(FormatoData) : QString());
}

QString TDatePicker::Text() const
{
    return FDate.isValid() ? FDate.toString(FormatoData) : QString();
}

void TDatePicker::SetText(const QString& texto)
{
    if (texto.isEmpty()) {
        Clear();
        FEdit->setText(QString());
        return;
    }
    bool ok = false;
    const QDate data = TextoParaData(texto, &ok);
    if (ok) {
        // Shown as the date it is: the edit's mask would take a text with blanks or short
        // fields apart character by character.
        SetDate(data);
        return;
    }
    FEdit->setText(texto);
}

QString TDatePicker::EditText() const { return FEdit->displayText(); }
void TDatePicker::SetEditText(const QString& texto) { FEdit->setText(texto); }

void TDatePicker::SetEnabled(bool habilitado)
{
    if (habilitado == FEnabled)
        return;
    FEnabled = habilitado;
    FEdit->setEnabled(habilitado);
    FButton->setEnabled(habilitado);
}

void TDatePicker::SetFocus()
{
    setFocus(Qt::OtherFocusReason);
    if (FEnabled && FEdit->isEnabled())
        FEdit->setFocus(Qt::OtherFocusReason);
}

void TDatePicker::Change() { emit OnChange(); }

void TDatePicker::ConverteTexto()
{
    const QString texto = EditText();
    FMensagemData.clear();
    if (texto.isEmpty() || texto == MascaraEmBranco()) {
        FDate = QDate();
    } else {
        bool ok = false;
        const QDate data = TextoParaData(texto, &ok);
        if (ok) {
            FDate = data;
        } else {
            QDate local = FDate;
            bool levanta = false;
            if (OnDateConvertError)
                OnDateConvertError(this, texto, local, levanta);
            if (levanta) {
                FDate = QDate();
                throw EConvertError(tr("'%1' não é uma data válida").arg(texto));
            }
            if (!OnDateConvertError) {
                FMensagemData = FDate.isValid() ? tr("'%1' não é uma data válida: a data continua %2.")
                                                      .arg(texto, FDate.toString(FormatoData))
                                                : tr("'%1' não é uma data válida: o campo ficou sem data.").arg(texto);
                QToolTip::showText(mapToGlobal(QPoint(0, height())), FMensagemData, this);
            }
            FDate = local;
            FEdit->setText(FDate.isValid() ? FDate.toString(FormatoData) : QString());
        }
    }
    Change();
}

void TDatePicker::FechaPopup(QObject*, const QDate& Data)
{
    FDroppedDown = false;
    SetDate(Data);
    FEdit->setFocus(Qt::OtherFocusReason);
}

void TDatePicker::AbrePopup()
{
    emit OnClick();
    FDroppedDown = !FDroppedDown;
    if (!FDroppedDown || !FCalendario)
        return;
    const QPoint canto = parentWidget() ? parentWidget()->mapToGlobal(pos()) : pos();
    FCalendario->Mostra(canto.x(), canto.y() + height(), FDate);
}

bool TDatePicker::Contem(const QWidget* widget) const
{
    // Walks up across windows too, so that the pop-up counts as part of the picker.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == this)
            return true;
    return false;
}

void TDatePicker::FocoMudou(QWidget*, QWidget* novo)
{
    const bool dentro = Contem(novo);
    if (dentro && !FDentro) {
        FDentro = true;
        if (OnEnter)
            OnEnter(this);
    } else if (!dentro && FDentro && novo && novo->window() == window()) {
        // Focus that goes to another window (a dialog) and comes back is no exit.
        FDentro = false;
        if (OnExit)
            OnExit(this);
    }
}

void TDatePicker::EntraPadrao()
{
    if (!FEdit->hasFocus() && FEdit->isEnabled())
        FEdit->setFocus(Qt::OtherFocusReason);
}

void TDatePicker::SaiPadrao()
{
    try {
        ConverteTexto();
    } catch (const EConvertError& erro) {
        Sentinela::showError(this, erro.Mensagem());
    }
}

bool TDatePicker::eventFilter(QObject* objeto, QEvent* evento)
{
    const auto tipo = evento->type();
    if (tipo == QEvent::MouseButtonPress || tipo == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(evento);
        const QPoint posicao = mouse->position().toPoint();
        if (tipo == QEvent::MouseButtonPress) {
            emit OnMouseDown(mouse->button(), mouse->modifiers(), posicao);
        } else {
            emit OnMouseUp(mouse->button(), mouse->modifiers(), posicao);
            if (objeto == FEdit && FEdit->rect().contains(posicao))
                emit OnClick();
        }
        return false;
    }
    if (objeto != FEdit)
        return QFrame::eventFilter(objeto, evento);

    if (tipo == QEvent::MouseButtonDblClick) {
        SetDate(QDateTime::currentDateTime());
    } else if (tipo == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        const auto modificadores = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
        if (enter && !(tecla->modifiers() & modificadores)) {
            try {
                ConverteTexto();
            } catch (const EConvertError& erro) {
                // The failure ends the key's handling: OnKeyDown and the edit never see it.
                Sentinela::showError(this, erro.Mensagem());
                return true;
            }
        }
        emit OnKeyDown(tecla->key(), tecla->modifiers());
        if (!tecla->text().isEmpty())
            emit OnKeyPress(tecla->text());
    } else if (tipo == QEvent::KeyRelease) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        emit OnKeyUp(tecla->key(), tecla->modifiers());
    }
    return QFrame::eventFilter(objeto, evento);
}

void TDatePicker::resizeEvent(QResizeEvent* evento)
{
    QFrame::resizeEvent(evento);
    FButton->setIcon(Glifo());
}
