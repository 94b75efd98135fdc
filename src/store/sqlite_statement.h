// A prepared SQLite statement: bound by position (1-based), stepped, reset for the next use,
// finalised on destruction. Texts are bound and read as bytes, so CP936 text and JSON text
// come back exactly as they went in.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "store/sqlite_connection.h"

namespace corvane::store {

class SqliteStatement {
 public:
  SqliteStatement(SqliteConnection& connection, const char* sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  SqliteStatement& Bind(int index, long long value);
  SqliteStatement& Bind(int index, std::string_view bytes);  // stored as a blob
  // Stored as text, for values that SQL compares with text literals (names, outcomes).
  SqliteStatement& BindText(int index, std::string_view text);

  // True while a row is there to read; false once the statement is done.
  bool Step();
  // Steps a statement that returns no rows, then resets it.
  void Run();
  // Clears the bindings' effect so the statement can run again.
  void Reset();

  long long Integer(int column) const;
  std::string Bytes(int column) const;

 private:
  SqliteConnection& connection_;
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace corvane::store
