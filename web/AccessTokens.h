#pragma once
// The access tokens of the web server: a file of tokens, one a line (blank lines and lines
// beginning with '#' left out), that a client sends as "Authorization: Bearer TOKEN". Only
// their SHA-256 digests are kept, and a token sent is compared with every digest in the same
// time whatever it holds, so that the time of an answer tells nothing of how much of a token
// was right.
//
// Plain values; any thread once made.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace Sentinela::Web {

// The shortest token taken: a guess must not be easy.
constexpr int kShortestToken = 16;

class AccessTokens {
public:
    AccessTokens() = default;
    // Throws Error (Portuguese) when the file cannot be read, holds no token, or holds a token
    // shorter than kShortestToken or with a blank or control character in it.
    static AccessTokens fromFile(const QString& path);
    // The same, from the file's bytes (the name says where they came from, for the messages).
    static AccessTokens fromText(const QByteArray& text, const QString& name);

    bool isEmpty() const noexcept { return m_digests.empty(); }
    std::size_t size() const noexcept { return m_digests.size(); }
    // Whether the token is one of the file's.
    bool accepts(QByteArrayView token) const;
    // Whether an Authorization header's value is "Bearer" and one of the tokens.
    bool acceptsAuthorization(QByteArrayView header) const;

private:
    std::vector<QByteArray> m_digests;
};

}  // namespace Sentinela::Web
