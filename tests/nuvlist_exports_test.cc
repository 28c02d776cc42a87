// The exports of libnuvlist.so (description, PAVE presort and its front-end
// texts), called through the loaded library under their plain and
// underscore names.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "tests/support/test_support.h"

namespace {

// The library is loaded once for the suite and its handle is shared, so descriptions read by one
// test would still be there in the next. SetUp therefore resets both descriptions before each test
// body runs.
class NuvlistExports : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    handle_ = dlopen((nuvtest::build_dir() + "/deliverables/libnuvlist.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
  }
  // The cast checks nothing: F has to match the C signature of the exported function exactly,
  // including pointer types and constness of what the library may write.
  template <class F>
  F fn(const char* name) {
    void* symbol = dlsym(handle_, name);
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<F>(symbol);
  }
  void SetUp() override {
    // The failed load is already reported by the suite's setup. On Linux a null handle means
    // RTLD_DEFAULT, so lookups would search the whole process instead of this library.
    if (handle_ == nullptr) GTEST_SKIP();
    // Each test has a fixture object of its own, so the buffer registered by the test before is
    // gone and the library needs the address of this one.
    fn<int (*)(int, char*)>("SetNuvNote_")(sizeof note_, note_);
    fn<int (*)()>("NUVResetFileDescription")();
    fn<int (*)()>("NUVResetListDescription")();
  }
  static void* handle_;
  char note_[4096] = {};
};
void* NuvlistExports::handle_ = nullptr;

using column_name_fn = const char* (*)(const char*, int32_t*);

// Cases with a text pass id 0; the empty and the null text come with an id, 1000 and 7. The
// unknown "x999" expects an empty string, which EXPECT_STREQ tells apart from a null result.
struct NameCase {
  const char* text;
  int32_t id;
  const char* name;
};

TEST_F(NuvlistExports, ColumnNamesUnderBothNames) {
  const NameCase cases[] = {
      {"l3", 0, "INPUT Address Line Three"},
      {"x25", 0, "CASS Zip Code"},
      {"", 1000, "USER User Defined Field"},
      {nullptr, 7, "ILLEGAL: OEL Sequence"},
      {"x999", 0, ""},
  };
  for (const char* symbol : {"NUVGetColumnName", "_NUVGetColumnName"}) {
    auto get = fn<column_name_fn>(symbol);
    for (const NameCase& c : cases) {
      // The function takes a pointer to a writable number, so each call gets a fresh copy and the
      // second symbol name starts from the same id.
      int32_t id = c.id;
      EXPECT_STREQ(get(c.text, &id), c.name) << symbol << " " << (c.text ? c.text : "null");
    }
  }
}

// The file says "Vip" and the first list "VIP", which must count as the same flag: nothing is
// missing and the note stays empty. The second list has no type 39 record, so one attribute is
// missing, and the note names it in the file's spelling.
TEST_F(NuvlistExports, FlagNamesCompareWithoutCase) {
  nuvtest::temp_dir dir;
  const std::string file_desc = dir.file("file.ztd");
  nuvtest::write_file(file_desc, "39 1 0 Vip\r\n9 2 0 DL\r\n15 3 0 LL\r\n");
  ASSERT_EQ(fn<int (*)(const char*, const char*)>("ReadDescription_")(file_desc.c_str(), nullptr), 3) << note_;
  auto load_list = fn<int (*)(const char*)>("_NUVLoadListDescription");
  auto availability = fn<int (*)(int32_t*)>("NUVAttributeAvailability");
  ASSERT_EQ(load_list("39 1 0 VIP\n9 2 0 DL\n15 3 0 LL\n<hdr=a,b,c>"), 3);
  fn<int (*)(int, char*)>("SetNuvNote_")(sizeof note_, note_);
  int32_t count = 0;
  EXPECT_EQ(availability(&count), 1);
  EXPECT_EQ(count, 0);
  EXPECT_STREQ(note_, "");
  ASSERT_EQ(load_list("9 1 0 DL\n15 2 0 LL\n"), 3);
  EXPECT_EQ(availability(&count), 1);
  EXPECT_EQ(count, 1);
  EXPECT_STREQ(note_, "User Flag(Vip)\n");
}

// Testing a description must not load it: the first text is accepted, yet the field count is still
// the 0 left by SetUp's reset. The second text fails at its second line.
TEST_F(NuvlistExports, TestDescriptionKeepsTheRecords) {
  auto test = fn<int (*)(const char*, int32_t*)>("NUVTestDescription");
  auto field_count = fn<int (*)()>("_NUVGetFieldCount");
  int32_t bad = 0;
  EXPECT_EQ(test("9 1 0 DL\n15 2 0 LL\n", &bad), 0);
  EXPECT_EQ(test("9 1 0 DL\n77 2 0 X\n", &bad), -1);
  EXPECT_EQ(bad, 2);
  EXPECT_EQ(field_count(), 0);
  EXPECT_STREQ(note_, "Unknown Field Type - X");
}

using pave_entry = int32_t (*)(const char*, const char*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*,
                                const char*, const char*, const char*);

// The PAVE entries refuse a bad entry ZIP before they touch any list; every
// entry answers under both names, and no decorated names exist.
TEST_F(NuvlistExports, PaveEntriesUnderBothNames) {
  for (const char* entry : {"PAVE_FCM_LTRS", "PAVE_FCM_FLTS", "PAVE_STD_LTRS", "PAVE_STD_FLTS", "PAVE_PER_LTRS",
                            "PAVE_PER_FLTS"}) {
    for (const std::string& name : {std::string(entry), "_" + std::string(entry)}) {
      int32_t options = 0, tray = 300, list = 1001;
      EXPECT_EQ(fn<pave_entry>(name.c_str())("/nowhere", "", &options, &tray, &list, nullptr, nullptr, nullptr, "",
                                             "1220", ""),
                0)
          << name;
    }
    // The stdcall decoration of 32-bit Windows appends the size of the arguments: eleven pointers
    // of 4 bytes make 44.
    EXPECT_EQ(dlsym(handle_, (std::string("_") + entry + "@44").c_str()), nullptr);
  }
}

TEST_F(NuvlistExports, TagsAndSlidesUnderBothNames) {
  nuvtest::temp_dir dir;
  // The results are read back from "tmp" below the folder that NUV_ROOT names, so that folder is
  // made before the first call.
  mkdir(dir.file("tmp").c_str(), 0755);
  nuvtest::scoped_env root("NUV_ROOT", dir.path());
  nuvtest::write_file(dir.file("labels.dat"), "1200054401:ALBANY NY:120\r\n");
  nuvtest::write_file(dir.file("pwiz.dat"), "first\na:b\nc:d\n");
  for (const char* prefix : {"", "_"}) {
    EXPECT_EQ(fn<int32_t (*)(const char*)>((prefix + std::string("NUVTags")).c_str())(dir.file("labels.dat").c_str()),
              0);
    EXPECT_EQ(nuvtest::read_file(dir.file("tmp/mlabel.txt")), "1200054401\tALBANY NY\t120\r\n");
    char first[4065] = {};
    EXPECT_EQ(fn<int32_t (*)(const char*, char*)>((prefix + std::string("NUVPwizSlides")).c_str())(
                  dir.file("pwiz.dat").c_str(), first),
              2);
    // Two lines follow "first" in the input, matching the result 2; the second of them, "c:d", is
    // slide 2 with its colon turned into a tab.
    EXPECT_EQ(nuvtest::read_file(dir.file("tmp/mlslide2.txt")), "c\td\n");
  }
}

}  // namespace
