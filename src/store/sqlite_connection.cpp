/*
 * Wraps one sqlite3 handle: the constructor opens it with extended result codes turned on, and
 * each failing call is turned into a StoreError that carries SQLite's own message.
 */
#include "store/sqlite_connection.h"

namespace corvane::store {

SqliteConnection::SqliteConnection(const std::filesystem::path& file, bool create) {
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
  // A failed open can still hand back a handle that holds the message, so the text is read from it
  // before it is closed; with no handle, the generic text for the code is used.
  const int code = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
  if (code != SQLITE_OK) {
    const std::string text = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    sqlite3_close(db_);
    db_ = nullptr;
    throw StoreError(code, text);
  }
  sqlite3_extended_result_codes(db_, 1);
}

SqliteConnection::~SqliteConnection() {
  // Statements are finalised by their owners first; close_v2 waits for any that are not.
  sqlite3_close_v2(db_);
}

void SqliteConnection::Execute(const char* sql) {
  char* message = nullptr;
  const int code = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (code != SQLITE_OK) {
    // sqlite3_exec's message is allocated by SQLite, so it is copied before sqlite3_free releases
    // it.
    const std::string text = message ? message : sqlite3_errstr(code);
    sqlite3_free(message);
    throw StoreError(code, text);
  }
}

void SqliteConnection::Fail(int code, const std::string& doing) const {
  // sqlite3_errmsg describes only the connection's most recent call, so Fail must follow the
  // failing call directly.
  const std::string text = sqlite3_errmsg(db_);
  throw StoreError(code, doing.empty() ? text : doing + ": " + text);
}

}  // namespace corvane::store
