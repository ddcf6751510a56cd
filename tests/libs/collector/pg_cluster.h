/*
 * Finds an installed server, creates a database directory under the temp folder and runs a server
 * on it for as long as the object lives. The constructor does the setup in order and stops at the
 * first failed step, leaving its reason in error(). Callers check ok() before using url(), because
 * the URL is built even when nothing was started.
 */
#pragma once
// A throwaway PostgreSQL cluster from Debian's packages on 127.0.0.1 and a free port, for the
// collector's tests and benchmarks. As root (CI), the server runs as the "postgres" user,
// which PostgreSQL requires.
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "engine/storage.h"

namespace pg_test {

// Binding with port 0 makes the kernel pick an unused port, which getsockname then reads back. The
// socket is closed again so that the server can bind the number itself.
inline int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Returns the greatest bin path that holds an initdb. With the error code passed in, a missing
// directory gives an empty range instead of an exception, so the result is an empty path.
inline std::filesystem::path BinDir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path best;
    for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec))
        if (fs::exists(e.path() / "bin/initdb")) best = std::max(best, e.path() / "bin");
    return best;
}

class Cluster {
public:
    Cluster() {
        namespace fs = std::filesystem;
        bin_ = BinDir();
        if (bin_.empty()) {
            error_ = "no PostgreSQL server installed (Debian package postgresql)";
            return;
        }
        std::random_device rd;
        root_ = fs::temp_directory_path() / ("laneshot-pg-" + std::to_string(rd()));
        fs::create_directories(root_);
        fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
        const bool root = ::geteuid() == 0;
        if (root) {
            const passwd* pw = ::getpwnam("postgres");
            if (!pw) {
                error_ = "running as root and there is no postgres user";
                return;
            }
            if (::chown(root_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
                error_ = "cannot hand " + root_.string() + " to postgres";
                return;
            }
            // Prefix that Run puts before a command. It stays empty for an ordinary user, who then
            // owns the cluster.
            as_ = "runuser -u postgres -- ";
        }
        port_ = FreePort();
        // initdb's output is redirected by this process, the server writes its own log.
        const std::string data = (root_ / "data").string(), log = (root_ / "initdb.log").string();
        const std::string serverLog = (root_ / "server.log").string();
        if (!Run((bin_ / "initdb").string() + " -D " + data + " -U laneshot -A trust --no-sync -E UTF8 >" + log +
                 " 2>&1")) {
            error_ = "initdb failed: " + eng::ReadFile(log).value_or("(no log)");
            return;
        }
        // The Unix socket goes into the cluster's own directory, so no system directory has to be
        // writable. Durability is switched off for speed, since the data is deleted anyway.
        const std::string opts = "-p " + std::to_string(port_) + " -k " + root_.string() +
                                 " -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off";
        // With -w, pg_ctl returns once the server is ready or 60 seconds have passed, so success
        // means connections are accepted.
        if (!Run((bin_ / "pg_ctl").string() + " -D " + data + " -l " + serverLog + " -w -t 60 -o \"" + opts +
                 "\" start >/dev/null 2>&1")) {
            error_ = "the server did not start: " + eng::ReadFile(serverLog).value_or("(no log)");
            return;
        }
        started_ = true;
    }
    // Stops the server before its files are deleted. A failed constructor step still leaves root_
    // to remove; without binaries root_ is empty and nothing is touched.
    ~Cluster() {
        if (started_)
            Run((bin_ / "pg_ctl").string() + " -D " + (root_ / "data").string() +
                " -m immediate -w stop >/dev/null 2>&1");
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }
    Cluster(const Cluster&) = delete;
    Cluster& operator=(const Cluster&) = delete;

    bool ok() const { return started_; }
    const std::string& error() const { return error_; }
    std::string url() const { return "postgresql://laneshot@127.0.0.1:" + std::to_string(port_) + "/postgres"; }

private:
    bool Run(const std::string& cmd) const { return std::system((as_ + cmd).c_str()) == 0; }

    std::filesystem::path bin_, root_;
    std::string as_, error_;
    int port_ = 0;
    bool started_ = false;
};

}  // namespace pg_test
