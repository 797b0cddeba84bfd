#pragma once
// The one base of the library's own exceptions, and the one way to read any error's text.
//
// Every failure the library raises itself derives from Error: a message written for the person
// who reads it (in Portuguese), kept as a QString. what() gives the same message as UTF-8 for
// code that only knows std::exception; errorMessage() reads it back without a round trip through
// any code page, and reads what() of anyone else's exceptions as UTF-8 (the encoding of every
// what() this library, Qt and the standard library produce).
//
// Plain values: any thread may throw, copy and read them.

#include <QString>

#include <exception>
#include <stdexcept>

namespace Sentinela {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message);
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

// The text of an error for a person: an Error's message; "Memória insuficiente para concluir a
// operação." for std::bad_alloc; for any other exception, what() read as UTF-8.
QString errorMessage(const std::exception& error);

}  // namespace Sentinela
