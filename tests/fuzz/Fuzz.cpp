// Joins a target to libFuzzer, and gives every input the same freshly prepared machine.
//
// Besides libFuzzer's own arguments, a program takes "--seeds FOLDER", to write its seeds there, and "--replay FOLDER",
// to run its seeds and the files in the folder.
#include "Fuzz.h"

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "Host/Machine.h"
#include "Snapshot.h"

namespace Fuzz {
namespace {

constexpr UINT8 PIECE_MARK[] = {'\n', '~', '~', '\n'};

// Of processor time, so that a busy machine makes no difference.
constexpr itimerval HANG_LIMIT{.it_value = {.tv_sec = 20}};

void RunAndJudge(Bytes Input) {
  std::signal(SIGPROF, [](int) { Host::Die("the firmware hangs"); });
  setitimer(ITIMER_PROF, &HANG_LIMIT, nullptr);
  Run(Input);
  if (testing::Test::HasFailure()) {
    Host::Die("an expectation has failed");
  }
}

// Slower than a snapshot, but on the sanitizer's own heap, whose reports tell where a block came from.
bool PassesInChild(Bytes Input) {
  const pid_t Child = fork();
  if (Child == 0) {
    RunAndJudge(Input);
    _exit(0);
  }
  int Status = -1;
  waitpid(Child, &Status, 0);
  return Status == 0;
}

void WriteSeeds(const std::filesystem::path& Folder) {
  UINTN Number = 0;
  for (const Blob& Seed : Seeds()) {
    std::ofstream File{Folder / ("seed-" + std::to_string(++Number))};
    std::ranges::copy(Seed, std::ostreambuf_iterator{File});
  }
}

bool Replay(const std::filesystem::path& Folder) {
  bool AllPass = true;
  const auto Try = [&](const std::string& Name, const Blob& Input) {
    const bool Passes = PassesInChild(Input);
    std::printf("%s %s\n", Passes ? "passed" : "FAILED", Name.c_str());
    AllPass &= Passes;
  };
  UINTN Number = 0;
  for (const Blob& Seed : Seeds()) {
    Try("seed " + std::to_string(++Number), Seed);
  }
  if (std::filesystem::exists(Folder)) {
    for (const std::filesystem::path& Case : std::filesystem::directory_iterator{Folder}) {
      Blob Input(std::filesystem::file_size(Case));
      std::ifstream{Case}.read(reinterpret_cast<char*>(Input.data()), std::ssize(Input));
      Try(Case.filename(), Input);
    }
  }
  return AllPass;
}

}  // namespace

std::vector<Blob> Pieces(Bytes Input) {
  std::vector<Blob> Found;
  for (auto Start = Input.begin();;) {
    const auto Mark = std::search(Start, Input.end(), std::begin(PIECE_MARK), std::end(PIECE_MARK));
    Found.emplace_back(Start, Mark);
    if (Mark == Input.end()) {
      return Found;
    }
    Start = Mark + sizeof(PIECE_MARK);
  }
}

Blob Joined(const std::vector<Blob>& Pieces) {
  Blob Input = Pieces.front();
  for (const Blob& Piece : std::span{Pieces}.subspan(1)) {
    Input = Concatenated({Input, PIECE_MARK, Piece});
  }
  return Input;
}

Blob Concatenated(std::initializer_list<Bytes> Parts) {
  Blob Whole;
  for (const Bytes Part : Parts) {
    Whole.insert(Whole.end(), Part.begin(), Part.end());
  }
  Whole.shrink_to_fit();
  return Whole;
}

void Touch(Bytes Data) {
  EXPECT_EQ(__asan_region_is_poisoned(const_cast<UINT8*>(Data.data()), Data.size()), nullptr);
}

}  // namespace Fuzz

extern "C" const char* __asan_default_options() {
  return "detect_leaks=0:handle_abort=1";
}

extern "C" int LLVMFuzzerInitialize(int* ArgumentCount, char*** Arguments) {
  using namespace Fuzz;
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  const std::vector<std::string> Words{*Arguments + 1, *Arguments + *ArgumentCount};
  if (Words.size() == 2 && Words[0] == "--seeds") {
    Prepare();
    WriteSeeds(Words[1]);
    _exit(0);
  }
  if (Words.size() == 2 && Words[0] == "--replay") {
    Prepare();
    _exit(Replay(Words[1]) ? 0 : 1);
  }
  testing::UnitTest::GetInstance();  // Or it would be made anew for every input.
  RunAndTakeSnapshot(Prepare);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const UINT8* Data, UINTN Size) {
  Fuzz::RunAndRestoreSnapshot([&] { Fuzz::RunAndJudge({Data, Size}); });
  return 0;
}
