/*
 * Builds SQL text for the product database and its tables; nothing here runs a statement, so the
 * caller executes the results in the order given. The list table functions fit together:
 * list_extra_columns turns a file's column count into the number of u columns, which
 * list_table_statement and list_column_names must both receive so that table and column list
 * agree.
 */
#include "listproduct/product_schema.h"


#include "listproduct/product_db.h"

namespace {

constexpr int kFixedColumns = 15;

}  // namespace

// These statements have no IF NOT EXISTS, so running them against an existing database fails at
// the first one.
std::vector<std::string> product_schema_statements(std::string_view database) {
  const std::string db = sql_identifier(database);
  return {
      "CREATE DATABASE " + db,
      "CREATE TABLE " + db +
          ".lists (apr int(10) unsigned NOT NULL, oid int(10) unsigned NOT NULL, "
          "ov_key int(8) unsigned NOT NULL, broker_owner int(8) unsigned NOT NULL, "
          "count int(10) unsigned NOT NULL, svcs int(5) NOT NULL, date datetime NOT NULL, "
          "name varchar(80) NOT NULL, ps3553 varchar(1024) NOT NULL, psr varchar(1024) NOT NULL) "
          "ENGINE=MyISAM DEFAULT CHARSET=latin1",
      "CREATE TABLE " + db +
          ".prj_auto (next_key int(8) NOT NULL AUTO_INCREMENT, PRIMARY KEY (next_key)) "
          "ENGINE=MyISAM AUTO_INCREMENT=1 DEFAULT CHARSET=latin1",
      "CREATE TABLE " + db + ".site_info " + site_info_definition(),
  };
}

// The unique key spans 24 + 24 + 512 = 560 latin1 bytes, within MyISAM's 1000-byte key limit; a
// three-byte character set would need 1680 and be refused.
std::string site_info_definition() {
  return "(site_key varchar(24) NOT NULL, site_nam varchar(24) NOT NULL, site_value varchar(512) NOT NULL, "
         "UNIQUE KEY nuv_key (site_key, site_nam, site_value)) ENGINE=MyISAM DEFAULT CHARSET=latin1";
}

// AUTO_INCREMENT=10 makes the first mail_id 10.
std::string mailer_id_table_statement(std::string_view mailer_id) {
  return "CREATE TABLE IF NOT EXISTS " + sql_identifier(mailer_id) +
         " (mail_id int(6) unsigned NOT NULL AUTO_INCREMENT, lists_apr int(6) unsigned NOT NULL, "
         "tracking_id char(22) NOT NULL, create_date date NOT NULL, mail_date date NOT NULL, "
         "state_timestamp timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP, "
         "seq_start int(9) unsigned NOT NULL, seq_end int(9) unsigned NOT NULL, "
         "mailer_parms varchar(1024) NOT NULL, presort_parms varchar(1024) NOT NULL, "
         "status enum('Planned','Abort','Cancel','Ready','Mailed','FAS','FAR','FBS','FBR','FCS','FCR','FDS',"
         "'FDR','FES','FER','FFS','FFR') NOT NULL DEFAULT 'Planned', error_code varchar(10) DEFAULT NULL, "
         "error_text varchar(2048) DEFAULT NULL, cqr_id varchar(128) DEFAULT NULL, lastmailclass varchar(64), "
         "UNIQUE KEY mail_id (mail_id)) ENGINE=MyISAM AUTO_INCREMENT=10 DEFAULT CHARSET=latin1";
}

std::string list_table_name(int apr) { return "ov_" + std::to_string(apr); }

// A file of 18 columns gives 3; one of 12 gives 0, and its table still has all fifteen f columns.
int list_extra_columns(int columns) { return columns > kFixedColumns ? columns - kFixedColumns : 0; }

// Leaves out ovp, so an insert using these names lets the server number the rows.
std::string list_column_names(int extra_columns) {
  std::string names;
  for (int i = 1; i <= kFixedColumns; ++i) names += (i > 1 ? ",f" : "f") + std::to_string(i);
  for (int i = 1; i <= extra_columns; ++i) names += ",u" + std::to_string(i);
  return names;
}

std::string list_table_statement(int apr, int extra_columns) {
  std::string s = "CREATE TABLE IF NOT EXISTS " + list_table_name(apr) + " (";
  for (int i = 1; i <= kFixedColumns; ++i) s += "f" + std::to_string(i) + " varchar(512), ";
  for (int i = 1; i <= extra_columns; ++i) s += "u" + std::to_string(i) + " LONGBLOB, ";
  s += "ovp MEDIUMINT NOT NULL AUTO_INCREMENT, PRIMARY KEY (ovp), KEY f1_key (f1), KEY f3_key (f3), "
       "KEY f4_key (f4), KEY f7_key (f7), KEY f8_key (f8)) ENGINE=MyISAM DEFAULT CHARSET=latin1";
  return s;
}
