// The description exports of libnuvlist.so, called through the loaded
// library under their plain and underscore names.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/test_support.h"

namespace {

class NuvlistExports : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    handle_ = dlopen((nuvtest::build_dir() + "/deliverables/libnuvlist.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
  }
  template <class F>
  F fn(const char* name) {
    void* symbol = dlsym(handle_, name);
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<F>(symbol);
  }
  void SetUp() override {
    if (handle_ == nullptr) GTEST_SKIP();
    fn<int (*)(int, char*)>("SetNuvNote_")(sizeof note_, note_);
    fn<int (*)()>("NUVResetFileDescription")();
    fn<int (*)()>("NUVResetListDescription")();
  }
  static void* handle_;
  char note_[4096] = {};
};
void* NuvlistExports::handle_ = nullptr;

using column_name_fn = const char* (*)(const char*, int32_t*);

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
      int32_t id = c.id;
      EXPECT_STREQ(get(c.text, &id), c.name) << symbol << " " << (c.text ? c.text : "null");
    }
  }
}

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

}  // namespace
