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
constexpr long NotADatabase = 3343;              // a file that is not one of our database files
constexpr long NoCurrentRecord = 3021;           // no row where one was needed
constexpr long TextTooLong = 3163;               // a text longer than its column
constexpr long DatabaseExists = 3204;            // creating a database where a file remains
constexpr long ItemNotFound = 3265;              // a column name the table does not have
constexpr long ZeroLengthText = 3315;            // the empty text in a column that refuses it
constexpr long NumericOverflow = 3349;           // a number outside its column's range
constexpr long InvalidPath = 3044;               // a database file that cannot be made there
constexpr long DuplicateKey = 3022;              // a value the column's unique index already has
constexpr long RefusedStatement = 3001;          // a change statement the program does not write
constexpr long MissingTable = long(0x80040E37);  // a statement names a table that is missing
constexpr long MissingColumn = long(0x80040E10); // ... a column that is missing
constexpr long SyntaxError = long(0x80040E14);
constexpr long EngineFailure = long(0x80004005); // any other failure of the engine
} // namespace DbErrorCode
