#pragma once

#include <QString>

// An engine or file error: its number and the engine's description of it.
struct DbError {
    long number = 0;
    QString description;
    QString source;

    bool isError() const { return number != 0; }
};

// The error numbers callers compare against.
namespace DbErrorCode {
constexpr long TypeMismatch = long(0x80020005); // text for a numeric column that does not convert
constexpr long FileNotFound = 53;
constexpr long NotADatabase = 3343;             // a file that is not one of our database files
} // namespace DbErrorCode
