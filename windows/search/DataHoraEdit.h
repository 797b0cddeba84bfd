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
class TDataHoraEdit : public QWidget {
    Q_OBJECT
public:
    explicit TDataHoraEdit(QWidget* parent = nullptr);

    // Invalid when the edit is empty.
    QDateTime Valor() const;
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
