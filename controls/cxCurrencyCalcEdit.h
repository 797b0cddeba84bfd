#pragma once
// The calculator edit (a line edit with a drop-down calculator, TcxCustomCalcEdit) and the
// currency edit built on it, TcxMoedaEdit: digits enter from the right with two fixed decimal
// places, as on a cash register, so that typing 5, 3, 7 shows 0,05, then 0,53, then 5,37.

#include "TraducaoQt.h"

#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QVariant>

#include <memory>

class QKeyEvent;
class TCalculadora;
class TVelkoTabelaORM;
Q_MOC_INCLUDE("VelkoTabelaORM.h")

// Settings of a calculator edit.
class TcxCustomCalcEditProperties : public QObject {
    Q_OBJECT
    Q_PROPERTY(Qt::Alignment Alignment MEMBER FAlignment NOTIFY Changed)
    Q_PROPERTY(bool AssignedDisplayFormat MEMBER FAssignedDisplayFormat NOTIFY Changed)
    Q_PROPERTY(bool AutoSelect MEMBER FAutoSelect NOTIFY Changed)
    Q_PROPERTY(bool BeepOnError MEMBER FBeepOnError NOTIFY Changed)
    Q_PROPERTY(QString DisplayFormat MEMBER FDisplayFormat NOTIFY Changed)
    Q_PROPERTY(QString EditFormat MEMBER FEditFormat NOTIFY Changed)
    Q_PROPERTY(bool UseDisplayFormatWhenEditing MEMBER FUseDisplayFormatWhenEditing NOTIFY Changed)
    Q_PROPERTY(bool ImmediatePost MEMBER FImmediatePost NOTIFY Changed)
    Q_PROPERTY(int Precision MEMBER FPrecision NOTIFY Changed)
    Q_PROPERTY(bool ReadOnly MEMBER FReadOnly NOTIFY Changed)
    Q_PROPERTY(bool QuickClose MEMBER FQuickClose NOTIFY Changed)
    Q_PROPERTY(bool ScientificFormat MEMBER FScientificFormat NOTIFY Changed)
    Q_PROPERTY(bool UseThousandSeparator MEMBER FUseThousandSeparator NOTIFY Changed)
    Q_PROPERTY(bool ValidateOnEnter MEMBER FValidateOnEnter NOTIFY Changed)

public:
    explicit TcxCustomCalcEditProperties(QObject* owner = nullptr);

    // Copies every setting of outro (the object's identity and owner stay).
    void Assign(const TcxCustomCalcEditProperties& outro);

    // The text shown for an edit value; the display format is used while the edit is not
    // focused (or always with UseDisplayFormatWhenEditing).
    virtual QString PrepareDisplayValue(const QVariant& editValue, bool focado,
                                        const QLocale& local) const;
    // Checks a typed text; error tells whether it is no number.
    virtual void ValidateDisplayValue(QString& displayValue, QString& errorText, bool& error,
                                      const QLocale& local) const;
    virtual QString GetDefaultDisplayFormat() const { return QString(); }

    // The value in the general (or, with ScientificFormat, exponent) notation with Precision
    // significant digits (15 when 0).
    QString FormatoGeral(double valor, const QLocale& local) const;

    Qt::Alignment FAlignment = Qt::AlignLeft;
    bool FAssignedDisplayFormat = false;
    bool FAutoSelect = true;
    bool FBeepOnError = true;
    QString FDisplayFormat;
    QString FEditFormat;
    bool FUseDisplayFormatWhenEditing = false;
    bool FImmediatePost = false;
    int FPrecision = 0;
    bool FReadOnly = false;
    bool FQuickClose = false;
    bool FScientificFormat = false;
    bool FUseThousandSeparator = false;
    bool FValidateOnEnter = true;

signals:
    void Changed();
};

// A line edit holding a number (or no value) with a drop-down calculator.
class TcxCustomCalcEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QVariant EditValue READ EditValue WRITE SetEditValue)
    Q_PROPERTY(double Value READ Value WRITE SetValue STORED false)

public:
    explicit TcxCustomCalcEdit(QWidget* parent = nullptr);
    ~TcxCustomCalcEdit() override;

    static const QMetaObject* GetPropertiesClass() { return &TcxCustomCalcEditProperties::staticMetaObject; }

    TcxCustomCalcEditProperties* Properties() const { return FProperties.get(); }
    TcxCustomCalcEditProperties* ActiveProperties() const { return FProperties.get(); }
    void SetProperties(const TcxCustomCalcEditProperties& propriedades);

    QVariant EditValue() const { return FEditValue; }
    void SetEditValue(const QVariant& valor);
    double Value() const;
    void SetValue(double valor);

    // Drops the calculator down below the edit, starting from the edit's value.
    void DropDown();
    bool IsDroppedDown() const { return FDroppedDown; }
    // The drop-down calculator (created on first use), or null before.
    TCalculadora* Calculadora() const { return FCalculadora.data(); }

