// Each shared deliverable exports exactly the names of its export list.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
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

std::set<std::string> defined_dynamic_symbols(const std::string& library) {
  std::set<std::string> names;
  const std::string command = std::string("nm -D --defined-only ") + library;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return names;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream fields(line);
    std::string address, type, name;
    if (!(fields >> address >> type >> name)) continue;
    if (type == "A") continue;  // version nodes
    names.insert(name.substr(0, name.find('@')));
  }
  pclose(pipe);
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
                         testing::Values(deliverable("nuvcass"), deliverable("ztvclib"), deliverable("nuvlist")),
                         [](const auto& info) { return info.param.name; });

}  // namespace
