#pragma once
// Real peers for port tests: a loopback TCP listener and a private CUPS
// server. Header-only so any test folder can use them.

#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace etq::test {

// Accepts connections on 127.0.0.1 at a free port, one at a time, and keeps
// the bytes of each connection once the peer has closed it.
class TcpListener {
 public:
  TcpListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      throw std::runtime_error("TcpListener: cannot listen on loopback");
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Loop(); });
  }

  ~TcpListener() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }

  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  unsigned short Port() const { return port_; }

  // The bytes of the next closed connection; nothing when none closes in time.
  std::optional<std::string> NextConnection(std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    std::unique_lock lock(mutex_);
    if (!ready_.wait_for(lock, limit, [this] { return !received_.empty(); })) return std::nullopt;
    std::string bytes = std::move(received_.front());
    received_.pop_front();
    return bytes;
  }

 private:
  // Polls in short steps so the destructor can stop the thread.
  static bool WaitReadable(int fd, const std::atomic<bool>& stop) {
    pollfd p{fd, POLLIN, 0};
    while (!stop) {
      if (::poll(&p, 1, 50) > 0) return true;
    }
    return false;
  }

  void Loop() {
    while (WaitReadable(fd_, stop_)) {
      const int conn = ::accept(fd_, nullptr, nullptr);
      if (conn < 0) continue;
      std::string bytes;
      char buffer[65536];
      bool closed = false;
      while (!closed && WaitReadable(conn, stop_)) {
        const ssize_t n = ::read(conn, buffer, sizeof buffer);
        if (n > 0)
          bytes.append(buffer, static_cast<size_t>(n));
        else
          closed = true;
      }
      ::close(conn);
      if (!closed) return;
      std::lock_guard lock(mutex_);
      received_.push_back(std::move(bytes));
      ready_.notify_all();
    }
  }

  int fd_ = -1;
  unsigned short port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::string> received_;
  std::thread thread_;
};

// A listener that accepts and never answers: a printer that stopped reading,
// or a printer server that hangs.
class OuvinteMudo {
 public:
  OuvinteMudo() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int pouco = 4096;  // a small window fills fast
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &pouco, sizeof pouco);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      throw std::runtime_error("OuvinteMudo: cannot listen on loopback");
    porta_ = ntohs(addr.sin_port);
  }
  ~OuvinteMudo() {
    if (conexao_ >= 0) ::close(conexao_);
    ::close(fd_);
  }
  OuvinteMudo(const OuvinteMudo&) = delete;
  OuvinteMudo& operator=(const OuvinteMudo&) = delete;
  unsigned short Porta() const { return porta_; }

  // What the first connection has delivered so far, read without waiting:
  // the bytes the printer took.
  std::string Recebido() {
    if (conexao_ < 0) conexao_ = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK);
    std::string bytes;
    char buffer[65536];
    for (ssize_t n; conexao_ >= 0 && (n = ::read(conexao_, buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<size_t>(n));
    return bytes;
  }

 private:
  int fd_ = -1;
  int conexao_ = -1;
  unsigned short porta_ = 0;
};

// A cupsd of its own in a temporary folder, listening only on a unix socket
// there; libcups of this process is pointed at it while it lives. Needs root
// (cupsd runs the backends as user lp).
class CupsServer {
 public:
  CupsServer() {
    char pattern[] = "/tmp/etq-cups-XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("CupsServer: cannot create a temporary folder");
    dir_ = pattern;
    // The backends run as lp and read the spooled job from here.
    ::chmod(dir_.c_str(), 0755);
    for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log"})
      std::filesystem::create_directories(dir_ / sub);
    socket_ = (dir_ / "cups.sock").string();
    Write("cups-files.conf", "ServerRoot " + dir_.string() + "\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n" +
                                 "RequestRoot " + (dir_ / "spool").string() + "\nTempDir " +
                                 (dir_ / "spool/tmp").string() + "\nCacheDir " + (dir_ / "cache").string() +
                                 "\nStateDir " + (dir_ / "state").string() + "\nErrorLog " +
                                 (dir_ / "log/error_log").string() + "\nAccessLog " +
                                 (dir_ / "log/access_log").string() + "\nPageLog " + (dir_ / "log/page_log").string() +
                                 "\nUser lp\nGroup lp\nSystemGroup root\nSandboxing Relaxed\nFileDevice No\n");
    Write("cupsd.conf", "LogLevel warn\nListen " + socket_ +
                            "\nBrowsing No\nWebInterface No\nDefaultAuthType None\nMaxJobs 0\n"
                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");

    pid_ = ::fork();
    if (pid_ == 0) {
      // The server dies with the test binary, even when it crashes.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      const std::string conf = (dir_ / "cupsd.conf").string(), files = (dir_ / "cups-files.conf").string();
      ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    try {
      WaitUntilListening();
    } catch (...) {
      Stop();
      throw;
    }
    ::setenv("CUPS_SERVER", socket_.c_str(), 1);
    ::unsetenv("PRINTER");
    ::unsetenv("LPDEST");
    cupsSetServer(socket_.c_str());
  }

  ~CupsServer() {
    cupsSetServer(nullptr);
    ::unsetenv("CUPS_SERVER");
    Stop();
  }

  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  const std::string& Socket() const { return socket_; }

  // A raw queue (no model) whose device is a TCP socket on loopback.
  void AddRawQueue(const std::string& name, unsigned short port) {
    Admin("-p " + name + " -E -v socket://127.0.0.1:" + std::to_string(port));
  }

  void RemoveQueue(const std::string& name) { Admin("-x " + name); }

  void SetDefault(const std::string& name) { Admin("-d " + name); }

  // Stops a queue (jobs wait in it) or makes it hold every new job.
  void StopQueue(const std::string& name) { Run("/usr/sbin/cupsdisable -h " + socket_ + " " + name); }
  void HoldNewJobs(const std::string& name) { Admin("-p " + name + " -o job-hold-until-default=indefinite"); }

 private:
  void Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  void Write(const char* name, const std::string& text) const { std::ofstream(dir_ / name) << text; }

  void Admin(const std::string& args) const { Run("/usr/sbin/lpadmin -h " + socket_ + " " + args); }

  void Run(const std::string& command) const {
    const std::string log = (dir_ / "log/admin").string();
    if (std::system((command + " >" + log + " 2>&1").c_str()) != 0) {
      std::ifstream in(log);
      throw std::runtime_error(command + ": " + std::string(std::istreambuf_iterator<char>(in), {}));
    }
  }

  void WaitUntilListening() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      socket_.copy(addr.sun_path, sizeof addr.sun_path - 1);
      const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
      ::close(fd);
      if (up) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(dir_ / "log/error_log");
    throw std::runtime_error("cupsd did not start: " + std::string(std::istreambuf_iterator<char>(in), {}));
  }

  std::filesystem::path dir_;
  std::string socket_;
  pid_t pid_ = -1;
};

}  // namespace etq::test
