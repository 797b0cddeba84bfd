#pragma once
// TDataHoraEdit: the search window's edit of a period's start or end.
//
// Thread: the thread of the windows. The edit owns its date-time edit and its buttons.

#include <QDateTime>
#include <QWidget>

class QDateTimeEdit;
class QToolButton;

namespace Sentinela {

// A date-and-time edit that can also be empty, with buttons to clear it, to take the current
// moment and to take today; a double-click sets it to the current date and time.
//
// It holds a wall clock, as the log does: any date and time, also one the local zone skips at a
// daylight saving change (04/11/2018 00:30 in America/Sao_Paulo). Its value is tagged as UTC so
// that no zone moves it; only its date() and time() mean anything.
class TDataHoraEdit : public QWidget {
    Q_OBJECT
public:
    explicit TDataHoraEdit(QWidget* parent = nullptr);

    // Invalid when the edit is empty; otherwise the wall clock shown, tagged as UTC.
    QDateTime Valor() const;
    // Shows the date() and time() of the value, whatever its zone; an invalid one empties it.
    void SetValor(const QDateTime& valor);
    void Limpa() { SetValor({}); }

    QDateTimeEdit* edit() const noexcept { return FEdit; }
    QToolButton* btnLimpa = nullptr;
    QToolButton* btnAgora = nullptr;
    QToolButton* btnHoje = nullptr;

signals:
    void DblClick();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QDateTimeEdit* FEdit = nullptr;
};

}  // namespace Sentinela
