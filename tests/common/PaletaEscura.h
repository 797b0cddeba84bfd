#pragma once
// A dark palette as hosts set one (the roles a dark theme usually names; the others, such as
// AlternateBase, stay the style's light ones), and the contrast of two colours as WCAG reckons
// it (1: none, 21: black on white; text wants 4.5 at least).

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace WindowsTest {

inline QPalette paletaEscura()
{
    QPalette p = QApplication::style()->standardPalette();
    const QColor janela(53, 53, 53), base(35, 35, 35), texto(235, 235, 235);
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Window, janela);
        p.setColor(g, QPalette::WindowText, texto);
        p.setColor(g, QPalette::Base, base);
        p.setColor(g, QPalette::Text, texto);
        p.setColor(g, QPalette::Button, janela);
        p.setColor(g, QPalette::ButtonText, texto);
        p.setColor(g, QPalette::Highlight, QColor(42, 130, 218));
        p.setColor(g, QPalette::HighlightedText, Qt::white);
    }
    return p;
}

inline double contraste(const QColor& a, const QColor& b)
{
    const auto luminancia = [](const QColor& c) {
        const auto canal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * canal(c.redF()) + 0.7152 * canal(c.greenF()) + 0.0722 * canal(c.blueF());
    };
    const double la = luminancia(a), lb = luminancia(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Sets the palette while it lives, then gives the one before back.
struct PaletaDaAplicacao {
    QPalette antes = QApplication::palette();
    explicit PaletaDaAplicacao(const QPalette& p) { QApplication::setPalette(p); }
    ~PaletaDaAplicacao() { QApplication::setPalette(antes); }
};

}  // namespace WindowsTest
