// Killing the X server under a running program ends the program with one clear line
// on stderr and a non-zero exit status: no hang, no crash, no core dump.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* g_victim = nullptr;

pid_t spawn(const std::vector<std::string>& args, int out_fd, int err_fd, int extra_fd = -1) {
  pid_t pid = fork();
  if (pid == 0) {
    if (out_fd >= 0) dup2(out_fd, 1);
    if (err_fd >= 0) dup2(err_fd, 2);
    if (extra_fd >= 0) dup2(extra_fd, 3);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

std::string read_all(int fd) {
  std::string s;
  char buf[256];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
  return s;
}

// Waits for `pid` up to `ms`; false on timeout.
bool wait_for(pid_t pid, int* status, int ms) {
  for (int t = 0; t < ms; t += 10) {
    if (waitpid(pid, status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(CoreLostServer, ProgramEndsWithOneLineAndNonZeroStatus) {
  ASSERT_NE(g_victim, nullptr);
  int dfd[2];
  ASSERT_EQ(pipe(dfd), 0);
  pid_t xvfb = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp"},
                     -1, open("/dev/null", O_WRONLY), dfd[1]);
  close(dfd[1]);
  // Up to the newline: Xvfb writes it apart from the number and dies when the pipe is
  // closed in between.
  std::string num;
  char c = 0;
  while (read(dfd[0], &c, 1) == 1 && c != '\n') num += c;
  close(dfd[0]);
  ASSERT_TRUE(c == '\n' && !num.empty()) << "Xvfb did not start";
  std::string display = ":" + num;
  setenv("DISPLAY", display.c_str(), 1);

  int out[2], err[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(err), 0);
  pid_t victim = spawn({g_victim}, out[1], err[1]);
  close(out[1]);
  close(err[1]);
  char ready[16] = {0};
  ASSERT_GT(read(out[0], ready, sizeof ready - 1), 0);
  EXPECT_STREQ(ready, "ready\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  kill(xvfb, SIGKILL);
  int xs;
  waitpid(xvfb, &xs, 0);
  int status = 0;
  bool ended = wait_for(victim, &status, 10000);
  if (!ended) {
    kill(victim, SIGKILL);
    waitpid(victim, &status, 0);
  }
  ASSERT_TRUE(ended) << "the program hung after losing its X server";
  std::string text = read_all(err[0]);
  EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_NE(WEXITSTATUS(status), 0);
  EXPECT_EQ(text, "tinctra: lost the connection to the X server; exiting\n");
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc > 1) g_victim = argv[1];
  return RUN_ALL_TESTS();
}
