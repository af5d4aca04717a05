// The demo's pieces drawn side by side: every job runs once whatever the
// threads, a failure comes back as the first failing job's (in job order),
// and fonts drawn printer by printer on several threads are the files the
// one-thread build makes.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/big5.h"
#include "demo/fonts.h"
#include "demo/parallel.h"

namespace velqara {
namespace {

TEST(DemoParallel, RunsEveryJobOnceAndReportsTheFirstFailureInJobOrder) {
  struct Case {
    std::size_t jobs;
    std::vector<std::size_t> failing;  // job numbers that throw
    std::string expected;              // the message rethrown, empty for none
  };
  const Case cases[] = {
      {0, {}, ""},
      {1, {}, ""},
      {200, {}, ""},
      {1, {0}, "job 0"},
      // A later job that fails first in time does not win over an earlier one.
      {50, {49, 3, 17}, "job 3"},
      {50, {49}, "job 49"},
  };
  for (const Case& c : cases) {
    std::vector<std::atomic<int>> runs(c.jobs);
    std::vector<std::function<void()>> jobs;
    for (std::size_t i = 0; i < c.jobs; ++i)
      jobs.push_back([&runs, &c, i] {
        ++runs[i];
        for (std::size_t f : c.failing)
          if (f == i) throw std::runtime_error("job " + std::to_string(i));
      });
    std::string thrown;
    try {
      demo::RunJobs(jobs);
    } catch (const std::runtime_error& e) {
      thrown = e.what();
    }
    EXPECT_EQ(thrown, c.expected) << c.jobs << " jobs";
    for (std::size_t i = 0; i < c.jobs; ++i) EXPECT_EQ(runs[i].load(), 1) << "job " << i << " of " << c.jobs;
  }
  EXPECT_GE(demo::JobThreads(), 1u);
}

TEST(DemoParallel, FontsDrawnOnSeveralThreadsAreTheOneThreadFiles) {
  ASSERT_TRUE(demo::FindCjkFont()) << "install fonts-arphic-bsmi00lp (scripts/install-deps)";
  demo::FontOptions options;
  options.onlyBig5 = *content::Utf8ToBig5("青石江湖");
  const std::vector<demo::FontFile> reference = demo::BuildFonts(options);

  // Every printer twice, last first, all at once: faces shared between
  // threads or glyphs that depend on what was drawn before would show.
  const demo::FontMaker maker(options);
  const std::size_t printers = maker.Printers();
  ASSERT_EQ(reference.size(), 2 * printers);
  std::vector<std::array<demo::FontFile, 2>> drawn(2 * printers);
  std::vector<std::function<void()>> jobs;
  for (std::size_t j = drawn.size(); j-- > 0;) jobs.push_back([&, j] { drawn[j] = maker.Printer(j % printers); });
  demo::RunJobs(jobs);
  for (std::size_t j = 0; j < drawn.size(); ++j)
    for (std::size_t k = 0; k < 2; ++k) {
      const demo::FontFile& want = reference[2 * (j % printers) + k];
      EXPECT_EQ(drawn[j][k].name, want.name);
      EXPECT_TRUE(drawn[j][k].bytes == want.bytes) << want.name;
    }
}

}  // namespace
}  // namespace velqara
