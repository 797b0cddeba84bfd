/*
 * Reads tokens from a file's lines, keeps their SHA-256 digests and checks presented tokens
 * against them. fromFile limits the size and hands the bytes to fromText, which either returns a
 * complete list or throws at the first bad line. acceptsAuthorization strips the scheme from a
 * header and leaves the decision to accepts.
 */
#include "AccessTokens.h"

#include "Error.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>

namespace Sentinela::Web {

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Web::AccessTokens)
};

}  // namespace

namespace {

QByteArray digest(QByteArrayView token)
{
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256);
}

}  // namespace

AccessTokens AccessTokens::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(Texto::tr("não foi possível ler o arquivo de tokens %1: %2").arg(path, file.errorString()));
    // Checked before readAll, so that a wrong path to a huge file is not loaded into memory;
    // exactly 1,048,576 bytes still passes.
    if (file.size() > 1024 * 1024)
        throw Error(Texto::tr("o arquivo de tokens %1 é grande demais").arg(path));
    return fromText(file.readAll(), path);
}

AccessTokens AccessTokens::fromText(const QByteArray& text, const QString& name)
{
    AccessTokens tokens;
    int lineNumber = 0;
    for (QByteArray line : text.split('\n')) {
        // Counts skipped lines too, so the number in a message is the one an editor shows.
        ++lineNumber;
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        // The ends are already trimmed, so this finds blanks inside the token: "abc def" is
        // refused. The cast keeps bytes from 0x80 up from being negative and failing the test
        // where char is signed.
        for (const char c : trimmed)
            if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
                throw Error(Texto::tr("o token da linha %1 de %2 tem um espaço ou caractere de controle")
                                .arg(lineNumber)
                                .arg(name));
        // The length is in bytes, so an accented letter in UTF-8 counts as two.
        if (trimmed.size() < kShortestToken)
            throw Error(Texto::tr("o token da linha %1 de %2 tem menos de %3 caracteres")
                            .arg(lineNumber)
                            .arg(name)
                            .arg(kShortestToken));
        tokens.m_digests.push_back(digest(trimmed));
    }
    if (tokens.m_digests.empty())
        throw Error(Texto::tr("o arquivo de tokens %1 não tem nenhum token").arg(name));
    return tokens;
}

bool AccessTokens::accepts(QByteArrayView token) const
{
    const QByteArray presented = digest(token);
    // Every digest compared, every byte of each: no early way out.
    unsigned matched = 0;
    for (const QByteArray& known : m_digests) {
        unsigned difference = 0;
        // Both digests have 32 bytes, whatever the token's length, so the index fits both. A
        // differing bit stays set in difference, which is zero only for equal digests.
        for (qsizetype i = 0; i < known.size(); ++i)
            difference |= unsigned(static_cast<unsigned char>(known[i]) ^ static_cast<unsigned char>(presented[i]));
        matched |= unsigned(difference == 0);
    }
    return matched != 0;
}

bool AccessTokens::acceptsAuthorization(QByteArrayView header) const
{
    const QByteArrayView kScheme = QByteArrayLiteral("Bearer ");
    // The size is tested first because first() needs that many bytes. The scheme's case doesn't
    // matter: "bearer x" passes here, while "Bearer " with nothing after it is refused.
    if (header.size() <= kScheme.size() || header.first(kScheme.size()).compare(kScheme, Qt::CaseInsensitive) != 0)
        return false;
    QByteArrayView token = header.sliced(kScheme.size()).trimmed();
    if (token.isEmpty())
        return false;
    return accepts(token);
}

}  // namespace Sentinela::Web
