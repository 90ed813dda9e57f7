#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// A detached result of a SELECT: its rows stay readable after the connection is closed. It has
// a current row for the walk first/next/end-of-rows, and values can be read by column name
// (compared without regard to case) or position. A missing value (Null) is an invalid QVariant.
class Snapshot {
public:
    // Column type codes, as the original engine reported them.
    static constexpr int TypeText = 202;   // variable-length Unicode text
    static constexpr int TypeSmallInt = 2; // 16-bit integer
    static constexpr int TypeInteger = 3;  // 32-bit integer
    static constexpr int TypeDouble = 5;
    static constexpr int TypeBoolean = 11;

    struct Column {
        QString name;
        int type = TypeText;
        int definedSize = 0; // declared size of a text column, in characters
    };

    Snapshot() = default;
    Snapshot(std::vector<Column> columns, std::vector<std::vector<QVariant>> rows);

    bool isOpen() const { return m_open; }
    void close() { m_open = false; }

    int recordCount() const { return int(m_rows.size()); }
    int columnCount() const { return int(m_columns.size()); }
    const Column& column(int i) const { return m_columns[size_t(i)]; }
    QString columnName(int i) const { return m_columns[size_t(i)].name; }
    QStringList columnNames() const;
    int columnIndex(const QString& name) const; // -1 when there is no such column

    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& column) const;

    // The walk over the rows.
    void moveFirst() { m_current = 0; }
    void moveNext() { ++m_current; }
    void moveLast() { m_current = m_rows.empty() ? 0 : int(m_rows.size()) - 1; }
    bool eof() const { return m_current >= int(m_rows.size()); }
    int currentRow() const { return m_current; }
    // The current row's value; an invalid QVariant at end of rows.
    QVariant field(const QString& column) const { return value(m_current, column); }

private:
    std::vector<Column> m_columns;
    std::vector<std::vector<QVariant>> m_rows;
    int m_current = 0;
    bool m_open = true;
};
