// Build-time tool: creates the empty version-4 database every new file is copied from,
// and writes it out as a C++ source holding its bytes.
//
//   MakeTemplateDatabase <database file> <generated .cpp>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sqlcipher/sqlite3.h>
#include <vector>

namespace {

// Column types are written so that SQLite's type affinity keeps texts as texts: the note
// is TEXT (a declared MEMO would turn "1.50" into a number). Booleans are YESNO as in
// the upgrade statements; their values are -1/0 and compare with <>0.
const char* const kSchema = R"sql(
PRAGMA page_size=4096;
CREATE TABLE BirthDay(
    IID INTEGER PRIMARY KEY AUTOINCREMENT,
    NotifyType INT DEFAULT 0,
    multiselcheck YESNO DEFAULT 0,
    FName VARCHAR(50),
    BYear INT,
    BMonth INT,
    BDay INT,
    FCaption TEXT,
    FGregorian YESNO,
    ExtID INT,
    TelNum1 VARCHAR(30),
    TelNum2 VARCHAR(30),
    EMail1 VARCHAR(80),
    EMail2 VARCHAR(80),
    cardnum VARCHAR(80),
    accountvalue INT);
CREATE INDEX BirthDayFName ON BirthDay(FName);
CREATE INDEX BirthDayMonthDay ON BirthDay(BMonth, BDay);
CREATE TABLE versiontb(vervalue INT);
INSERT INTO versiontb(vervalue) VALUES(4);
)sql";

bool createDatabase(const char* path)
{
    std::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot create %s\n", path);
        sqlite3_close(db);
        return false;
    }
    char* error = nullptr;
    const int rc = sqlite3_exec(db, kSchema, nullptr, nullptr, &error);
    if (rc != SQLITE_OK)
        std::fprintf(stderr, "template schema failed: %s\n", error ? error : "?");
    sqlite3_free(error);
    return sqlite3_close(db) == SQLITE_OK && rc == SQLITE_OK;
}

bool writeSource(const char* databasePath, const char* sourcePath)
{
    std::ifstream in(databasePath, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    std::ofstream out(sourcePath, std::ios::trunc);
    out << "// Generated at build time by MakeTemplateDatabase. Do not edit.\n"
           "#include \"common/database/TemplateDatabase.h\"\n\n"
           "namespace {\nconst unsigned char kTemplate[] = {";
    for (size_t i = 0; i < bytes.size(); ++i)
        out << (i % 24 == 0 ? "\n    " : "") << static_cast<unsigned>(bytes[i]) << ',';
    out << "\n};\n} // namespace\n\n"
           "QByteArrayView TemplateDatabase()\n{\n"
           "    return QByteArrayView(reinterpret_cast<const char*>(kTemplate), sizeof kTemplate);\n}\n";
    out.close();
    return !bytes.empty() && out.good();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <database file> <generated .cpp>\n", argv[0]);
        return 2;
    }
    return createDatabase(argv[1]) && writeSource(argv[1], argv[2]) ? 0 : 1;
}
