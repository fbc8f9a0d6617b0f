// Runs a command and reports the CPU time and peak resident size it used, for programs
// that end by themselves (grabc's single pick, the reference reading).
//   runstat -- command args...    prints: user_ms=.. sys_ms=.. maxrss_kb=.. status=..
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  int i = 1;
  if (i < argc && !std::strcmp(argv[i], "--")) ++i;
  if (i >= argc) {
    std::fprintf(stderr, "usage: runstat -- command args...\n");
    return 2;
  }
  pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[i], argv + i);
    std::fprintf(stderr, "runstat: cannot run %s: %s\n", argv[i], std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  rusage ru{};
  if (wait4(pid, &status, 0, &ru) != pid) return 2;
  std::fprintf(stderr, "user_ms=%.2f sys_ms=%.2f maxrss_kb=%ld status=%d\n",
               ru.ru_utime.tv_sec * 1e3 + ru.ru_utime.tv_usec / 1e3,
               ru.ru_stime.tv_sec * 1e3 + ru.ru_stime.tv_usec / 1e3, ru.ru_maxrss,
               WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
