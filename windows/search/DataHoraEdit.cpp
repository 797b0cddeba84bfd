/*
 * Builds a date-time edit that can also be empty, by reserving its minimum, 30/12/1899 00:00:00,
 * as the empty value. SetValor stores that minimum for an invalid value, and Valor turns it back
 * into an invalid one. The buttons and the double-click change the edit through SetValor too.
 */
#include "DataHoraEdit.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace Sentinela {

namespace {

// The value an empty edit holds (shown as a blank).
const QDateTime kDataVazia(QDate(1899, 12, 30), QTime(0, 0));

}  // namespace

TDataHoraEdit::TDataHoraEdit(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    FEdit = new QDateTimeEdit(this);
    FEdit->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    FEdit->setCalendarPopup(true);
    FEdit->setMinimumDateTime(kDataVazia);
    // Qt shows this text in place of the minimum. It is one space because an empty text turns the
    // feature off, and an empty edit would then read 30/12/1899 00:00:00.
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
    // The text area is a child QLineEdit that receives the mouse events over it; a filter on FEdit
    // alone would miss double-clicks there.
    for (QObject* filho : FEdit->children())
        if (auto* linha = qobject_cast<QLineEdit*>(filho))
            linha->installEventFilter(this);
}

QDateTime TDataHoraEdit::Valor() const
{
    const QDateTime valor = FEdit->dateTime();
    return valor <= kDataVazia ? QDateTime() : valor;
}

void TDataHoraEdit::SetValor(const QDateTime& valor)
{
    FEdit->setDateTime(valor.isValid() ? valor : kDataVazia);
}

bool TDataHoraEdit::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::MouseButtonDblClick) {
        // Set before the signal, so a slot of DblClick already reads the new moment from Valor.
        // Returning true then keeps the line edit from selecting a word.
        SetValor(QDateTime::currentDateTime());
        emit DblClick();
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}

}  // namespace Sentinela
