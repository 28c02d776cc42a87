/*
 * Runs one accepting thread, which starts a serving thread for each connection. All connections
 * draw on a single queue of answers, so the script is used up in the order requests arrive,
 * whichever connection they come on. mu_ guards the queue, the records and the list of open
 * sockets, but is not held while receiving or sending.
 */
#include "tests/support/fake_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace nuvtest {

fake_server::fake_server(std::vector<fake_answer> answers) : answers_(answers.begin(), answers.end()) {
  listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // Port 0 lets the system pick a free one, which getsockname reads back; if a step fails, port_
  // stays 0.
  if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(listen_fd_, 16) == 0 &&
      getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port_ = ntohs(addr.sin_port);
  }
  acceptor_ = std::thread([this] { accept_loop(); });
}

// The shutdowns wake threads blocked in recv and accept4. mu_ is released before the joins because
// serve needs it to finish, and the acceptor is joined first so that threads_ no longer grows.
fake_server::~fake_server() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
    for (int fd : open_fds_) shutdown(fd, SHUT_RDWR);
  }
  shutdown(listen_fd_, SHUT_RDWR);
  acceptor_.join();
  close(listen_fd_);
  for (std::thread& t : threads_) t.join();
}

void fake_server::add(std::vector<fake_answer> answers) {
  std::lock_guard<std::mutex> lock(mu_);
  answers_.insert(answers_.end(), answers.begin(), answers.end());
}

int fake_server::connections() const {
  std::lock_guard<std::mutex> lock(mu_);
  return connections_;
}

bool fake_server::wait_closed(int n) const {
  std::unique_lock<std::mutex> lock(mu_);
  return closed_cv_.wait_for(lock, std::chrono::seconds(30), [&] { return closed_ >= n; });
}

std::vector<fake_request> fake_server::requests() const {
  std::lock_guard<std::mutex> lock(mu_);
  return requests_;
}

void fake_server::accept_loop() {
  for (;;) {
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    std::lock_guard<std::mutex> lock(mu_);
    // A connection accepted this late missed the destructor's shutdown loop, so its thread would
    // never be woken.
    if (stopping_) {
      close(fd);
      return;
    }
    open_fds_.push_back(fd);
    const int connection = ++connections_;
    threads_.emplace_back([this, fd, connection] { serve(fd, connection); });
  }
}

void fake_server::serve(int fd, int connection) {
  char buf[65536];
  for (;;) {
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    fake_answer answer;
    bool have = false;
    {
      std::lock_guard<std::mutex> lock(mu_);
      requests_.push_back({connection, std::string(buf, static_cast<std::size_t>(n))});
      if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
        have = true;
      }
    }
    if (!have) break;
    std::size_t sent = 0;
    while (sent < answer.bytes.size()) {
      const ssize_t m = send(fd, answer.bytes.data() + sent, answer.bytes.size() - sent, MSG_NOSIGNAL);
      if (m <= 0) break;
      sent += static_cast<std::size_t>(m);
    }
    if (answer.close) break;
  }
  std::lock_guard<std::mutex> lock(mu_);
  // Removed under the same lock as the close, so the destructor cannot shut down a reused
  // descriptor number.
  open_fds_.erase(std::remove(open_fds_.begin(), open_fds_.end(), fd), open_fds_.end());
  close(fd);
  ++closed_;
  closed_cv_.notify_all();
}

}  // namespace nuvtest
