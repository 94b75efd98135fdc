// One open SQLite database file: opened on construction, closed on destruction. Every failure
// is a StoreError carrying SQLite's own text, so the caller can name the file and the problem.
//
// Threading contract. A connection is used by one thread at a time; the owner serialises.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace corvane::store {

class StoreError : public std::runtime_error {
 public:
  StoreError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
  int Code() const { return code_; }

 private:
  int code_;
};

class SqliteConnection {
 public:
  // Opens (creating when `create`) the file; never replaces or truncates an existing one.
  SqliteConnection(const std::filesystem::path& file, bool create);
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  // Runs statements that return nothing worth reading.
  void Execute(const char* sql);
  sqlite3* Handle() const { return db_; }
  long long LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

  // Throws the connection's latest error, prefixed by what was being done.
  [[noreturn]] void Fail(int code, const std::string& doing) const;

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace corvane::store
