// Tinctra keeps nothing between runs: a whole run (start, a probe, the radix, the end)
// under strace opens no file for writing and creates, renames or removes none, and
// reads only what the system libraries, the font configuration, the fonts and the X
// authority need.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <thread>

#include "support/tinctra.h"

namespace e2e {
namespace {

using namespace support;
using support::Screen;  // not Xlib's
using namespace wintext;

// The match is on plain characters, not on whole path components: "/lib" also admits
// "/lib64/libc.so.6", and "/etc/ld.so." admits "/etc/ld.so.cache". A path shorter than the prefix
// never matches it.
bool StartsWithAny(const std::string& path, const std::vector<std::string>& prefixes) {
  for (const auto& p : prefixes) {
    if (path.compare(0, p.size(), p) == 0) return true;
  }
  return false;
}

TEST(ProgramFiles, ARunTouchesNoFileOfItsOwn) {
  Screen screen;
  // A trace of its own: the run is repeated under each window manager, side by side,
  // and each reads its own X authority file.
  const std::string trace = OutputDir() + "/files." + std::to_string(getpid()) + ".strace";
  {
    // The inner block destroys the program and its strace before the trace is read. -f follows
    // child processes and threads too, and -o keeps the trace apart from the program's own stderr.
    Tinctra t(screen, {},
              {"/usr/bin/strace", "-f", "-qq", "-o", trace, "-e",
               "trace=open,openat,openat2,creat,mkdir,mkdirat,unlink,unlinkat,rename,renameat,"
               "renameat2,link,linkat,symlink,symlinkat,truncate,chmod,fchmodat,chown,"
               "fchownat,utimensat"});
    ASSERT_TRUE(t.started());
    t.StartProbe();
    auto d = t.DialogRect();
    // The target lies outside the dialog, left of its edge. With the dialog at 300, 200 the
    // pointer goes to 250, 240 and the position must read "250 x 240".
    screen.Move(d.x - 50, d.y + 40);
    ASSERT_TRUE(
        t.WaitText(kIdPosition, std::to_string(d.x - 50) + " x " + std::to_string(d.y + 40)));
    // The button held since StartProbe has to come up first, or the click on the radix button
    // would fall inside the probe.
    screen.Release(1);
    screen.Click(t.Rect(kIdRadix).centre_x(), t.Rect(kIdRadix).centre_y());
    ASSERT_TRUE(t.WaitText(kIdRadix, "RGB(16)"));
    screen.Key("Escape");
    // The trace is complete only once the traced run has ended.
    ASSERT_TRUE(t.WaitExit(10s));
  }
  const char* home = getenv("HOME");
  // Without HOME the prefixes must not shrink to paths directly under the root, such as "/.fonts".
  const std::string h = home ? home : "/nonexistent";
  const char* xauth = getenv("XAUTHORITY");
  // Where the font configuration keeps its caches: it may refresh them.
  const std::vector<std::string> writable = {h + "/.cache/fontconfig", h + "/.fontconfig",
                                             "/var/cache/fontconfig"};
  std::vector<std::string> readable = {"/etc/ld.so.",
                                       "/lib",
                                       "/usr/lib",
                                       "/usr/local/lib",
                                       "/usr/share/X11/",
                                       "/usr/share/fonts",
                                       "/usr/local/share/fonts",
                                       "/usr/share/fontconfig",
                                       "/usr/share/locale",
                                       "/etc/fonts",
                                       "/var/cache/fontconfig",
                                       h + "/.cache/fontconfig",
                                       h + "/.fontconfig",
                                       h + "/.config/fontconfig",
                                       h + "/.fonts",
                                       h + "/.local/share/fonts",
                                       h + "/.Xauthority",
                                       h + "/.Xdefaults",
                                       h + "/.XCompose",
                                       h + "/.icons",
                                       "/usr/share/icons",
                                       "/etc/X11/",
                                       "/etc/localtime",
                                       "/usr/share/zoneinfo"};
  // The authority file may lie anywhere, so its full path serves as a prefix.
  if (xauth) readable.push_back(xauth);

  std::ifstream in(trace);
  ASSERT_TRUE(in) << trace;
  // Groups: the call, the path, the flags and the result. `openat(AT_FDCWD, "/etc/ld.so.cache",
  // O_RDONLY|O_CLOEXEC) = 3` gives openat, the path, both flags and 3. The flags stay empty for
  // creat, whose second argument is a numeric mode.
  const std::regex open(
      R"re(\b(open|openat|openat2|creat)\((?:AT_FDCWD, |\d+, )?"([^"]*)"(?:, ([A-Z_|]+))?.*= (-?\d+))re");
  const std::regex change(
      R"re(\b(mkdir|mkdirat|unlink|unlinkat|rename|renameat|renameat2|link|linkat|symlink|symlinkat|truncate|chmod|fchmodat|chown|fchownat|utimensat)\((?:AT_FDCWD, |\d+, )?"([^"]*)".*= (-?\d+))re");
  std::string line;
  int opens = 0;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, open)) {
      ++opens;
      const std::string path = m[2], flags = m[3];
      const bool ok = std::stol(m[4]) >= 0;
      const bool writes = m[1] == "creat" || flags.find("O_WRONLY") != std::string::npos ||
                          flags.find("O_RDWR") != std::string::npos ||
                          flags.find("O_CREAT") != std::string::npos;
      // An attempt to write counts even when it fails. A read counts only when it succeeds, since
      // libraries look for many files that are not there and get -1.
      if (writes) {
        EXPECT_TRUE(StartsWithAny(path, writable)) << line;
      } else if (ok) {
        EXPECT_TRUE(StartsWithAny(path, readable)) << line;
      }
    } else if (std::regex_search(line, m, change)) {
      // A change that failed left the file system as it was.
      if (std::stol(m[3]) >= 0) {
        EXPECT_TRUE(StartsWithAny(m[2], writable)) << line;
      }
    }
  }
  // With no open matched, the loop would have checked nothing and the test would pass on an empty
  // trace.
  EXPECT_GT(opens, 0) << "strace saw no file at all";
  // After a failure the trace stays in the output directory to be examined.
  if (!::testing::Test::HasFailure()) std::remove(trace.c_str());
}

}  // namespace
}  // namespace e2e
