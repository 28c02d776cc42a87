// The client side of LOAD DATA LOCAL INFILE: the server names the file it
// wants sent, so a connection sends only the files its rule admits and
// refuses any other with the rule's text (a server that asks for another
// file gets nothing of it).
//
// Thread-safety: the rule is called on the thread that runs the load
// statement; a rule is constant data that outlives the connection.
#pragma once

#include <mysql.h>

struct local_infile_rule {
  bool (*admits)(const char* filename);  // filename may be null: refuse it
  const char* refusal;                   // the error the statement fails with
};

// Turns LOAD DATA LOCAL INFILE on for the connection (before it connects)
// and installs the handler that applies the rule.
void allow_local_infile(MYSQL* conn, const local_infile_rule* rule);
