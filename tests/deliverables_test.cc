// Each shared deliverable exports exactly the names of its export list.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/test_support.h"

namespace {

std::set<std::string> listed_exports(const std::string& list_path) {
  std::set<std::string> names;
  std::ifstream in(list_path);
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string name;
    if (words >> name) names.insert(name);
  }
  return names;
}

// Name and address of each defined dynamic symbol.
std::map<std::string, std::string> dynamic_symbol_addresses(const std::string& library) {
  std::map<std::string, std::string> names;
  const std::string command = std::string("nm -D --defined-only ") + library;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return names;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream fields(line);
    std::string address, type, name;
    if (!(fields >> address >> type >> name)) continue;
    if (type == "A") continue;  // version nodes
    names[name.substr(0, name.find('@'))] = address;
  }
  pclose(pipe);
  return names;
}

std::set<std::string> defined_dynamic_symbols(const std::string& library) {
  std::set<std::string> names;
  for (const auto& [name, address] : dynamic_symbol_addresses(library)) names.insert(name);
  return names;
}

struct Deliverable {
  std::string name;
  std::string library;  // the shared library in the build tree
  std::string exports;  // its export list in the source tree
};

Deliverable deliverable(const std::string& name) {
  return {name, nuvtest::build_dir() + "/deliverables/lib" + name + ".so",
          nuvtest::source_dir() + "/deliverables/" + name + ".exports"};
}

class DeliverableExports : public testing::TestWithParam<Deliverable> {};

TEST_P(DeliverableExports, ExportsExactlyItsList) {
  const Deliverable& d = GetParam();
  const std::set<std::string> expected = listed_exports(d.exports);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(defined_dynamic_symbols(d.library), expected);
}

INSTANTIATE_TEST_SUITE_P(Libraries, DeliverableExports,
                         testing::Values(deliverable("nuvcass"), deliverable("ztvclib"), deliverable("nuvlist"),
                                         deliverable("orvalis"), deliverable("ztapix"), deliverable("upgrader")),
                         [](const auto& info) { return info.param.name; });

// The client API: the engine library exports it under plain names, the
// 64-bit library not at all, and the copies in orvalis and ztapix under
// both names, "_NAME" being the very same function as NAME.
TEST(ClientApiExports, EngineLibraryOnlyUnderPlainNames) {
  const std::set<std::string> nuvcass = defined_dynamic_symbols(deliverable("nuvcass").library);
  const std::set<std::string> ztvclib = defined_dynamic_symbols(deliverable("ztvclib").library);
  for (const char* name : {"AMSWin32Svc", "PAINTERCtyDetail", "SVCStart", "AMSXlateSvcEnable", "NUVService"}) {
    EXPECT_EQ(nuvcass.count(name), 1u) << name;
    EXPECT_EQ(nuvcass.count(std::string("_") + name), 0u) << name;
    EXPECT_EQ(ztvclib.count(name), 0u) << name;
  }
}

class UnderscoreAliases : public testing::TestWithParam<std::string> {};

// Every name listed with its alias has both at the same address. (orvalis
// also exports its own functions under plain names only.)
TEST_P(UnderscoreAliases, EachNameHasItsAliasAtTheSameAddress) {
  const std::map<std::string, std::string> symbols = dynamic_symbol_addresses(deliverable(GetParam()).library);
  const std::set<std::string> listed = listed_exports(deliverable(GetParam()).exports);
  int plain = 0;
  for (const auto& [name, address] : symbols) {
    if (name.starts_with("_") || listed.count("_" + name) == 0) continue;
    ++plain;
    const auto alias = symbols.find("_" + name);
    ASSERT_NE(alias, symbols.end()) << name;
    EXPECT_EQ(alias->second, address) << name;
  }
  EXPECT_GT(plain, 0);
  for (const std::string& name : listed) {
    if (name.starts_with("_")) {
      EXPECT_EQ(symbols.count(name.substr(1)), 1u) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, UnderscoreAliases, testing::Values("orvalis", "ztapix"));

// The installer exports the header functions under both names, the same
// function, and the others under their plain names only.
TEST(UpgraderExports, HeaderFunctionsAlsoUnderUnderscoreNames) {
  const std::map<std::string, std::string> symbols = dynamic_symbol_addresses(deliverable("upgrader").library);
  for (const char* name : {"AMSBldHdr", "AMSHdrChk"}) {
    ASSERT_EQ(symbols.count(name), 1u) << name;
    ASSERT_EQ(symbols.count(std::string("_") + name), 1u) << name;
    EXPECT_EQ(symbols.at(name), symbols.at(std::string("_") + name)) << name;
  }
  for (const char* name : {"AMSExtractDownload", "AMSInstallDownload", "AMSInstallWizard", "AMSystem", "AMSGetSha"}) {
    EXPECT_EQ(symbols.count(name), 1u) << name;
    EXPECT_EQ(symbols.count(std::string("_") + name), 0u) << name;
  }
}

}  // namespace
