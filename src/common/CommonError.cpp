/*
 * Builds an exception from an error kind by handing the fixed text of that kind to
 * std::runtime_error, which keeps its own copy for what().
 */
#include "CommonError.h"

CommonError::CommonError(Kind kind)
    : std::runtime_error(descriptionOf(kind))
    , m_kind(kind)
{
}

const char *CommonError::descriptionOf(Kind kind)
{
    switch (kind) {
    case Kind::InvalidArgument:
        return "Invalid procedure call or argument";
    case Kind::Overflow:
        return "Overflow";
    case Kind::SubscriptOutOfRange:
        return "Subscript out of range";
    case Kind::DivisionByZero:
        return "Division by zero";
    case Kind::TypeMismatch:
        return "Type mismatch";
    case Kind::ObjectNotSet:
        return "Object variable or With block variable not set";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an int.
    return "Application-defined or object-defined error";
}
