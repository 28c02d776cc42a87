// A list imported into the test database and exported again through the
// loaded libnuvlist.so: the exports under their plain and underscore names.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "tests/support/test_support.h"

namespace {

using import_fn = int (*)(int32_t*, const char*, int32_t*, const char*, const char*, const char*, const char*, int32_t*,
                          int32_t*, int32_t*, const void*, const void*, const void*);
using export_fn = int (*)(int32_t*, int32_t*, int32_t*, int32_t*, const char*, const char*, const char*, const char*,
                          int32_t*, int32_t*, int32_t*);

class NuvlistLists : public testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() {
    handle_ = dlopen((nuvtest::build_dir() + "/deliverables/libnuvlist.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
  }
  template <class F>
  F fn(const std::string& name) {
    void* symbol = dlsym(handle_, (GetParam() + name).c_str());
    EXPECT_NE(symbol, nullptr) << GetParam() << name;
    return reinterpret_cast<F>(symbol);
  }
  static void* handle_;
  char msg_[1024] = {};
};
void* NuvlistLists::handle_ = nullptr;

std::string line(const std::string& key, const std::string& firm, const std::string& note) {
  std::string k = key, f = firm, n = note;
  k.resize(5, ' ');
  f.resize(30, ' ');
  n.resize(20, ' ');
  return k + f + n + "\r\n";
}

TEST_P(NuvlistLists, FixedFieldListComesBackByteIdentical) {
  ASSERT_NE(handle_, nullptr);
  const nuvtest::test_db db = nuvtest::test_db_settings();
  const std::string spec = db.host + ":" + std::to_string(db.port);
  const std::string database = "lmt_so_" + std::to_string(getpid()) + (GetParam()[0] == '_' ? "_u" : "_p");
  nuvtest::temp_dir dir;
  nuvtest::write_file(dir.file("desc.ztd"), "1 1 5 KEY\r\n2 6 30 FIRM\r\n1000 36 20 NOTE\r\n0 55 1 END\r\n");
  const std::string input = line("00001",
                                 "PE\xd1"
                                 "A CAF\xc9",
                                 "O'Brien") +
                            line("00002", "'); DROP TABLE lists; --", "a\\b") +
                            line("00003", std::string(30, 'f'), std::string(20, 'n'));
  nuvtest::write_file(dir.file("in.txt"), input);

  int32_t size = sizeof msg_;
  fn<int (*)(int32_t*, char*)>("NUVMsg")(&size, msg_);
  ASSERT_EQ(fn<int (*)(const char*, const char*, const char*, const char*)>("NUVPrjOpen")(spec.c_str(), db.user.c_str(),
                                                                                          db.password.c_str(), nullptr),
            0);
  ASSERT_EQ(fn<int (*)(const void*, const void*, const void*, const char*)>("NUVPrjCreate")(nullptr, nullptr, nullptr,
                                                                                            database.c_str()),
            0);
  ASSERT_EQ(fn<int (*)(const char*, const char*, const char*, const char*)>("NUVPrjOpen")(
                spec.c_str(), db.user.c_str(), db.password.c_str(), database.c_str()),
            0);
  ASSERT_GT(fn<int (*)(const char*)>("NUVReadFileDescription")(dir.file("desc.ztd").c_str()), 0);
  int32_t list = 0, first = 1, limit = 0, nth = 0;
  ASSERT_EQ(fn<import_fn>("NUVImport")(&list, "so list", nullptr, dir.path().c_str(), "in", ".txt", "", &first, &limit,
                                       &nth, nullptr, nullptr, nullptr),
            0)
      << msg_;
  EXPECT_STREQ(msg_, "Imported=3 Skipped=0");
  ASSERT_GT(fn<int (*)(const char*)>("NUVLoadListDescription")(nuvtest::read_file(dir.file("desc.ztd")).c_str()), 0);
  int32_t count = 0;
  fn<int (*)(int32_t*)>("NUVAttributeAvailability")(&count);
  int32_t presort = 0, coded = 0, natural = 0, last = 0;
  first = 0;
  EXPECT_EQ(fn<export_fn>("NUVExport")(&list, &presort, &coded, &natural, "", dir.path().c_str(), "out", ".txt", &first,
                                       &last, &nth),
            0)
      << msg_;
  EXPECT_EQ(nuvtest::read_file(dir.file("out.txt")), input);
  EXPECT_EQ(fn<int (*)(const char*)>("NUVExecuteProject")(("DROP DATABASE " + database).c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(Names, NuvlistLists, testing::Values("", "_"),
                         [](const auto& i) { return std::string(i.param[0] == '_' ? "underscore" : "plain"); });

}  // namespace
