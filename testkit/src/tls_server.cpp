/*
 * Runs a throwaway HTTPS server on the loopback address for tests: openssl makes a test CA and a
 * server certificate signed by it, then a Python child answers GET requests with one body and one
 * status. Parent and child share a folder: set_body rewrites body.bin, which the child reads anew
 * for each GET, and the child appends each path to requests.log, which requests counts. start has
 * to succeed before url names a port that answers, and the destructor ends the child.
 */
#include "testkit/tls_server.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of environ to the program; spawn passes it on so that the children
// get this process's environment.
extern char** environ;

namespace testkit {

namespace {

// Port 0 lets the system choose a free port. The print is flushed because output to a pipe is
// otherwise buffered, and start would wait for it in vain. The path is logged before the answer
// goes out, so a client that has its answer is already counted.
constexpr std::string_view server_script = R"PY(
import http.server, os, ssl, sys
d, status = sys.argv[1], int(sys.argv[2])
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(os.path.join(d, 'body.bin'), 'rb') as f:
            body = f.read()
        with open(os.path.join(d, 'requests.log'), 'a') as f:
            f.write(self.path + '\n')
        self.send_response(status)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(os.path.join(d, 'server.pem'), os.path.join(d, 'server.key'))
server.socket = ctx.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

// Starts argv; with `out` set, the child's standard output is the write end of a new pipe and
// *out its read end. Standard error goes to `err_file` (or /dev/null).
std::expected<pid_t, std::string> spawn(const std::vector<std::string>& args, int* out,
                                        const std::filesystem::path& err_file) {
    // argv only borrows the strings of args, which must outlive the spawn call; posix_spawnp does
    // not write through the pointers and finds the end of the list by the null pointer.
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipe_fds[2] = {-1, -1};
    if (out) {
        // Close-on-exec keeps both pipe ends from leaking into the child; the copy that dup2 makes
        // on descriptor 1 does not carry the flag and stays open.
        if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
            return std::unexpected(std::string("pipe failed"));
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, err_file.empty() ? "/dev/null" : err_file.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its write end, or reading would never reach end of file after the child
    // died. When the spawn failed the read end goes too, and *out keeps its old value.
    if (out) {
        ::close(pipe_fds[1]);
        if (rc != 0)
            ::close(pipe_fds[0]);
        else
            *out = pipe_fds[0];
    }
    if (rc != 0)
        return std::unexpected(fmt::format("cannot start {}", args[0]));
    return pid;
}

std::expected<void, std::string> run(const std::vector<std::string>& args,
                                     const std::filesystem::path& dir) {
    auto pid = spawn(args, nullptr, dir / "openssl.err");
    if (!pid)
        return std::unexpected(pid.error());
    int status = 0;
    // A signal may interrupt the wait before the child has ended, so it is repeated.
    while (::waitpid(*pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal fails here as well as one with a non-zero exit code. Each spawn
    // truncates openssl.err, so the text read back is from this step alone.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::ifstream err(dir / "openssl.err");
        std::ostringstream text;
        text << err.rdbuf();
        return std::unexpected(fmt::format("{} {} failed: {}", args[0], args[1], text.str()));
    }
    return {};
}

void write_file(const std::filesystem::path& p, std::string_view text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

std::expected<std::unique_ptr<TlsServer>, std::string> TlsServer::start(
    const std::filesystem::path& dir, std::string_view body, int status) {
    std::filesystem::create_directories(dir);
    const auto p = [&](const char* name) { return (dir / name).string(); };
    write_file(dir / "server.ext",
               "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
               "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n");
    // The order matters: the CA first, then the server's key and request, then the signing, which
    // reads the files of both and server.ext from above.
    const std::vector<std::vector<std::string>> steps = {
        {"openssl",
         "req",
         "-x509",
         "-newkey",
         "ec",
         "-pkeyopt",
         "ec_paramgen_curve:prime256v1",
         "-nodes",
         "-keyout",
         p("ca.key"),
         "-out",
         p("ca.pem"),
         "-days",
         "2",
         "-subj",
         "/CN=vorn test CA",
         "-addext",
         "basicConstraints=critical,CA:TRUE",
         "-addext",
         "keyUsage=critical,keyCertSign,cRLSign"},
        {"openssl", "req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-keyout", p("server.key"), "-out", p("server.csr"), "-subj", "/CN=127.0.0.1"},
        {"openssl", "x509", "-req", "-in", p("server.csr"), "-CA", p("ca.pem"), "-CAkey",
         p("ca.key"), "-set_serial", "2", "-days", "2", "-extfile", p("server.ext"), "-out",
         p("server.pem")},
    };
    for (const auto& step : steps)
        if (auto ok = run(step, dir); !ok)
            return std::unexpected(ok.error());

    std::unique_ptr<TlsServer> server(new TlsServer());
    // set_body writes below dir_, so the folder is set first.
    server->dir_ = dir;
    server->set_body(body);
    int out = -1;
    auto pid =
        spawn({"python3", "-c", std::string(server_script), dir.string(), std::to_string(status)},
              &out, dir / "server.err");
    if (!pid)
        return std::unexpected(pid.error());
    // From here each early return destroys server, which stops and reaps the child.
    server->pid_ = *pid;
    // The first line of its output is the port it listens on.
    std::string line;
    pollfd pfd{out, POLLIN, 0};
    // The line may arrive in pieces, so reading goes on until a newline; each wait lasts at most
    // ten seconds, and a child that dies early ends the loop with end of file.
    while (line.find('\n') == std::string::npos && ::poll(&pfd, 1, 10'000) > 0) {
        char buf[64];
        const ssize_t n = ::read(out, buf, sizeof buf);
        if (n <= 0)
            break;
        line.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out);
    try {
        // stoi stops at the newline, so "43127\n" gives 43127. It throws on an empty line, and the
        // handler below turns that and a port out of range into the same error.
        const int port = std::stoi(line);
        if (port <= 0 || port > 65535)
            throw std::out_of_range("port");
        server->port_ = static_cast<std::uint16_t>(port);
    } catch (const std::exception&) {
        return std::unexpected(std::string("the TLS test server did not start"));
    }
    return server;
}

TlsServer::~TlsServer() {
    // kill with zero or a negative number would signal a whole process group, so a server without
    // a child is skipped. The wait keeps the child from staying a zombie.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

std::string TlsServer::url(std::string_view path) const {
    return fmt::format("https://127.0.0.1:{}{}", port_, path);
}

void TlsServer::set_body(std::string_view body) const {
    write_file(dir_ / "body.bin", body);
}

int TlsServer::requests() const {
    // Before the first request there is no log; getline then fails at once and the count is 0.
    std::ifstream in(dir_ / "requests.log");
    int n = 0;
    for (std::string line; std::getline(in, line);)
        ++n;
    return n;
}

}  // namespace testkit
