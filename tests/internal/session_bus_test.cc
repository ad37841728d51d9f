/*
 * Checks the decision whether a session bus is available, given a bus address and a runtime
 * directory. The fixture builds a fresh directory tree for the test and removes it afterwards; the
 * table then pairs addresses and directories with the expected answer.
 */
#include "internal/sessionbus/session_bus.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace ferrowind::internal {
namespace {

// A runtime directory with a listening "bus" socket, one with a plain file of that name,
// and an empty one.
class SessionBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/ferrowind-bus-XXXXXX";
    root = mkdtemp(pattern);
    for (const char* d : {"socket", "file", "empty"}) {
      std::filesystem::create_directory(root + "/" + d);
    }
    std::ofstream(root + "/file/bus") << "not a socket";
    fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = root + "/socket/bus";
    // At most one byte less than the field is copied, and addr starts zeroed, so the path stays
    // terminated.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    // Binding creates the socket file, and that is all the positive case relies on: nothing here
    // calls listen or accepts a connection. A failure skips the test body, but TearDown still
    // runs.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  }
  void TearDown() override {
    close(fd);
    // Closing a bound socket does not remove its file, so the tree is deleted explicitly.
    std::filesystem::remove_all(root);
  }
  std::string root;
  int fd = -1;
};

TEST_F(SessionBusTest, AnAddressOrTheRuntimeDirectorysSocket) {
  struct Case {
    const char* name;
    std::string address, runtimeDir;
    bool want;
  };
  // A given address is enough by itself: the first case expects true although its path does not
  // exist. The directory matters only when the address is empty.
  const Case cases[] = {
      {"address given", "unix:path=/nowhere", "", true},
      {"socket in the runtime directory", "", root + "/socket", true},
      {"a plain file is no bus", "", root + "/file", false},
      {"runtime directory without a bus", "", root + "/empty", false},
      {"nothing set", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sessionBusAvailableIn(c.address, c.runtimeDir), c.want);
  }
}

}  // namespace
}  // namespace ferrowind::internal
