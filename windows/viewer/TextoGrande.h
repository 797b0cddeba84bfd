#pragma once
// TextoGrande: a read-only view of a text of any size (tens of megabytes), which keeps the text
// once and an index of where its lines begin, and lays out and paints only the lines in sight.
// A line longer than kColunasPorLinha characters is shown on as many lines as it needs (the text
// itself is not changed). XML is coloured as it is painted, line by line (markup, names,
// attributes, values, comments), in colours that read on the palette's base, light or dark.
//
// Find: procura() looks for a text, without regard to case, after (or before) the current find,
// marks it and brings it into sight.
//
// Threads: the windows' thread, as every widget. Ownership: a child of its parent widget; it
// owns its copy of the text.

#include <QAbstractScrollArea>
#include <QString>

#include <vector>

namespace Sentinela {

class TextoGrande : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kColunasPorLinha = 2000;

    explicit TextoGrande(QWidget* parent = nullptr);
    ~TextoGrande() override;

    void setTexto(QString texto, bool xml);
    void limpa();
    const QString& texto() const noexcept { return m_texto; }
    // Lines as shown (a long line counts as the lines it is shown on).
    qsizetype linhas() const noexcept { return qsizetype(m_inicios.size()); }
    qsizetype primeiraLinhaVisivel() const;
    // Some line of the text is longer than kColunasPorLinha (and so shown on more than one).
    bool quebrouLinhas() const noexcept { return m_quebrou; }

    // Marks the next (or the previous) place of the text after (before) the current mark;
    // wraps around at the end (the beginning). False, and the mark cleared, when it is not found.
    bool procura(const QString& oQue, bool paraTras);
    qsizetype inicioAchado() const noexcept { return m_achadoInicio; }
    qsizetype tamanhoAchado() const noexcept { return m_achadoTamanho; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ajustaBarras();
    qsizetype linhaDe(qsizetype posicao) const;
    void mostraPosicao(qsizetype posicao);
    void pintaLinha(QPainter& painter, qsizetype linha, int y);

    QString m_texto;
    std::vector<qsizetype> m_inicios;  // where each shown line begins
    bool m_xml = false;
    int m_maisLonga = 0;
    bool m_quebrou = false;               // characters of the longest shown line
    qsizetype m_achadoInicio = -1;
    qsizetype m_achadoTamanho = 0;
};

}  // namespace Sentinela
