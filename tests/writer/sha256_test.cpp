// The dump's digest, SHA-256, against the standard's known vectors, fed
// whole and in pieces; and the dump's line of origin, both ways.
#include "writer/form/sha256.h"

#include <gtest/gtest.h>

#include <string>

#include "writer/form/dump_origin.h"

namespace {

using namespace std::string_literals;

std::string DigestOf(const std::string& bytes, std::size_t piece) {
  Sha256 hash;
  StartSha256(&hash);
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    AddToSha256(&hash, bytes.data() + at, std::min(piece, bytes.size() - at));
  }
  char hex[kSha256HexSize];
  FinishSha256(&hash, hex);
  return {hex, sizeof hex};
}

TEST(Sha256Test, KnownVectorsComeOutWholeAndInPieces) {
  struct Case {
    std::string bytes;
    const char* digest;
  };
  const Case cases[] = {
      // FIPS 180-2, appendix B: one block, and two.
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      // Lengths about the padding's edge: 55 bytes fit one block, 56 do not.
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{65}, c.bytes.size() + 1}) {
      EXPECT_EQ(DigestOf(c.bytes, piece), c.digest) << "in pieces of " << piece;
    }
  }
}

TEST(Sha256Test, TheOriginLineReadsBackAsItsPathAndDigest) {
  const std::string digest(kSha256HexSize, 'a');
  for (const std::string& path :
       {"/srv/host/events.ra"s, "/a \"b\"\\c/events.ra"s, "C:\\x\\xa1\\\\"s,
        "/line\nend/\x9B\xC2\x9B\xFF/e\0x"s, "/\xC3\xA9t\xC3\xA9/events.ra"s,
        "/"s + std::string(kLongestOriginPath - 1, 'p')}) {
    SCOPED_TRACE(path.size());
    char line[kLongestDumpOriginLine];
    const std::size_t size = FormatDumpOrigin(path, digest.data(), line);
    ASSERT_GT(size, 0u);
    const std::string text(line, size);
    ASSERT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\n'), text.size() - 1);
    EXPECT_EQ(text.find('\x9B'), std::string::npos);
    DumpOrigin origin;
    ASSERT_TRUE(ReadDumpOrigin(text.substr(0, text.size() - 1), &origin)) << text;
    EXPECT_EQ(std::string(origin.path, origin.path_size), path);
    EXPECT_EQ(std::string(origin.digest, kSha256HexSize), digest);
  }
  char line[kLongestDumpOriginLine];
  EXPECT_EQ(FormatDumpOrigin(std::string(kLongestOriginPath + 1, 'p'), digest.data(), line), 0u);
  // Lines that are not one are other comments.
  for (const std::string& other :
       {"# dumped from \"/e\" sha256 "s + std::string(63, 'a'),
        "# dumped from \"/e\" sha256 "s + std::string(63, 'a') + "g",
        "# dumped from \"/e\" sha256 "s + std::string(63, 'a') + "A",
        "# dumped from \"/e\"\" sha256 "s + digest, "# dumped from \"/e\\x4\" sha256 "s + digest,
        "# dumped from /e sha256 "s + digest, "#dumped from \"/e\" sha256 "s + digest}) {
    SCOPED_TRACE(other);
    DumpOrigin origin;
    EXPECT_FALSE(ReadDumpOrigin(other, &origin));
    EXPECT_FALSE(origin.found);
  }
}

}  // namespace
