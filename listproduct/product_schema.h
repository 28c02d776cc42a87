// The statements that make the product database's tables.
//
// Catalogue and settings tables (MyISAM, latin1):
//   lists      apr, oid, ov_key, broker_owner, count, svcs, date, name,
//              ps3553, psr: one row per loaded list
//   prj_auto   next_key AUTO_INCREMENT: the generator of project keys
//   site_info  site_key, site_nam, site_value, unique over the three
//
// List table "ov_N" (N the list number apr):
//   | column        | type                      | content                      |
//   |---------------|---------------------------|------------------------------|
//   | f1 .. f15     | varchar(512)              | the first 15 fields of the   |
//   |               |                           | coded list record            |
//   | u1 .. u<n-15> | LONGBLOB                  | the further columns of a     |
//   |               |                           | file of n columns (n > 15)   |
//   | ovp           | MEDIUMINT AUTO_INCREMENT  | load order, from 1 (primary) |
//   indexes f1_key f3_key f4_key f7_key f8_key.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// CREATE DATABASE and the three tables, in the order they are made.
std::vector<std::string> product_schema_statements(std::string_view database);

// The column and key definition of site_info, from "(" on.
std::string site_info_definition();

// CREATE TABLE IF NOT EXISTS of a Mailer ID's table (mailer_id.h).
std::string mailer_id_table_statement(std::string_view mailer_id);

// The name of the list table of apr: "ov_%d".
std::string list_table_name(int apr);

// The number of u columns of a file of `columns` columns (0 up to 15).
int list_extra_columns(int columns);

// "f1,f2,...,f15" followed by ",u1,...,u<n>" for n extra columns.
std::string list_column_names(int extra_columns);

// CREATE TABLE IF NOT EXISTS of the list table of apr.
std::string list_table_statement(int apr, int extra_columns);
