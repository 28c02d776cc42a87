// A list imported into the test database and exported again through the
// loaded libnuvlist.so: the exports under their plain and underscore names.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using import_fn = int (*)(int32_t*, const char*, int32_t*, const char*, const char*, const char*, const char*, int32_t*,
                          int32_t*, int32_t*, const void*, const void*, const void*);
using export_fn = int (*)(int32_t*, int32_t*, int32_t*, int32_t*, const char*, const char*, const char*, const char*,
                          int32_t*, int32_t*, int32_t*);

// Runs each test twice, with the parameter "" or "_" as the prefix of the exported names. The
// loaded library is shared by all runs, while the message buffer belongs to one fixture object;
// open_project therefore registers it again in each test before any other project call.
class NuvlistLists : public testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() {
    handle_ = dlopen((nuvtest::build_dir() + "/deliverables/libnuvlist.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
  }
  template <class F>
  F fn(const std::string& name) {
    // Adds the prefix here, so callers pass the plain name and the same test body covers both sets
    // of names.
    void* symbol = dlsym(handle_, (GetParam() + name).c_str());
    EXPECT_NE(symbol, nullptr) << GetParam() << name;
    return reinterpret_cast<F>(symbol);
  }
  // Registers the message buffer, creates the test's own project database
  // and opens it; returns its name.
  std::string open_project(const nuvtest::test_db& db, const char* tag) {
    const std::string spec = db.host + ":" + std::to_string(db.port);
    // The tag separates the two tests, the process id separates runs at the same time, and the
    // ending separates the two prefixes: tag "f" in process 1234 under "_" gives "lmt_so_f1234_u".
    const std::string database =
        "lmt_so_" + std::string(tag) + std::to_string(getpid()) + (GetParam()[0] == '_' ? "_u" : "_p");
    int32_t size = sizeof msg_;
    fn<int (*)(int32_t*, char*)>("NUVMsg")(&size, msg_);
    using open_fn = int (*)(const char*, const char*, const char*, const char*);
    // Opened without a database name first, because the database does not exist until NUVPrjCreate
    // has run over this connection; the second open then selects it.
    EXPECT_EQ(fn<open_fn>("NUVPrjOpen")(spec.c_str(), db.user.c_str(), db.password.c_str(), nullptr), 0);
    EXPECT_EQ(fn<int (*)(const void*, const void*, const void*, const char*)>("NUVPrjCreate")(nullptr, nullptr, nullptr,
                                                                                              database.c_str()),
              0);
    EXPECT_EQ(fn<open_fn>("NUVPrjOpen")(spec.c_str(), db.user.c_str(), db.password.c_str(), database.c_str()), 0);
    return database;
  }
  // Exports the list through the stored description and the file description.
  int export_list(int32_t list, const std::string& stored, const std::string& file_desc, const std::string& dir) {
    // The results -100 and -101 tell a caller which of the two descriptions failed to load, before
    // the export was tried.
    if (fn<int (*)(const char*)>("NUVLoadListDescription")(stored.c_str()) <= 0) return -100;
    if (fn<int (*)(const char*)>("NUVReadFileDescription")(file_desc.c_str()) <= 0) return -101;
    int32_t count = 0;
    // This compares the two descriptions, so it comes after both loads. The count is not looked at
    // here; the callers compare the exported bytes instead.
    fn<int (*)(int32_t*)>("NUVAttributeAvailability")(&count);
    int32_t presort = 0, coded = 0, natural = 0, first = 0, last = 0, nth = 0;
    // Folder, name and extension are separate arguments; together they give the out.txt in `dir`
    // that the tests read back.
    return fn<export_fn>("NUVExport")(&list, &presort, &coded, &natural, "", dir.c_str(), "out", ".txt", &first, &last,
                                      &nth);
  }
  static void* handle_;
  char msg_[1024] = {};
};
void* NuvlistLists::handle_ = nullptr;

// Builds one fixed-field record: 5 + 30 + 20 characters padded with blanks, then CR LF, 57 bytes
// in all. The widths must agree with the description in the test below; resize would also cut a
// longer value.
std::string line(const std::string& key, const std::string& firm, const std::string& note) {
  std::string k = key, f = firm, n = note;
  k.resize(5, ' ');
  f.resize(30, ' ');
  n.resize(20, ' ');
  return k + f + n + "\r\n";
}

// The rows hold what a trip through SQL could change: bytes above 127, a quote, a backslash, text
// that looks like a statement, and values that fill their fields to the last column.
TEST_P(NuvlistLists, FixedFieldListComesBackByteIdentical) {
  ASSERT_NE(handle_, nullptr);
  const nuvtest::test_db db = nuvtest::test_db_settings();
  nuvtest::temp_dir dir;
  nuvtest::write_file(dir.file("desc.ztd"), "1 1 5 KEY\r\n2 6 30 FIRM\r\n1000 36 20 NOTE\r\n0 55 1 END\r\n");
  // The literal is split because a hex escape takes every hex digit that follows: in one piece,
  // the "A" after \xd1 would become part of the escape.
  const std::string input = line("00001",
                                 "PE\xd1"
                                 "A CAF\xc9",
                                 "O'Brien") +
                            line("00002", "'); DROP TABLE lists; --", "a\\b") +
                            line("00003", std::string(30, 'f'), std::string(20, 'n'));
  nuvtest::write_file(dir.file("in.txt"), input);

  const std::string database = open_project(db, "f");
  ASSERT_GT(fn<int (*)(const char*)>("NUVReadFileDescription")(dir.file("desc.ztd").c_str()), 0);
  // `list` is passed by pointer and afterwards serves as the key of the imported list, for the
  // export here and for the query on the lists table in the delimited test.
  int32_t list = 0, first = 1, limit = 0, nth = 0;
  ASSERT_EQ(fn<import_fn>("NUVImport")(&list, "so list", nullptr, dir.path().c_str(), "in", ".txt", "", &first, &limit,
                                       &nth, nullptr, nullptr, nullptr),
            0)
      << msg_;
  EXPECT_STREQ(msg_, "Imported=3 Skipped=0");
  // The same description stands for the stored one and for the output file, so the export has to
  // reproduce the input's layout.
  EXPECT_EQ(export_list(list, nuvtest::read_file(dir.file("desc.ztd")), dir.file("desc.ztd"), dir.path()), 0) << msg_;
  EXPECT_EQ(nuvtest::read_file(dir.file("out.txt")), input);
  EXPECT_EQ(fn<int (*)(const char*)>("NUVExecuteProject")(("DROP DATABASE " + database).c_str()), 0);
}

// A value in the list writer's form: qualified when it holds the qualifier,
// the delimiter, a control byte or a byte above 127.
std::string quoted(const std::string& value) {
  bool plain = true;
  for (unsigned char c : value) plain &= c != '"' && c != ',' && c >= 32 && c <= 127;
  if (plain) return value;
  std::string out = "\"";
  // Doubles each qualifier inside the value: say "hi", then go becomes "say ""hi"", then go".
  // O'Brien and a\b were already returned bare above.
  for (char c : value) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

TEST_P(NuvlistLists, DelimitedListWithHeaderComesBackByteIdentical) {
  ASSERT_NE(handle_, nullptr);
  const nuvtest::test_db db = nuvtest::test_db_settings();
  nuvtest::temp_dir dir;
  // The header names its fields through a translation file (a name ending
  // in 'x' marks delimited input).
  nuvtest::write_file(dir.file("fields.hdx"), "KEY=1\nNAME=2\nDL=9\nLL=15\nNOTE=USER_User-Defined-Field\n");
  fn<int (*)()>("NUVResetFileDescription")();  // the header makes the description
  int32_t longest = 8192;
  using delim_fn = int (*)(const char*, const char*, int32_t*, const char*);
  // The delimiter, the qualifier and the translation file have to be set before the import, which
  // reads the header line through them.
  ASSERT_EQ(fn<delim_fn>("NUVSetDelimControls")(",", "\"", &longest, dir.file("fields.hdx").c_str()), 1);
  std::string input = "KEY,NAME,DL,LL,NOTE\r\n";
  int key = 1;
  for (const std::string& v : std::vector<std::string>{"PE\xd1" "A CAF\xc9", "O'Brien", "a\\b", "say \"hi\", then go", "'); DROP TABLE lists; --",
                              std::string(254, 'w')}) {
    // Each value goes into both NAME and NOTE, so a built-in field and a user-defined one are
    // tested with the same bytes.
    input += std::to_string(key++) + "," + quoted(v) + ",123 MAIN ST,AUSTIN TX 78701," + quoted(v) + "\r\n";
  }
  nuvtest::write_file(dir.file("in.txt"), input);
  const std::string database = open_project(db, "d");
  int32_t list = 0, first = 1, limit = 0, nth = 0;
  ASSERT_EQ(fn<import_fn>("NUVImport")(&list, "so list", nullptr, dir.path().c_str(), "in", ".txt", "", &first, &limit,
                                       &nth, nullptr, nullptr, nullptr),
            0)
      << msg_;
  EXPECT_STREQ(msg_, "Imported=6 Skipped=1") << "the header line is skipped";
  // The stored description, as the front end reads it from the lists table.
  std::vector<std::string> client = {"mariadb", "--no-defaults", "-N", "-B", "--raw", "-h", db.host,
                                     "-P", std::to_string(db.port), "-u", db.user};
  // The client takes a password only when it is joined to -p; a separate word would be read as the
  // database name, and a bare -p would prompt.
  if (!db.password.empty()) client.push_back("-p" + db.password);
  client.insert(client.end(), {"-e", "SELECT impdef FROM " + database + ".lists WHERE apr=" + std::to_string(list)});
  // The --raw option keeps the line ends inside the description as they are; batch mode would
  // otherwise print them as \n escapes and the search for the header record below would fail. -N
  // leaves out the column heading.
  const nuvtest::program_result stored = nuvtest::run_program(client);
  ASSERT_EQ(stored.exit_code, 0) << stored.err;
  const std::string impdef = stored.out.substr(0, stored.out.size() - 1);  // less the client's line end
  ASSERT_NE(impdef.find("\n<hdr=KEY,NAME,DL,LL,NOTE>"), std::string::npos) << impdef;
  // The output file's description is the stored text up to its header record, while the list side
  // of the export gets the whole text.
  nuvtest::write_file(dir.file("out.ztd"), impdef.substr(0, impdef.find("\n<hdr=")));
  EXPECT_EQ(export_list(list, impdef, dir.file("out.ztd"), dir.path()), 0) << msg_;
  EXPECT_EQ(nuvtest::read_file(dir.file("out.txt")), input);
  // The controls are held by the library, not by the fixture, so they are set back to a zero
  // length and no translation file for whatever runs next.
  int32_t none = 0;
  fn<delim_fn>("NUVSetDelimControls")(",", "\"", &none, "");
  EXPECT_EQ(fn<int (*)(const char*)>("NUVExecuteProject")(("DROP DATABASE " + database).c_str()), 0);
}

// Test names may not be empty, so the prefixes are spelled out; for "" the index reads the
// terminating NUL and gives "plain".
INSTANTIATE_TEST_SUITE_P(Names, NuvlistLists, testing::Values("", "_"),
                         [](const auto& i) { return std::string(i.param[0] == '_' ? "underscore" : "plain"); });

}  // namespace
