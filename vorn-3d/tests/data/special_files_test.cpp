// Paths that are neither a folder nor a regular file: a FIFO, a socket, a device. As the data
// location or as a file inside the data folder, each is refused with a clear message, and no
// open waits (a FIFO with no writer would block a plain open for good).
#include "data/data.hpp"

#include <testkit/temp_dir.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using vorn_3d::data::DataDir;
using vorn_3d::data::ErrorKind;
using namespace std::chrono_literals;

namespace {

// Runs `work` on another thread and gives its result, or none when it is still running after
// five seconds. A FIFO that blocked the work is then opened for writing, which lets it go.
template <class F>
auto bounded(const std::filesystem::path& fifo, F work) -> std::optional<decltype(work())> {
    auto running = std::async(std::launch::async, work);
    if (running.wait_for(5s) == std::future_status::ready)
        return running.get();
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    running.wait();
    if (fd >= 0)
        ::close(fd);
    return std::nullopt;
}

// A listening Unix socket at `path`; the descriptor, to close at the end.
int unix_socket(const std::filesystem::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string p = path.string();
    if (fd < 0 || p.size() >= sizeof addr.sun_path)
        return -1;
    std::copy(p.begin(), p.end(), addr.sun_path);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST(SpecialFiles, AsTheDataLocationAreRefusedAtOnce) {
    testkit::TempDir dir;
    const auto fifo = dir / "data.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto socket_path = dir / "s";
    const int sock = unix_socket(socket_path);
    ASSERT_GE(sock, 0);

    for (const std::filesystem::path& path :
         {fifo, socket_path, std::filesystem::path("/dev/null")}) {
        SCOPED_TRACE(path.string());
        const auto opened = bounded(fifo, [&] { return DataDir::open(path); });
        ASSERT_TRUE(opened) << "the open blocked";
        ASSERT_FALSE(*opened);
        EXPECT_EQ(opened->error(), path.string() + ": not a folder or a regular file");
    }
    ::close(sock);
}

TEST(SpecialFiles, InsideTheDataFolderAreRefusedWhenRead) {
    testkit::TempDir dir;
    testkit::write_file(dir / "Local" / "Text.bmd", std::string_view("ok"));
    const auto fifo = dir / "Local" / "Item.bmd";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto data = DataDir::open(dir.path());
    ASSERT_TRUE(data);

    ASSERT_TRUE(data->exists("Local\\Item.bmd"));
    const auto read = bounded(fifo, [&] { return data->read("Local\\Item.bmd"); });
    ASSERT_TRUE(read) << "the read blocked";
    ASSERT_FALSE(*read);
    EXPECT_EQ(read->error().kind, ErrorKind::InvalidData);
    EXPECT_EQ(read->error().message, fifo.string() + ": not a folder or a regular file");
    // The folder's other files still read.
    EXPECT_TRUE(data->read("local/text.bmd"));
}

TEST(SpecialFiles, ThePackReaderOpensOnlyRegularFiles) {
    testkit::TempDir dir;
    const auto fifo = dir / "pack.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto opened =
        bounded(fifo, [&] { return vorn_3d::data::pack::File::open(fifo).has_value(); });
    ASSERT_TRUE(opened) << "the open blocked";
    EXPECT_FALSE(*opened);
    const auto err = vorn_3d::data::pack::File::open(dir.path());
    ASSERT_FALSE(err);
    EXPECT_EQ(err.error(), "not a folder or a regular file");
}

}  // namespace
