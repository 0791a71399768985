// SPDX-License-Identifier: Apache-2.0
#include "../../testing.h"
#include <HavrinFoundation/platform/net/uri.h>
#include <HavrinFoundation/platform/net/url.h>

#include <uriparser/Uri.h>

#include <sstream>

namespace {

using namespace havrin;

TEST(Url, TakesTheGrammarToTheLetter) {
  const struct {
    std::string_view text;
    bool accepted;
    std::string_view why;
  } rows[] = {
      {"https://user:pass@example.com:8080/a/b;c=1?d=e&f#g", true, "every part"},
      {"http://h:/", true, "an empty port"},
      {"foo://", true, "an empty authority"},
      {"file:///etc/hosts", true, "an empty host before a path"},
      {"//h/p", true, "no scheme"},
      {"./a:b", true, "a colon behind the first segment"},
      {"http://%C3%A9/%00", true, "escapes in host and path"},
      {"http://[::1]:80/", true, "an address in brackets"},
      {"http://[::ffff:192.0.2.1]/", true, "an address that ends in four octets"},
      {"http://[v1.a:b]/", true, "an address of a later version"},
      {"http://999.0.0.1/", true, "not an address, so a name"},
      {"", false, "nothing"},
      {"http://h/\xC3\xA9", false, "beyond ASCII"},
      {"http://h/%zz", false, "no hexadecimal digits"},
      {"http://h/?%4#1", false, "an escape does not cross parts"},
      {"http://h:80a/", false, "a port that is no number"},
      {"http://[::1", false, "an open bracket"},
      {"http://[1:2:3:4:5:6:7:8:9]/", false, "nine groups"},
      {"http://[::12345]/", false, "five digits in a group"},
      {"http://[1::2::3]/", false, "two elisions"},
      {"http://[::1.2.3.256]/", false, "an octet above 255"},
      {"http://[::1.2.3.04]/", false, "a leading zero in an octet"},
      {"http://[::1%251]/", false, "a zone"},
      {std::string_view("http://h/\0", 10), false, "a zero byte"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    const auto url = URL::fromString(row.text);
    EXPECT_EQ(url.has_value(), row.accepted) << row.text;
    if (url) {
      EXPECT_EQ(url->relativeString(), row.text);
    }
    EXPECT_EQ(URL::fromUncheckedText(row.text).isDecomposable(), row.accepted) << row.text;
    EXPECT_EQ(URL::fromUncheckedText(row.text).absoluteString(), row.text);
  }
}

TEST(Url, ResolvesTheExamplesOfTheStandard) {  // RFC 3986, 5.4.1 and 5.4.2
  const URL base = *URL::fromString("http://a/b/c/d;p?q");
  const auto expectResolved = [&base](std::string_view reference, std::string_view resolved) {
    SCOPED_TRACE(reference);
    const auto url = URL::fromString(reference, base);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->relativeString(), reference);
    EXPECT_EQ(url->absoluteString(), resolved);
    EXPECT_EQ(url->absoluteURL(), *URL::fromString(resolved));
  };
  std::istringstream examples(R"(
      g:h    g:h                ?y       http://a/b/c/d;p?y    g?y        http://a/b/c/g?y
      g      http://a/b/c/g     #s       http://a/b/c/d;p?q#s  g?y#s      http://a/b/c/g?y#s
      ./g    http://a/b/c/g     g#s      http://a/b/c/g#s      g;x?y#s    http://a/b/c/g;x?y#s
      g/     http://a/b/c/g/    ;x       http://a/b/c/;x       g;x=1/./y  http://a/b/c/g;x=1/y
      /g     http://a/g         g;x      http://a/b/c/g;x      g;x=1/../y http://a/b/c/y
      //g    http://g           g.       http://a/b/c/g.       g?y/./x    http://a/b/c/g?y/./x
      .      http://a/b/c/      .g       http://a/b/c/.g       g?y/../x   http://a/b/c/g?y/../x
      ./     http://a/b/c/      g..      http://a/b/c/g..      g#s/./x    http://a/b/c/g#s/./x
      ..     http://a/b/        ..g      http://a/b/c/..g      g#s/../x   http://a/b/c/g#s/../x
      ../    http://a/b/        ./../g   http://a/b/g          http:g     http:g
      ../g   http://a/b/g       ./g/.    http://a/b/c/g/       ../../../g     http://a/g
      ../..  http://a/          g/./h    http://a/b/c/g/h      ../../../../g  http://a/g
      ../../ http://a/          g/../h   http://a/b/c/h        /./g           http://a/g
      ../../g http://a/g        /../g    http://a/g)");
  for (std::string reference, resolved; examples >> reference >> resolved;) expectResolved(reference, resolved);
  expectResolved("", "http://a/b/c/d;p?q");
}

TEST(Url, NeverTurnsAPathIntoAnAuthority) {
  const struct {
    std::string_view base, reference, resolved;
  } rows[] = {{"s:/a", "/.//b", "s:/.//b"}, {"s:/a/b", "..//c", "s:/.//c"}, {"s:/a/b/", "../..//c", "s:/.//c"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.reference);
    EXPECT_EQ(URL::fromString(row.reference, *URL::fromString(row.base))->absoluteString(), row.resolved);
  }
}

TEST(Url, KeepsTheBaseInItsAbsoluteForm) {
  const URL root = *URL::fromString("http://h/a/");
  const URL middle = *URL::fromString("b/", root);
  const URL leaf = *URL::fromString("c", middle);
  EXPECT_EQ(leaf.baseURL(), URL::fromString("http://h/a/b/"));
  EXPECT_EQ(leaf.absoluteString(), "http://h/a/b/c");
  EXPECT_EQ(URL::fromString("x://y", root)->baseURL(), std::nullopt);
  EXPECT_EQ(URL::fromString("a b", root), std::nullopt);

  EXPECT_EQ(leaf, *URL::fromString("c", *URL::fromString("http://h/a/b/")));
  EXPECT_NE(leaf, *URL::fromString("c", root));
  EXPECT_NE(leaf, *URL::fromString("c"));
  EXPECT_NE(leaf, leaf.absoluteURL());

  EXPECT_EQ(URL::fromString("c", *URL::fromString("a/b"))->absoluteString(), "c") << "a base without a scheme";
  EXPECT_EQ(URL::fromString("c", URL::fromUncheckedText("http://:x"))->absoluteString(), "c") << "a base without parts";
}

// Where an independent library resolves differently, on purpose or not, and why ours stands.
bool mayDiffer(const UriParts& base, const UriParts& reference, const UriParts& ours, const UriParts& theirs) {
  // It writes addresses in brackets in full.
  if (ours.authority && ours.authority->find('[') != ours.authority->npos) return true;
  // It leaves a "." segment, or adds one, where a path would begin with "//". The standard lets none stand; ours does
  // only where the path would else be taken for an authority.
  if (ours.path.starts_with("/.//") || theirs.path.find("/./") != theirs.path.npos) return true;
  // It keeps a path without a leading slash so where dot segments empty it; the standard's steps leave a slash.
  return !ours.authority && !reference.path.starts_with('/') && (reference.scheme || !base.path.starts_with('/'));
}

class Oracle {
 public:
  static std::optional<std::string> resolved(const std::string& base, const std::string& reference) {
    const Parsed from(base);
    const Parsed to(reference);
    UriUriA result;
    if (!from.good || !to.good) return std::nullopt;
    std::optional<std::string> text;
    if (uriAddBaseUriA(&result, &to.uri, &from.uri) == URI_SUCCESS) {
      int length = 0;
      uriToStringCharsRequiredA(&result, &length);
      text.emplace(static_cast<std::size_t>(length) + 1, '\0');
      uriToStringA(text->data(), &result, length + 1, nullptr);
      text->pop_back();
    }
    uriFreeUriMembersA(&result);
    return text;
  }

  static bool accepts(const std::string& text) { return Parsed(text).good; }

 private:
  struct Parsed {
    explicit Parsed(const std::string& text) {
      const char* error = nullptr;
      good = uriParseSingleUriExA(&uri, text.data(), text.data() + text.size(), &error) == URI_SUCCESS;
    }
    Parsed(const Parsed&) = delete;
    ~Parsed() {
      if (good) uriFreeUriMembersA(&uri);
    }
    UriUriA uri;
    bool good;
  };
};

std::string randomLink(std::mt19937_64& random) {
  constexpr std::string_view kPieces[] = {"http", "s", "a", "b", "1", ":",  "//", "/",   ".", "..",       "../",
                                          "./",   "?", "#", "@", "[", "]",  "%",  "%41", "&", "[::1]",    "[v1.a]",
                                          "=",    ";", "+", " ", "~", "::", "80", ":0:", "|", "\xC3\xA9", "ffff"};
  constexpr std::string_view kBeginnings[] = {"", "", "s:", "http://h/a/b/"};
  std::string text(kBeginnings[random() % std::size(kBeginnings)]);
  for (auto count = random() % 9; count > 0; --count) text += kPieces[random() % std::size(kPieces)];
  return text;
}

TEST(Url, AgreesWithAnotherReaderOnGeneratedLinks) {
  std::mt19937_64 random = seededGenerator();
  int compared = 0;
  for (int round = 0; round < 100'000; ++round) {
    const std::string base = randomLink(random);
    const std::string text = randomLink(random);
    const bool accepted = isUriReference(text);
    ASSERT_EQ(accepted, Oracle::accepts(text)) << text;
    const UriParts from = splitUri(base);
    const UriParts to = splitUri(text);
    if (!accepted || !isUriReference(base) || !from.scheme) continue;
    const std::string ours = resolvedUri(from, to);
    ASSERT_TRUE(isUriReference(ours)) << base << " and " << text << " give " << ours;
    const auto theirs = Oracle::resolved(base, text);
    ASSERT_TRUE(theirs) << base << " and " << text;
    if (mayDiffer(from, to, splitUri(ours), splitUri(*theirs))) continue;
    ASSERT_EQ(ours, *theirs) << base << " and " << text;
    ++compared;
  }
  EXPECT_GT(compared, 1'000);
}

}  // namespace
