// SPDX-License-Identifier: Apache-2.0
#include "../../testing.h"
#include <HavrinFoundation/platform/net/uri.h>
#include <HavrinFoundation/platform/net/url.h>

#include <sstream>

namespace {

using namespace havrin;

TEST(Url, AcceptsWhatTheGrammarHas) {  // RFC 3986, appendix A
  // Every part, parts that are empty or missing, a colon behind a segment, escapes, and what is in brackets.
  std::istringstream texts(R"(
      https://user:pass@example.com:8080/a/b;c=1?d=e&f#g a+.-1:b s: ?q#f http://h:/ foo:// file:///etc/hosts
      //u%41@h/p ./a:b http://%C3%A9/%00 http://[::]:80/ http://[1:2:3:4:5:6:7:8]/ http://[1:2:3:4:5:6:7::]/
      http://[::ffff:192.0.2.1]/ http://[1:2:3:4:5:6:1.2.3.4]/ http://[1::2]/ http://[v1.a:b]/ http://999.0.0.1/)");
  for (std::string text; texts >> text;) {
    SCOPED_TRACE(text);
    const auto url = URL::fromString(text);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->relativeString(), text);
    EXPECT_TRUE(URL::fromUncheckedText(text).isDecomposable());
  }
}

TEST(Url, RefusesEverythingElse) {
  const auto expectRefused = [](std::string_view text) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(URL::fromString(text));
    EXPECT_FALSE(URL::fromUncheckedText(text).isDecomposable());
    EXPECT_EQ(URL::fromUncheckedText(text).absoluteString(), text);
  };
  for (const char* text : {"", "a b", "http://h/\xC3\xA9"}) expectRefused(text);
  expectRefused(std::string_view("http://h/\0", 10));
  // Characters and escapes, schemes, authorities, and the three kinds of addresses in brackets.
  std::istringstream texts(R"(
      /a|b ?{ #a#b /a"b-and-more-than-sixteen http://h<i/ http://h/%zz a%4 http://h/?%4#1
      :a 1a:b a_b:c   http://u[@h/ http://a@b@c/ http://h:80a/ http://[::1 http://[::1]a/
      http://[1:2:3:4:5:6:7:8:9]/ http://[1:2:3:4:5:6:7:8::]/ http://[1:2:3:4:5:6:7]/ http://[:1:2:3:4:5:6:7]/
      http://[1:2:3:4:5:6:7:]/ http://[::12345]/ http://[1::2::3]/ http://[::1::]/ http://[::g]/ http://[::1%251]/
      http://[::1.2.3.256]/ http://[::1.2.3.04]/ http://[::1.2.3]/ http://[::1.2.3.4.5]/ http://[::1.2.3.]/
      http://[1:2:3:4:5:6:7:1.2.3.4]/
      http://[v1]/ http://[v.a]/ http://[v1.]/ http://[vg.a]/ http://[w1.a]/ http://[v1.a%41]/)");
  for (std::string text; texts >> text;) expectRefused(text);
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

TEST(Url, ResolvesUnusualBases) {
  for (const auto& [base, reference, resolved, why] :
       Rows<std::string_view, std::string_view, std::string_view, std::string_view>{
           {"s:/a", "/.//b", "s:/.//b", "a path is not turned into an authority"},
           {"s:/a/b", "..//c", "s:/.//c", "nor by going up"},
           {"s:/a/b/", "../..//c", "s:/.//c", "twice"},
           {"http://h", "../g", "http://h/g", "a base without a path"},
           {"s:a/b", "../c", "s:/c", "a path without a leading slash"},
           {"s:a", "./b", "s:b", "of one segment"},
           {"s:a", "../b", "s:b", "from which nothing is above"},
           {"s:a", "..", "s:", "which goes"},
           {"s://h/a?q", "", "s://h/a?q", "the base itself"},
       })
    EXPECT_EQ(URL::fromString(reference, *URL::fromString(base))->absoluteString(), resolved) << why;
}

}  // namespace
