// The startup-notification texts: which launch ids are taken, the "remove" message's
// quoting, and its split into the pieces of 20 bytes that the client messages carry.
#include "platform/x11/startup_message.h"

#include <gtest/gtest.h>

namespace {

using namespace x11::startup;

TEST(StartupMessage, TakesOnlyIdsItCanSendBackUnchanged) {
  const struct {
    std::string id;
    bool ok;
  } cases[] = {
      {"xterm-1234-host-_TIME56789", true},
      {"with spaces \"quotes\" and \\ 日本語", true},
      {std::string(kMaxIdBytes, 'x'), true},
      {"", false},
      {std::string(kMaxIdBytes + 1, 'x'), false},
      {"tab\there", false},
      {"line\nbreak", false},
      {"del\x7f", false},
      {"c1 \xC2\x85", false},              // NEXT LINE
      {"overlong \xC0\xAF", false},        // '/' in two bytes
      {"surrogate \xED\xA0\x80", false},   // U+D800
      {"beyond \xF4\x90\x80\x80", false},  // U+110000
      {"cut \xE6\x97", false},
      {"stray \x80", false},
      {"bad \xFF", false},
  };
  for (const auto& c : cases) EXPECT_EQ(acceptable_id(c.id), c.ok) << c.id;
}

TEST(StartupMessage, RemoveQuotesTheId) {
  EXPECT_EQ(remove_message("a_TIME1"), "remove: ID=\"a_TIME1\"");
  EXPECT_EQ(remove_message("say \"hi\" \\o/"), "remove: ID=\"say \\\"hi\\\" \\\\o/\"");
}

TEST(StartupMessage, PiecesOfTwentyBytesEndWithANul) {
  for (size_t length : {0, 1, 19, 20, 21, 39, 40, 2100}) {
    SCOPED_TRACE(length);
    std::string message;
    for (size_t i = 0; i < length; ++i) message += static_cast<char>('a' + i % 26);
    auto got = pieces(message);
    ASSERT_EQ(got.size(), length / 20 + 1);  // room for the nul
    std::string joined;
    for (const auto& p : got) joined.append(p.data(), p.size());
    EXPECT_EQ(joined.substr(0, length), message);
    EXPECT_EQ(joined.find('\0'), length);
    EXPECT_EQ(joined.find_first_not_of('\0', length), std::string::npos);  // padded with nuls
  }
}

}  // namespace
