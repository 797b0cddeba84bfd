#include "DataHoraEdit.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace Sentinela {

namespace {

// The value an empty edit holds (shown as a blank).
const QDateTime kDataVazia(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);

// The wall clock of a value, tagged as UTC (a local time the zone skipped keeps its date and
// time, valid or not).
QDateTime relogioDeParede(const QDateTime& valor)
{
    if (!valor.date().isValid() || !valor.time().isValid())
        return {};
    return QDateTime(valor.date(), valor.time(), Qt::UTC);
}

}  // namespace

TDataHoraEdit::TDataHoraEdit(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    FEdit = new QDateTimeEdit(this);
    // In UTC every wall-clock time exists: the edit neither skips nor undoes the hour a
    // daylight saving change leaves out of the local zone.
    FEdit->setTimeSpec(Qt::UTC);
    FEdit->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    FEdit->setCalendarPopup(true);
    FEdit->setMinimumDateTime(kDataVazia);
    FEdit->setSpecialValueText(QStringLiteral(" "));
    FEdit->setDateTime(kDataVazia);
    layout->addWidget(FEdit, 1);
    const auto botao = [this, layout](const QString& texto, const QString& dica) {
        auto* b = new QToolButton(this);
        b->setText(texto);
        b->setToolTip(dica);
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
        return b;
    };
    btnLimpa = botao(QStringLiteral("X"), tr("Limpar"));
    btnAgora = botao(tr("Agora"), tr("Data e hora atuais"));
    btnHoje = botao(tr("Hoje"), tr("Data de hoje"));
    connect(btnLimpa, &QToolButton::clicked, this, [this] { Limpa(); });
    connect(btnAgora, &QToolButton::clicked, this, [this] { SetValor(QDateTime::currentDateTime()); });
    connect(btnHoje, &QToolButton::clicked, this, [this] { SetValor(QDate::currentDate().startOfDay()); });
    FEdit->installEventFilter(this);
    for (QObject* filho : FEdit->children())
        if (auto* linha = qobject_cast<QLineEdit*>(filho))
            linha->installEventFilter(this);
}

QDateTime TDataHoraEdit::Valor() const
{
    const QDateTime valor = relogioDeParede(FEdit->dateTime());
    return !valor.isValid() || valor <= kDataVazia ? QDateTime() : valor;
}

void TDataHoraEdit::SetValor(const QDateTime& valor)
{
    const QDateTime relogio = relogioDeParede(valor);
    FEdit->setDateTime(relogio.isValid() ? relogio : kDataVazia);
}

bool TDataHoraEdit::eventFilter(QObject* objeto, QEvent* evento)
{
    // A digit typed into the empty edit starts a date: today at midnight, its day being typed.
    if (evento->type() == QEvent::KeyPress && !Valor().isValid()) {
        const QString texto = static_cast<QKeyEvent*>(evento)->text();
        if (texto.size() == 1 && texto.front().isDigit()) {
            SetValor(QDate::currentDate().startOfDay());
            FEdit->setCurrentSection(QDateTimeEdit::DaySection);
            FEdit->setSelectedSection(QDateTimeEdit::DaySection);
        }
    }
    if (evento->type() == QEvent::MouseButtonDblClick) {
        SetValor(QDateTime::currentDateTime());
        emit DblClick();
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}

}  // namespace Sentinela