signals:
    void OnEditValueChanged();
    void OnKeyDown(int Key, Qt::KeyboardModifiers Shift);
    void OnPopup();
    void OnCloseUp();

protected:
    TcxCustomCalcEdit(std::unique_ptr<TcxCustomCalcEditProperties> propriedades, const QLocale& local,
                      QWidget* parent);

    // Runs after the edit value changed.
    virtual void EditValueChanged();
    // Runs after the calculator closed and its value (when accepted) reached the edit.
    virtual void DoCloseUp();
    // The key-down handling: fires OnKeyDown; F4 or Alt+Down drops the calculator down.
    virtual void KeyDown(QKeyEvent* evento);

    // Sets the edit value without touching the shown text.
    void SetInternalEditValue(const QVariant& valor) { FEditValue = valor; }
    // Shows the edit value through the properties' formats.
    void AtualizaTexto();
    const QLocale& Local() const { return FLocal; }

    void keyPressEvent(QKeyEvent* evento) override;
    void focusInEvent(QFocusEvent* evento) override;
    void focusOutEvent(QFocusEvent* evento) override;

private:
    void AplicaPropriedades();
    void CalculadoraFechou(bool aceita);
    void ValidaTexto();

    std::unique_ptr<TcxCustomCalcEditProperties> FProperties;
    QLocale FLocal;
    QVariant FEditValue;
    bool FDroppedDown = false;
    QPointer<TCalculadora> FCalculadora;
    Sentinela::TraducaoQt FTraducaoQt;  // its context menu in Portuguese
};

// Settings of the currency edit: the display format is used whether or not it is focused.
class TcxCurrencyCalcProperties : public TcxCustomCalcEditProperties {
    Q_OBJECT
public:
    explicit TcxCurrencyCalcProperties(QObject* owner = nullptr);
    QString PrepareDisplayValue(const QVariant& editValue, bool focado,
                                const QLocale& local) const override;
    void ValidateDisplayValue(QString& displayValue, QString& errorText, bool& error,
                              const QLocale& local) const override;
    // The regional currency format, e.g. "R$ ,0.00".
    QString GetDefaultDisplayFormat() const override;
};

class TcxMoedaEdit : public TcxCustomCalcEdit {
    Q_OBJECT
    Q_PROPERTY(bool MostrarSimboloMoeda READ MostrarSimboloMoeda WRITE SetSimboloMoeda)
    Q_PROPERTY(bool NegativoVermelho MEMBER fNegativoVermelho)
    Q_PROPERTY(bool AceitaNegativo MEMBER fAceitaNegativo)
    Q_PROPERTY(TVelkoTabelaORM* TabelaORM READ TabelaORM WRITE SetTabelaORM)
    Q_PROPERTY(QString NomeCampo READ NomeCampo WRITE SetNomeCampo)

public:
    static QString FormatoSemSimbolo() { return QStringLiteral(",0.00;-,0.00"); }
    static QString FormatoComSimbolo() { return QStringLiteral("R$ ,0.00;R$ -,0.00"); }
    static const QMetaObject* GetPropertiesClass() { return &TcxCurrencyCalcProperties::staticMetaObject; }

    explicit TcxMoedaEdit(QWidget* parent = nullptr);

    bool MostrarSimboloMoeda() const { return fMostrarSimboloMoeda; }
    void SetSimboloMoeda(bool mostra);
    bool NegativoVermelho() const { return fNegativoVermelho; }
    void SetNegativoVermelho(bool vermelho) { fNegativoVermelho = vermelho; }
    bool AceitaNegativo() const { return fAceitaNegativo; }
    void SetAceitaNegativo(bool aceita) { fAceitaNegativo = aceita; }
    TVelkoTabelaORM* TabelaORM() const;
    void SetTabelaORM(TVelkoTabelaORM* tabela);
    QString NomeCampo() const { return FNomeCampo; }
    void SetNomeCampo(const QString& nome) { FNomeCampo = nome; }

    // Sets the display and edit formats for the current MostrarSimboloMoeda.
    void FormataParametros();

signals:
    // The value handed on to whoever stores it (a data binding) after a key set it.
    void OnValorArmazenado(double valor);

protected:
    void EditValueChanged() override;
    void DoCloseUp() override;
    void KeyDown(QKeyEvent* evento) override;
    // The character handling that replaces typing; every character is consumed.
    virtual void KeyPress(QChar tecla);

    void keyPressEvent(QKeyEvent* evento) override;

private:
    void ArmazenaValor(double valor);
    void Zera();
    void CursorNoFim() { setCursorPosition(int(text().size())); }

    bool fMostrarSimboloMoeda = false;
    bool fNegativoVermelho = true;
    bool fAceitaNegativo = false;
    QPointer<TVelkoTabelaORM> FTabelaORM;
    QString FNomeCampo;
};
