// Killing the X server under a running program ends the program with one clear line
// on stderr and a non-zero exit status: no hang, no crash, no core dump.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "support/xserver.h"

namespace {

using namespace std::chrono_literals;

const char* g_victim = nullptr;

// The program asleep in poll() most of the time, or writing to the server nearly all the
// time (a write to a closed connection must not kill it with SIGPIPE before it can say
// what happened).
class CoreLostServer : public ::testing::TestWithParam<const char*> {};

TEST_P(CoreLostServer, ProgramEndsWithOneLineAndNonZeroStatus) {
  ASSERT_NE(g_victim, nullptr);
  support::XServer::Options options;
  options.screen = "640x480x24";
  support::XServer server(options);
  ASSERT_TRUE(server.started()) << "Xvfb did not start: " << server.Describe();

  support::Process::Options how;
  how.env = {"DISPLAY=" + server.display()};
  how.out = support::Process::Stdout::kPipe;
  std::vector<std::string> command{g_victim};
  if (*GetParam()) command.push_back(GetParam());
  support::Process victim(command, how);
  EXPECT_EQ(victim.ReadLine(60s), std::optional<std::string>("ready"));
  std::this_thread::sleep_for(200ms);

  server.Kill(SIGKILL);
  auto status = victim.Wait(10s);
  ASSERT_TRUE(status.has_value()) << "the program hung after losing its X server";
  EXPECT_TRUE(WIFEXITED(*status)) << "killed by signal " << WTERMSIG(*status);
  EXPECT_NE(WEXITSTATUS(*status), 0);
  EXPECT_EQ(victim.Stderr(), "tinctra: lost the connection to the X server; exiting\n");
}

INSTANTIATE_TEST_SUITE_P(Victims, CoreLostServer, ::testing::Values("", "--writes"));

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc > 1) g_victim = argv[1];
  return RUN_ALL_TESTS();
}
