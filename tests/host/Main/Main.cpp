// Runs every test in a process of its own. Firmware keeps its state in globals and never tears it down, so a fresh
// process is the only honest reset.

#include <fnmatch.h>
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "Host/Machine.h"

namespace {

// A test that takes this long hangs.
constexpr unsigned DEADLINE_SECONDS = 240;

// Prints failures alone, since main reports each failed test and the totals itself.
class FailurePrinter : public testing::EmptyTestEventListener {
  void OnTestPartResult(const testing::TestPartResult& Result) override {
    if (Result.failed()) {
      std::printf("%s:%d: %s\n", Result.file_name(), Result.line_number(), Result.message());
    }
  }
};

// Splits Patterns at colons and holds each against the whole name, so "A.*:B.x" takes every test
// of A and one of B. Empty Patterns match nothing.
bool MatchesAny(const std::string& Name, const std::string& Patterns) {
  std::istringstream List{Patterns};
  for (std::string Pattern; std::getline(List, Pattern, ':');) {
    if (fnmatch(Pattern.c_str(), Name.c_str(), 0) == 0) {
      return true;
    }
  }
  return false;
}

// Reads the filter flag, so InitGoogleMock must have parsed the arguments before.
std::vector<std::string> SelectedTests() {
  const testing::UnitTest& Program = *testing::UnitTest::GetInstance();
  std::vector<std::string> Names;
  for (int SuiteIndex = 0; SuiteIndex < Program.total_test_suite_count(); ++SuiteIndex) {
    const testing::TestSuite& Suite = *Program.GetTestSuite(SuiteIndex);
    for (int Index = 0; Index < Suite.total_test_count(); ++Index) {
      const std::string Name = std::string{Suite.name()} + "." + Suite.GetTestInfo(Index)->name();
      if (MatchesAny(Name, GTEST_FLAG_GET(filter))) {
        Names.push_back(Name);
      }
    }
  }
  return Names;
}

[[noreturn]] void RunHereAndExit(const std::string& Name) {
  testing::TestEventListeners& Listeners = testing::UnitTest::GetInstance()->listeners();
  delete Listeners.Release(Listeners.default_result_printer());
  Listeners.Append(new FailurePrinter);
  GTEST_FLAG_SET(filter, Name);
  // The alarm's signal ends a hanging child, and PassesInChild then prints the signal's name.
  alarm(DEADLINE_SECONDS);
  const int Result = RUN_ALL_TESTS();
  if (Result != 0) {
    Host::PrintDebugLogTail();
  }
  // Leaves without running static destructors or exit handlers, which the child inherited from the
  // parent.
  _exit(Result);
}

bool PassesInChild(const std::string& Name) {
  const pid_t Child = fork();
  if (Child == 0) {
    RunHereAndExit(Name);
  }
  // Only a normal exit with code 0 gives status 0. Starting from -1 makes a wait that fails count
  // as a failed test.
  int Status = -1;
  waitpid(Child, &Status, 0);
  if (WIFSIGNALED(Status)) {
    std::printf("%s\n", strsignal(WTERMSIG(Status)));
  }
  return Status == 0;
}

}  // namespace

int main(int ArgumentCount, char** Arguments) {
  testing::InitGoogleMock(&ArgumentCount, Arguments);
  if (GTEST_FLAG_GET(list_tests)) {
    return RUN_ALL_TESTS();
  }
  // Without buffering, fork copies no pending text into the child, and _exit loses none.
  std::setvbuf(stdout, nullptr, _IONBF, 0);

  const std::vector<std::string> Names = SelectedTests();
  std::size_t Failed = 0;
  for (const std::string& Name : Names) {
    if (!PassesInChild(Name)) {
      std::printf("FAILED %s\n\n", Name.c_str());
      ++Failed;
    }
  }
  std::printf("%zu passed, %zu failed\n", Names.size() - Failed, Failed);
  // A filter that selects no test also fails, so a mistyped name does not pass for success.
  return Failed == 0 && !Names.empty() ? 0 : 1;
}
