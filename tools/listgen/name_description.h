// The readable description of the name tables (testdata/names/
// name_tables.txt, compiled into listgen) and the test universe's ZIPs and
// cities, from which listgen writes the site data of duplicate detection
// and column analysis.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// The rows of each section, each row its columns.
using name_sections = std::map<std::string, std::vector<std::vector<std::string>>>;

// Parses a description: "[SECTION]" lines, rows of blank-separated
// columns, '#' comments. Returns false with *error naming the line when a
// row stands before any section.
bool parse_name_description(std::string_view text, name_sections* sections, std::string* error);

// The description compiled into listgen.
std::string_view name_description_text();
// The test universe's description compiled into listgen.
std::string_view universe_description_text();

// The files `listgen tables` writes, in their record formats: name -> bytes.
// czp.dat holds the universe's ZIPs with their state, city and abbreviated
// city. Returns false with *error when a row does not fit its table.
bool build_site_tables(const name_sections& sections, std::string_view universe_json,
                       std::map<std::string, std::string>* files, std::string* error);
