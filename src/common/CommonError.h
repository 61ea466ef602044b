#pragma once
// The error that members of Common raise to their caller where the original
// runtime raised one (a table addressed out of range, an unknown key, a
// division by zero, an overflow). Callers that trap errors log description()
// after "Errore in <procedure>: ", so the texts are the runtime's own.
#include <QString>
#include <stdexcept>

class CommonError : public std::runtime_error
{
public:
    enum class Kind {
        InvalidArgument = 5,      // "Invalid procedure call or argument"
        Overflow = 6,             // "Overflow"
        SubscriptOutOfRange = 9,  // "Subscript out of range"
        DivisionByZero = 11,      // "Division by zero"
        TypeMismatch = 13,        // "Type mismatch"
        ObjectNotSet = 91,        // "Object variable or With block variable not set"
    };

    explicit CommonError(Kind kind);

    Kind kind() const { return m_kind; }
    // The runtime's error number (9 for a subscript out of range, ...).
    int number() const { return static_cast<int>(m_kind); }
    QString description() const { return QString::fromLatin1(what()); }

    static const char *descriptionOf(Kind kind);

private:
    Kind m_kind;
};
