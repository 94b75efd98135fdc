/*
 * Each statement call checks SQLite's result code and throws through the connection's Fail. Blobs
 * and text are bound with SQLITE_TRANSIENT, so SQLite copies the bytes and the caller's view may
 * end once the call returns.
 */
#include "store/sqlite_statement.h"

namespace corvane::store {

SqliteStatement::SqliteStatement(SqliteConnection& connection, const char* sql)
    : connection_(connection) {
  // A length of -1 reads the SQL up to its terminating NUL.
  const int code = sqlite3_prepare_v2(connection.Handle(), sql, -1, &statement_, nullptr);
  if (code != SQLITE_OK) connection.Fail(code, "");
}

SqliteStatement::~SqliteStatement() {
  sqlite3_finalize(statement_);
}

SqliteStatement& SqliteStatement::Bind(int index, long long value) {
  const int code = sqlite3_bind_int64(statement_, index, value);
  if (code != SQLITE_OK) connection_.Fail(code, "");
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view bytes) {
  // An empty blob with a null pointer would read back as NULL.
  static const char kEmpty = 0;
  const int code = sqlite3_bind_blob64(statement_, index, bytes.empty() ? &kEmpty : bytes.data(),
                                       bytes.size(), SQLITE_TRANSIENT);
  if (code != SQLITE_OK) connection_.Fail(code, "");
  return *this;
}

SqliteStatement& SqliteStatement::BindText(int index, std::string_view text) {
  const int code = sqlite3_bind_text64(statement_, index, text.data(), text.size(),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
  if (code != SQLITE_OK) connection_.Fail(code, "");
  return *this;
}

bool SqliteStatement::Step() {
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  // The statement is reset before throwing, so its next use starts over rather than continuing a
  // failed step.
  sqlite3_reset(statement_);
  connection_.Fail(code, "");
}

void SqliteStatement::Run() {
  // Any rows the statement returns are stepped past and dropped.
  while (Step()) {
  }
  Reset();
}

void SqliteStatement::Reset() {
  sqlite3_reset(statement_);
  // Bindings are cleared too, so every parameter must be bound again before the next Step; a
  // parameter left unbound reads as NULL.
  sqlite3_clear_bindings(statement_);
}

long long SqliteStatement::Integer(int column) const {
  return sqlite3_column_int64(statement_, column);
}

std::string SqliteStatement::Bytes(int column) const {
  // The blob pointer is fetched before the size so the size matches that pointer. Both a NULL
  // column and a zero-length blob give a null pointer, and both come back as an empty string.
  const void* data = sqlite3_column_blob(statement_, column);
  const int size = sqlite3_column_bytes(statement_, column);
  return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
              : std::string();
}

}  // namespace corvane::store
