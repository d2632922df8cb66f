// The floor for brivano due: a process that opens the database file with SQLite's C API
// and reads every column of every row of BirthDay, as a plain sqlite3 session would.
#include <cstdio>
#include <sqlite3.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_cli_rawscan FILE\n");
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 1;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT * FROM BirthDay", -1, &stmt, nullptr) != SQLITE_OK)
        return 1;
    long long rows = 0;
    long long bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            sqlite3_column_text(stmt, c);
            bytes += sqlite3_column_bytes(stmt, c);
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    std::printf("%lld rows, %lld bytes\n", rows, bytes);
    return rows > 0 ? 0 : 1;
}
