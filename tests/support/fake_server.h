// A TCP server for client tests that records every byte it receives and
// answers with scripted replies, so a test sees exactly what a client sent,
// on which connection, and how it copes with odd answers.
//
// Each received piece (one recv, which on loopback is one request of the
// clients under test) is one request; the next scripted answer is sent
// back. An answer may end the connection after it (a server closing
// mid-reply sends the first part of a reply and closes). With no answer left
// the connection is closed.
//
// Thread-safety: the server runs a thread per connection; the accessors may
// be called from the test's thread at any time.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nuvtest {

struct fake_answer {
  std::string bytes;   // sent as they are (add "<<FIN>>" where it belongs)
  bool close = false;  // close the connection after sending them
};

struct fake_request {
  int connection;  // 1 for the first connection accepted
  std::string bytes;
};

class fake_server {
 public:
  explicit fake_server(std::vector<fake_answer> answers = {});
  ~fake_server();
  fake_server(const fake_server&) = delete;
  fake_server& operator=(const fake_server&) = delete;

  std::string port() const { return std::to_string(port_); }
  // Appends answers to the script.
  void add(std::vector<fake_answer> answers);
  int connections() const;
  // Waits (up to 30 seconds, a bound that only shows a hang) until n
  // connections have ended; false when they did not.
  bool wait_closed(int n) const;
  std::vector<fake_request> requests() const;

 private:
  void accept_loop();
  void serve(int fd, int connection);

  int listen_fd_ = -1;
  int port_ = 0;
  mutable std::mutex mu_;
  std::deque<fake_answer> answers_;
  std::vector<fake_request> requests_;
  std::vector<int> open_fds_;
  std::vector<std::thread> threads_;
  int connections_ = 0;
  int closed_ = 0;
  mutable std::condition_variable closed_cv_;
  bool stopping_ = false;
  std::thread acceptor_;
};

}  // namespace nuvtest
